// AVX2 row kernels. The blend computes BlendTable's entries arithmetically:
// floor(n / 255) == (n * 0x8081) >> 23 for every n up to 65,535, and each product
// n = c * (255 - a) fits a 16-bit lane.
#include <immintrin.h>

#include "composite/composite_kernels.h"

namespace quorvel {

namespace {

__m256i Load(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store(Pixel* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

void CopyRow(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = 0;
    // All four loads of a group come before its stores (see the header).
    for (; i + 32 <= count; i += 32) {
        const __m256i v0 = Load(source + i);
        const __m256i v1 = Load(source + i + 8);
        const __m256i v2 = Load(source + i + 16);
        const __m256i v3 = Load(source + i + 24);
        Store(destination + i, v0);
        Store(destination + i + 8, v1);
        Store(destination + i + 16, v2);
        Store(destination + i + 24, v3);
    }
    for (; i + 8 <= count; i += 8) Store(destination + i, Load(source + i));
    for (; i < count; ++i) destination[i] = source[i];
}

void CopyRowStreaming(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = 0;
    // Streaming stores need 32-byte aligned destinations.
    for (; i < count && (reinterpret_cast<uintptr_t>(destination + i) & 31) != 0; ++i) {
        destination[i] = source[i];
    }
    for (; i + 32 <= count; i += 32) {
        const __m256i v0 = Load(source + i);
        const __m256i v1 = Load(source + i + 8);
        const __m256i v2 = Load(source + i + 16);
        const __m256i v3 = Load(source + i + 24);
        __m256i* to = reinterpret_cast<__m256i*>(destination + i);
        _mm256_stream_si256(to, v0);
        _mm256_stream_si256(to + 1, v1);
        _mm256_stream_si256(to + 2, v2);
        _mm256_stream_si256(to + 3, v3);
    }
    for (; i < count; ++i) destination[i] = source[i];
    _mm_sfence();
}

// Source over destination for eight pixels. Per byte, alpha included:
// s + floor(d * (255 - a) / 255), saturated (only colour bytes can pass 255).
__m256i Blend(__m256i s, __m256i d) {
    const __m256i even_bytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i odd_bytes = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m256i reciprocal = _mm256_set1_epi16(static_cast<short>(0x8081));
    // Each pixel's alpha into both of its 16-bit halves.
    const __m256i spread_alpha = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,
                                                  3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i transparency = _mm256_xor_si256(_mm256_shuffle_epi8(s, spread_alpha), even_bytes);
    __m256i blue_red = _mm256_mullo_epi16(_mm256_and_si256(d, even_bytes), transparency);
    __m256i green_alpha = _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), transparency);
    blue_red = _mm256_srli_epi16(_mm256_mulhi_epu16(blue_red, reciprocal), 7);
    // (x >> 7) << 8 in one step: x stays below 2^15.
    green_alpha = _mm256_and_si256(_mm256_slli_epi16(_mm256_mulhi_epu16(green_alpha, reciprocal), 1), odd_bytes);
    return _mm256_adds_epu8(s, _mm256_or_si256(blue_red, green_alpha));
}

void BlendRow(const Pixel* source, Pixel* destination, std::size_t count) {
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load(source + i);
        // All eight transparent and black: the destination stays as it is.
        if (_mm256_testz_si256(s, s)) continue;
        // All eight opaque: the table row of 255 is zero, the source replaces.
        if (_mm256_testc_si256(s, alpha_bits)) {
            Store(destination + i, s);
            continue;
        }
        Store(destination + i, Blend(s, Load(destination + i)));
    }
    if (i < count) {
        // The last one to seven pixels through a masked load and store.
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), lanes);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + i), mask);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(destination + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(destination + i), mask, Blend(s, d));
    }
}

void SwapRows(Pixel* a, Pixel* b, Pixel*, std::size_t count) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a0 = Load(a + i);
        const __m256i a1 = Load(a + i + 8);
        const __m256i b0 = Load(b + i);
        const __m256i b1 = Load(b + i + 8);
        Store(a + i, b0);
        Store(a + i + 8, b1);
        Store(b + i, a0);
        Store(b + i + 8, a1);
    }
    for (; i < count; ++i) {
        const Pixel p = a[i];
        a[i] = b[i];
        b[i] = p;
    }
}

}  // namespace

const CompositeKernels kCompositeKernelsAvx2 = {KernelLevel::kAvx2, CopyRow, CopyRowStreaming,
                                                BlendRow, SwapRows};

}  // namespace quorvel
