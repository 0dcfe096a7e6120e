// The reference row kernels, written as the algorithm reads, and the one exact blend
// that every level falls back to (the determinism contract: resample_kernels.h).
// Compiled with no instruction-set flag beyond the build's baseline.
#include "resample/resample_kernels.h"

#include <cstring>

namespace quorvel {

namespace {

// The four bytes of a pixel, each its own lane; the operators act lane by lane, each
// lane rounding exactly as a scalar double would (the compiler may run lanes in pairs,
// never reorder or fuse a step). Portable compiler vectors, not instruction-set code.
typedef uint8_t Byte4 __attribute__((vector_size(4)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));

Int4 BytesOf(Pixel p) {
    Byte4 bytes;
    std::memcpy(&bytes, &p, sizeof p);  // byte 0 (blue) in lane 0
    return __builtin_convertvector(bytes, Int4);
}

}  // namespace

// Per byte, with a, b, c, d that byte of the top-left, top-right, bottom-left and
// bottom-right neighbours:
//   X = b - a, Y = c - a, Z = d - c - b + a
//   s = ((Z*dx)*dy + (X*dx)*dx) + (Y*dy)*dy + a      each step rounded in double
// then s truncated toward zero and clamped to 0..255. The squares of the fractions
// weight the one-axis differences; this is not plain bilinear interpolation.
Pixel BlendPixelExactly(const InterpolationRow& row, int32_t x) {
    const int32_t ix = row.columns.source_column[x];
    const double dx = row.columns.fraction[x];
    const double dy = row.dy;
    const Int4 a = BytesOf(row.top[ix]), b = BytesOf(row.top[ix + 1]);
    const Int4 c = BytesOf(row.bottom[ix]), d = BytesOf(row.bottom[ix + 1]);
    const Double4 X = __builtin_convertvector(b - a, Double4);
    const Double4 Y = __builtin_convertvector(c - a, Double4);
    const Double4 Z = __builtin_convertvector(d - c - b + a, Double4);
    Double4 s = Z * dx;
    s = s * dy;
    Double4 t = X * dx;
    t = t * dx;
    s = s + t;
    t = Y * dy;
    t = t * dy;
    s = s + t;
    s = s + __builtin_convertvector(a, Double4);
    Int4 value = __builtin_convertvector(s, Int4);  // toward zero
    value = value > 255 ? 255 : value;
    value = value < 0 ? 0 : value;
    const Byte4 bytes = __builtin_convertvector(value, Byte4);
    Pixel result;
    std::memcpy(&result, &bytes, sizeof result);
    return result;
}

namespace {

// Point sampling: each result pixel is one source word, alpha included.
void GatherRowScalar(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out) {
    for (int32_t x = 0; x < count; ++x) out[x] = source_row[columns[x]];
}

void GatherGroupedRowScalar(const Pixel* source_row, const GatherColumns& columns, int32_t count, Pixel* out) {
    for (int32_t x = 0; x < count; ++x) out[x] = source_row[columns.column[x]];
}

void BlendRowScalar(const InterpolationRow& row) {
    for (int32_t x = 0; x < row.count; ++x) row.out[x] = BlendPixelExactly(row, x);
}

void BlendTwoRowsScalar(const InterpolationRow& first, const InterpolationRow& second) {
    BlendRowScalar(first);
    BlendRowScalar(second);
}

}  // namespace

// The reference reads the pixels themselves: it prepares no cells.
const ResampleKernels kResampleKernelsScalar = {GatherRowScalar, GatherGroupedRowScalar, nullptr, 0,
                                                BlendRowScalar,  BlendTwoRowsScalar};

}  // namespace quorvel
