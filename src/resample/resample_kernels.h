// Row kernels of the two resizes, one table per instruction-set level. The scalar
// kernels in resample_row_c.cpp are the reference: every other level must give the
// same words, bit for bit, for every input.
//
// The operation (resize.cpp) takes the result columns in bands and hands a level only
// what the mapping is: each column's source column and fraction. Whatever else a
// level's kernels read (weights four times over, windows of source columns, cells of a
// pair of source rows) the level derives from that itself, through the hooks of its
// table, into memory that the operation sizes by asking the same hooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/cpu_features.h"
#include "quorvel.h"

namespace quorvel {

// Where each result column of a band of an interpolated row comes from, the same in
// every row: the left source column ix and the fraction dx (a single-precision value,
// held exactly as a double), and what the level's prepare_columns made of them. Source
// columns count from the band's first one; they never decrease along the band.
struct InterpolationColumns {
    const int32_t* source_column;
    const double* fraction;
    const void* level_data;  // null where the level derives nothing
};

// A fraction is coarse when it is a multiple of 1/64. When dx and dy are both coarse,
// every product and sum of the blend needs at most 23 significant bits, so single
// precision computes it exactly. The operation flags coarse rows; the kernels test dx
// themselves, in those rows only. Every level tests it in one way, written for its
// instruction set: dx * 64 (exact) equals its truncation.
constexpr float kCoarseFractionScale = 64.0f;

// The test for one fraction. By reference: no float crosses a call on 32-bit x86.
bool IsCoarseFraction(const float& fraction);

// How every level gives the reference's words: the determinism contract.
//
// The reference is BlendPixelExactly (resample_row_c.cpp): per byte it rounds
// s = ((Z*dx)*dy + (X*dx)*dx) + (Y*dy)*dy + a in double, each step on its own, and
// takes r(s) = clamp(trunc(s), 0, 255), a non-decreasing function of s. It needs IEEE
// double arithmetic with no excess precision and no fused multiply-add: the build
// passes -ffp-contract=off everywhere, and on 32-bit x86 -msse2 -mfpmath=sse (no x87).
// A fused Z*dx*dy + t would round once where the reference rounds twice, and move
// some truncations; so the exact path lives in a file compiled without FMA, and no
// other level writes it again: the SIMD kernels call BlendPixelExactly for every
// pixel their fast path cannot decide.
//
// The fast path blends in single precision,
//   s_f = ((Z*fl(dx*dy) + X*fl(dx*dx)) + Y*fl(dy*dy)) + a,   each step rounded,
// and decides a pixel only when r(s_f - m) == r(s_f + m) for a margin m above the
// error bound. Unfused (the SSE2 level): with |X|, |Y|, a <= 255, |Z| <= 510,
// 0 <= dx, dy < 1 and u = 2^-24, each of the three products carries two roundings
// (<= 2u of 510, 255, 255) and the three sums one each (<= u of 765, 1020, 1275), so
// |s_f - S| <= 5100u(1 + 3u) < 3.1e-4, S the exact value; the double s is within
// 5e-13 of S. (Subnormals change nothing: their
// absolute error is below 2^-149.) A kernel forms lo = fl(s_f - m) and hi = fl(s_f + m);
// those roundings cost at most 2^-14 (|s_f| < 2048), so with m = 2^-10, lo < s < hi,
// and when r(lo) == r(hi) monotony gives r(s) == r(lo) == r(hi). Otherwise the pixel
// goes to BlendPixelExactly.
//
// Where the processor fuses multiply and add (the AVX2 level), the fast path is
//   s_f = fma(Z, fl(dx*dy), fma(X, fl(dx*dx), fma(Y, fl(dy*dy), a))).
// Each weight is rounded once (<= u of it, times 255, 255 and 510), and each fused
// step once, of a value whose magnitude is at most 255 (a + Y*w lies between a and c),
// 510 (a + X*w + Y*w' lies in [-255, 510]) and 318.75 (the bound of S over all
// corners and fractions), so |s_f - S| <= (1020 + 1084)u(1 + u) < 1.26e-4. Forming
// lo and hi costs at most 2^-15 more (|s_f| < 512), and the double s is within 5e-13
// of S, so m = 2^-12 keeps lo < s < hi as above. This is the only place where a
// fused operation is allowed: it decides a pixel only when the margin proves it.
// The AVX-512 level computes the same fused s_f, lane for lane, with the same margins.
// gappa proves lo < s < hi for both forms, with these margins, over every byte and
// fraction (tests/proofs/).
//
// Two kinds of lane are exact in single precision, fused or not, and take m = 0:
// - a flat byte (X = Y = Z = 0): every product is zero in both precisions, s_f = s = a;
// - dx and dy both multiples of 1/64 (grid points, enlarging by 2, 4, ...): every
//   product and partial sum is a multiple of 2^-12 below 2^11, which 24 bits hold, so
//   s_f = S = s.
constexpr float kSinglePrecisionMargin = 1.0f / 1024.0f;
constexpr float kFusedMargin = 1.0f / 4096.0f;

// One result row to blend. Doubles travel inside this record, never as arguments, so
// that no floating-point value crosses a call on 32-bit x86.
struct InterpolationRow {
    const Pixel* top;     // source row iy, from the band's first source column
    const Pixel* bottom;  // source row iy + 1, likewise
    // What the way's prepare_cells made of top and bottom, or null: the kernel then
    // reads the pixels themselves.
    const void* cells;
    InterpolationColumns columns;
    double dy;            // the row fraction, a single-precision value
    double dy_squared;    // dy * dy, exact
    bool dy_is_coarse;    // dy is a multiple of 1/64
    int32_t count;        // result columns to blend, from column 0
    Pixel* out;
};

// Result pixel x of the row, blended as the reference does: plain double arithmetic,
// one byte at a time. Out of line, in a file compiled with no instruction-set flag (nor
// FMA), so that every level shares this one exact blend.
Pixel BlendPixelExactly(const InterpolationRow& row, int32_t x);

// One way of blending rows: from the source pixels, or from cells made once per pair
// of source rows (what enlarging shares between rows). What a way derives and its cells
// start on a cache line.
struct InterpolationKernels {
    // The bytes (in 64 bits: no size wraps on 32-bit) of what the way derives from a band
    // of count blended columns, and the deriving, for a source row of sw pixels from the
    // band's first source column; both null where the way reads the mapping alone.
    uint64_t (*column_bytes)(int32_t count);
    void (*prepare_columns)(const int32_t* source_column, const double* fraction, int32_t count, int32_t sw,
                            void* level_data);
    // The bytes of the cells of `columns` source columns, and their making from a pair
    // of source rows for the columns first..last (cells whose left column it is); both
    // null where the way blends from the pixels.
    uint64_t (*cell_bytes)(int32_t columns);
    void (*prepare_cells)(const Pixel* top, const Pixel* bottom, int32_t first, int32_t last, void* cells);
    // Blends row.count result pixels: a pure function of the row. Source columns never
    // decrease along the row, and each is at most sw - 2.
    void (*blend_row)(const InterpolationRow& row);
    // Blends two rows between the same pair of source rows, which differ only in dy,
    // dy_squared, dy_is_coarse and out: the same words as blend_row on each. Null where
    // the way blends one row at a time.
    void (*blend_two_rows)(const InterpolationRow& first, const InterpolationRow& second);
    // Rows of fewer blended columns than fewest_columns are not this way's: they go to
    // narrow_rows, a way of another level that blends from the pixels (0 and null where
    // this way takes every row).
    int32_t fewest_columns;
    const InterpolationKernels* narrow_rows;
};

// The way that blends rows of count columns: `way` itself or its narrow_rows.
const InterpolationKernels& InterpolationKernelsFor(const InterpolationKernels& way, int32_t count);

// The source columns of a band of a point-sampled row (counted from the band's first
// source column, never decreasing), and what the level's prepare_columns made of them.
struct GatherColumns {
    const int32_t* column;
    const void* level_data;  // null where the level derives nothing
};

struct PointSamplingKernels {
    // out[x] = source_row[columns[x]] for x in [0, count).
    void (*gather_row)(const Pixel* source_row, const int32_t* columns, int32_t count, Pixel* out);
    // The bytes of what the level derives from a band of count columns, and the deriving,
    // for a source row of sw pixels; both null where it reads the columns alone.
    uint64_t (*column_bytes)(int32_t count);
    void (*prepare_columns)(const int32_t* column, int32_t count, int32_t sw, void* level_data);
    // The same words as gather_row, over a band's columns and what was derived from them.
    void (*gather_band_row)(const Pixel* source_row, const GatherColumns& columns, int32_t count, Pixel* out);
};

// A level's kernels. Where a level serves with another level's kernels, its table (in
// resample_kernels.cpp) names them.
struct ResampleKernels {
    KernelLevel level;  // the level this table is made for
    const PointSamplingKernels* point_sampling;
    const InterpolationKernels* from_pixels;
    const InterpolationKernels* from_cells;  // null where the level has no cells
};

// The kernels of a level: its own table, or that of the best lower level that has one.
const ResampleKernels& ResampleKernelsFor(KernelLevel level);

// The levels that have a table of their own, each naming its level; any other level
// takes the table of the best level below it (KernelsByLevel).
extern const ResampleKernels kResampleKernelsScalar;
extern const ResampleKernels kResampleKernelsSse2;
extern const ResampleKernels kResampleKernelsAvx2;
extern const ResampleKernels kResampleKernelsAvx512;
inline constexpr const ResampleKernels* kResampleKernelsOfTheLevels[] = {
    &kResampleKernelsScalar, &kResampleKernelsSse2, &kResampleKernelsAvx2, &kResampleKernelsAvx512};

// Each kernel file's part of the tables.
extern const PointSamplingKernels kPointSamplingScalar;
extern const InterpolationKernels kInterpolationScalar;
extern const PointSamplingKernels kPointSamplingSse2;
extern const InterpolationKernels kInterpolationFromPixelsSse2;
extern const InterpolationKernels kInterpolationFromCellsSse2;
extern const PointSamplingKernels kPointSamplingAvx2;
extern const InterpolationKernels kInterpolationFromPixelsAvx2;
extern const InterpolationKernels kInterpolationFromCellsAvx2;
extern const InterpolationKernels kInterpolationFromPixelsAvx512;
#if !defined(__i386__)
extern const InterpolationKernels kInterpolationFromCellsAvx512;
#endif

// What several levels derive alike, out of line in a baseline file, for their hooks.
//
// Each blended column's dx rounded to single precision four times over (one per byte
// of a pixel), at fraction_x4, and where fraction_squared_x4 is not null, fl(dx * dx)
// likewise.
void FractionsFourTimesOver(const double* fraction, int32_t count, float* fraction_x4, float* fraction_squared_x4);
// The hooks of a way that derives fraction_x4 alone.
uint64_t FractionsFourTimesOverBytes(int32_t count);
void PrepareFractionsFourTimesOver(const int32_t* source_column, const double* fraction, int32_t count, int32_t sw,
                                   void* level_data);

// Windows of source columns, for kernels that pick a group's pixels from a few loads
// and a lane permute rather than by each pixel's column: point sampling's groups of
// eight result columns read within kGatherWindow columns, an interpolated row's groups
// of sixteen (their left and right neighbours) within kBlendWindow.
constexpr int32_t kGatherGroup = 8;
constexpr int32_t kGatherWindow = 16;
constexpr int32_t kBlendGroup = 16;
constexpr int32_t kBlendWindow = 32;

// The start of a window of `window` source columns that holds columns first to last and
// lies inside a row of sw columns, or -1 where none does: it starts at first, or earlier
// where it would pass the row's end.
int32_t WindowStart(int32_t first, int32_t last, int32_t sw, int32_t window);

}  // namespace quorvel
