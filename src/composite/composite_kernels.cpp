#include "composite/composite_kernels.h"

namespace quorvel {

const CompositeKernels& CompositeKernelsFor(KernelLevel level) {
    switch (level) {
        case KernelLevel::kAvx2: return kCompositeKernelsAvx2;
        case KernelLevel::kSse2: return kCompositeKernelsSse2;
        case KernelLevel::kScalar: break;
    }
    return kCompositeKernelsScalar;
}

}  // namespace quorvel
