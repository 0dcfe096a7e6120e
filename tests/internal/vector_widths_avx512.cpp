// Every register width of the vector templates, compiled with the AVX-512 flags (tests/
// CMakeLists.txt) and nothing else: no test code here, so that no inline function built
// with those flags can stand in for a baseline one.
#include "vector_widths.h"

#include "composite/swap_rows_vector.h"
#include "image/copy_row_vector.h"

namespace quorvel_test {

const VectorWidth kVectorWidths[3] = {
    {"128-bit", quorvel::VectorCopyKernels<__m128i>(), quorvel::SwapRowsVector<__m128i>},
    {"256-bit", quorvel::VectorCopyKernels<__m256i>(), quorvel::SwapRowsVector<__m256i>},
    {"512-bit", quorvel::VectorCopyKernels<__m512i>(), quorvel::SwapRowsVector<__m512i>},
};

}  // namespace quorvel_test
