// Which instruction sets the row kernels may use. Detected once; tests can mask sets
// away to reach every kernel through the operations themselves.
#pragma once

#include <cstddef>
#include <optional>

namespace quorvel {

enum CpuFeature : unsigned {
    kCpuSse2 = 1u << 0,
    kCpuAvx2 = 1u << 1,    // AVX2 together with FMA
    kCpuAvx512 = 1u << 2,  // AVX-512 F, BW and VL, beside AVX2 and FMA
};

// Detected features (with the operating system's consent for AVX state), less any
// masked by MaskCpuFeaturesForTesting.
unsigned CpuFeatures();

// Test-only: keep only the features in mask; ~0u restores detection.
void MaskCpuFeaturesForTesting(unsigned mask);

enum class KernelLevel { kScalar, kSse2, kAvx2, kAvx512 };
constexpr KernelLevel kHighestKernelLevel = KernelLevel::kAvx512;

// The best level that CpuFeatures() allows.
KernelLevel BestKernelLevel();

const char* KernelLevelName(KernelLevel level);

// A room's kernel tables by level, filled upward as the processor's features allow: each
// table the room has names the level it was written for (its `level`), and a level gets
// the table of the best level it reaches, its own where it has one. So a level without
// kernels of its own is served by the best level below it, a room lists its tables in
// any order, and nothing is placed by position. The list must hold a scalar table.
template <typename Kernels>
class KernelsByLevel {
public:
    template <std::size_t kTables>
    explicit KernelsByLevel(const Kernels* const (&tables)[kTables]) {
        for (const Kernels* table : tables) {
            for (std::size_t level = static_cast<std::size_t>(table->level); level < kLevels; ++level)
                if (by_level_[level] == nullptr || by_level_[level]->level < table->level) by_level_[level] = table;
        }
    }
    const Kernels& operator[](KernelLevel level) const { return *by_level_[static_cast<std::size_t>(level)]; }

private:
    static constexpr std::size_t kLevels = static_cast<std::size_t>(kHighestKernelLevel) + 1;
    const Kernels* by_level_[kLevels] = {};
};

// How the processor's string copy (rep movsb) does on long copies between two arrays. A
// property of every level rather than a level of its own: the copies of each level take
// it or not by what it says.
enum class StringCopy {
    kSlow,       // no faster than registers, or many times slower at some distances
    kFastApart,  // fast, except where the destination lies 1 to 63 bytes past the source
                 // modulo 4 KiB (slow there on some processors)
    kFast,       // fast at every distance
};
StringCopy StringCopyOfThisProcessor();

// What the copies go by: this processor's string copy, unless a test forces another.
StringCopy StringCopyInUse();

// Test-only: the copies go by strategy whatever the processor (so that every machine
// runs every path of theirs); nullopt restores detection.
void ForceStringCopyForTesting(std::optional<StringCopy> strategy);

}  // namespace quorvel
