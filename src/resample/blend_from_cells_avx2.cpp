// The AVX2 blend from cells, for enlarging: each source column's cell (A = top bytes,
// X, Y, Z and the margin, four floats each) is made once per pair of source rows, and
// two result rows between the same source rows are blended together, one result column
// per register (one row in each half), so that each cell is loaded once for both. The
// level derives dx four times over from a band's mapping.
#include "resample/blend_avx2.h"

namespace quorvel {

namespace {

// Per source column, twenty floats: the terms A, X, Y, Z and the margin of the cell
// whose left column it is.
constexpr int32_t kFloatsPerCell = 20;

uint64_t CellBytes(int32_t columns) { return uint64_t(columns) * kFloatsPerCell * sizeof(float); }

// The terms of the cells of neighbouring columns j and j + 1, one per half: widening
// pixels j, j + 1 and then j + 1, j + 2 of each row puts each column's left and right
// pixels in its own half, with no shuffle.
inline Terms NeighbourTerms(const Pixel* top, const Pixel* bottom, int32_t j) {
    auto widen = [](const Pixel* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    };
    const __m256i a = widen(top + j), b = widen(top + j + 1), c = widen(bottom + j), d = widen(bottom + j + 1);
    const __m256i X = _mm256_sub_epi32(b, a), Y = _mm256_sub_epi32(c, a);
    const __m256i Z = _mm256_sub_epi32(_mm256_sub_epi32(d, c), X);
    return {_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(X), _mm256_cvtepi32_ps(Y), _mm256_cvtepi32_ps(Z),
            MarginOf(X, Y, Z)};
}

void PrepareCells(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, void* cells) {
    float* const cell_floats = static_cast<float*>(cells);
    int32_t j = first;
    for (; j + 1 <= last; j += 2) {  // two columns per register; pixel j + 2 is at most last + 1
        const Terms t = NeighbourTerms(top, bottom, j);
        // The two cells lie side by side, A X Y Z M of column j, then of column j + 1:
        // five whole-register stores, each of two halves put together. Column j is the
        // terms' low halves and column j + 1 their high halves, so the permutes take
        // both low halves (0x20), both high halves (0x31), or, in the middle register
        // where column j's cell ends and column j + 1's begins, the first register's low
        // half and the second's high half (0x30).
        float* cell = cell_floats + std::size_t(j) * kFloatsPerCell;
        _mm256_storeu_ps(cell, _mm256_permute2f128_ps(t.a, t.X, 0x20));
        _mm256_storeu_ps(cell + 8, _mm256_permute2f128_ps(t.Y, t.Z, 0x20));
        _mm256_storeu_ps(cell + 16, _mm256_permute2f128_ps(t.margin, t.a, 0x30));
        _mm256_storeu_ps(cell + 24, _mm256_permute2f128_ps(t.X, t.Y, 0x31));
        _mm256_storeu_ps(cell + 32, _mm256_permute2f128_ps(t.Z, t.margin, 0x31));
    }
    if (j <= last) {
        const Terms t = PixelTerms(top, bottom, j, j);
        float* cell = cell_floats + std::size_t(j) * kFloatsPerCell;
        const __m256 parts[5] = {t.a, t.X, t.Y, t.Z, t.margin};
        for (int k = 0; k < 5; ++k) _mm_storeu_ps(cell + 4 * k, _mm256_castps256_ps128(parts[k]));
    }
}

// The terms of the cells whose left source columns are first and second, one per half.
inline Terms CellTerms(const float* cell_floats, int32_t first, int32_t second) {
    const float* p = cell_floats + std::size_t(first) * kFloatsPerCell;
    const float* q = cell_floats + std::size_t(second) * kFloatsPerCell;
    return {TwoColumns(p, q), TwoColumns(p + 4, q + 4), TwoColumns(p + 8, q + 8), TwoColumns(p + 12, q + 12),
            TwoColumns(p + 16, q + 16)};
}

// The same cell in both halves, for one result column in two rows.
inline Terms SameCellTwice(const float* cell_floats, int32_t column) {
    const float* p = cell_floats + std::size_t(column) * kFloatsPerCell;
    return {_mm256_broadcast_ps(reinterpret_cast<const __m128*>(p)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 4)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 8)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 12)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 16))};
}

