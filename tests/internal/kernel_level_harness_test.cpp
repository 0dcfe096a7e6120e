// The kernel-level harness itself: each level test runs with dispatch really forced to
// its level, forcing nests, and a level that dispatch does not reach fails the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel_level_harness.h"

using namespace quorvel;
using quorvel_test::ForcedKernelLevel;
using quorvel_test::KernelLevelsOfThisCpu;

namespace {

using KernelLevelHarness = quorvel_test::KernelLevelTest;

TEST_P(KernelLevelHarness, DispatchIsForcedToTheTestsLevel) {
    EXPECT_EQ(BestKernelLevel(), level());
    // Reading which levels exist leaves the forced one in force.
    const std::vector<KernelLevel> levels = KernelLevelsOfThisCpu();
    EXPECT_NE(std::find(levels.begin(), levels.end(), level()), levels.end());
    EXPECT_EQ(BestKernelLevel(), level());
}

TEST_P(KernelLevelHarness, ForcingInsideTheTestPutsItsLevelBack) {
    {
        ForcedKernelLevel scalar(KernelLevel::kScalar);
        EXPECT_EQ(BestKernelLevel(), KernelLevel::kScalar);
    }
    EXPECT_EQ(BestKernelLevel(), level());
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL(KernelLevelHarness);

using StringCopyHarness = quorvel_test::KernelLevelAndStringCopyTest;

// The copies go by the way the test's parameter names, whatever this processor's own,
// and a way forced inside the test gives it back.
TEST_P(StringCopyHarness, TheCopiesGoByTheForcedWay) {
    const StringCopy forced = std::get<0>(GetParam());
    EXPECT_EQ(StringCopyInUse(), forced);
    {
        quorvel_test::ForcedStringCopy other(forced == StringCopy::kFast ? StringCopy::kSlow : StringCopy::kFast);
        EXPECT_NE(StringCopyInUse(), forced);
    }
    EXPECT_EQ(StringCopyInUse(), forced);
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL_AND_STRING_COPY(StringCopyHarness);

// Outside the tests that force it, the copies go by this processor's string copy.
TEST(StringCopyHarness, EachLevelTestGivesDetectionBack) {
    EXPECT_EQ(StringCopyInUse(), StringCopyOfThisProcessor());
}

TEST(KernelLevelHarness, ScalarAndSse2AreAlwaysOffered) {
    // Both builds require SSE2, so a list without it means detection was lost.
    const std::vector<KernelLevel> levels = KernelLevelsOfThisCpu();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[0], KernelLevel::kScalar);
    EXPECT_EQ(levels[1], KernelLevel::kSse2);
}

KernelLevel AlwaysScalar() { return KernelLevel::kScalar; }

// A dispatch that ignores the mask must not let a test pass on the scalar kernels alone.
TEST(KernelLevelHarness, FailsWhenDispatchDoesNotReachTheLevel) {
    EXPECT_FATAL_FAILURE(
        {
            quorvel_test::KernelLevelInForce in_force;
            in_force.Enter(KernelLevel::kSse2, AlwaysScalar);
        },
        "kernel level sse2 is supported but was not reached (dispatch gave scalar)");
}

TEST(KernelLevelHarness, RestoresDetectionWhenTheBodyThrows) {
    const KernelLevel best = BestKernelLevel();
    EXPECT_THROW(
        {
            ForcedKernelLevel scalar(KernelLevel::kScalar);
            throw 1;
        },
        int);
    EXPECT_EQ(BestKernelLevel(), best);
}

}  // namespace
