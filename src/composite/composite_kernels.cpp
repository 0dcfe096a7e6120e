/*
 * Maps an instruction-set level to its compositing kernels.
 */
#include "composite/composite_kernels.h"

namespace quorvel {

const CompositeKernels& CompositeKernelsFor(KernelLevel level) {
    // Built once, even when several threads make the first call together.
    static const KernelsByLevel<CompositeKernels> tables(kCompositeKernelsOfTheLevels);
    return tables[level];
}

}  // namespace quorvel
