// The one way a test runs its body at every kernel level this processor has: dispatch is
// forced down to each level in turn, and a level that dispatch does not then reach fails
// the calling test itself. So each test checks its own coverage, whatever ran before it
// and whether it runs alone or shuffled. For binaries that link the library's objects
// statically (the CPU mask is not exported by the shared library).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel_levels.h"

namespace quorvel_test {

// The levels the processor offers, read from its detected features rather than through
// dispatch, so that a fault in dispatch cannot hide a level from the tests.
inline std::vector<quorvel::KernelLevel> KernelLevelsOfThisCpu() {
    quorvel::MaskCpuFeaturesForTesting(~0u);
    const unsigned features = quorvel::CpuFeatures();
    std::vector<quorvel::KernelLevel> levels = {quorvel::KernelLevel::kScalar};
    if (features & quorvel::kCpuSse2) {
        levels.push_back(quorvel::KernelLevel::kSse2);
        if (features & quorvel::kCpuAvx2) {
            levels.push_back(quorvel::KernelLevel::kAvx2);
            if (features & quorvel::kCpuAvx512) levels.push_back(quorvel::KernelLevel::kAvx512);
        }
    }
    return levels;
}

using KernelLevelBody = std::function<void(quorvel::KernelLevel)>;
// Which level dispatch hands out under the current mask.
using DispatchedLevel = quorvel::KernelLevel (*)();

// Runs body at each of levels with dispatch forced to it, scalar first when listed.
// A level that dispatched() does not report once forced is a failure of the caller, and
// its body does not run. Detection is restored afterwards, also when body throws.
inline void RunAtKernelLevels(const std::vector<quorvel::KernelLevel>& levels, const KernelLevelBody& body,
                              DispatchedLevel dispatched = &quorvel::BestKernelLevel) {
    for (const quorvel::KernelLevel level : levels) {
        ForcedKernelLevel forced(level);
        const quorvel::KernelLevel reached = dispatched();
        if (reached != level) {
            ADD_FAILURE() << "kernel level " << quorvel::KernelLevelName(level)
                          << " is supported but was not reached (dispatch gave "
                          << quorvel::KernelLevelName(reached) << ")";
            continue;
        }
        SCOPED_TRACE(std::string("kernel level ") + quorvel::KernelLevelName(level));
        body(level);
    }
}

// Runs body at every level this processor has.
inline void ForEachKernelLevel(const KernelLevelBody& body) { RunAtKernelLevels(KernelLevelsOfThisCpu(), body); }

}  // namespace quorvel_test
