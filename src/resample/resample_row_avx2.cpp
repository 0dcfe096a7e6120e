// AVX2 row kernels.
//
// The blend runs in single precision with fused multiply-adds, two pixels (eight bytes)
// per register, and leaves the few pixels where single precision cannot decide the
// result to BlendPixelExactly (why that is exact, and why the margin here is 2^-12:
// the determinism contract in resample_kernels.h).
//
// When enlarging, the operation has each source column's cell (A = top bytes, X, Y, Z
// and the margin, four floats each) prepared once per pair of source rows, and two
// result rows between the same source rows are blended together, one result column per
// register (one row in each half), so that each cell is loaded once for both.
#include <immintrin.h>

#include "resample/resample_kernels.h"
#include "resample/walk_groups.h"

namespace quorvel {

// Eight plain loads per eight pixels, put together in registers: on the processors
// measured, the gather instruction was slower than this.
void GatherRowAvx2(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out) {
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i v = _mm256_setr_epi32(
            static_cast<int>(source_row[columns[x]]), static_cast<int>(source_row[columns[x + 1]]),
            static_cast<int>(source_row[columns[x + 2]]), static_cast<int>(source_row[columns[x + 3]]),
            static_cast<int>(source_row[columns[x + 4]]), static_cast<int>(source_row[columns[x + 5]]),
            static_cast<int>(source_row[columns[x + 6]]), static_cast<int>(source_row[columns[x + 7]]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    }
    for (; x < count; ++x) out[x] = source_row[columns[x]];
}

// Each group of eight whose columns lie in a window: the window's two loads of eight
// pixels, a lane permute of each by the offsets (the permute reads their low three
// bits) and a blend on bit 3, which picks the load. On the processors measured, offsets
// computed here from the columns, or a single load where the offsets allow it, were
// slower than this one form.
void GatherGroupedRowAvx2(const Pixel* source_row, const GatherColumns& columns, int32_t count, Pixel* out) {
    static_assert(kGatherGroup == 8 && kGatherWindow == 16, "one register of results, two of source pixels");
    const int32_t* column = columns.column;
    const __m256i seven = _mm256_set1_epi32(7);
    int32_t x = 0;
    for (int32_t group = 0; x + 8 <= count; x += 8, ++group) {
        const int32_t start = columns.window_start[group];
        __m256i v;
        if (start >= 0) {
            const __m256i offset = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns.window_offset + x));
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_row + start));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_row + start + 8));
            v = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offset), _mm256_permutevar8x32_epi32(high, offset),
                                   _mm256_cmpgt_epi32(offset, seven));
        } else {
            v = _mm256_setr_epi32(
                static_cast<int>(source_row[column[x]]), static_cast<int>(source_row[column[x + 1]]),
                static_cast<int>(source_row[column[x + 2]]), static_cast<int>(source_row[column[x + 3]]),
                static_cast<int>(source_row[column[x + 4]]), static_cast<int>(source_row[column[x + 5]]),
                static_cast<int>(source_row[column[x + 6]]), static_cast<int>(source_row[column[x + 7]]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    }
    for (; x < count; ++x) out[x] = source_row[column[x]];
}

namespace {

// The blend's inputs for two result pixels, one per half of each register: the bytes
// a, the differences X, Y, Z, and the margin (0 in the lanes of a flat byte).
struct Terms {
    __m256 a, X, Y, Z, margin;
};

// kFusedMargin where X, Y or Z is nonzero, 0 where all three are.
inline __m256 MarginOf(__m256i X, __m256i Y, __m256i Z) {
    const __m256i flat = _mm256_cmpeq_epi32(_mm256_or_si256(_mm256_or_si256(X, Y), Z), _mm256_setzero_si256());
    return _mm256_andnot_ps(_mm256_castsi256_ps(flat), _mm256_set1_ps(kFusedMargin));
}

// The left and right neighbours in one source row: those of the first result pixel in
// the low half, those of the second in the high half. Broadcast loads and a blend cost
// less here than widening loads and lane permutes; byte shuffles then spread the left
// or the right pixel's bytes over four int32 each.
inline __m256i TwoPairs(const Pixel* first, const Pixel* second) {
    const __m256i p = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)));
    const __m256i q = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
    return _mm256_blend_epi32(p, q, 0xF0);
}

