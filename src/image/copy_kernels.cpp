#include "image/copy_kernels.h"

namespace quorvel {

const CopyKernels& CopyKernelsFor(KernelLevel level) {
    static const KernelsByLevel<CopyKernels> tables(kCopyKernelsOfTheLevels);
    return tables[level];
}

}  // namespace quorvel
