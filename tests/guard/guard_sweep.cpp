// The guard-page sweeps' instantiations at every level and on both sides, that of the
// copies under every way of making long copies too, and the guard itself: an image's
// array really is flush against a faulting page.
#include "guard_sweep.h"

using namespace quorvel_test;

namespace {
auto BothSides() { return testing::Values(GuardSide::kAfterEnd, GuardSide::kBeforeStart); }
}  // namespace

INSTANTIATE_AT_EACH_KERNEL_LEVEL_WITH(GuardPageSweep, BothSides(), GuardSideTestName);
INSTANTIATE_AT_EACH_KERNEL_LEVEL_WITH(GuardPageSweepOfCopies,
                                      testing::Combine(BothSides(), testing::ValuesIn(AllStringCopies())),
                                      GuardCaseTestName);

namespace {

using GuardPageDeathTest = testing::TestWithParam<GuardSide>;

TEST_P(GuardPageDeathTest, OneWordPastTheArrayFaults) {
    SetGuardSide(GetParam());
    const long before = GuardedArraysLive();
    ImagePtr image = GuardedImage({5, 3}, 1);
    EXPECT_EQ(GuardedArraysLive(), before + 1);  // the image's array came from new[]
    volatile Pixel* p = Quorvel_GetPixels(image.get());
    const int past = GetParam() == GuardSide::kAfterEnd ? 15 : -1;
    EXPECT_DEATH((void)p[past], "");
    (void)p[GetParam() == GuardSide::kAfterEnd ? 14 : 0];  // the last and first words are fine
    SetGuardSide(GuardSide::kAfterEnd);
}

INSTANTIATE_TEST_SUITE_P(Sides, GuardPageDeathTest,
                         testing::Values(GuardSide::kAfterEnd, GuardSide::kBeforeStart),
                         [](const testing::TestParamInfo<GuardSide>& info) { return GuardSideTestName(info.param); });

}  // namespace