inline Terms DirectTerms(const Pixel* top, const Pixel* bottom, int32_t first, int32_t second) {
    const __m256i left = _mm256_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1,  //
                                          0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1);
    const __m256i right = _mm256_setr_epi8(4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1,  //
                                           4, -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7, -1, -1, -1);
    const __m256i t = TwoPairs(top + first, top + second), u = TwoPairs(bottom + first, bottom + second);
    const __m256i a = _mm256_shuffle_epi8(t, left), b = _mm256_shuffle_epi8(t, right);
    const __m256i c = _mm256_shuffle_epi8(u, left), d = _mm256_shuffle_epi8(u, right);
    const __m256i X = _mm256_sub_epi32(b, a), Y = _mm256_sub_epi32(c, a);
    const __m256i Z = _mm256_sub_epi32(_mm256_sub_epi32(d, c), X);
    return {_mm256_cvtepi32_ps(a), _mm256_cvtepi32_ps(X), _mm256_cvtepi32_ps(Y), _mm256_cvtepi32_ps(Z),
            MarginOf(X, Y, Z)};
}

// Per source column, twenty floats: A, X, Y, Z and the margin of the cell whose left
// column it is.
constexpr int32_t kFloatsPerColumn = 20;
static_assert(kFloatsPerColumn * sizeof(float) == kCellBytesAvx2, "the size the AVX-512 level takes");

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

}  // namespace

void PrepareCellsAvx2(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, void* cells) {
    float* const values = static_cast<float*>(cells);
    int32_t j = first;
    for (; j + 1 <= last; j += 2) {  // two columns per register; pixel j + 2 is at most last + 1
        const Terms t = NeighbourTerms(top, bottom, j);
        // The two cells lie side by side, A X Y Z M of column j, then of column j + 1:
        // five whole-register stores, each of two halves put together.
        float* column = values + std::size_t(j) * kFloatsPerColumn;
        _mm256_storeu_ps(column, _mm256_permute2f128_ps(t.a, t.X, 0x20));
        _mm256_storeu_ps(column + 8, _mm256_permute2f128_ps(t.Y, t.Z, 0x20));
        _mm256_storeu_ps(column + 16, _mm256_permute2f128_ps(t.margin, t.a, 0x30));
        _mm256_storeu_ps(column + 24, _mm256_permute2f128_ps(t.X, t.Y, 0x31));
        _mm256_storeu_ps(column + 32, _mm256_permute2f128_ps(t.Z, t.margin, 0x31));
    }
    if (j <= last) {
        const Terms t = DirectTerms(top, bottom, j, j);
        float* column = values + std::size_t(j) * kFloatsPerColumn;
        const __m256 parts[5] = {t.a, t.X, t.Y, t.Z, t.margin};
        for (int k = 0; k < 5; ++k) _mm_storeu_ps(column + 4 * k, _mm256_castps256_ps128(parts[k]));
    }
}

namespace {

inline __m256 TwoColumns(const float* first, const float* second) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(first)), _mm_loadu_ps(second), 1);
}

inline Terms PreparedTerms(const float* values, int32_t first, int32_t second) {
    const float* p = values + std::size_t(first) * kFloatsPerColumn;
    const float* q = values + std::size_t(second) * kFloatsPerColumn;
    return {TwoColumns(p, q), TwoColumns(p + 4, q + 4), TwoColumns(p + 8, q + 8), TwoColumns(p + 12, q + 12),
            TwoColumns(p + 16, q + 16)};
}

