// The AVX-512 blend from cells, for enlarging, in 64-bit code only: 32-bit code has
// eight vector registers, too few for it, and its table takes the AVX2 level's cells
// there (resample_kernels.cpp).
//
// Each source column's cell is made once per pair of source rows, in four planes (a, X,
// Y, Z: four floats per column each, the columns first..last in order), so that the
// cells of four neighbouring columns are one load per plane, and one lane permute hands
// each result pixel its own. Four result columns almost always lie within four source
// columns when enlarging; elsewhere each cell is loaded alone. The level derives dx four
// times over from a band's mapping.
#if !defined(__i386__)

#include "resample/blend_avx512.h"

namespace quorvel {

namespace {

constexpr int32_t kPlanes = 4;
constexpr int32_t kFloatsPerColumn = kPlanes * 4;

// A load of four columns from the cell of column[0] may read up to three columns (48
// bytes) past the last plane's end: the planes are followed by that much room.
uint64_t CellBytes(int32_t columns) { return (uint64_t(columns) * kFloatsPerColumn + 3 * 4) * sizeof(float); }

// The cells of columns first..last; the planes are last - first + 1 columns long.
void PrepareCells(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, void* cells) {
    float* const cell_floats = static_cast<float*>(cells);
    const std::size_t plane = std::size_t(last - first + 1) * 4;
    int32_t j = first;
    // Whole groups of neighbouring columns: widening pixels j to j + 3 and j + 1 to j + 4
    // of each row gives their left and right pixels in order, with no shuffle (pixel
    // j + 4 is at most last + 1, inside the row).
    for (; j + 3 <= last; j += 4) {
        auto widen = [](const Pixel* p) {
            return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        };
        const __m512i a = widen(top + j), b = widen(top + j + 1), c = widen(bottom + j), d = widen(bottom + j + 1);
        const __m512i X = _mm512_sub_epi32(b, a);
        float* at = cell_floats + std::size_t(j - first) * 4;
        _mm512_storeu_ps(at, _mm512_cvtepi32_ps(a));
        _mm512_storeu_ps(at + plane, _mm512_cvtepi32_ps(X));
        _mm512_storeu_ps(at + 2 * plane, _mm512_cvtepi32_ps(_mm512_sub_epi32(c, a)));
        _mm512_storeu_ps(at + 3 * plane, _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_sub_epi32(d, c), X)));
    }
    for (; j <= last; j += 4) {
        // Columns past the last repeat it (its pair ends inside the row) and are not stored.
        int32_t column[4];
        for (int i = 0; i < 4; ++i) column[i] = j + i <= last ? j + i : last;
        const Terms t = PixelTerms(top, bottom, column);
        const int32_t stored = last - j + 1 < 4 ? last - j + 1 : 4;
        const __mmask16 lanes = static_cast<__mmask16>((1u << (4 * stored)) - 1);
        float* at = cell_floats + std::size_t(j - first) * 4;
        _mm512_mask_storeu_ps(at, lanes, t.a);
        _mm512_mask_storeu_ps(at + plane, lanes, t.X);
        _mm512_mask_storeu_ps(at + 2 * plane, lanes, t.Y);
        _mm512_mask_storeu_ps(at + 3 * plane, lanes, t.Z);
    }
}

inline __m512 FourLanes(const float* p0, const float* p1, const float* p2, const float* p3) {
    const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p0)), _mm_loadu_ps(p1), 1);
    const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p2)), _mm_loadu_ps(p3), 1);
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
}

// The terms of the four cells whose left source columns are column[0..3], from the
// planes.
inline Terms CellTerms(const float* cell_floats, std::size_t plane, int32_t first, const int32_t* column) {
    const int32_t base = column[0];
    Terms t;
    if (column[3] - base <= 3) {
        const __m128i offsets = _mm_slli_epi32(
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column)), _mm_set1_epi32(base)), 2);
        const __m512i spread = _mm512_permutexvar_epi32(
            _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3), _mm512_castsi128_si512(offsets));
        const __m512i index =
            _mm512_add_epi32(spread, _mm512_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3));
        const float* at = cell_floats + std::size_t(base - first) * 4;
        t.a = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at));
        t.X = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at + plane));
        t.Y = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at + 2 * plane));
        t.Z = _mm512_permutexvar_ps(index, _mm512_loadu_ps(at + 3 * plane));
    } else {
        const float* p[4];
        for (int i = 0; i < 4; ++i) p[i] = cell_floats + std::size_t(column[i] - first) * 4;
        t.a = FourLanes(p[0], p[1], p[2], p[3]);
        t.X = FourLanes(p[0] + plane, p[1] + plane, p[2] + plane, p[3] + plane);
        t.Y = FourLanes(p[0] + 2 * plane, p[1] + 2 * plane, p[2] + 2 * plane, p[3] + 2 * plane);
        t.Z = FourLanes(p[0] + 3 * plane, p[1] + 3 * plane, p[2] + 3 * plane, p[3] + 3 * plane);
    }
    // The margin from the differences themselves: whole numbers, so +0.0f where zero.
    const __m512i any = _mm512_ternarylogic_epi32(_mm512_castps_si512(t.X), _mm512_castps_si512(t.Y),
                                                  _mm512_castps_si512(t.Z), 0xFE);
    t.margin = _mm512_maskz_mov_ps(_mm512_test_epi32_mask(any, any), _mm512_set1_ps(kFusedMargin));
    return t;
}

