// AVX2 row kernels. The blend holds the four bytes of one pixel in the four double
// lanes of a register. For each pair of source rows it first converts, once per source
// column j, the top bytes A_j and the vertical differences V_j = bottom - top to double;
// then per result pixel X = A[ix+1] - A[ix], Y = V[ix], Z = V[ix+1] - V[ix], all exact.
// The reference's products are rewritten exactly: (X*dx)*dx == X*(dx*dx),
// (Y*dy)*dy == Y*(dy*dy) and (Z*dx)*dy == Z*(dx*dy), since X*dx, Y*dy, Z*dx, dx*dx,
// dy*dy and dx*dy are exact in double precision, so both sides round the same real
// number once. The additions keep the reference's order.
#include <immintrin.h>

#include "resample/resample_kernels.h"

namespace quorvel {

namespace {

// Eight plain loads per eight pixels, put together in registers: on the processors
// measured, the gather instruction was slower than this.
void GatherRowAvx2(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out) {
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i v = _mm256_setr_epi32(
            static_cast<int>(source_row[columns[x]]), static_cast<int>(source_row[columns[x + 1]]),
            static_cast<int>(source_row[columns[x + 2]]), static_cast<int>(source_row[columns[x + 3]]),
            static_cast<int>(source_row[columns[x + 4]]), static_cast<int>(source_row[columns[x + 5]]),
            static_cast<int>(source_row[columns[x + 6]]), static_cast<int>(source_row[columns[x + 7]]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    }
    for (; x < count; ++x) out[x] = source_row[columns[x]];
}

// Per source column, eight doubles: A (the top pixel's four bytes), then V (bottom
// minus top, per byte).
constexpr int32_t kValuesPerColumn = 8;

void PrepareColumns(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, double* values) {
    for (int32_t j = first; j <= last; ++j) {
        const __m128i a = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(top[j])));
        const __m128i c = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bottom[j])));
        double* column = values + std::size_t(j) * kValuesPerColumn;
        _mm256_storeu_pd(column, _mm256_cvtepi32_pd(a));
        _mm256_storeu_pd(column + 4, _mm256_cvtepi32_pd(_mm_sub_epi32(c, a)));
    }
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

inline __m128i BytesOf(const Pixel* p) { return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(*p))); }

// When the row takes fewer result columns than it spans source columns, preparing every
// source column costs more than it saves, and without a work space there is nowhere to
// prepare them: the differences are then formed per pixel.
void BlendRowDirect(const InterpolationRow& row) {
    const int32_t* source_column = row.columns.source_column;
    const double* fraction = row.columns.fraction;
    const double* fraction_squared = row.columns.fraction_squared;
    const __m256d dy = _mm256_set1_pd(row.dy);
    const __m256d dydy = _mm256_set1_pd(row.dy_squared);
    StoreBlendedRow(row, [&](int32_t x) {
        const int32_t ix = source_column[x];
        const __m128i a = BytesOf(row.top + ix), b = BytesOf(row.top + ix + 1);
        const __m128i c = BytesOf(row.bottom + ix), d = BytesOf(row.bottom + ix + 1);
        const __m128i X = _mm_sub_epi32(b, a), Y = _mm_sub_epi32(c, a);
        const __m128i Z = _mm_sub_epi32(_mm_sub_epi32(d, c), X);  // d - c - b + a
        const __m256d dxdy = _mm256_mul_pd(_mm256_broadcast_sd(fraction + x), dy);
        __m256d s = _mm256_mul_pd(_mm256_cvtepi32_pd(Z), dxdy);
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_cvtepi32_pd(X), _mm256_broadcast_sd(fraction_squared + x)));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_cvtepi32_pd(Y), dydy));
        s = _mm256_add_pd(s, _mm256_cvtepi32_pd(a));
        return _mm256_cvttpd_epi32(s);
    });
}

void BlendRowAvx2(const InterpolationRow& row) {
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
    if (!row.same_rows_as_before)
        PrepareColumns(row.top, row.bottom, first, last, values);

    const __m256d dy = _mm256_set1_pd(row.dy);
    const __m256d dydy = _mm256_set1_pd(row.dy_squared);
    StoreBlendedRow(row, [&](int32_t x) {
        const double* left = values + std::size_t(source_column[x]) * kValuesPerColumn;
        const __m256d a = _mm256_loadu_pd(left), y = _mm256_loadu_pd(left + 4);
        const __m256d X = _mm256_sub_pd(_mm256_loadu_pd(left + 8), a);
        const __m256d Z = _mm256_sub_pd(_mm256_loadu_pd(left + 12), y);
        const __m256d dxdy = _mm256_mul_pd(_mm256_broadcast_sd(fraction + x), dy);
        __m256d s = _mm256_mul_pd(Z, dxdy);
        s = _mm256_add_pd(s, _mm256_mul_pd(X, _mm256_broadcast_sd(fraction_squared + x)));
        s = _mm256_add_pd(s, _mm256_mul_pd(y, dydy));
        s = _mm256_add_pd(s, a);
        return _mm256_cvttpd_epi32(s);
    });
}

}  // namespace

const ResampleKernels kResampleKernelsAvx2 = {GatherRowAvx2, BlendRowAvx2, kValuesPerColumn * sizeof(double)};

}  // namespace quorvel
