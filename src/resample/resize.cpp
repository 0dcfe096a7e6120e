// The logic of both resizes: the corner-pinned mappings, the per-call column tables,
// the edge handling and the scratch array. The row kernels do the per-pixel work.
#include "resample/resize.h"

#include <cstring>
#include <memory>

#include "image/bad_allocation.h"
#include "resample/resample_kernels.h"

namespace quorvel {

namespace {

struct TableDeleter {
    void operator()(unsigned char* block) const noexcept { ::operator delete[](block); }
};
using Table = std::unique_ptr<unsigned char[], TableDeleter>;

// The per-call tables, released when the call ends. The size is formed in 64 bits so
// that no wrapped size reaches the allocator on 32-bit.
Table AllocateTable(uint64_t bytes) {
    if (bytes > SIZE_MAX / 2) ThrowBadAllocation();
    return Table(static_cast<unsigned char*>(AllocateArrayBytes(static_cast<std::size_t>(bytes))));
}

bool HasPixels(const Image* image) { return image != nullptr && image->width > 0 && image->height > 0; }

Pixel* RowOf(Pixel* scratch, int32_t width, int32_t y) { return scratch + std::size_t(y) * std::size_t(width); }

const Pixel* SourceRow(const Image* image, int32_t y) {
    return image->pixels + std::size_t(y) * std::size_t(image->width);
}

// Corner-pinned point position: the first and last results take the first and last
// source positions, the rest drop their fractions. One result maps to position 0.
int32_t PinnedPosition(int32_t at, int32_t source_size, int32_t result_size) {
    if (result_size == 1) return 0;
    return static_cast<int32_t>(int64_t{at} * (source_size - 1) / (result_size - 1));
}

}  // namespace

void FillNearest(const Image* image, int32_t width, int32_t height, Pixel* scratch) {
    Table table = AllocateTable(uint64_t(width) * sizeof(int32_t));
    int32_t* columns = reinterpret_cast<int32_t*>(table.get());
    for (int32_t x = 0; x < width; ++x) columns[x] = PinnedPosition(x, image->width, width);

    const ResampleKernels& kernels = ResampleKernelsFor(BestKernelLevel());
    int32_t previous = -1;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = PinnedPosition(y, image->height, height);
        Pixel* out = RowOf(scratch, width, y);
        // Rows taken from the same source row are the same words: copy the last one.
        if (sy == previous) {
            std::memcpy(out, out - width, std::size_t(width) * sizeof(Pixel));
        } else {
            kernels.gather_row(SourceRow(image, sy), columns, width, out);
        }
        previous = sy;
    }
}

void FillInterpolated(const Image* image, int32_t width, int32_t height, Pixel* scratch) {
    const int32_t sw = image->width, sh = image->height;
    const ResampleKernels& kernels = ResampleKernelsFor(BestKernelLevel());
    // One block: the two fraction columns, the kernel's work space, the source columns.
    // The work space is left out when it would take more memory than the result.
    uint64_t workspace_bytes = uint64_t(sw) * kernels.workspace_bytes_per_column;
    if (workspace_bytes > uint64_t(PixelCount(width, height)) * sizeof(Pixel)) workspace_bytes = 0;
    Table table = AllocateTable(uint64_t(width) * (2 * sizeof(double) + sizeof(int32_t)) + workspace_bytes);
    double* fraction = reinterpret_cast<double*>(table.get());
    double* fraction_squared = fraction + width;
    void* workspace = workspace_bytes == 0 ? nullptr : static_cast<void*>(fraction_squared + width);
    int32_t* source_column =
        reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(fraction_squared + width) + workspace_bytes);

    // Column positions are the same in every row. Positions never decrease with x, so
    // the columns that fall on the last source column (edge copies) are a suffix.
    const float sw1 = static_cast<float>(sw - 1);
    const float w1 = static_cast<float>(width - 1);
    int32_t blend_count = 0;
    for (int32_t x = 0; x < width; ++x) {
        const float fx = width == 1 ? 0.0f : static_cast<float>((double(x) * double(sw1)) / double(w1));
        int32_t ix = static_cast<int32_t>(fx);
        if (ix > sw - 1) ix = sw - 1;  // past 2^24 a rounded position can pass the edge
        const float dx = fx - static_cast<float>(ix);
        source_column[x] = ix;
        fraction[x] = dx;
        fraction_squared[x] = double(dx) * double(dx);
        if (ix < sw - 1) blend_count = x + 1;
    }

    int32_t blended_iy = -1;  // the source row pair the work space holds
    float previous_fy = -1.0f;
    for (int32_t y = 0; y < height; ++y) {
        // sh - 1 and H - 1 enter exactly, not through single precision.
        const float fy = height == 1 ? 0.0f
                                     : static_cast<float>((double(sh - 1) * double(y)) / double(height - 1));
        Pixel* out = RowOf(scratch, width, y);
        if (fy == previous_fy) {  // same position, same words
            std::memcpy(out, out - width, std::size_t(width) * sizeof(Pixel));
            continue;
        }
        previous_fy = fy;
        int32_t iy = static_cast<int32_t>(fy);
        if (iy > sh - 1) iy = sh - 1;
        const Pixel* top = SourceRow(image, iy);
        if (iy == sh - 1) {  // the last source row: every pixel is an edge copy
            kernels.gather_row(top, source_column, width, out);
            continue;
        }
        const float dy = fy - static_cast<float>(iy);
        const InterpolationRow row = {top,
                                      top + sw,
                                      {source_column, fraction, fraction_squared},
                                      double(dy),
                                      double(dy) * double(dy),
                                      blend_count,
                                      out,
                                      workspace,
                                      iy == blended_iy};
        kernels.blend_row(row);
        blended_iy = iy;
        kernels.gather_row(top, source_column + blend_count, width - blend_count, out + blend_count);
    }
}

namespace {

// Both resizes: the scratch array first (the size rule fails here, before anything is
// computed), then the fill, then the result made from the scratch array. A source
// without pixels gives a result of zeros and is not read.
template <typename Fill>
Image* Resize(const Image* image, int32_t width, int32_t height, Fill fill) {
    PixelArray scratch = AllocatePixelArray(width, height);
    if (width > 0 && height > 0) {
        if (HasPixels(image)) {
            fill(image, width, height, scratch.get());
        } else {
            std::memset(scratch.get(), 0, PixelCount(width, height) * sizeof(Pixel));
        }
    }
    return CreateImageFromScratch(std::move(scratch), width, height);
}

}  // namespace

Image* ResizeNearest(const Image* image, int32_t width, int32_t height) {
    return Resize(image, width, height, FillNearest);
}

Image* ResizeInterpolated(const Image* image, int32_t width, int32_t height) {
    return Resize(image, width, height, FillInterpolated);
}

}  // namespace quorvel
