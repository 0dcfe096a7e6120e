// The kernel level of the instruction set that the including file is compiled for, read
// from the compiler's own macros: a vector kernel file names its table's level with it,
// so that the level and the flags the build's lists give the file cannot disagree.
// Scalar kernels are compiled for the baseline, which includes SSE2 on x86: their tables
// name kScalar themselves.
#pragma once

#include "cpu/cpu_features.h"

namespace quorvel {

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__) && defined(__AVX2__) && defined(__FMA__)
constexpr KernelLevel kLevelOfThisFile = KernelLevel::kAvx512;
#elif defined(__AVX2__) && defined(__FMA__)
constexpr KernelLevel kLevelOfThisFile = KernelLevel::kAvx2;
#elif defined(__SSE2__)
constexpr KernelLevel kLevelOfThisFile = KernelLevel::kSse2;
#else
constexpr KernelLevel kLevelOfThisFile = KernelLevel::kScalar;
#endif

}  // namespace quorvel
