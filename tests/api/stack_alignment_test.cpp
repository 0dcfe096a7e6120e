// 32-bit Windows callers only keep the stack 4-byte aligned. Every export is called
// with the stack pointer off 16-byte alignment by 4, 8 and 12 bytes, through a small
// trampoline, and must still give the right results.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include <vector>

#include "skewed_call.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

class Misaligned : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Misaligned, ImageObjectExports) {
    const uint32_t skew = GetParam();
    std::vector<Pixel> pixels = {1, 2, 3, 4, 5, 6};
    Image* image = Ptr<Image>(Call(skew, &Quorvel_Create, {W(pixels.data()), W(3), W(2)}));
    ASSERT_NE(image, nullptr);
    Image* copy = Ptr<Image>(Call(skew, &Quorvel_CreateCopy, {W(image)}));
    ASSERT_NE(copy, nullptr);
    const uint64_t size = Call(skew, &Quorvel_GetDimensions, {W(copy)});
    EXPECT_EQ(static_cast<int32_t>(size & 0xFFFFFFFFu), 3);
    EXPECT_EQ(static_cast<int32_t>(size >> 32), 2);
    const Pixel* p = Ptr<Pixel>(Call(skew, &Quorvel_GetPixels, {W(copy)}));
    EXPECT_EQ(std::vector<Pixel>(p, p + 6), pixels);
    Call(skew, &Quorvel_Destroy, {W(copy)});
    Call(skew, &Quorvel_Destroy, {W(image)});
}

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, Misaligned, ::testing::Values(4u, 8u, 12u));

}  // namespace
#endif
