// The kernel levels, and dispatch forced to one of them through the test-only CPU mask;
// the ways of making long copies, forced alike. For binaries that link the library's
// objects statically (the shared library does not export the mask). Free of GoogleTest,
// so that the fuzz targets take their levels from here too; kernel_level_harness.h
// builds the test suites on it.
#pragma once

#include <optional>
#include <vector>

#include "cpu/cpu_features.h"

namespace quorvel_test {

// Every level there is, scalar (the oracle) first.
inline const std::vector<quorvel::KernelLevel>& AllKernelLevels() {
    static const std::vector<quorvel::KernelLevel> all = [] {
        std::vector<quorvel::KernelLevel> levels;
        for (int level = 0; level <= static_cast<int>(quorvel::kHighestKernelLevel); ++level)
            levels.push_back(static_cast<quorvel::KernelLevel>(level));
        return levels;
    }();
    return all;
}

inline unsigned CpuMaskFor(quorvel::KernelLevel level) {
    switch (level) {
        case quorvel::KernelLevel::kScalar: return 0;
        case quorvel::KernelLevel::kSse2: return quorvel::kCpuSse2;
        case quorvel::KernelLevel::kAvx2: return quorvel::kCpuSse2 | quorvel::kCpuAvx2;
        case quorvel::KernelLevel::kAvx512: return quorvel::kCpuSse2 | quorvel::kCpuAvx2 | quorvel::kCpuAvx512;
    }
    return 0;
}

// The mask the innermost ForcedKernelLevel set, ~0u (detection) when none is alive: the
// library's mask can be set but not read back.
inline unsigned& MaskInForce() {
    static unsigned mask = ~0u;
    return mask;
}

// The levels this processor has, read from its detected features rather than through
// dispatch, so that a fault in dispatch cannot hide a level from the tests. Whatever
// level is forced stays forced.
inline std::vector<quorvel::KernelLevel> KernelLevelsOfThisCpu() {
    quorvel::MaskCpuFeaturesForTesting(~0u);
    const unsigned features = quorvel::CpuFeatures();
    quorvel::MaskCpuFeaturesForTesting(MaskInForce());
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

// Restricts dispatch to level while the object lives, then puts back what was in force
// before it: a test held at one level can take a scalar reference inside it.
class ForcedKernelLevel {
public:
    explicit ForcedKernelLevel(quorvel::KernelLevel level) : previous_(MaskInForce()) { Set(CpuMaskFor(level)); }
    ~ForcedKernelLevel() { Set(previous_); }
    ForcedKernelLevel(const ForcedKernelLevel&) = delete;
    ForcedKernelLevel& operator=(const ForcedKernelLevel&) = delete;

private:
    static void Set(unsigned mask) {
        MaskInForce() = mask;
        quorvel::MaskCpuFeaturesForTesting(mask);
    }
    unsigned previous_;
};

// Every way the copies may make long runs between two arrays (quorvel::StringCopy):
// forced like a level, so that every machine runs the string copy, and the registers
// in its place, whichever its own processor would take.
inline const std::vector<quorvel::StringCopy>& AllStringCopies() {
    static const std::vector<quorvel::StringCopy> all = {
        quorvel::StringCopy::kSlow, quorvel::StringCopy::kFastApart, quorvel::StringCopy::kFast};
    return all;
}

// For test names: what the copies make long runs with.
inline const char* StringCopyName(quorvel::StringCopy string_copy) {
    switch (string_copy) {
        case quorvel::StringCopy::kSlow: return "registers";
        case quorvel::StringCopy::kFastApart: return "strings_apart";
        case quorvel::StringCopy::kFast: return "strings";
    }
    return "unknown";
}

// Forces the copies' way while the object lives, then puts back what was in force
// before it (the processor's own where nothing was).
class ForcedStringCopy {
public:
    explicit ForcedStringCopy(quorvel::StringCopy string_copy) : previous_(InForce()) { Set(string_copy); }
    ~ForcedStringCopy() { Set(previous_); }
    ForcedStringCopy(const ForcedStringCopy&) = delete;
    ForcedStringCopy& operator=(const ForcedStringCopy&) = delete;

private:
    static std::optional<quorvel::StringCopy>& InForce() {
        static std::optional<quorvel::StringCopy> string_copy;
        return string_copy;
    }
    static void Set(std::optional<quorvel::StringCopy> string_copy) {
        InForce() = string_copy;
        quorvel::ForceStringCopyForTesting(string_copy);
    }
    std::optional<quorvel::StringCopy> previous_;
};

}  // namespace quorvel_test
