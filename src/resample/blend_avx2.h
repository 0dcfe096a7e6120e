// What the AVX2 blends from pixels and from cells share (blend_from_pixels_avx2.cpp,
// blend_from_cells_avx2.cpp): the fused single-precision blend of two pixels (eight
// bytes) per register, and the walk of one row in groups of eight. Pixels it cannot
// decide go to BlendPixelExactly (why that is exact, and why the margin here is 2^-12:
// the determinism contract in resample_kernels.h).
//
// For AVX2-compiled files only. Everything here has internal linkage, so that no copy
// of it built for one file's instruction sets can stand in for another's.
#pragma once

#include <immintrin.h>

#include "resample/fused_blend.h"
#include "resample/resample_kernels.h"
#include "resample/walk_groups.h"

namespace quorvel {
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

// The terms of the cells whose left source columns are first and second, from the pixels.
inline Terms PixelTerms(const Pixel* top, const Pixel* bottom, int32_t first, int32_t second) {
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

// Four floats at first in the low half, four at second in the high half.
inline __m256 TwoColumns(const float* first, const float* second) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(first)), _mm_loadu_ps(second), 1);
}

// The lanes where dx is coarse: dx * 64 (exact) equals its truncation.
inline __m256 CoarseFractions(__m256 dx) {
    const __m256 scaled = _mm256_mul_ps(dx, _mm256_set1_ps(kCoarseFractionScale));
    return _mm256_cmp_ps(scaled, _mm256_round_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _CMP_EQ_OQ);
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

// Blends one row, eight result pixels per group; terms_of(first, second) gives the
// terms of the cells whose left source columns are first and second. The level's
// column data is dx four times over.
template <bool kCoarseRow, typename TermsOf>
void BlendRow(const InterpolationRow& row, TermsOf terms_of) {
    Pixel* const out = row.out;
    const int32_t count = row.count;
    const int32_t* source_column = row.columns.source_column;
    const float* fraction = static_cast<const float*>(row.columns.level_data);
    const __m256 dy = _mm256_set1_ps(static_cast<float>(row.dy));  // exact: dy is a float
    const __m256 dydy = _mm256_set1_ps(static_cast<float>(row.dy_squared));
    if (BlendExactlyWithoutGroup<8>(row)) return;
    auto group = [&](int32_t x) {
        const int32_t* column = source_column + x;
        const float* dx_of = fraction + 4 * std::size_t(x);
        __m256i low[2], high[2], low_words[2], high_words[2];
        for (int k = 0; k < 4; ++k) {
            // Pixels k and k + 4 share a register, so that the packs put all eight in order.
            const Terms terms = terms_of(column[k], column[k + 4]);
            const __m256 dx = TwoColumns(dx_of + 4 * k, dx_of + 4 * (k + 4));
            __m256 margin = terms.margin;
            if constexpr (kCoarseRow) margin = _mm256_andnot_ps(CoarseFractions(dx), margin);
            FusedBlend(terms, margin, dx, dy, dydy, low[k % 2], high[k % 2]);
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

}  // namespace
}  // namespace quorvel