// The same cell twice, for one result column in two rows.
inline Terms SameCellTwice(const float* values, int32_t column) {
    const float* p = values + std::size_t(column) * kFloatsPerColumn;
    return {_mm256_broadcast_ps(reinterpret_cast<const __m128*>(p)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 4)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 8)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 12)),
            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 16))};
}

// 0 where dx is coarse, kFusedMargin elsewhere (dx * 64 is exact).
inline __m256 MarginOfColumn(__m256 dx) {
    const __m256 scaled = _mm256_mul_ps(dx, _mm256_set1_ps(kCoarseFractionScale));
    const __m256 whole = _mm256_round_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    return _mm256_andnot_ps(_mm256_cmp_ps(scaled, whole, _CMP_EQ_OQ), _mm256_set1_ps(kFusedMargin));
}

// The truncated fused blend at s_f - margin (low) and s_f + margin (high); dx * dx is
// formed here, the same float as fl(dx * dx) in the column table.
inline void Blend(const Terms& t, __m256 margin, __m256 dx, __m256 dy, __m256 dydy, __m256i& low, __m256i& high) {
    __m256 s = _mm256_fmadd_ps(t.Y, dydy, t.a);
    s = _mm256_fmadd_ps(t.X, _mm256_mul_ps(dx, dx), s);
    s = _mm256_fmadd_ps(t.Z, _mm256_mul_ps(dx, dy), s);
    low = _mm256_cvttps_epi32(_mm256_sub_ps(s, margin));
    high = _mm256_cvttps_epi32(_mm256_add_ps(s, margin));
}

// Truncated values lie well inside 16 bits: the signed pack keeps them, the unsigned
// pack to 8 bits is the clamp to 0..255. Four registers v0..v3 of two pixels become
// eight pixels, in the order lane 0: v0.low v1.low v2.low v3.low, lane 1: the high
// halves. Each pair is packed to words as soon as it is blended, so that few registers
// stay live (32-bit code has eight).
inline void PackPair(const __m256i v[2], __m256i& words) { words = _mm256_packs_epi32(v[0], v[1]); }
inline __m256i PackWords(const __m256i words[2]) { return _mm256_packus_epi16(words[0], words[1]); }

// Where the two packings disagree, a bit per pixel in the same order.
inline uint32_t Undecided(__m256i low, __m256i high) {
    return ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(low, high)))) & 0xFFu;
}

template <bool kPrepared, bool kCoarseRow>
void BlendRowSingle(const InterpolationRow& row, const float* values) {
    const Pixel* const top = row.top;
    const Pixel* const bottom = row.bottom;
    Pixel* const out = row.out;
    const int32_t count = row.count;
    const int32_t* source_column = row.columns.source_column;
    const float* fraction = row.columns.fraction_x4;
    const __m256 dy = _mm256_set1_ps(static_cast<float>(row.dy));  // exact: dy is a float
    const __m256 dydy = _mm256_set1_ps(static_cast<float>(row.dy_squared));
    if (count < 8) {  // no whole group
        for (int32_t x = 0; x < count; ++x) out[x] = BlendPixelExactly(row, x);
        return;
    }
    auto group = [&](int32_t x) {
        const int32_t* column = source_column + x;
        const float* dx_of = fraction + 4 * std::size_t(x);
        __m256i low[2], high[2], low_words[2], high_words[2];
        for (int k = 0; k < 4; ++k) {
            // Pixels k and k + 4 share a register, so that the packs put all eight in order.
            Terms terms;
            if constexpr (kPrepared) {
                terms = PreparedTerms(values, column[k], column[k + 4]);
            } else {
                terms = DirectTerms(top, bottom, column[k], column[k + 4]);
            }
            const __m256 dx = TwoColumns(dx_of + 4 * k, dx_of + 4 * (k + 4));
            __m256 margin = terms.margin;
            if constexpr (kCoarseRow) margin = _mm256_and_ps(margin, MarginOfColumn(dx));
            Blend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
            if (k % 2 == 1) {
                PackPair(low, low_words[k / 2]);
                PackPair(high, high_words[k / 2]);
            }
        }
        const __m256i low8 = PackWords(low_words), high8 = PackWords(high_words);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), high8);
        return Undecided(low8, high8);
    };
    WalkGroups<8>(count, group, [&](int32_t x, uint32_t lanes) {
        for (int i = 0; i < 8; ++i)
            if (lanes & (1u << i)) out[x + i] = BlendPixelExactly(row, x + i);
    });
}

