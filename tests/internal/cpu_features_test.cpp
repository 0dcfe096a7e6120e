#include <gtest/gtest.h>

#include "cpu/cpu_features.h"

using namespace quorvel;

TEST(CpuFeatures, MaskLowersTheKernelLevelAndRestores) {
    const KernelLevel best = BestKernelLevel();
    MaskCpuFeaturesForTesting(0);
    EXPECT_EQ(BestKernelLevel(), KernelLevel::kScalar);
    MaskCpuFeaturesForTesting(kCpuSse2);
    EXPECT_EQ(BestKernelLevel(), (CpuFeatures() & kCpuSse2) ? KernelLevel::kSse2 : KernelLevel::kScalar);
    MaskCpuFeaturesForTesting(~0u);
    EXPECT_EQ(BestKernelLevel(), best);
}

TEST(CpuFeatures, Sse2IsTheBaseline) {
    // Both builds require SSE2 (the 32-bit one computes its floating point with it).
    EXPECT_TRUE(CpuFeatures() & kCpuSse2);
    std::printf("best kernel level here: %s\n", KernelLevelName(BestKernelLevel()));
}
