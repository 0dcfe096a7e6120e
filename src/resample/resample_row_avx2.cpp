// AVX2 row kernels. The blend holds the four bytes of one pixel in the four double
// lanes of a register and keeps the reference's double operations, with two exact
// rewrites: (X*dx)*dx == X*(dx*dx) and (Z*dx)*dy == Z*(dx*dy), since X*dx, Z*dx, dx*dx
// and dx*dy are exact in double precision, so both sides round the same real number
// once. The byte differences are formed in double, where they are exact too. The
// additions keep the reference's order.
#include <immintrin.h>

#include "resample/resample_kernels.h"

namespace quorvel {

namespace {

void GatherRowAvx2(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out) {
    const int* base = reinterpret_cast<const int*>(source_row);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_i32gather_epi32(base, index, 4));
    }
    for (; x < count; ++x) out[x] = source_row[columns[x]];
}

inline __m256d BytesOf(const Pixel* p) {
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(*p))));
}

// The four truncated byte values of one blended pixel, as int32.
inline __m128i BlendPixel(const Pixel* top, const Pixel* bottom, int32_t ix, __m256d dxdx, __m256d dxdy,
                          __m256d dydy) {
    const __m256d a = BytesOf(top + ix), b = BytesOf(top + ix + 1);
    const __m256d c = BytesOf(bottom + ix), d = BytesOf(bottom + ix + 1);
    const __m256d X = _mm256_sub_pd(b, a);
    const __m256d Y = _mm256_sub_pd(c, a);
    const __m256d Z = _mm256_sub_pd(_mm256_sub_pd(d, c), X);  // d - c - b + a
    __m256d s = _mm256_mul_pd(Z, dxdy);
    s = _mm256_add_pd(s, _mm256_mul_pd(X, dxdx));
    s = _mm256_add_pd(s, _mm256_mul_pd(Y, dydy));
    s = _mm256_add_pd(s, a);
    return _mm256_cvttpd_epi32(s);
}

void BlendRowAvx2(const InterpolationRow& row) {
    const int32_t* source_column = row.columns.source_column;
    const double* fraction = row.columns.fraction;
    const double* fraction_squared = row.columns.fraction_squared;
    const __m256d dy = _mm256_set1_pd(row.dy);
    const __m256d dydy = _mm256_set1_pd(row.dy_squared);
    auto pixel = [&](int32_t x) {
        const __m256d dxdx = _mm256_broadcast_sd(fraction_squared + x);
        const __m256d dxdy = _mm256_mul_pd(_mm256_broadcast_sd(fraction + x), dy);
        return BlendPixel(row.top, row.bottom, source_column[x], dxdx, dxdy, dydy);
    };
    int32_t x = 0;
    // Truncated values lie well inside 16 bits: the signed pack keeps them, and the
    // unsigned pack to 8 bits is the clamp to 0..255.
    for (; x + 4 <= row.count; x += 4) {
        const __m128i p01 = _mm_packs_epi32(pixel(x), pixel(x + 1));
        const __m128i p23 = _mm_packs_epi32(pixel(x + 2), pixel(x + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.out + x), _mm_packus_epi16(p01, p23));
    }
    for (; x < row.count; ++x) {
        const __m128i p = _mm_packs_epi32(pixel(x), _mm_setzero_si128());
        row.out[x] = static_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
    }
}

}  // namespace

const ResampleKernels kResampleKernelsAvx2 = {GatherRowAvx2, BlendRowAvx2};

}  // namespace quorvel
