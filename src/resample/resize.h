// The two resize operations behind the exports.
#pragma once

#include <cstdint>

#include "image/image.h"

namespace quorvel {

// Point sampling with the corners pinned: result column x takes source column
// x * (sw - 1) / (W - 1) (integer division, products in 64 bits), rows likewise.
Image* ResizeNearest(const Image* image, int32_t width, int32_t height);

// Position fx = (x * float(sw - 1)) / float(W - 1) in double, rounded to float, and the
// same for rows; each pixel blends its four neighbours with squared fractions, or
// copies one source pixel on the last source column or row.
Image* ResizeInterpolated(const Image* image, int32_t width, int32_t height);

// The fills behind the two resizes, for a source with pixels and a result of width x
// height words (both at least 1) at out.
void FillNearest(const Image* image, int32_t width, int32_t height, Pixel* out);
void FillInterpolated(const Image* image, int32_t width, int32_t height, Pixel* out);

// The windows of a point-sampled row's columns (never decreasing, each below sw) for
// GatherColumns: a start per whole group of eight, an offset per result column in one.
void GroupGatherColumns(const int32_t* column, int32_t width, int32_t sw, int32_t* window_start,
                        int32_t* window_offset);

// The windows of an interpolated row's left source columns (never decreasing, each at
// most sw - 2) for InterpolationColumns: a start per whole group of sixteen of the count
// blended, an offset per result column in one.
void GroupBlendColumns(const int32_t* source_column, int32_t count, int32_t sw, int32_t* window_start,
                       int32_t* window_offset);

}  // namespace quorvel