// kRows rows between the same pair of source rows (1 or 2), sixteen result columns per
// group: each register's cells are put together once and blended for every row. Rows
// of at least sixteen (the table sends narrower ones elsewhere).
template <int kRows, bool kAnyCoarseRow>
void BlendRows(const InterpolationRow* const rows[kRows]) {
    const InterpolationRow& lead = *rows[0];
    const float* const cell_floats = static_cast<const float*>(lead.cells);
    const int32_t count = lead.count;
    const int32_t* source_column = lead.columns.source_column;
    const float* fraction = static_cast<const float*>(lead.columns.level_data);
    const int32_t first = source_column[0];
    const std::size_t plane = std::size_t(source_column[count - 1] - first + 1) * 4;
    __m512 dy[kRows], dydy[kRows];
    bool coarse_row[kRows];
    for (int r = 0; r < kRows; ++r) {
        dy[r] = _mm512_set1_ps(static_cast<float>(rows[r]->dy));
        dydy[r] = _mm512_set1_ps(static_cast<float>(rows[r]->dy_squared));
        coarse_row[r] = rows[r]->dy_is_coarse;
    }
    const __m512i order = GroupOrder();
    // Blends and stores the group at x in every row; the undecided lanes of row r are
    // bits 16r to 16r + 15.
    auto group = [&](int32_t x) {
        __m512i low[kRows][2], high[kRows][2], low_words[kRows][2], high_words[kRows][2];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const std::size_t p = std::size_t(x) + 4 * k;
            const Terms terms = CellTerms(cell_floats, plane, first, source_column + p);
            const __m512 dx = _mm512_loadu_ps(fraction + 4 * p);
            __mmask16 coarse_columns = 0;
            if constexpr (kAnyCoarseRow) coarse_columns = CoarseFractions(dx);
            for (int r = 0; r < kRows; ++r) {
                __m512 margin = terms.margin;
                if (kAnyCoarseRow && coarse_row[r]) margin = _mm512_maskz_mov_ps(~coarse_columns, margin);
                FusedBlend(terms, margin, dx, dy[r], dydy[r], low[r][k % 2], high[r][k % 2]);
                if (k % 2 == 1) {
                    low_words[r][k / 2] = PackPair(low[r]);
                    high_words[r][k / 2] = PackPair(high[r]);
                }
            }
        }
        uint32_t lanes = 0;
        for (int r = 0; r < kRows; ++r) {
            const __m512i low16 = PackWords(low_words[r], order), high16 = PackWords(high_words[r], order);
            _mm512_storeu_si512(rows[r]->out + x, high16);
            lanes |= uint32_t{_mm512_cmpneq_epi32_mask(low16, high16)} << (16 * r);
        }
        return lanes;
    };
    WalkGroups<16>(count, group, [&](int32_t x, uint32_t lanes) {
        for (int r = 0; r < kRows; ++r)
            for (int i = 0; i < 16; ++i)
                if (lanes & (1u << (16 * r + i))) rows[r]->out[x + i] = BlendPixelExactly(*rows[r], x + i);
    });
}

void BlendRowFromCells(const InterpolationRow& row) {
    const InterpolationRow* const rows[1] = {&row};
    WithFlag(row.dy_is_coarse, [&](auto coarse) { BlendRows<1, decltype(coarse)::value>(rows); });
}

void BlendTwoRowsFromCells(const InterpolationRow& first, const InterpolationRow& second) {
    const InterpolationRow* const rows[2] = {&first, &second};
    WithFlag(first.dy_is_coarse || second.dy_is_coarse,
             [&](auto any_coarse) { BlendRows<2, decltype(any_coarse)::value>(rows); });
}

}  // namespace

// Rows of fewer than a group go to the AVX2 blend from the pixels, whose groups are
// half as wide.
const InterpolationKernels kInterpolationFromCellsAvx512 = {FractionsFourTimesOverBytes,
                                                            PrepareFractionsFourTimesOver,
                                                            CellBytes,
                                                            PrepareCells,
                                                            BlendRowFromCells,
                                                            BlendTwoRowsFromCells,
                                                            kBlendGroup,
                                                            &kInterpolationFromPixelsAvx2};

}  // namespace quorvel

#endif  // !defined(__i386__)
