#include "kernel_level_cap.h"

#include "cpu/cpu_features.h"

namespace quorvel_bench {

bool CapKernelLevel(const std::string& name) {
    using namespace quorvel;
    for (unsigned mask : {kCpuSse2 | kCpuAvx2 | kCpuAvx512, kCpuSse2 | kCpuAvx2, unsigned{kCpuSse2}, 0u}) {
        MaskCpuFeaturesForTesting(mask);
        if (name == KernelLevelName(BestKernelLevel())) return true;
    }
    MaskCpuFeaturesForTesting(~0u);
    return false;
}

}  // namespace quorvel_bench
