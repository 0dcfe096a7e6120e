// The vector templates of the kernels (image/vector_pixels.h and what is built on it) at
// every register width, whichever widths the levels' kernel files use: instantiated in
// vector_widths_avx512.cpp, whose flags serve all three, so a branch that no kernel file
// reaches still fails the build when it does not compile, and the tests run it.
#pragma once

#include <cstddef>

#include "image/copy_kernels.h"

namespace quorvel_test {

struct VectorWidth {
    const char* name;
    quorvel::CopyKernels copies;
    void (*swap_rows)(Pixel* a, Pixel* b, std::size_t count, Pixel* scratch);
};

extern const VectorWidth kVectorWidths[3];

}  // namespace quorvel_test
