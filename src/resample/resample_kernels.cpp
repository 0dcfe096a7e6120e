#include "resample/resample_kernels.h"

namespace quorvel {

const ResampleKernels& ResampleKernelsFor(KernelLevel level) {
    switch (level) {
        case KernelLevel::kAvx512: return kResampleKernelsAvx512;
        case KernelLevel::kAvx2: return kResampleKernelsAvx2;
        case KernelLevel::kSse2: return kResampleKernelsSse2;
        case KernelLevel::kScalar: break;
    }
    return kResampleKernelsScalar;
}

}  // namespace quorvel
