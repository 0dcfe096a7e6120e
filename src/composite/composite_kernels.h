// The compositing row kernels, one table per instruction-set level. The scalar table is
// the oracle; the SIMD tables must give the same bytes for every input. The opaque copy
// is the core's (image/copy_kernels.h).
//
// Every blend walks its row forward and loads each block before it stores it, never
// rereading what it has written. So it may also run on a row whose destination lies at
// or before its source in the same array: each read then still sees the original pixel,
// exactly as the pixel-by-pixel forward walk would.
#pragma once

#include <cstddef>

#include "cpu/cpu_features.h"
#include "quorvel.h"

namespace quorvel {

struct CompositeKernels {
    KernelLevel level;  // the level these kernels are written for
    // destination[i] = source[i] over destination[i], premultiplied source-over through
    // BlendTable().
    void (*blend_row)(const Pixel* source, Pixel* destination, std::size_t count);
    // The same result as blend_row, for blends far larger than the caches: there a
    // mispredicted shortcut stalls the stream of memory reads, so every pixel takes the
    // arithmetic.
    void (*blend_row_large)(const Pixel* source, Pixel* destination, std::size_t count);
    // Rows a and b, count pixels each and apart, change places. scratch holds count
    // pixels and may be used for the exchange. The flip takes its pairs from the outside
    // in, so its bottom rows step down through memory, a walk the processor's own
    // prefetchers do not follow: a kernel may fetch the count pixels just before b (the
    // next pair's bottom row) into the cache as it goes. Fetching never faults.
    void (*swap_rows)(Pixel* a, Pixel* b, std::size_t count, Pixel* scratch);
};

// The table for level: its own, or that of the best lower level that has one.
const CompositeKernels& CompositeKernelsFor(KernelLevel level);

// The levels that have kernels of their own, each table defined beside its kernels and
// naming its level; any other level takes the kernels of the best level below it
// (KernelsByLevel).
extern const CompositeKernels kCompositeKernelsScalar;
extern const CompositeKernels kCompositeKernelsSse2;
extern const CompositeKernels kCompositeKernelsAvx2;
inline constexpr const CompositeKernels* kCompositeKernelsOfTheLevels[] = {
    &kCompositeKernelsScalar, &kCompositeKernelsSse2, &kCompositeKernelsAvx2};

// The blend's pixel-by-pixel forward walk, for runs that read their own writes: named
// for what it promises, so that no level's kernel has to keep that promise.
void BlendRowForward(const Pixel* source, Pixel* destination, std::size_t count);

}  // namespace quorvel
