#include "image/copy_kernels.h"

namespace quorvel {

const CopyKernels& CopyKernelsFor(KernelLevel level) {
    switch (level) {
        case KernelLevel::kAvx512:  // no kernels of its own: the AVX2 ones serve
        case KernelLevel::kAvx2: return kCopyKernelsAvx2;
        case KernelLevel::kSse2: return kCopyKernelsSse2;
        case KernelLevel::kScalar: break;
    }
    return kCopyKernelsScalar;
}

}  // namespace quorvel
