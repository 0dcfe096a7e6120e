// AVX-512 row kernels.
//
// The blend is the AVX2 level's: the same fused single-precision sum in every lane and
// the same margins (why that is exact: the determinism contract in resample_kernels.h),
// four pixels per register instead of two, and the pixels it cannot decide left to
// BlendPixelExactly. Point sampling and the cells prepared when enlarging are the AVX2
// level's own: wider registers did not make either faster.
// GCC 12 warns inside its own AVX-512 headers, where their intrinsics start from an
// undefined register (the warning points into the header, so it is silenced there only).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "resample/resample_kernels.h"

namespace quorvel {

namespace {

// The blend's inputs for four result pixels, one per 128-bit lane: the bytes a, the
// differences X, Y, Z, and the margin (0 in the lanes of a flat byte).
struct Terms {
    __m512 a, X, Y, Z, margin;
};

// kFusedMargin where X, Y or Z is nonzero, 0 where all three are.
inline __m512 MarginOf(__m512i X, __m512i Y, __m512i Z) {
    const __m512i any = _mm512_or_si512(_mm512_or_si512(X, Y), Z);
    return _mm512_maskz_mov_ps(_mm512_test_epi32_mask(any, any), _mm512_set1_ps(kFusedMargin));
}

// The left and right neighbours of four result pixels in one source row: each pixel's
// pair as one 8-byte load (never past column ix + 1), then the four left pixels and the
// four right ones in order.
inline void FourPairs(const Pixel* row, const int32_t* column, __m128i& left, __m128i& right) {
    const __m128 p01 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[0]))),
                                    reinterpret_cast<const __m64*>(row + column[1]));
    const __m128 p23 = _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + column[2]))),
                                    reinterpret_cast<const __m64*>(row + column[3]));
    left = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Terms of the four result pixels whose left source columns are column[0..3].
inline Terms DirectTerms(const Pixel* top, const Pixel* bottom, const int32_t* column) {
    __m128i top_left, top_right, bottom_left, bottom_right;
    FourPairs(top, column, top_left, top_right);
    FourPairs(bottom, column, bottom_left, bottom_right);
    const __m512i a = _mm512_cvtepu8_epi32(top_left), b = _mm512_cvtepu8_epi32(top_right);
    const __m512i c = _mm512_cvtepu8_epi32(bottom_left), d = _mm512_cvtepu8_epi32(bottom_right);
    const __m512i X = _mm512_sub_epi32(b, a), Y = _mm512_sub_epi32(c, a);
    const __m512i Z = _mm512_sub_epi32(_mm512_sub_epi32(d, c), X);
    return {_mm512_cvtepi32_ps(a), _mm512_cvtepi32_ps(X), _mm512_cvtepi32_ps(Y), _mm512_cvtepi32_ps(Z),
            MarginOf(X, Y, Z)};
}

inline __m512 FourLanes(const float* p0, const float* p1, const float* p2, const float* p3) {
    const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p0)), _mm_loadu_ps(p1), 1);
    const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p2)), _mm_loadu_ps(p3), 1);
    return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(low)), _mm256_castps_pd(high), 1));
}

// Terms of four result pixels from the cells of their left source columns column[0..3].
inline Terms PreparedTerms(const float* values, const int32_t* column) {
    const float* p0 = values + std::size_t(column[0]) * kFusedCellFloats;
    const float* p1 = values + std::size_t(column[1]) * kFusedCellFloats;
    const float* p2 = values + std::size_t(column[2]) * kFusedCellFloats;
    const float* p3 = values + std::size_t(column[3]) * kFusedCellFloats;
    return {FourLanes(p0, p1, p2, p3), FourLanes(p0 + 4, p1 + 4, p2 + 4, p3 + 4),
            FourLanes(p0 + 8, p1 + 8, p2 + 8, p3 + 8), FourLanes(p0 + 12, p1 + 12, p2 + 12, p3 + 12),
            FourLanes(p0 + 16, p1 + 16, p2 + 16, p3 + 16)};
}

// Two 128-bit values, each twice: p p q q.
inline __m512 EachTwice(const float* p, const float* q) {
    return _mm512_mask_broadcast_f32x4(_mm512_broadcast_f32x4(_mm_loadu_ps(p)), 0xFF00, _mm_loadu_ps(q));
}

// The cells of two result columns, each twice, for those columns in two rows.
inline Terms TwoCellsTwice(const float* values, int32_t first, int32_t second) {
    const float* p = values + std::size_t(first) * kFusedCellFloats;
    const float* q = values + std::size_t(second) * kFusedCellFloats;
    return {EachTwice(p, q), EachTwice(p + 4, q + 4), EachTwice(p + 8, q + 8), EachTwice(p + 12, q + 12),
            EachTwice(p + 16, q + 16)};
}

