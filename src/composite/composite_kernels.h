// The compositing row kernels, one table per instruction-set level. The scalar table is
// the oracle; the SIMD tables must give the same bytes for every input.
//
// Every kernel walks its row forward and loads each block before it stores it, never
// rereading what it has written. So a kernel may also run on a row whose destination
// lies at or before its source in the same array: each read then still sees the
// original pixel, exactly as a pixel-by-pixel forward walk would.
#pragma once

#include <cstddef>

#include "cpu/cpu_features.h"
#include "quorvel.h"

namespace quorvel {

struct CompositeKernels {
    KernelLevel level;
    // destination[i] = source[i], whole words.
    void (*copy)(const Pixel* source, Pixel* destination, std::size_t count);
    // The same result as copy, writing around the caches: for copies much larger than
    // the caches, and only where source and destination are different arrays.
    void (*copy_streaming)(const Pixel* source, Pixel* destination, std::size_t count);
    // destination[i] = source[i] over destination[i], premultiplied source-over through
    // BlendTable (which must be filled first).
    void (*blend)(const Pixel* source, Pixel* destination, std::size_t count);
    // The same result as blend, for blends far larger than the caches: there a
    // mispredicted shortcut stalls the stream of memory reads, so every pixel takes the
    // arithmetic.
    void (*blend_large)(const Pixel* source, Pixel* destination, std::size_t count);
    // Reverses the order of height rows of width pixels each (rows back to back from
    // pixels): rows i and height - 1 - i change places, from the outside in. scratch
    // holds width pixels and may be used for the exchanges.
    void (*reverse_rows)(Pixel* pixels, std::size_t width, std::size_t height, Pixel* scratch);
};

// The table for level, or for the best lower level that exists.
const CompositeKernels& CompositeKernelsFor(KernelLevel level);

// Defined beside each level's kernels.
extern const CompositeKernels kCompositeKernelsC;
extern const CompositeKernels kCompositeKernelsSse2;
extern const CompositeKernels kCompositeKernelsAvx2;

}  // namespace quorvel
