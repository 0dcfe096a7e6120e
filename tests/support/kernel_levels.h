// Forcing each kernel level through the test-only CPU mask, for test binaries that link
// the library's objects statically (header only: the shared library does not export the
// mask).
#pragma once

#include <vector>

#include "cpu/cpu_features.h"

namespace quorvel_test {

inline unsigned CpuMaskFor(quorvel::KernelLevel level) {
    switch (level) {
        case quorvel::KernelLevel::kScalar: return 0;
        case quorvel::KernelLevel::kSse2: return quorvel::kCpuSse2;
        case quorvel::KernelLevel::kAvx2: return quorvel::kCpuSse2 | quorvel::kCpuAvx2;
        case quorvel::KernelLevel::kAvx512: return quorvel::kCpuSse2 | quorvel::kCpuAvx2 | quorvel::kCpuAvx512;
    }
    return 0;
}

inline const std::vector<quorvel::KernelLevel>& AllKernelLevels() {
    static const std::vector<quorvel::KernelLevel> all = {
        quorvel::KernelLevel::kScalar, quorvel::KernelLevel::kSse2, quorvel::KernelLevel::kAvx2,
        quorvel::KernelLevel::kAvx512};
    return all;
}

// Whether this machine can run level (dispatch picks it when the mask allows no more).
inline bool KernelLevelAvailable(quorvel::KernelLevel level) {
    quorvel::MaskCpuFeaturesForTesting(CpuMaskFor(level));
    const bool available = quorvel::BestKernelLevel() == level;
    quorvel::MaskCpuFeaturesForTesting(~0u);
    return available;
}

// The levels this machine can run, scalar (the oracle) first.
inline std::vector<quorvel::KernelLevel> AvailableKernelLevels() {
    std::vector<quorvel::KernelLevel> found;
    for (auto level : AllKernelLevels()) {
        if (KernelLevelAvailable(level)) found.push_back(level);
    }
    return found;
}

// Restricts dispatch to level while the object lives; detection is restored afterwards.
class ForcedKernelLevel {
public:
    explicit ForcedKernelLevel(quorvel::KernelLevel level) {
        quorvel::MaskCpuFeaturesForTesting(CpuMaskFor(level));
    }
    ~ForcedKernelLevel() { quorvel::MaskCpuFeaturesForTesting(~0u); }
    ForcedKernelLevel(const ForcedKernelLevel&) = delete;
    ForcedKernelLevel& operator=(const ForcedKernelLevel&) = delete;
};

}  // namespace quorvel_test
