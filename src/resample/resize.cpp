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

constexpr uint64_t kCacheLine = 64;
uint64_t WholeLines(uint64_t bytes) { return (bytes + kCacheLine - 1) / kCacheLine * kCacheLine; }

// The per-call tables of a resize in one block, released when the call ends. Each part
// starts on a cache line, so that the kernels' loads of 16 to 64 bytes from a part never
// straddle two lines, wherever the heap put the block (under Wine some blocks are only
// 8-byte aligned). Sizes are formed in 64 bits: no wrapped size reaches the allocator on
// 32-bit.
template <std::size_t kParts>
class Table {
public:
    explicit Table(const uint64_t (&part_bytes)[kParts]) {
        uint64_t bytes = kCacheLine - 1;
        for (uint64_t part : part_bytes) bytes += WholeLines(part);
        if (bytes > SIZE_MAX / 2) ThrowBadAllocation();
        block_.reset(static_cast<unsigned char*>(AllocateArrayBytes(static_cast<std::size_t>(bytes))));
        const uint64_t misalignment = reinterpret_cast<uintptr_t>(block_.get()) % kCacheLine;
        unsigned char* at = block_.get() + (misalignment == 0 ? 0 : kCacheLine - misalignment);
        for (std::size_t i = 0; i < kParts; ++i) {
            part_[i] = at;
            at += WholeLines(part_bytes[i]);
        }
    }

    template <typename T>
    T* Part(std::size_t i) const { return reinterpret_cast<T*>(part_[i]); }

private:
    std::unique_ptr<unsigned char[], TableDeleter> block_;
    unsigned char* part_[kParts] = {};
};

Pixel* RowOf(Pixel* scratch, int32_t width, int32_t y) { return scratch + std::size_t(y) * std::size_t(width); }

const Pixel* SourceRow(const Image* image, int32_t y) {
    return image->pixels + std::size_t(y) * std::size_t(image->width);
}

// Corner-pinned point positions of results 0, 1, 2, ... in turn: result at takes
// at * (source_size - 1) / (result_size - 1), rounded down, so the first and last
// results take the first and last source positions; one result maps to position 0.
// Walked by quotient and remainder, as a 64-bit division per result is a library call
// in 32-bit code.
class PinnedPositions {
public:
    PinnedPositions(int32_t source_size, int32_t result_size) {
        if (result_size > 1) {
            divisor_ = result_size - 1;
            step_ = (source_size - 1) / divisor_;
            step_remainder_ = (source_size - 1) % divisor_;
        }
    }

    int32_t Next() {
        const int32_t at = position_;
        position_ += step_;
        remainder_ += step_remainder_;  // below 2 * divisor_ < 2^31
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++position_;
        }
        return at;
    }

private:
    int32_t divisor_ = 1;
    int32_t step_ = 0;
    int32_t step_remainder_ = 0;
    int32_t position_ = 0;
    int32_t remainder_ = 0;
};

// A multiple of 1/64 (scaling by a power of two is exact). By reference: no float
// crosses a call on 32-bit x86.
bool IsCoarse(const float& fraction) {
    const float scaled = fraction * kCoarseFractionScale;
    return scaled == static_cast<float>(static_cast<int32_t>(scaled));
}

// Row y's position fy: sh - 1 and H - 1 enter exactly, not through single precision.
// Floats travel by reference: none crosses a call on 32-bit x86.
void RowPosition(int32_t y, int32_t sh, int32_t height, float& fy) {
    fy = height == 1 ? 0.0f : static_cast<float>((double(sh - 1) * double(y)) / double(height - 1));
}

// The upper source row of position fy; past 2^24 rows a rounded position can pass the edge.
int32_t SourceRowOf(const float& fy, int32_t sh) {
    const int32_t iy = static_cast<int32_t>(fy);
    return iy > sh - 1 ? sh - 1 : iy;
}

// Every result column's source column ix and fraction dx, the same in every row, with
// dx and dx * dx in single precision four times over. Positions never decrease with x,
// so the columns that fall on the last source column (edge copies) are a suffix:
// returns how many columns come before it.
int32_t MapColumns(int32_t sw, int32_t width, int32_t* source_column, double* fraction, float* fraction_x4,
                   float* fraction_squared_x4) {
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
        const float dxdx = dx * dx;
        for (int lane = 0; lane < 4; ++lane) {
            fraction_x4[4 * std::size_t(x) + lane] = dx;
            fraction_squared_x4[4 * std::size_t(x) + lane] = dxdx;
        }
        if (ix < sw - 1) blend_count = x + 1;
    }
    return blend_count;
}

