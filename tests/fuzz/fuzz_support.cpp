#include "fuzz_support.h"

namespace quorvel_fuzz {

namespace {

unsigned MaskFor(quorvel::KernelLevel level) {
    switch (level) {
        case quorvel::KernelLevel::kScalar: return 0;
        case quorvel::KernelLevel::kSse2: return quorvel::kCpuSse2;
        case quorvel::KernelLevel::kAvx2: return quorvel::kCpuSse2 | quorvel::kCpuAvx2;
    }
    return 0;
}

}  // namespace

std::vector<quorvel::KernelLevel> AvailableKernelLevels() {
    static const std::vector<quorvel::KernelLevel> levels = [] {
        std::vector<quorvel::KernelLevel> found;
        for (auto level : {quorvel::KernelLevel::kScalar, quorvel::KernelLevel::kSse2,
                           quorvel::KernelLevel::kAvx2}) {
            quorvel::MaskCpuFeaturesForTesting(MaskFor(level));
            if (quorvel::BestKernelLevel() == level) found.push_back(level);
        }
        quorvel::MaskCpuFeaturesForTesting(~0u);
        return found;
    }();
    return levels;
}

ForcedKernelLevel::ForcedKernelLevel(quorvel::KernelLevel level) {
    quorvel::MaskCpuFeaturesForTesting(MaskFor(level));
}

ForcedKernelLevel::~ForcedKernelLevel() { quorvel::MaskCpuFeaturesForTesting(~0u); }

Outcome Capture(const Image* image) {
    Outcome outcome;
    outcome.size = Quorvel_GetDimensions(image);
    const std::size_t count = CountOf(outcome.size.width, outcome.size.height);
    if (count != 0) {
        const Pixel* p = Quorvel_GetPixels(image);
        outcome.pixels.assign(p, p + count);
    }
    return outcome;
}

}  // namespace quorvel_fuzz
