// Capping the kernels at a level by its name, for the benchmark drivers (quorvel_bench
// and quorvel_kernel_speed), so that a machine with more measures a lower level.
#pragma once

#include <string>

namespace quorvel_bench {

// Caps dispatch at the level named (scalar, sse2, avx2, avx512); false, with detection
// restored, where this machine does not reach it.
bool CapKernelLevel(const std::string& name);

}  // namespace quorvel_bench
