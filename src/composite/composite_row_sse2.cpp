// SSE2 row kernels. The blend computes BlendTable's entries arithmetically, with one
// 16-bit multiplication each: for every destination byte c and f = 255 - a from 0 to 255,
//   floor(c * f / 255) == ((256 * c + 1) * (257 * f)) >> 24,
// where both factors fit 16 bits and the high half of their product is the entry times
// 256 plus less than 256. Each pixel's 257 * f is needed in both 16-bit halves of its
// lane; it is made for eight pixels at a time, from their alphas packed side by side.
#include <emmintrin.h>

#include "composite/composite_kernels.h"
#include "composite/swap_rows_vector.h"
#include "cpu/compiled_level.h"
#include "image/vector_pixels.h"

namespace quorvel {

namespace {

__m128i Load(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(Pixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i LoadOne(const Pixel* p) { return _mm_cvtsi32_si128(static_cast<int>(*p)); }
void StoreOne(Pixel* p, __m128i v) { *p = static_cast<Pixel>(_mm_cvtsi128_si32(v)); }

// 257 * (255 - a) for the pixels of s0 and then of s1, each in both halves of its lane:
// the alphas of both registers packed into eight 16-bit lanes, scaled and complemented
// once (257 * 255 is 0xFFFF), then spread back to the pixels.
void Factors(__m128i s0, __m128i s1, __m128i& factor0, __m128i& factor1) {
    const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
    const __m128i factor = _mm_xor_si128(_mm_mullo_epi16(alpha, _mm_set1_epi16(257)), _mm_set1_epi32(-1));
    factor0 = _mm_unpacklo_epi16(factor, factor);
    factor1 = _mm_unpackhi_epi16(factor, factor);
}

// Source over destination for the pixels of one register, with their factors. Per
// byte, alpha included: s + floor(d * (255 - a) / 255), saturated (only colour bytes can
// pass 255). Blue and red take the low byte of each 16-bit lane, green and alpha the
// high one; each as 256 * c + 1 in its lane, and the entry the high byte of the product.
__m128i Blend(__m128i s, __m128i d, __m128i factor) {
    const __m128i one = _mm_set1_epi16(1);
    const __m128i high_bytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i low = _mm_or_si128(_mm_slli_epi16(d, 8), one);
    const __m128i high = _mm_or_si128(_mm_and_si128(d, high_bytes), one);
    const __m128i low_entries = _mm_srli_epi16(_mm_mulhi_epu16(low, factor), 8);
    const __m128i high_entries = _mm_and_si128(_mm_mulhi_epu16(high, factor), high_bytes);
    return _mm_adds_epu8(s, _mm_or_si128(low_entries, high_entries));
}

// Eight pixels from source + i and destination + i.
void BlendEight(const Pixel* source, Pixel* destination) {
    const __m128i s0 = Load(source), s1 = Load(source + 4);
    __m128i factor0, factor1;
    Factors(s0, s1, factor0, factor1);
    Store(destination, Blend(s0, Load(destination), factor0));
    Store(destination + 4, Blend(s1, Load(destination + 4), factor1));
}

// Fewer than eight pixels, one at a time.
void BlendFew(const Pixel* source, Pixel* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const __m128i s = LoadOne(source + i);
        __m128i factor, unused;
        Factors(s, s, factor, unused);
        StoreOne(destination + i, Blend(s, LoadOne(destination + i), factor));
    }
}

// Every pixel through the arithmetic: for blends beyond the caches (see the header).
void BlendRowLargeSse2(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = PixelsToRegisterBoundary<__m128i>(destination, count);
    BlendFew(source, destination, i);
    for (; i + 8 <= count; i += 8) BlendEight(source + i, destination + i);
    BlendFew(source + i, destination + i, count - i);
}

// For blends that fit the caches: uniform groups of eight pixels skip the arithmetic.
void BlendRowSse2(const Pixel* source, Pixel* destination, std::size_t count) {
    const __m128i ones = _mm_set1_epi32(-1);
    std::size_t i = PixelsToRegisterBoundary<__m128i>(destination, count);
    BlendFew(source, destination, i);
    for (; i + 8 <= count; i += 8) {
        const __m128i s0 = Load(source + i), s1 = Load(source + i + 4);
        // All eight transparent and black: the destination stays as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(s0, s1), _mm_setzero_si128())) == 0xFFFF) continue;
        // All eight opaque: the table row of 255 is zero, the source replaces.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s0, s1), ones)) & 0x8888) == 0x8888) {
            Store(destination + i, s0);
            Store(destination + i + 4, s1);
            continue;
        }
        BlendEight(source + i, destination + i);
    }
    BlendFew(source + i, destination + i, count - i);
}

}  // namespace

const CompositeKernels kCompositeKernelsSse2 = {kLevelOfThisFile, BlendRowSse2, BlendRowLargeSse2,
                                                SwapRowsVector<__m128i>};

}  // namespace quorvel
