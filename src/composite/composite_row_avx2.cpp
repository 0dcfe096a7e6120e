// AVX2 row kernels. The blend computes BlendTable's entries arithmetically, with one
// multiplication each: for every destination byte c and f = 255 - a from 0 to 255,
//   floor(c * f / 255) == ((256 * f + 1) * (257 * c)) >> 24,
// where both factors fit 16 bits, and the high half of their product is the entry
// times 256 plus less than 256.
#include <immintrin.h>

#include "composite/composite_kernels.h"
#include "composite/swap_rows_vector.h"
#include "cpu/compiled_level.h"
#include "image/vector_pixels.h"

namespace quorvel {

namespace {

__m256i Load(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store(Pixel* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Source over destination for eight pixels. Per byte, alpha included:
// s + floor(d * (255 - a) / 255), saturated (only colour bytes can pass 255).
__m256i Blend(__m256i s, __m256i d) {
    const __m256i odd_bytes = _mm256_set1_epi32(static_cast<int>(0xFF00FF00u));
    // 256 * a in both 16-bit halves of each pixel, taken from 256 * 255 + 1: 256 * f + 1.
    const __m256i alpha_high = _mm256_setr_epi8(-1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15,
                                                -1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15);
    // Blue and red, then green and alpha, each byte doubled: 257 * c in a 16-bit lane.
    const __m256i even_doubled = _mm256_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14,
                                                  0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
    const __m256i odd_doubled = _mm256_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15,
                                                 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
    const __m256i factor =
        _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(0xFF01)), _mm256_shuffle_epi8(s, alpha_high));
    const __m256i even = _mm256_mulhi_epu16(_mm256_shuffle_epi8(d, even_doubled), factor);
    const __m256i odd = _mm256_mulhi_epu16(_mm256_shuffle_epi8(d, odd_doubled), factor);
    // Each entry is the high byte of its lane: move the even ones down, keep the odd.
    const __m256i entries = _mm256_blendv_epi8(_mm256_srli_epi16(even, 8), odd, odd_bytes);
    return _mm256_adds_epu8(s, entries);
}

// Every pixel through the arithmetic, eight a step, the last one to seven through a
// masked load and store.
void BlendEights(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) Store(destination + i, Blend(Load(source + i), Load(destination + i)));
    if (i < count) {
        const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), lanes);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + i), mask);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(destination + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(destination + i), mask, Blend(s, d));
    }
}

// Thirty-two pixels through the shortcuts: when all are transparent black the
// destination stays as it is; when all are opaque the source replaces it (the table row
// of 255 is zero); otherwise the arithmetic. Testing smaller groups costs more on mixed
// pixels than it saves on runs.
void BlendGroup(const Pixel* source, Pixel* destination) {
    const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i s[4];
    for (int k = 0; k < 4; ++k) s[k] = Load(source + 8 * k);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(s[0], s[1]), _mm256_or_si256(s[2], s[3]));
    const __m256i all = _mm256_and_si256(_mm256_and_si256(s[0], s[1]), _mm256_and_si256(s[2], s[3]));
    if (_mm256_testz_si256(any, any)) return;
    if (_mm256_testc_si256(all, alpha_bits)) {
        for (int k = 0; k < 4; ++k) Store(destination + 8 * k, s[k]);
        return;
    }
    for (int k = 0; k < 4; ++k) Store(destination + 8 * k, Blend(s[k], Load(destination + 8 * k)));
}

// For blends that fit the caches: uniform groups of pixels skip the arithmetic.
void BlendRowAvx2(const Pixel* source, Pixel* destination, std::size_t count) {
    constexpr std::size_t kGroup = 32;
    std::size_t i = PixelsToRegisterBoundary<__m256i>(destination, count);
    BlendEights(source, destination, i);
    for (; count - i >= kGroup; i += kGroup) BlendGroup(source + i, destination + i);
    BlendEights(source + i, destination + i, count - i);
}

// No shortcuts, so every branch is predictable and the processor keeps fetching ahead in
// memory: beyond the caches that is worth more than the work a shortcut saves. Both
// arrays are also fetched 4 KiB ahead: the arithmetic between the loads keeps fewer of
// them in flight than a plain pass over the arrays would, and a nearer fetch arrives
// too late to hide the time memory takes.
void BlendRowLargeAvx2(const Pixel* source, Pixel* destination, std::size_t count) {
    constexpr std::size_t kAhead = 1024;
    std::size_t i = PixelsToRegisterBoundary<__m256i>(destination, count);
    BlendEights(source, destination, i);
    for (; i + 32 + kAhead <= count; i += 32) {
        for (std::size_t line = 0; line < 32; line += 16) {
            _mm_prefetch(reinterpret_cast<const char*>(source + i + kAhead + line), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(destination + i + kAhead + line), _MM_HINT_T0);
        }
        __m256i s[4], d[4];
        for (int k = 0; k < 4; ++k) {
            s[k] = Load(source + i + 8 * k);
            d[k] = Load(destination + i + 8 * k);
        }
        for (int k = 0; k < 4; ++k) Store(destination + i + 8 * k, Blend(s[k], d[k]));
    }
    BlendEights(source + i, destination + i, count - i);
}

}  // namespace

const CompositeKernels kCompositeKernelsAvx2 = {kLevelOfThisFile, BlendRowAvx2, BlendRowLargeAvx2,
                                                SwapRowsVector<__m256i>};

}  // namespace quorvel
