// The logic of both resizes: the corner-pinned mappings (positions.h) taken in bands of
// result columns, the edge copies, the cache of a pair of source rows' cells, the fills
// and the order of the requests. The row kernels do the per-pixel work, and what they read
// beyond each column's source column and fraction their level derives itself
// (resample_kernels.h).
#include "resample/resize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "resample/positions.h"
#include "resample/resample_kernels.h"
#include "resample/table_block.h"

namespace quorvel {

namespace {

Pixel* RowOf(Pixel* out, int32_t width, int32_t y) { return out + std::size_t(y) * std::size_t(width); }

const Pixel* SourceRow(const Image* image, int32_t y) {
    return image->pixels + std::size_t(y) * std::size_t(image->width);
}

// A band of an interpolated row's result columns: its source columns count from `base`,
// and `kernels` is the way that blends it, having derived what it reads.
struct Band {
    int32_t first;        // its first result column
    int32_t columns;      // how many result columns it has
    int32_t blend_count;  // of which are blended, from its first; the rest are edge copies
    int32_t base;
    const InterpolationKernels* kernels;
};

// The tables of an interpolated resize, for one band at a time: the band's mapping, what
// its way derives from it, and the cells of the pair of source rows being blended, made
// again only when the pair changes.
class InterpolationBands {
public:
    InterpolationBands(const ResampleKernels& kernels, int32_t sw, int32_t width, int32_t height)
        : positions_(sw, width),
          sw_(sw),
          width_(width),
          blend_count_(positions_.BlendCount()),
          way_(CellsPay(kernels, sw, width, height) ? *kernels.from_cells : *kernels.from_pixels),
          band_columns_(WidestBand(width, [this](int32_t n) { return TableBlock<kParts>::Bytes(PartBytes(n)); })),
          cell_columns_(CellColumns(band_columns_)),
          block_(PartBytes(band_columns_)) {}

    // Maps the band that starts at result column `first`, and has its way derive what
    // it reads. The band ends after band_columns_ columns, at the row's end, or before
    // a blended column whose cell would fall outside the cells' room.
    Band Map(int32_t first) {
        int32_t* source_column = block_.Part<int32_t>(kSourceColumn);
        double* fraction = block_.Part<double>(kFraction);
        float dx;
        Band band{first, 0, 0, positions_.SourceColumn(first, dx), nullptr};
        const bool with_cells = way_.prepare_cells != nullptr;
        for (int32_t x = first; x < width_ && band.columns < band_columns_; ++x) {
            const int32_t ix = positions_.SourceColumn(x, dx) - band.base;
            if (x < blend_count_) {
                if (with_cells && ix >= cell_columns_) break;
                ++band.blend_count;
            }
            source_column[band.columns] = ix;
            fraction[band.columns++] = dx;
        }
        band.kernels = &InterpolationKernelsFor(way_, band.blend_count);
        if (band.kernels->prepare_columns != nullptr && band.blend_count > 0)
            band.kernels->prepare_columns(source_column, fraction, band.blend_count, sw_ - band.base,
                                          block_.Part<unsigned char>(kLevelData));
        cells_iy_ = -1;
        return band;
    }

    InterpolationColumns Columns() const {
        return {block_.Part<int32_t>(kSourceColumn), block_.Part<double>(kFraction),
                block_.Part<unsigned char>(kLevelData)};
    }

    // The cells of source rows iy (top) and iy + 1 (bottom), from the band's base, or
    // null where the band's way blends from the pixels.
    const void* CellsFor(const Band& band, const Pixel* top, const Pixel* bottom, int32_t iy) {
        if (band.kernels->prepare_cells == nullptr || band.blend_count == 0) return nullptr;
        void* cells = block_.Part<unsigned char>(kCells);
        if (iy != cells_iy_) {
            const int32_t* source_column = block_.Part<int32_t>(kSourceColumn);
            band.kernels->prepare_cells(top, bottom, source_column[0], source_column[band.blend_count - 1], cells);
            cells_iy_ = iy;
        }
        return cells;
    }

private:
    enum PartOfBlock { kSourceColumn, kFraction, kLevelData, kCells, kParts };

    // Cells pay when the blended columns take at least as many result columns as they
    // span source columns, and when the result has at least the bytes of a source row's
    // cells: with fewer pixels the cells would serve too few.
    bool CellsPay(const ResampleKernels& kernels, int32_t sw, int32_t width, int32_t height) const {
        const InterpolationKernels* way = kernels.from_cells;
        if (way == nullptr || blend_count_ == 0) return false;
        if (way->cell_bytes(sw) > uint64_t(PixelCount(width, height)) * sizeof(Pixel)) return false;
        float dx;
        return positions_.SourceColumn(blend_count_ - 1, dx) + 2 <= blend_count_;
    }

