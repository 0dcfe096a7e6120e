// SSE2 row kernels. The blend runs in single precision, one pixel (four bytes) per
// register, and leaves the few pixels where single precision cannot decide the result
// to BlendPixelExactly (why that is exact: the determinism contract in
// resample_kernels.h).
//
// The level derives dx and fl(dx * dx) four times over from a band's mapping. When
// enlarging, it blends from cells: each source column's cell (A = top bytes, X, Y, Z and
// the margin, four floats each), made once per pair of source rows.
#include <emmintrin.h>

#include "resample/resample_kernels.h"
#include "resample/walk_groups.h"

namespace quorvel {

namespace {

void GatherRowSse2(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out) {
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i p0 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x]]));
        const __m128i p1 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x + 1]]));
        const __m128i p2 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x + 2]]));
        const __m128i p3 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x + 3]]));
        const __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
    for (; x < count; ++x) out[x] = source_row[columns[x]];
}

// SSE2 has no lane permute by register: windows would gain nothing, and the level
// derives none.
void GatherBandRowSse2(const Pixel* source_row, const GatherColumns& columns, int32_t count, Pixel* out) {
    GatherRowSse2(source_row, columns.column, count, out);
}

// What the level derives from a band's mapping: dx four times over for the band's
// columns, then fl(dx * dx) likewise.
uint64_t ColumnBytes(int32_t count) { return 2 * FractionsFourTimesOverBytes(count); }

void PrepareColumns(const int32_t*, const double* fraction, int32_t count, int32_t, void* level_data) {
    float* const fraction_x4 = static_cast<float*>(level_data);
    FractionsFourTimesOver(fraction, count, fraction_x4, fraction_x4 + 4 * std::size_t(count));
}

// The blend's inputs for one result pixel: the bytes a, the differences X, Y, Z, and
// the margin (0 in the lanes of a flat byte).
struct Terms {
    __m128 a, X, Y, Z, margin;
};

inline Terms PixelTerms(const Pixel* top, const Pixel* bottom, int32_t ix) {
    const __m128i zero = _mm_setzero_si128();
    // Both pixels of a row with one load: [left | right] as 16-bit words.
    const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + ix)), zero);
    const __m128i u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + ix)), zero);
    const __m128i a = _mm_unpacklo_epi16(t, zero), b = _mm_unpackhi_epi16(t, zero);
    const __m128i c = _mm_unpacklo_epi16(u, zero), d = _mm_unpackhi_epi16(u, zero);
    const __m128i X = _mm_sub_epi32(b, a), Y = _mm_sub_epi32(c, a);
    const __m128i Z = _mm_sub_epi32(_mm_sub_epi32(d, c), X);
    const __m128i flat = _mm_cmpeq_epi32(_mm_or_si128(_mm_or_si128(X, Y), Z), zero);
    return {_mm_cvtepi32_ps(a), _mm_cvtepi32_ps(X), _mm_cvtepi32_ps(Y), _mm_cvtepi32_ps(Z),
            _mm_andnot_ps(_mm_castsi128_ps(flat), _mm_set1_ps(kSinglePrecisionMargin))};
}

// Per source column, twenty floats: the terms A, X, Y, Z and the margin of the cell
// whose left column it is.
constexpr int32_t kFloatsPerCell = 20;

uint64_t CellBytes(int32_t columns) { return uint64_t(columns) * kFloatsPerCell * sizeof(float); }

void PrepareCells(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, void* cells) {
    float* const cell_floats = static_cast<float*>(cells);
    for (int32_t j = first; j <= last; ++j) {
        const Terms t = PixelTerms(top, bottom, j);
        float* cell = cell_floats + std::size_t(j) * kFloatsPerCell;
        _mm_storeu_ps(cell, t.a);
        _mm_storeu_ps(cell + 4, t.X);
        _mm_storeu_ps(cell + 8, t.Y);
        _mm_storeu_ps(cell + 12, t.Z);
        _mm_storeu_ps(cell + 16, t.margin);
    }
}

// Aligned loads: cells start on a cache line and are 80 bytes each, so that the
// arithmetic can take them straight from memory (32-bit code has eight registers).
inline Terms CellTerms(const float* cell_floats, int32_t ix) {
    const float* p = cell_floats + std::size_t(ix) * kFloatsPerCell;
    return {_mm_load_ps(p), _mm_load_ps(p + 4), _mm_load_ps(p + 8), _mm_load_ps(p + 12), _mm_load_ps(p + 16)};
}

