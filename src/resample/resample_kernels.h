// Row kernels of the two resizes, one table per instruction-set level. The scalar
// kernels in resample_row_c.cpp are the reference: every other level must give the
// same words, bit for bit, for every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/cpu_features.h"
#include "quorvel.h"

namespace quorvel {

// Where each result column of an interpolated row comes from, computed once per call:
// the left source column ix, the fraction dx (a single-precision value, held exactly as
// a double) and dx * dx (exact in double precision: two 24-bit significands).
struct InterpolationColumns {
    const int32_t* source_column;
    const double* fraction;
    const double* fraction_squared;
    // The same in single precision for the fast kernels, each value four times over (one
    // per byte of a pixel): dx, dx * dx rounded to single precision, and the margin that
    // a single-precision blend must keep from every integer: kSinglePrecisionMargin, or
    // 0 where dx is coarse (see below).
    const float* fraction_x4;
    const float* fraction_squared_x4;
    const float* margin_x4;
};

// A fraction is coarse when it is a multiple of 1/64. When dx and dy are both coarse,
// every product and sum of the blend needs at most 23 significant bits, so single
// precision computes it exactly.
constexpr float kCoarseFractionScale = 64.0f;

// How far a single-precision blend may lie from the exact one, with room to spare: the
// bound is about 3.1e-4 (derived in resample_row_avx2.cpp).
constexpr float kSinglePrecisionMargin = 1.0f / 1024.0f;

// One result row to blend. Doubles travel inside this record, never as arguments, so
// that no floating-point value crosses a call on 32-bit x86.
struct InterpolationRow {
    const Pixel* top;     // source row iy
    const Pixel* bottom;  // source row iy + 1
    InterpolationColumns columns;
    double dy;            // the row fraction, a single-precision value
    double dy_squared;    // dy * dy, exact
    bool dy_is_coarse;    // dy is a multiple of 1/64
    int32_t count;        // result columns to blend, from column 0
    Pixel* out;
    // The kernel's own work space for the pair of source rows, workspace_bytes_per_column
    // times sw bytes, kept for the whole call. It still holds what the kernel put there
    // for this pair of rows when same_rows_as_before is set. Null when the operation
    // could not spare it; the kernel then works without.
    void* workspace;
    bool same_rows_as_before;
};

struct ResampleKernels {
    // out[x] = source_row[columns[x]] for x in [0, count).
    void (*gather_row)(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out);
    // Blends row.count result pixels. Source columns never decrease along the row, and
    // each is at most sw - 2.
    void (*blend_row)(const InterpolationRow& row);
    // Blends two rows between the same pair of source rows, which differ only in dy,
    // dy_squared, dy_is_coarse and out; the second never reuses what the first prepared
    // unless the kernel says so itself. Null when a level gains nothing over blend_row
    // twice.
    void (*blend_two_rows)(const InterpolationRow& first, const InterpolationRow& second);
    // The work space blend_row needs per source column (0: none).
    std::size_t workspace_bytes_per_column;
};

// The kernels of a level, or of the best lower level that has its own.
const ResampleKernels& ResampleKernelsFor(KernelLevel level);

// Each level's own table (defined in its kernel file).
extern const ResampleKernels kResampleKernelsScalar;
extern const ResampleKernels kResampleKernelsSse2;
extern const ResampleKernels kResampleKernelsAvx2;

}  // namespace quorvel
