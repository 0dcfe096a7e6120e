// Rows gathered and blended by a level's kernels as the resizes use them, from a mapping
// that the test gives: the level derives its own column data from the columns (and
// fractions), and makes its cells from the pair of source rows where the way has them.
// Every buffer is exactly as long as the level asks, so that the address sanitizer
// build catches a read past one, and the level's own ones start on a cache line, as the
// operation's table block gives them; each result row ends in a fence word, which must
// stay.
// For binaries that link the library's objects statically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "resample/resample_kernels.h"

namespace quorvel_test {

constexpr Pixel kFence = 0xDEADBEEF;

// Exactly n bytes on a cache line (none for n = 0).
class LevelBytes {
public:
    void resize(std::size_t n) {
        bytes_.reset(n == 0 ? nullptr : static_cast<unsigned char*>(::operator new[](n, kLine)));
    }
    unsigned char* data() const { return bytes_.get(); }
    bool empty() const { return bytes_ == nullptr; }

private:
    static constexpr std::align_val_t kLine{64};
    struct Release {
        void operator()(unsigned char* p) const { ::operator delete[](p, kLine); }
    };
    std::unique_ptr<unsigned char[], Release> bytes_;
};

// Point sampling of one source row at columns, through the level's band gather.
inline std::vector<Pixel> GatherBandRow(const quorvel::PointSamplingKernels& kernels, const std::vector<Pixel>& source,
                                        const std::vector<int32_t>& columns) {
    const int32_t count = static_cast<int32_t>(columns.size());
    LevelBytes level_data;
    level_data.resize(kernels.column_bytes != nullptr ? kernels.column_bytes(count) : 0);
    if (kernels.prepare_columns != nullptr)
        kernels.prepare_columns(columns.data(), count, static_cast<int32_t>(source.size()), level_data.data());
    std::vector<Pixel> out(columns.size() + 1, kFence);
    kernels.gather_band_row(source.data(), {columns.data(), level_data.data()}, count, out.data());
    return out;
}

// The mapping of a band of an interpolated row: each result column's left source column
// (never decreasing, at most the row's width - 2) and its fraction.
struct BlendColumns {
    std::vector<int32_t> source;
    std::vector<double> fraction;

    void Add(int32_t column, float dx) {
        source.push_back(column);
        fraction.push_back(dx);
    }
    int32_t count() const { return static_cast<int32_t>(source.size()); }
};

// One way's rows between a pair of source rows (top and bottom, of one width), as the
// operation blends them: what the way derives from the columns and its cells are made
// once, and serve every row fraction. A band narrower than the way takes goes to its
// narrow_rows, as the operation sends it.
class WayRows {
public:
    WayRows(const quorvel::InterpolationKernels& way, const std::vector<Pixel>& top, const std::vector<Pixel>& bottom,
            const BlendColumns& columns)
        : way_(quorvel::InterpolationKernelsFor(way, columns.count())), top_(top), bottom_(bottom), columns_(columns) {
        const int32_t count = columns.count();
        if (way_.column_bytes != nullptr) level_data_.resize(way_.column_bytes(count));
        if (way_.prepare_columns != nullptr && count > 0)
            way_.prepare_columns(columns.source.data(), columns.fraction.data(), count,
                                 static_cast<int32_t>(top.size()), level_data_.data());
        if (way_.prepare_cells != nullptr && count > 0) {
            // Cells for the columns 0..last, the room the operation gives them.
            cells_.resize(way_.cell_bytes(columns.source.back() + 1));
            way_.prepare_cells(top.data(), bottom.data(), columns.source.front(), columns.source.back(), cells_.data());
        }
    }

    std::vector<Pixel> BlendRow(float dy) const {
        std::vector<Pixel> out(size_t(columns_.count()) + 1, kFence);
        way_.blend_row(Row(dy, out.data()));
        return out;
    }

    // Two rows in one call where the way has such a call, else one after the other.
    void BlendTwoRows(float first_dy, float second_dy, std::vector<Pixel>& first, std::vector<Pixel>& second) const {
        first.assign(size_t(columns_.count()) + 1, kFence);
        second = first;
        if (way_.blend_two_rows != nullptr) {
            way_.blend_two_rows(Row(first_dy, first.data()), Row(second_dy, second.data()));
        } else {
            way_.blend_row(Row(first_dy, first.data()));
            way_.blend_row(Row(second_dy, second.data()));
        }
    }

private:
    quorvel::InterpolationRow Row(float dy, Pixel* out) const {
        return {top_.data(),
                bottom_.data(),
                cells_.empty() ? nullptr : cells_.data(),
                {columns_.source.data(), columns_.fraction.data(), level_data_.empty() ? nullptr : level_data_.data()},
                double(dy),
                double(dy) * double(dy),
                quorvel::IsCoarseFraction(dy),
                columns_.count(),
                out};
    }

    const quorvel::InterpolationKernels& way_;
    const std::vector<Pixel>& top_;
    const std::vector<Pixel>& bottom_;
    const BlendColumns& columns_;
    LevelBytes level_data_;
    LevelBytes cells_;
};

// The ways a level blends by: from the pixels, and from cells where it has them.
inline std::vector<const quorvel::InterpolationKernels*> WaysOf(const quorvel::ResampleKernels& kernels) {
    std::vector<const quorvel::InterpolationKernels*> ways = {kernels.from_pixels};
    if (kernels.from_cells != nullptr) ways.push_back(kernels.from_cells);
    return ways;
}

// The simplest use: one row of the given source rows, columns and fractions at dy,
// blended by each way of the level (the fence word dropped).
inline std::vector<std::vector<Pixel>> BlendRowEachWay(quorvel::KernelLevel level, const std::vector<Pixel>& top,
                                                       const std::vector<Pixel>& bottom, const BlendColumns& columns,
                                                       float dy) {
    std::vector<std::vector<Pixel>> rows;
    for (const quorvel::InterpolationKernels* way : WaysOf(quorvel::ResampleKernelsFor(level))) {
        rows.push_back(WayRows(*way, top, bottom, columns).BlendRow(dy));
        rows.back().pop_back();
    }
    return rows;
}

}  // namespace quorvel_test
