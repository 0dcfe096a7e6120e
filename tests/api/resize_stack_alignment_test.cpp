// Both resizes called with the stack pointer off 16-byte alignment by 4, 8 and 12
// bytes, as 32-bit Windows callers may leave it: the wide kernels spill to the stack.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include <vector>

#include "skewed_call.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

class ResizeMisaligned : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ResizeMisaligned, BothResizesGiveTheAlignedResults) {
    const uint32_t skew = GetParam();
    Rng rng(5);
    ImagePtr source = Make(rng.Pixels(37 * 23), 37, 23);
    for (int32_t mode : {QUORVEL_RESIZE_NEAREST, QUORVEL_RESIZE_INTERPOLATED}) {
        ImagePtr aligned(Quorvel_ResizeEx(source.get(), 61, 19, mode));
        ImagePtr skewed(Ptr<Image>(Call(skew, &Quorvel_ResizeEx, {W(source.get()), W(61), W(19), W(mode)})));
        ASSERT_NE(skewed, nullptr);
        EXPECT_EQ(PixelsOf(skewed.get()), PixelsOf(aligned.get())) << "mode " << mode;
    }
    ImagePtr aligned(Quorvel_Resize(source.get(), 61, 19));
    ImagePtr skewed(Ptr<Image>(Call(skew, &Quorvel_Resize, {W(source.get()), W(61), W(19)})));
    ASSERT_NE(skewed, nullptr);
    EXPECT_EQ(PixelsOf(skewed.get()), PixelsOf(aligned.get()));
}

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, ResizeMisaligned, ::testing::Values(4u, 8u, 12u));

}  // namespace
#endif