// The per-call tables of an interpolated resize, in one block: the column mapping, and
// the cells of the pair of source rows being blended, which are prepared again only
// when the pair changes.
class InterpolationTables {
public:
    InterpolationTables(const ResampleKernels& kernels, int32_t sw, int32_t width, int32_t height)
        : prepare_cells_(kernels.prepare_cells),
          block_({uint64_t(width) * 4 * sizeof(float), uint64_t(width) * 4 * sizeof(float),
                  CellBytes(kernels, sw, width, height), uint64_t(width) * sizeof(double),
                  uint64_t(width) * sizeof(int32_t), uint64_t(width) * sizeof(int32_t),
                  uint64_t(width / kBlendGroup) * sizeof(int32_t)}) {
        float* fraction_x4 = block_.Part<float>(kFractionX4);
        float* fraction_squared_x4 = block_.Part<float>(kFractionSquaredX4);
        double* fraction = block_.Part<double>(kFraction);
        int32_t* source_column = block_.Part<int32_t>(kSourceColumn);
        int32_t* window_offset = block_.Part<int32_t>(kWindowOffset);
        int32_t* window_start = block_.Part<int32_t>(kWindowStart);
        blend_count_ = MapColumns(sw, width, source_column, fraction, fraction_x4, fraction_squared_x4);
        GroupBlendColumns(source_column, blend_count_, sw, window_start, window_offset);
        columns_ = {source_column, fraction, fraction_x4, fraction_squared_x4, window_start, window_offset};
        // Preparing cells pays only when the blended columns take at least as many
        // result columns as they span source columns.
        if (CellBytes(kernels, sw, width, height) > 0 && blend_count_ > 0 &&
            source_column[blend_count_ - 1] + 2 - source_column[0] <= blend_count_)
            cells_ = block_.Part<unsigned char>(kCells);
    }

    const InterpolationColumns& columns() const { return columns_; }
    int32_t blend_count() const { return blend_count_; }

    // The cells of source rows iy (top) and iy + 1 (bottom), or null without them.
    const void* CellsFor(const Pixel* top, const Pixel* bottom, int32_t iy) {
        if (cells_ != nullptr && iy != cells_iy_) {
            prepare_cells_(top, bottom, columns_.source_column[0], columns_.source_column[blend_count_ - 1], cells_);
            cells_iy_ = iy;
        }
        return cells_;
    }

private:
    enum PartOfBlock {
        kFractionX4,
        kFractionSquaredX4,
        kCells,
        kFraction,
        kSourceColumn,
        kWindowOffset,
        kWindowStart,
        kParts
    };

    // Cells that would take more memory than the result are left out.
    static uint64_t CellBytes(const ResampleKernels& kernels, int32_t sw, int32_t width, int32_t height) {
        const uint64_t bytes = kernels.prepare_cells == nullptr ? 0 : uint64_t(sw) * kernels.cell_bytes;
        return bytes > uint64_t(PixelCount(width, height)) * sizeof(Pixel) ? 0 : bytes;
    }

    decltype(ResampleKernels::prepare_cells) prepare_cells_;
    Table<kParts> block_;
    InterpolationColumns columns_{};
    int32_t blend_count_ = 0;
    void* cells_ = nullptr;
    int32_t cells_iy_ = -1;
};

// The start of a window of window source columns that holds columns first to last and
// lies inside a row of sw columns, or -1 where none does: it starts at first, or earlier
// where it would pass the row's end.
int32_t WindowStart(int32_t first, int32_t last, int32_t sw, int32_t window) {
    if (sw < window || last - first >= window) return -1;
    return first < sw - window ? first : sw - window;
}

}  // namespace

// Each whole group's window; columns never decrease, so a group's columns lie between
// its first and its last.
void GroupGatherColumns(const int32_t* column, int32_t width, int32_t sw, int32_t* window_start, int32_t* window_offset) {
    for (int32_t group = 0; (group + 1) * kGatherGroup <= width; ++group) {
        const int32_t* first = column + group * kGatherGroup;
        const int32_t start = WindowStart(first[0], first[kGatherGroup - 1], sw, kGatherWindow);
        window_start[group] = start;
        for (int32_t i = 0; i < kGatherGroup; ++i)
            window_offset[group * kGatherGroup + i] = start < 0 ? 0 : first[i] - start;
    }
}

