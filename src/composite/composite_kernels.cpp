#include "composite/composite_kernels.h"

namespace quorvel {

const CompositeKernels& CompositeKernelsFor(KernelLevel level) {
    switch (level) {
        case KernelLevel::kAvx512:  // no kernels of its own: the AVX2 ones serve
        case KernelLevel::kAvx2: return kCompositeKernelsAvx2;
        case KernelLevel::kSse2: return kCompositeKernelsSse2;
        case KernelLevel::kScalar: break;
    }
    return kCompositeKernelsScalar;
}

}  // namespace quorvel