    // The source columns whose cells a band of n result columns needs when enlarging:
    // n times the scale, and room for the truncations at both ends and the rounding of
    // positions.
    int32_t CellColumns(int32_t n) const {
        const uint64_t spread = width_ > 1 ? uint64_t(n) * uint64_t(sw_ - 1) / uint64_t(width_ - 1) : 0;
        return static_cast<int32_t>(std::min<uint64_t>(uint64_t(sw_), spread + 3));
    }

    // The parts of the block for bands of n columns. A narrow way (for a band of fewer
    // columns than the way's fewest) blends from the pixels.
    std::array<uint64_t, kParts> PartBytes(int32_t n) const {
        uint64_t level_bytes = way_.column_bytes != nullptr ? way_.column_bytes(n) : 0;
        if (const InterpolationKernels* narrow = way_.narrow_rows; narrow != nullptr && narrow->column_bytes != nullptr)
            level_bytes = std::max<uint64_t>(level_bytes, narrow->column_bytes(std::min(n, way_.fewest_columns - 1)));
        const uint64_t cell_bytes = way_.cell_bytes != nullptr ? way_.cell_bytes(CellColumns(n)) : 0;
        return {uint64_t(n) * sizeof(int32_t), uint64_t(n) * sizeof(double), level_bytes, cell_bytes};
    }

    const ColumnPositions positions_;
    const int32_t sw_, width_;
    const int32_t blend_count_;
    const InterpolationKernels& way_;
    const int32_t band_columns_;
    const int32_t cell_columns_;
    TableBlock<kParts> block_;
    int32_t cells_iy_ = -1;
};

// A point-sampled fill whose column tables are obtained when it is made, so that
// filling obtains nothing.
class NearestFill {
public:
    NearestFill(const Image* image, int32_t width, int32_t height)
        : image_(image),
          width_(width),
          height_(height),
          kernels_(*ResampleKernelsFor(BestKernelLevel()).point_sampling),
          band_columns_(WidestBand(
              width, [this](int32_t n) { return TableBlock<2>::Bytes(PartBytes(n)); }, kPointSamplingTableBudget)),
          block_(PartBytes(band_columns_)) {}

    void Into(Pixel* out) const {
        const int32_t sw = image_->width;
        int32_t* const column = block_.Part<int32_t>(0);
        unsigned char* const level_data = block_.Part<unsigned char>(1);
        const GatherColumns band_columns_of{column, level_data};

        PinnedPositions column_of(sw, width_);
        for (int32_t first = 0; first < width_;) {
            const int32_t columns = std::min(band_columns_, width_ - first);
            for (int32_t i = 0; i < columns; ++i) column[i] = column_of.Next();
            const int32_t base = column[0];
            for (int32_t i = 0; i < columns; ++i) column[i] -= base;
            if (kernels_.prepare_columns != nullptr) kernels_.prepare_columns(column, columns, sw - base, level_data);

            PinnedPositions row_of(image_->height, height_);
            int32_t previous = -1;
            for (int32_t y = 0; y < height_; ++y) {
                const int32_t sy = row_of.Next();
                Pixel* row = RowOf(out, width_, y) + first;
                // Rows taken from the same source row are the same words: copy the last one.
                if (sy == previous) {
                    CopyPixels(row - width_, row, std::size_t(columns));
                } else {
                    kernels_.gather_band_row(SourceRow(image_, sy) + base, band_columns_of, columns, row);
                }
                previous = sy;
            }
            first += columns;
        }
    }

private:
    // The source columns of a band, and what the level derives from them.
    std::array<uint64_t, 2> PartBytes(int32_t n) const {
        return {uint64_t(n) * sizeof(int32_t), kernels_.column_bytes != nullptr ? kernels_.column_bytes(n) : 0};
    }

    const Image* const image_;
    const int32_t width_, height_;
    const PointSamplingKernels& kernels_;
    const int32_t band_columns_;
    const TableBlock<2> block_;
};

// An interpolated fill whose tables are obtained when it is made, so that filling
// obtains nothing.
class InterpolatedFill {
public:
    InterpolatedFill(const Image* image, int32_t width, int32_t height)
        : image_(image),
          width_(width),
          height_(height),
          kernels_(ResampleKernelsFor(BestKernelLevel())),
          bands_(kernels_, image->width, width, height) {}