// As GroupGatherColumns, for pairs of columns: the window holds the first pixel's left
// neighbour to the last pixel's right one. The offsets go in transposed (see
// InterpolationColumns).
void GroupBlendColumns(const int32_t* source_column, int32_t count, int32_t sw, int32_t* window_start,
                       int32_t* window_offset) {
    static_assert(kBlendGroup == 16, "a group's offsets are a 4 x 4 matrix");
    for (int32_t group = 0; (group + 1) * kBlendGroup <= count; ++group) {
        const int32_t* first = source_column + group * kBlendGroup;
        const int32_t start = WindowStart(first[0], first[kBlendGroup - 1] + 1, sw, kBlendWindow);
        window_start[group] = start;
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t k = 0; k < 4; ++k)
                window_offset[group * kBlendGroup + 4 * j + k] = start < 0 ? 0 : first[4 * k + j] - start;
    }
}

void FillNearest(const Image* image, int32_t width, int32_t height, Pixel* scratch) {
    // The source columns, the offsets in their windows, the windows' starts.
    const int32_t groups = width / kGatherGroup;
    const uint64_t column_bytes = uint64_t(width) * sizeof(int32_t);
    const Table<3> table({column_bytes, column_bytes, uint64_t(groups) * sizeof(int32_t)});
    int32_t* columns = table.Part<int32_t>(0);
    int32_t* window_offset = table.Part<int32_t>(1);
    int32_t* window_start = table.Part<int32_t>(2);
    PinnedPositions column_of(image->width, width);
    for (int32_t x = 0; x < width; ++x) columns[x] = column_of.Next();
    GroupGatherColumns(columns, width, image->width, window_start, window_offset);
    const GatherColumns grouped{columns, window_start, window_offset};

    const ResampleKernels& kernels = ResampleKernelsFor(BestKernelLevel());
    PinnedPositions row_of(image->height, height);
    int32_t previous = -1;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = row_of.Next();
        Pixel* out = RowOf(scratch, width, y);
        // Rows taken from the same source row are the same words: copy the last one.
        if (sy == previous) {
            CopyPixels(out - width, out, std::size_t(width));
        } else {
            kernels.gather_grouped_row(SourceRow(image, sy), grouped, width, out);
        }
        previous = sy;
    }
}

void FillInterpolated(const Image* image, int32_t width, int32_t height, Pixel* scratch) {
    const int32_t sw = image->width, sh = image->height;
    const ResampleKernels& kernels = ResampleKernelsFor(BestKernelLevel());
    InterpolationTables tables(kernels, sw, width, height);
    const int32_t blend_count = tables.blend_count();
    const int32_t* const source_column = tables.columns().source_column;
    auto row_to_blend = [&](int32_t y, const float& fy, int32_t iy, const void* cells) {
        const Pixel* top = SourceRow(image, iy);
        const float dy = fy - static_cast<float>(iy);
        return InterpolationRow{top,          top + sw,    cells, tables.columns(), double(dy), double(dy) * double(dy),
                                IsCoarse(dy), blend_count, RowOf(scratch, width, y)};
    };
    auto copy_edges = [&](const Pixel* top, Pixel* out) {
        kernels.gather_row(top, source_column + blend_count, width - blend_count, out + blend_count);
    };

    float previous_fy = -1.0f;
    for (int32_t y = 0; y < height;) {
        float fy;
        RowPosition(y, sh, height, fy);
        Pixel* out = RowOf(scratch, width, y);
        const int32_t iy = SourceRowOf(fy, sh);
        const Pixel* top = SourceRow(image, iy);
        if (fy == previous_fy) {  // same position, same words
            CopyPixels(out - width, out, std::size_t(width));
            ++y;
        } else if (iy == sh - 1) {  // the last source row: every pixel is an edge copy
            kernels.gather_row(top, source_column, width, out);
            ++y;
        } else {
            const void* cells = tables.CellsFor(top, top + sw, iy);
            const InterpolationRow row = row_to_blend(y, fy, iy, cells);
            // The next row between the same source rows, at another position, is
            // blended in the same call.
            float next_fy = fy;
            if (y + 1 < height) RowPosition(y + 1, sh, height, next_fy);
            if (next_fy != fy && SourceRowOf(next_fy, sh) == iy) {
                kernels.blend_two_rows(row, row_to_blend(y + 1, next_fy, iy, cells));
                copy_edges(top, out);
                copy_edges(top, out + width);
                fy = next_fy;
                y += 2;
            } else {
                kernels.blend_row(row);
                copy_edges(top, out);
                ++y;
            }
        }
        previous_fy = fy;
    }
}

namespace {

// Both resizes: the scratch array first (the size rule fails here, before anything is
// computed), then the fill, then the result made from the scratch array. A source
// without pixels gives a result of zeros and is not read.
template <typename Fill>
Image* Resize(const Image* image, int32_t width, int32_t height, Fill fill) {
    PixelArray scratch = AllocatePixelArray(width, height);
    if (HasPixels(width, height)) {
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
