// What the AVX-512 blends from pixels and from cells share (blend_from_pixels_avx512.cpp,
// blend_from_cells_avx512.cpp): the AVX2 level's fused single-precision blend, the same
// sum in every lane with the same margins (why that is exact: the determinism contract
// in resample_kernels.h), four pixels per register instead of two and sixteen per
// group. Pixels it cannot decide go to BlendPixelExactly.
//
// For AVX-512-compiled files only. Everything here has internal linkage, so that no
// copy of it built for one file's instruction sets can stand in for another's.
//
// GCC 12 warns inside its own AVX-512 headers, where their intrinsics start from an
// undefined register (the warning points into the header, so it is silenced there only;
// clang has no such warning).
#pragma once

#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#include "resample/fused_blend.h"
#include "resample/resample_kernels.h"
#include "resample/walk_groups.h"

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

// Terms from the bytes of four pixels' neighbours, one byte per lane: a top left,
// b top right, c bottom left, d bottom right.
inline Terms TermsOfBytes(__m512i a, __m512i b, __m512i c, __m512i d) {
    const __m512i X = _mm512_sub_epi32(b, a), Y = _mm512_sub_epi32(c, a);
    const __m512i Z = _mm512_sub_epi32(_mm512_sub_epi32(d, c), X);
    return {_mm512_cvtepi32_ps(a), _mm512_cvtepi32_ps(X), _mm512_cvtepi32_ps(Y), _mm512_cvtepi32_ps(Z),
            MarginOf(X, Y, Z)};
}

// The terms of the four cells whose left source columns are column[0..3], from the pixels.
inline Terms PixelTerms(const Pixel* top, const Pixel* bottom, const int32_t* column) {
    __m128i top_left, top_right, bottom_left, bottom_right;
    FourPairs(top, column, top_left, top_right);
    FourPairs(bottom, column, bottom_left, bottom_right);
    return TermsOfBytes(_mm512_cvtepu8_epi32(top_left), _mm512_cvtepu8_epi32(top_right),
                        _mm512_cvtepu8_epi32(bottom_left), _mm512_cvtepu8_epi32(bottom_right));
}

// The lanes where dx is coarse: dx * 64 (exact) equals its truncation.
inline __mmask16 CoarseFractions(__m512 dx) {
    const __m512 scaled = _mm512_mul_ps(dx, _mm512_set1_ps(kCoarseFractionScale));
    const __m512 whole = _mm512_roundscale_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    return _mm512_cmp_ps_mask(scaled, whole, _CMP_EQ_OQ);
}

// Truncated values lie well inside 16 bits: the signed pack keeps them, the unsigned
// pack to 8 bits is the clamp to 0..255. Packing four registers v0..v3 puts, in lane
// i, v0's lane i, v1's, v2's and v3's: one permute by GroupOrder() then orders the
// sixteen pixels. Each pair is packed to words as soon as it is blended, so that few
// registers stay live (32-bit code has eight).
inline __m512i PackPair(const __m512i v[2]) { return _mm512_packs_epi32(v[0], v[1]); }
inline __m512i PackWords(const __m512i words[2], __m512i order) {
    return _mm512_permutexvar_epi32(order, _mm512_packus_epi16(words[0], words[1]));
}

// A group's pixel 4k + i lies in lane i of register k, and is packed to place 4i + k.
inline __m512i GroupOrder() { return _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15); }

}  // namespace
}  // namespace quorvel
