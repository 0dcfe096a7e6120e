// SSE2 row kernels. The blend computes BlendTable's entries arithmetically:
// floor(n / 255) == (n * 0x8081) >> 23 for every n up to 65,535, and each product
// n = c * (255 - a) fits a 16-bit lane.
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

// Source over destination for the pixels of one register. Per byte, alpha included:
// s + floor(d * (255 - a) / 255), saturated (only colour bytes can pass 255).
__m128i Blend(__m128i s, __m128i d) {
    const __m128i even_bytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i odd_bytes = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i a = _mm_srli_epi32(s, 24);
    // 255 - a in both 16-bit halves of each pixel: a fits 8 bits, so 255 - a is a XOR 255.
    const __m128i transparency = _mm_xor_si128(_mm_or_si128(a, _mm_slli_epi32(a, 16)), even_bytes);
    // Blue and red, then green and alpha, each byte alone in a 16-bit lane and multiplied.
    __m128i blue_red = _mm_mullo_epi16(_mm_and_si128(d, even_bytes), transparency);
    __m128i green_alpha = _mm_mullo_epi16(_mm_srli_epi16(d, 8), transparency);
    // (n * 0x8081) >> 23: the high half of the product is >> 16, the shift the other 7.
    blue_red = _mm_srli_epi16(_mm_mulhi_epu16(blue_red, reciprocal), 7);
    // (x >> 7) << 8 in one step: x stays below 2^15.
    green_alpha = _mm_and_si128(_mm_slli_epi16(_mm_mulhi_epu16(green_alpha, reciprocal), 1), odd_bytes);
    return _mm_adds_epu8(s, _mm_or_si128(blue_red, green_alpha));
}

// Every pixel through the arithmetic: for blends beyond the caches (see the header).
void BlendRowLargeSse2(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = 0;
    for (const std::size_t head = PixelsToRegisterBoundary<__m128i>(destination, count); i < head; ++i) {
        StoreOne(destination + i, Blend(LoadOne(source + i), LoadOne(destination + i)));
    }
    for (; i + 4 <= count; i += 4) Store(destination + i, Blend(Load(source + i), Load(destination + i)));
    for (; i < count; ++i) StoreOne(destination + i, Blend(LoadOne(source + i), LoadOne(destination + i)));
}

// For blends that fit the caches: uniform groups of pixels skip the arithmetic.
void BlendRowSse2(const Pixel* source, Pixel* destination, std::size_t count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    std::size_t i = 0;
    for (const std::size_t head = PixelsToRegisterBoundary<__m128i>(destination, count); i < head; ++i) {
        StoreOne(destination + i, Blend(LoadOne(source + i), LoadOne(destination + i)));
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(source + i);
        // All four transparent and black: the destination stays as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xFFFF) continue;
        // All four opaque: the table row of 255 is zero, the source replaces.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & 0x8888) == 0x8888) {
            Store(destination + i, s);
            continue;
        }
        Store(destination + i, Blend(s, Load(destination + i)));
    }
    BlendRowLargeSse2(source + i, destination + i, count - i);
}

}  // namespace

const CompositeKernels kCompositeKernelsSse2 = {kLevelOfThisFile, BlendRowSse2, BlendRowLargeSse2,
                                                SwapRowsVector<__m128i>};

}  // namespace quorvel