    void Into(Pixel* out) {
        const int32_t sw = image_->width, sh = image_->height;
        const int32_t width = width_, height = height_;
        const auto gather_row = kernels_.point_sampling->gather_row;
        const InterpolationColumns columns = bands_.Columns();

        for (int32_t first = 0; first < width;) {
            const Band band = bands_.Map(first);
            const InterpolationKernels& way = *band.kernels;
            auto row_to_blend = [&](int32_t y, const float& fy, int32_t iy, const void* cells) {
                const Pixel* top = SourceRow(image_, iy) + band.base;
                const float dy = fy - static_cast<float>(iy);
                return InterpolationRow{top,     top + sw,      cells, columns, double(dy), double(dy) * double(dy),
                                        IsCoarseFraction(dy), band.blend_count, RowOf(out, width, y) + band.first};
            };
            auto copy_edges = [&](const Pixel* top, Pixel* row) {
                gather_row(top, columns.source_column + band.blend_count, band.columns - band.blend_count,
                           row + band.blend_count);
            };

            float previous_fy = -1.0f;  // the position of the last row filled
            for (int32_t y = 0; y < height;) {
                float fy;
                RowPosition(y, sh, height, fy);
                const int32_t iy = SourceRowOf(fy, sh);
                const Pixel* top = SourceRow(image_, iy) + band.base;
                Pixel* row = RowOf(out, width, y) + band.first;
                int32_t rows = 1;
                if (fy == previous_fy) {  // same position, same words
                    CopyPixels(row - width, row, std::size_t(band.columns));
                } else if (iy == sh - 1) {  // the last source row: every pixel is an edge copy
                    gather_row(top, columns.source_column, band.columns, row);
                } else {
                    const void* cells = bands_.CellsFor(band, top, top + sw, iy);
                    const InterpolationRow blended = row_to_blend(y, fy, iy, cells);
                    // Where the way can, the next row between the same source rows, at
                    // another position, is blended in the same call.
                    float next_fy = fy;
                    if (way.blend_two_rows != nullptr && y + 1 < height) RowPosition(y + 1, sh, height, next_fy);
                    if (next_fy != fy && SourceRowOf(next_fy, sh) == iy) {
                        way.blend_two_rows(blended, row_to_blend(y + 1, next_fy, iy, cells));
                        copy_edges(top, row);
                        copy_edges(top, row + width);
                        rows = 2;
                        fy = next_fy;  // the last row filled is the second
                    } else {
                        way.blend_row(blended);
                        copy_edges(top, row);
                    }
                }
                previous_fy = fy;
                y += rows;
            }
            first += band.columns;
        }
    }

private:
    const Image* const image_;
    const int32_t width_, height_;
    const ResampleKernels& kernels_;
    InterpolationBands bands_;
};

}  // namespace

void FillNearest(const Image* image, int32_t width, int32_t height, Pixel* out) {
    NearestFill(image, width, height).Into(out);
}

void FillInterpolated(const Image* image, int32_t width, int32_t height, Pixel* out) {
    InterpolatedFill(image, width, height).Into(out);
}

namespace {

// Both resizes. The scratch array is obtained first, by the size rule, so that the
// requests, their failures and the memory held at the peak are those of filling it and
// making the result from it; but the pixels go straight into the result's own array,
// which gives the same words without a copy, and the scratch array, never touched, costs
// no page of memory. Then the fill's tables, then the result; filling obtains nothing. A
// source without pixels gives a result of zeros and is not read.
template <typename Fill>
Image* Resize(const Image* image, int32_t width, int32_t height) {
    const PixelArray scratch = AllocatePixelArray(width, height);
    std::optional<Fill> fill;
    if (HasPixels(width, height) && HasPixels(image)) fill.emplace(image, width, height);
    OwnedImage result(CreateUnfilledImage(width, height));
    if (fill) {
        fill->Into(result->pixels);
    } else if (HasPixels(width, height)) {
        std::memset(result->pixels, 0, PixelCount(width, height) * sizeof(Pixel));
    }
    return result.release();
}

}  // namespace

Image* ResizeNearest(const Image* image, int32_t width, int32_t height) {
    return Resize<NearestFill>(image, width, height);
}

Image* ResizeInterpolated(const Image* image, int32_t width, int32_t height) {
    return Resize<InterpolatedFill>(image, width, height);
}

}  // namespace quorvel