// The lanes where dx is coarse (dx * 64 is exact).
inline __mmask16 CoarseColumns(__m512 dx) {
    const __m512 scaled = _mm512_mul_ps(dx, _mm512_set1_ps(kCoarseFractionScale));
    const __m512 whole = _mm512_roundscale_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    return _mm512_cmp_ps_mask(scaled, whole, _CMP_EQ_OQ);
}

// The truncated fused blend at s_f - margin (low) and s_f + margin (high), in the
// AVX2 level's order of operations.
inline void Blend(const Terms& t, __m512 margin, __m512 dx, __m512 dy, __m512 dydy, __m512i& low, __m512i& high) {
    __m512 s = _mm512_fmadd_ps(t.Y, dydy, t.a);
    s = _mm512_fmadd_ps(t.X, _mm512_mul_ps(dx, dx), s);
    s = _mm512_fmadd_ps(t.Z, _mm512_mul_ps(dx, dy), s);
    low = _mm512_cvttps_epi32(_mm512_sub_ps(s, margin));
    high = _mm512_cvttps_epi32(_mm512_add_ps(s, margin));
}

// Truncated values lie well inside 16 bits: the signed pack keeps them, the unsigned
// pack to 8 bits is the clamp to 0..255. Packing four registers v0..v3 puts, in lane
// i, v0's lane i, v1's, v2's and v3's: one permute then orders the sixteen pixels.
// Each pair is packed to words as soon as it is blended, so that few registers stay
// live (32-bit code has eight).
inline __m512i PackPair(const __m512i v[2]) { return _mm512_packs_epi32(v[0], v[1]); }
inline __m512i PackWords(const __m512i words[2], __m512i order) {
    return _mm512_permutexvar_epi32(order, _mm512_packus_epi16(words[0], words[1]));
}

// Result pixels per stretch of the row between the exact blends of its undecided ones.
constexpr int32_t kStretch = 256;

// Sixteen result pixels per group, pixels 4k to 4k + 3 in register k.
template <bool kPrepared, bool kCoarseRow>
void BlendRowSingle(const InterpolationRow& row, const float* values) {
    const Pixel* const top = row.top;
    const Pixel* const bottom = row.bottom;
    Pixel* const out = row.out;
    const int32_t count = row.count;
    const int32_t* source_column = row.columns.source_column;
    const float* fraction = row.columns.fraction_x4;
    const __m512 dy = _mm512_set1_ps(static_cast<float>(row.dy));  // exact: dy is a float
    const __m512 dydy = _mm512_set1_ps(static_cast<float>(row.dy_squared));
    // Pixel 4k + i lies in lane i of register k, packed to place 4i + k.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    if (count < 16) {  // no whole group
        for (int32_t x = 0; x < count; ++x) out[x] = BlendPixelExactly(row, x);
        return;
    }
    // The last group ends at the row's end, over pixels already blended: it writes the
    // same words to them again, and no pixel goes to the exact blend for want of a group.
    // The pixels left undecided are blended exactly after each stretch of groups, so
    // that no call sits in the vector loop.
    for (int32_t stretch = 0; stretch < count; stretch += kStretch) {
        const int32_t stretch_end = count - stretch < kStretch ? count : stretch + kStretch;
        int32_t undecided_x[kStretch / 16];
        unsigned undecided_lanes[kStretch / 16];
        int pending = 0;
        for (int32_t next = stretch; next < stretch_end; next += 16) {
            const int32_t x = next + 16 <= count ? next : count - 16;
            __m512i low[2], high[2], low_words[2], high_words[2];
            // Unrolled, so that the register arrays stay in registers.
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const std::size_t p = std::size_t(x) + 4 * k;
                Terms terms;
                if constexpr (kPrepared) {
                    terms = PreparedTerms(values, source_column + p);
                } else {
                    terms = DirectTerms(top, bottom, source_column + p);
                }
                const __m512 dx = _mm512_loadu_ps(fraction + 4 * p);
                __m512 margin = terms.margin;
                if constexpr (kCoarseRow) margin = _mm512_maskz_mov_ps(~CoarseColumns(dx), margin);
                Blend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
                if (k % 2 == 1) {
                    low_words[k / 2] = PackPair(low);
                    high_words[k / 2] = PackPair(high);
                }
            }
            const __m512i low16 = PackWords(low_words, order), high16 = PackWords(high_words, order);
            _mm512_storeu_si512(out + x, high16);
            if (const unsigned undecided = _mm512_cmpneq_epi32_mask(low16, high16)) {
                undecided_x[pending] = x;
                undecided_lanes[pending++] = undecided;
            }
        }
        for (int g = 0; g < pending; ++g) {
            const int32_t x = undecided_x[g];
            const unsigned undecided = undecided_lanes[g];
            for (int i = 0; i < 16; ++i)
                if (undecided & (1u << i)) out[x + i] = BlendPixelExactly(row, x + i);
        }
    }
}

