// The core's pixel copy: one small table per instruction-set level, used by the
// creation path and by every subsystem above it. The scalar table is the oracle.
//
// Every copy walks its row forward and loads each block before it stores it, never
// rereading what it has written. So it may also run on a row whose destination lies at
// or before its source in the same array: each read still sees the original pixel,
// exactly as the pixel-by-pixel forward walk would.
#pragma once

#include <cstddef>

#include "cpu/cpu_features.h"
#include "quorvel.h"

namespace quorvel {

using CopyRowKernel = void (*)(const Pixel* source, Pixel* destination, std::size_t count);

struct CopyKernels {
    KernelLevel level;  // the level these copies are written for
    // destination[i] = source[i], whole words.
    CopyRowKernel copy_row;
    // The same result, only where source and destination are different arrays and the
    // destination's pages are in use already (not freshly obtained): long runs may take
    // the processor's string copy.
    CopyRowKernel copy_row_separate;
    // The same result, its stores going around the caches: for copies much larger than
    // the caches, and only where source and destination are different arrays.
    CopyRowKernel copy_row_streaming;
};

// The table for level: its own, or that of the best lower level that has one.
const CopyKernels& CopyKernelsFor(KernelLevel level);

// The levels that have copies of their own, each table defined beside its kernels and
// naming its level; any other level takes the copies of the best level below it
// (KernelsByLevel).
extern const CopyKernels kCopyKernelsScalar;
extern const CopyKernels kCopyKernelsSse2;
extern const CopyKernels kCopyKernelsAvx2;
inline constexpr const CopyKernels* kCopyKernelsOfTheLevels[] = {&kCopyKernelsScalar, &kCopyKernelsSse2,
                                                                 &kCopyKernelsAvx2};

// The pixel-by-pixel forward walk, named for what it promises rather than for its level:
// on an array that overlaps itself each read sees the pixels this call already wrote.
// Runs that read their own writes use it whatever the oracle becomes.
void CopyRowForward(const Pixel* source, Pixel* destination, std::size_t count);

}  // namespace quorvel