// Two rows at once, one result column in both halves of a register: the cell's values
// are loaded once for both rows and no lane crosses the halves.
template <bool kAnyCoarseRow>
void BlendTwoRowsPrepared(const InterpolationRow& first, const InterpolationRow& second, const float* values) {
    Pixel* const out_first = first.out;
    Pixel* const out_second = second.out;
    const int32_t count = first.count;
    const int32_t* source_column = first.columns.source_column;
    const float* fraction = first.columns.fraction_x4;
    const __m256 dy = _mm256_setr_m128(_mm_set1_ps(static_cast<float>(first.dy)),
                                       _mm_set1_ps(static_cast<float>(second.dy)));
    const __m256 dydy = _mm256_setr_m128(_mm_set1_ps(static_cast<float>(first.dy_squared)),
                                         _mm_set1_ps(static_cast<float>(second.dy_squared)));
    // Where a row's dy is coarse, a column's own margin decides; elsewhere the margin.
    const __m256 row_margin = _mm256_setr_m128(_mm_set1_ps(first.dy_is_coarse ? 0.0f : kFusedMargin),
                                               _mm_set1_ps(second.dy_is_coarse ? 0.0f : kFusedMargin));
    if (count < 4) {  // no whole group
        for (int32_t x = 0; x < count; ++x) {
            out_first[x] = BlendPixelExactly(first, x);
            out_second[x] = BlendPixelExactly(second, x);
        }
        return;
    }
    auto group = [&](int32_t x) {
        const int32_t* column = source_column + x;
        const float* dx_of = fraction + 4 * std::size_t(x);
        __m256i low[2], high[2], low_words[2], high_words[2];
        for (int k = 0; k < 4; ++k) {
            const Terms terms = SameCellTwice(values, column[k]);
            const __m256 dx = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(dx_of + 4 * k));
            __m256 margin = terms.margin;
            if constexpr (kAnyCoarseRow) margin = _mm256_and_ps(margin, _mm256_or_ps(row_margin, MarginOfColumn(dx)));
            Blend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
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

}  // namespace

void BlendRowAvx2(const InterpolationRow& row) {
    if (const float* values = static_cast<const float*>(row.cells)) {
        if (row.dy_is_coarse) {
            BlendRowSingle<true, true>(row, values);
        } else {
            BlendRowSingle<true, false>(row, values);
        }
    } else if (row.dy_is_coarse) {
        BlendRowSingle<false, true>(row, nullptr);
    } else {
        BlendRowSingle<false, false>(row, nullptr);
    }
}

// Without cells each row reads its own pixels: nothing is shared between the two.
void BlendTwoRowsAvx2(const InterpolationRow& first, const InterpolationRow& second) {
    if (const float* values = static_cast<const float*>(first.cells)) {
        if (first.dy_is_coarse || second.dy_is_coarse) {
            BlendTwoRowsPrepared<true>(first, second, values);
        } else {
            BlendTwoRowsPrepared<false>(first, second, values);
        }
    } else {
        BlendRowAvx2(first);
        BlendRowAvx2(second);
    }
}

const ResampleKernels kResampleKernelsAvx2 = {GatherRowAvx2,           GatherGroupedRowAvx2, PrepareCellsAvx2,
                                              kFloatsPerColumn * sizeof(float), BlendRowAvx2, BlendTwoRowsAvx2};

}  // namespace quorvel