// Two rows at once, eight result columns per group: register k holds columns 2k and
// 2k + 1, each in both rows (lanes: column 2k of the first row, of the second, then
// column 2k + 1 of each), so that each cell is loaded once for both rows.
template <bool kAnyCoarseRow>
void BlendTwoRowsPrepared(const InterpolationRow& first, const InterpolationRow& second, const float* values) {
    Pixel* const out_first = first.out;
    Pixel* const out_second = second.out;
    const int32_t count = first.count;
    const int32_t* source_column = first.columns.source_column;
    const float* fraction = first.columns.fraction_x4;
    const __m128 dy_first = _mm_set1_ps(static_cast<float>(first.dy));
    const __m128 dy_second = _mm_set1_ps(static_cast<float>(second.dy));
    const __m512 dy = _mm512_castpd_ps(_mm512_broadcast_f64x4(_mm256_castps_pd(_mm256_setr_m128(dy_first, dy_second))));
    const __m128 dydy_first = _mm_set1_ps(static_cast<float>(first.dy_squared));
    const __m128 dydy_second = _mm_set1_ps(static_cast<float>(second.dy_squared));
    const __m512 dydy =
        _mm512_castpd_ps(_mm512_broadcast_f64x4(_mm256_castps_pd(_mm256_setr_m128(dydy_first, dydy_second))));
    // Lanes 0 and 2 are the first row's, 1 and 3 the second's. Where a row's dy is
    // coarse, a column's own coarseness decides; elsewhere the margin stays.
    const __mmask16 coarse_rows =
        static_cast<__mmask16>((first.dy_is_coarse ? 0x0F0Fu : 0u) | (second.dy_is_coarse ? 0xF0F0u : 0u));
    // Column c = 2k + e of the first row is packed to place 8e + k, of the second to
    // 8e + 4 + k: the first row's eight pixels go to the low half, the second's high.
    const __m512i order = _mm512_setr_epi32(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    if (count < 8) {  // no whole group
        for (int32_t x = 0; x < count; ++x) {
            out_first[x] = BlendPixelExactly(first, x);
            out_second[x] = BlendPixelExactly(second, x);
        }
        return;
    }
    // The last group ends at the row's end, as in BlendRowSingle.
    for (int32_t stretch = 0; stretch < count; stretch += kStretch) {
        const int32_t stretch_end = count - stretch < kStretch ? count : stretch + kStretch;
        int32_t undecided_x[kStretch / 8];
        unsigned undecided_lanes[kStretch / 8];
        int pending = 0;
        for (int32_t next = stretch; next < stretch_end; next += 8) {
            const int32_t x = next + 8 <= count ? next : count - 8;
            __m512i low[2], high[2], low_words[2], high_words[2];
            // Unrolled, so that the register arrays stay in registers.
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const std::size_t p = std::size_t(x) + 2 * k;
                const Terms terms = TwoCellsTwice(values, source_column[p], source_column[p + 1]);
                const __m512 dx = EachTwice(fraction + 4 * p, fraction + 4 * (p + 1));
                __m512 margin = terms.margin;
                if constexpr (kAnyCoarseRow)
                    margin = _mm512_maskz_mov_ps(static_cast<__mmask16>(~(coarse_rows & CoarseColumns(dx))), margin);
                Blend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
                if (k % 2 == 1) {
                    low_words[k / 2] = PackPair(low);
                    high_words[k / 2] = PackPair(high);
                }
            }
            const __m512i low16 = PackWords(low_words, order), high16 = PackWords(high_words, order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out_first + x), _mm512_castsi512_si256(high16));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out_second + x), _mm512_extracti64x4_epi64(high16, 1));
            if (const unsigned undecided = _mm512_cmpneq_epi32_mask(low16, high16)) {
                undecided_x[pending] = x;
                undecided_lanes[pending++] = undecided;
            }
        }
        for (int g = 0; g < pending; ++g) {
            const int32_t x = undecided_x[g];
            const unsigned undecided = undecided_lanes[g];
            for (int i = 0; i < 8; ++i) {
                if (undecided & (1u << i)) out_first[x + i] = BlendPixelExactly(first, x + i);
                if (undecided & (0x100u << i)) out_second[x + i] = BlendPixelExactly(second, x + i);
            }
        }
    }
}

void BlendRowAvx512(const InterpolationRow& row) {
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
void BlendTwoRowsAvx512(const InterpolationRow& first, const InterpolationRow& second) {
    if (const float* values = static_cast<const float*>(first.cells)) {
        if (first.dy_is_coarse || second.dy_is_coarse) {
            BlendTwoRowsPrepared<true>(first, second, values);
        } else {
            BlendTwoRowsPrepared<false>(first, second, values);
        }
    } else {
        BlendRowAvx512(first);
        BlendRowAvx512(second);
    }
}

}  // namespace

const ResampleKernels kResampleKernelsAvx512 = {GatherRowAvx2,          GatherGroupedRowAvx2,
                                                PrepareCellsAvx2,       kFusedCellFloats * sizeof(float),
                                                BlendRowAvx512,         BlendTwoRowsAvx512};

}  // namespace quorvel