void BlendRowFromCells(const InterpolationRow& row) {
    const float* const cell_floats = static_cast<const float*>(row.cells);
    WithFlag(row.dy_is_coarse, [&](auto coarse) {
        BlendRow<decltype(coarse)::value>(
            row, [cell_floats](int32_t first, int32_t second) { return CellTerms(cell_floats, first, second); });
    });
}

// Two rows at once, one result column in both halves of a register: the cell's terms
// are loaded once for both rows and no lane crosses the halves.
template <bool kAnyCoarseRow>
void BlendTwoRows(const InterpolationRow& first, const InterpolationRow& second) {
    const float* const cell_floats = static_cast<const float*>(first.cells);
    Pixel* const out_first = first.out;
    Pixel* const out_second = second.out;
    const int32_t count = first.count;
    const int32_t* source_column = first.columns.source_column;
    const float* fraction = static_cast<const float*>(first.columns.level_data);
    const __m256 dy = _mm256_setr_m128(_mm_set1_ps(static_cast<float>(first.dy)),
                                       _mm_set1_ps(static_cast<float>(second.dy)));
    const __m256 dydy = _mm256_setr_m128(_mm_set1_ps(static_cast<float>(first.dy_squared)),
                                         _mm_set1_ps(static_cast<float>(second.dy_squared)));
    // All ones in the half of a row whose dy is coarse: there a column's own dx decides.
    const __m256 coarse_row = _mm256_castsi256_ps(_mm256_setr_m128i(_mm_set1_epi32(first.dy_is_coarse ? -1 : 0),
                                                                    _mm_set1_epi32(second.dy_is_coarse ? -1 : 0)));
    if (BlendExactlyWithoutGroup<4>(first, second)) return;
    auto group = [&](int32_t x) {
        const int32_t* column = source_column + x;
        const float* dx_of = fraction + 4 * std::size_t(x);
        __m256i low[2], high[2], low_words[2], high_words[2];
        for (int k = 0; k < 4; ++k) {
            const Terms terms = SameCellTwice(cell_floats, column[k]);
            const __m256 dx = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(dx_of + 4 * k));
            __m256 margin = terms.margin;
            if constexpr (kAnyCoarseRow)
                margin = _mm256_andnot_ps(_mm256_and_ps(coarse_row, CoarseFractions(dx)), margin);
            FusedBlend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
            if (k % 2 == 1) {
                PackPair(low, low_words[k / 2]);
                PackPair(high, high_words[k / 2]);
            }
        }
        const __m256i low8 = PackWords(low_words), high8 = PackWords(high_words);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_first + x), _mm256_castsi256_si128(high8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_second + x), _mm256_extracti128_si256(high8, 1));
        return Undecided(low8, high8);
    };
    WalkGroups<4>(count, group, [&](int32_t x, uint32_t lanes) {
        for (int i = 0; i < 4; ++i) {
            if (lanes & (1u << i)) out_first[x + i] = BlendPixelExactly(first, x + i);
            if (lanes & (16u << i)) out_second[x + i] = BlendPixelExactly(second, x + i);
        }
    });
}

void BlendTwoRowsFromCells(const InterpolationRow& first, const InterpolationRow& second) {
    WithFlag(first.dy_is_coarse || second.dy_is_coarse,
             [&](auto any_coarse) { BlendTwoRows<decltype(any_coarse)::value>(first, second); });
}

}  // namespace

const InterpolationKernels kInterpolationFromCellsAvx2 = {FractionsFourTimesOverBytes,
                                                          PrepareFractionsFourTimesOver,
                                                          CellBytes,
                                                          PrepareCells,
                                                          BlendRowFromCells,
                                                          BlendTwoRowsFromCells,
                                                          0,
                                                          nullptr};

}  // namespace quorvel
