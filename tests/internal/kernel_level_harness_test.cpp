// The kernel-level harness itself: it must reach every level the processor has with
// dispatch really forced, and fail the test when dispatch does not reach a level.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

#include "kernel_level_harness.h"

using namespace quorvel;
using quorvel_test::ForEachKernelLevel;
using quorvel_test::KernelLevelsOfThisCpu;
using quorvel_test::RunAtKernelLevels;

namespace {

TEST(KernelLevelHarness, RunsTheBodyOnceAtEachLevelWithDispatchForcedToIt) {
    const KernelLevel best = BestKernelLevel();
    std::vector<KernelLevel> ran, dispatched;
    ForEachKernelLevel([&](KernelLevel level) {
        ran.push_back(level);
        dispatched.push_back(BestKernelLevel());
    });
    EXPECT_EQ(ran, KernelLevelsOfThisCpu());
    EXPECT_EQ(dispatched, ran);
    EXPECT_EQ(BestKernelLevel(), best) << "detection was not restored";
}

TEST(KernelLevelHarness, ScalarAndSse2AreAlwaysOffered) {
    // Both builds require SSE2, so a list without it means detection was lost.
    const std::vector<KernelLevel> levels = KernelLevelsOfThisCpu();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[0], KernelLevel::kScalar);
    EXPECT_EQ(levels[1], KernelLevel::kSse2);
}

KernelLevel AlwaysScalar() { return KernelLevel::kScalar; }

void NothingToDo(KernelLevel) {}

// A dispatch that ignores the mask must not let a test pass on the scalar kernels alone.
TEST(KernelLevelHarness, FailsWhenDispatchNeverReachesALevel) {
    EXPECT_NONFATAL_FAILURE(RunAtKernelLevels({KernelLevel::kScalar, KernelLevel::kSse2}, NothingToDo, AlwaysScalar),
                            "kernel level sse2 is supported but was not reached");
}

TEST(KernelLevelHarness, RestoresDetectionWhenTheBodyThrows) {
    const KernelLevel best = BestKernelLevel();
    EXPECT_THROW(RunAtKernelLevels({KernelLevel::kScalar}, [](KernelLevel) { throw 1; }), int);
    EXPECT_EQ(BestKernelLevel(), best);
}

}  // namespace
