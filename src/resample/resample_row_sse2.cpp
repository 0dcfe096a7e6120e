// SSE2 row kernels. The blend keeps the reference's double operations; it uses two
// exact rewrites: (X*dx)*dx == X*(dx*dx) and (Z*dx)*dy == Z*(dx*dy), since X*dx, Z*dx,
// dx*dx and dx*dy are all exact in double precision, so both sides round the same
// real number once. The additions keep the reference's order.
#include <emmintrin.h>

#include "resample/resample_kernels.h"

namespace quorvel {

namespace {

void GatherRowSse2(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out) {
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i p0 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x]]));
        const __m128i p1 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x + 1]]));
        const __m128i p2 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x + 2]]));
        const __m128i p3 = _mm_cvtsi32_si128(static_cast<int>(source_row[columns[x + 3]]));
        const __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(p0, p1), _mm_unpacklo_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
    }
    for (; x < count; ++x) out[x] = source_row[columns[x]];
}

// The four bytes of one pixel, blended: two lanes of doubles per register, bytes 0-1
// in lo and 2-3 in hi. Returns the four truncated values as int32.
inline __m128i BlendPixel(const Pixel* top, const Pixel* bottom, int32_t ix, __m128d dxdx,
                          __m128d dxdy, __m128d dydy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + ix)), zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + ix)), zero);
    const __m128i a = _mm_unpacklo_epi16(upper, zero), b = _mm_unpackhi_epi16(upper, zero);
    const __m128i c = _mm_unpacklo_epi16(lower, zero), d = _mm_unpackhi_epi16(lower, zero);
    const __m128i X = _mm_sub_epi32(b, a);
    const __m128i Y = _mm_sub_epi32(c, a);
    const __m128i Z = _mm_sub_epi32(_mm_sub_epi32(d, c), X);  // d - c - b + a
    __m128i result[2];
    for (int half = 0; half < 2; ++half) {
        // The hi half brings int32 lanes 2 and 3 down for the conversion.
        const __m128d av = _mm_cvtepi32_pd(half == 0 ? a : _mm_shuffle_epi32(a, 0xEE));
        const __m128d xv = _mm_cvtepi32_pd(half == 0 ? X : _mm_shuffle_epi32(X, 0xEE));
        const __m128d yv = _mm_cvtepi32_pd(half == 0 ? Y : _mm_shuffle_epi32(Y, 0xEE));
        const __m128d zv = _mm_cvtepi32_pd(half == 0 ? Z : _mm_shuffle_epi32(Z, 0xEE));
        __m128d s = _mm_mul_pd(zv, dxdy);
        s = _mm_add_pd(s, _mm_mul_pd(xv, dxdx));
        s = _mm_add_pd(s, _mm_mul_pd(yv, dydy));
        s = _mm_add_pd(s, av);
        result[half] = _mm_cvttpd_epi32(s);
    }
    return _mm_unpacklo_epi64(result[0], result[1]);
}

void BlendRowSse2(const InterpolationRow& row) {
    const int32_t* source_column = row.columns.source_column;
    const double* fraction = row.columns.fraction;
    const double* fraction_squared = row.columns.fraction_squared;
    const __m128d dy = _mm_set1_pd(row.dy);
    const __m128d dydy = _mm_set1_pd(row.dy_squared);
    auto pixel = [&](int32_t x) {
        const __m128d dxdx = _mm_set1_pd(fraction_squared[x]);
        const __m128d dxdy = _mm_mul_pd(_mm_set1_pd(fraction[x]), dy);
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

const ResampleKernels kResampleKernelsSse2 = {GatherRowSse2, BlendRowSse2, 0};

}  // namespace quorvel
