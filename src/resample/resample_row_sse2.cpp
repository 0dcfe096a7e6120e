// SSE2 row kernels. The blend holds the four bytes of one pixel in two registers of
// two doubles (bytes 0-1, bytes 2-3) and follows the AVX2 kernel's plan: for each pair
// of source rows it converts, once per source column j, the top bytes A_j and the
// vertical differences V_j = bottom - top to double; per result pixel X = A[ix+1] -
// A[ix], Y = V[ix], Z = V[ix+1] - V[ix], all exact. When shrinking, or without a work
// space, the differences are formed per pixel instead. The reference's products are
// rewritten exactly: (X*dx)*dx == X*(dx*dx), (Y*dy)*dy == Y*(dy*dy) and
// (Z*dx)*dy == Z*(dx*dy), since X*dx, Y*dy, Z*dx, dx*dx, dy*dy and dx*dy are exact in
// double precision, so both sides round the same real number once. The additions keep
// the reference's order.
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

// The four bytes of a pixel as int32.
inline __m128i BytesOf(Pixel p) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero), zero);
}

inline __m128d LowHalf(__m128i v) { return _mm_cvtepi32_pd(v); }
inline __m128d HighHalf(__m128i v) { return _mm_cvtepi32_pd(_mm_shuffle_epi32(v, 0xEE)); }

// s = ((Z*dxdy + X*dxdx) + Y*dydy) + a for two bytes.
inline __m128d Blend(__m128d a, __m128d X, __m128d Y, __m128d Z, __m128d dxdx, __m128d dxdy, __m128d dydy) {
    __m128d s = _mm_mul_pd(Z, dxdy);
    s = _mm_add_pd(s, _mm_mul_pd(X, dxdx));
    s = _mm_add_pd(s, _mm_mul_pd(Y, dydy));
    return _mm_add_pd(s, a);
}

inline __m128i Truncated(__m128d low, __m128d high) {
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
}

// Truncated values lie well inside 16 bits: the signed pack keeps them, and the
// unsigned pack to 8 bits is the clamp to 0..255.
template <typename BlendPixel>
void StoreBlendedRow(const InterpolationRow& row, BlendPixel pixel) {
    int32_t x = 0;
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

void BlendRowDirect(const InterpolationRow& row) {
    const int32_t* source_column = row.columns.source_column;
    const double* fraction = row.columns.fraction;
    const double* fraction_squared = row.columns.fraction_squared;
    const __m128d dy = _mm_set1_pd(row.dy);
    const __m128d dydy = _mm_set1_pd(row.dy_squared);
    StoreBlendedRow(row, [&](int32_t x) {
        const int32_t ix = source_column[x];
        const __m128i a = BytesOf(row.top[ix]), b = BytesOf(row.top[ix + 1]);
        const __m128i c = BytesOf(row.bottom[ix]), d = BytesOf(row.bottom[ix + 1]);
        const __m128i X = _mm_sub_epi32(b, a), Y = _mm_sub_epi32(c, a);
        const __m128i Z = _mm_sub_epi32(_mm_sub_epi32(d, c), X);  // d - c - b + a
        const __m128d dxdx = _mm_set1_pd(fraction_squared[x]);
        const __m128d dxdy = _mm_mul_pd(_mm_set1_pd(fraction[x]), dy);
        return Truncated(Blend(LowHalf(a), LowHalf(X), LowHalf(Y), LowHalf(Z), dxdx, dxdy, dydy),
                         Blend(HighHalf(a), HighHalf(X), HighHalf(Y), HighHalf(Z), dxdx, dxdy, dydy));
    });
}

// Per source column, eight doubles: A (the top pixel's four bytes), then V (bottom
// minus top, per byte).
constexpr int32_t kValuesPerColumn = 8;

void PrepareColumns(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, double* values) {
    for (int32_t j = first; j <= last; ++j) {
        const __m128i a = BytesOf(top[j]);
        const __m128i v = _mm_sub_epi32(BytesOf(bottom[j]), a);
        double* column = values + std::size_t(j) * kValuesPerColumn;
        _mm_storeu_pd(column, LowHalf(a));
        _mm_storeu_pd(column + 2, HighHalf(a));
        _mm_storeu_pd(column + 4, LowHalf(v));
        _mm_storeu_pd(column + 6, HighHalf(v));
    }
}

void BlendRowSse2(const InterpolationRow& row) {
    if (row.count <= 0) return;
    const int32_t first = row.columns.source_column[0], last = row.columns.source_column[row.count - 1] + 1;
    if (row.workspace == nullptr || last - first + 1 > row.count) {
        BlendRowDirect(row);
        return;
    }
    const int32_t* source_column = row.columns.source_column;
    const double* fraction = row.columns.fraction;
    const double* fraction_squared = row.columns.fraction_squared;
    double* values = static_cast<double*>(row.workspace);
    if (!row.same_rows_as_before) PrepareColumns(row.top, row.bottom, first, last, values);

    const __m128d dy = _mm_set1_pd(row.dy);
    const __m128d dydy = _mm_set1_pd(row.dy_squared);
    StoreBlendedRow(row, [&](int32_t x) {
        const double* left = values + std::size_t(source_column[x]) * kValuesPerColumn;
        const double* right = left + kValuesPerColumn;
        const __m128d dxdx = _mm_set1_pd(fraction_squared[x]);
        const __m128d dxdy = _mm_mul_pd(_mm_set1_pd(fraction[x]), dy);
        __m128d half[2];
        for (int h = 0; h < 2; ++h) {
            const __m128d a = _mm_loadu_pd(left + 2 * h), y = _mm_loadu_pd(left + 4 + 2 * h);
            const __m128d X = _mm_sub_pd(_mm_loadu_pd(right + 2 * h), a);
            const __m128d Z = _mm_sub_pd(_mm_loadu_pd(right + 4 + 2 * h), y);
            half[h] = Blend(a, X, y, Z, dxdx, dxdy, dydy);
        }
        return Truncated(half[0], half[1]);
    });
}

}  // namespace

const ResampleKernels kResampleKernelsSse2 = {GatherRowSse2, BlendRowSse2, nullptr,
                                             kValuesPerColumn * sizeof(double)};

}  // namespace quorvel