// The lanes where dx is coarse: dx * 64 (exact) equals its truncation, through int32
// (below 64 that is exact too).
inline __m128 CoarseFractions(__m128 dx) {
    const __m128 scaled = _mm_mul_ps(dx, _mm_set1_ps(kCoarseFractionScale));
    return _mm_cmpeq_ps(scaled, _mm_cvtepi32_ps(_mm_cvttps_epi32(scaled)));
}

// Blends one row, four result pixels per group; terms_of(ix) gives the terms of the
// cell whose left source column is ix.
template <bool kCoarseRow, typename TermsOf>
void BlendRow(const InterpolationRow& row, TermsOf terms_of) {
    Pixel* const out = row.out;
    const int32_t count = row.count;
    const int32_t* source_column = row.columns.source_column;
    const float* fraction = static_cast<const float*>(row.columns.level_data);
    const float* fraction_squared = fraction + 4 * std::size_t(count);
    const __m128 dy = _mm_set1_ps(static_cast<float>(row.dy));  // exact: dy is a float
    const __m128 dydy = _mm_set1_ps(static_cast<float>(row.dy_squared));
    if (BlendExactlyWithoutGroup<4>(row)) return;
    auto group = [&](int32_t x) {
        __m128i low[4], high[4];
        for (int k = 0; k < 4; ++k) {
            const std::size_t p = std::size_t(x) + k;
            const Terms t = terms_of(source_column[p]);
            const __m128 dx = _mm_load_ps(fraction + 4 * p);  // on 16 bytes, as the cells
            __m128 margin = t.margin;
            if constexpr (kCoarseRow) margin = _mm_andnot_ps(CoarseFractions(dx), margin);
            const __m128 tz = _mm_mul_ps(t.Z, _mm_mul_ps(dx, dy));
            const __m128 tx = _mm_mul_ps(t.X, _mm_load_ps(fraction_squared + 4 * p));
            const __m128 ty = _mm_mul_ps(t.Y, dydy);
            const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(tz, tx), ty), t.a);
            low[k] = _mm_cvttps_epi32(_mm_sub_ps(s, margin));
            high[k] = _mm_cvttps_epi32(_mm_add_ps(s, margin));
        }
        // Truncated values lie well inside 16 bits: the signed pack keeps them, the
        // unsigned pack to 8 bits is the clamp to 0..255.
        const __m128i low4 = _mm_packus_epi16(_mm_packs_epi32(low[0], low[1]), _mm_packs_epi32(low[2], low[3]));
        const __m128i high4 = _mm_packus_epi16(_mm_packs_epi32(high[0], high[1]), _mm_packs_epi32(high[2], high[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), high4);
        return ~static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(low4, high4)))) & 0xFu;
    };
    WalkGroups<4>(count, group, [&](int32_t x, uint32_t lanes) {
        for (int i = 0; i < 4; ++i)
            if (lanes & (1u << i)) out[x + i] = BlendPixelExactly(row, x + i);
    });
}

void BlendRowFromPixels(const InterpolationRow& row) {
    const Pixel* const top = row.top;
    const Pixel* const bottom = row.bottom;
    WithFlag(row.dy_is_coarse, [&](auto coarse) {
        BlendRow<decltype(coarse)::value>(row, [top, bottom](int32_t ix) { return PixelTerms(top, bottom, ix); });
    });
}

void BlendRowFromCells(const InterpolationRow& row) {
    const float* const cell_floats = static_cast<const float*>(row.cells);
    WithFlag(row.dy_is_coarse, [&](auto coarse) {
        BlendRow<decltype(coarse)::value>(row, [cell_floats](int32_t ix) { return CellTerms(cell_floats, ix); });
    });
}

}  // namespace

const PointSamplingKernels kPointSamplingSse2 = {GatherRowSse2, nullptr, nullptr, GatherBandRowSse2};

// Blending two rows at once would save only loads here, one pixel filling a register:
// both ways blend one row at a time.
const InterpolationKernels kInterpolationFromPixelsSse2 = {ColumnBytes,        PrepareColumns, nullptr, nullptr,
                                                           BlendRowFromPixels, nullptr,        0,       nullptr};
const InterpolationKernels kInterpolationFromCellsSse2 = {ColumnBytes,       PrepareColumns, CellBytes, PrepareCells,
                                                          BlendRowFromCells, nullptr,        0,         nullptr};

}  // namespace quorvel
