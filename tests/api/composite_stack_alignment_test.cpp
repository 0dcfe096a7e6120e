// Copy, blend and flip called with the stack off 16-byte alignment by 4, 8 and 12 bytes,
// as 32-bit Windows callers may leave it: the vector kernels must give the same pixels
// as an ordinary call.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include <vector>

#include "skewed_call.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

class CompositeMisaligned : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CompositeMisaligned, CopyBlendAndFlipGiveTheAlignedResult) {
    const uint32_t skew = GetParam();
    Rng rng(skew);
    const int32_t width = 45, height = 5;
    const std::vector<Pixel> source_pixels = rng.Pixels(size_t(width) * height);
    std::vector<Pixel> start = rng.Pixels(size_t(width) * height);
    for (size_t i = 0; i < start.size(); i += 3) start[i] |= 0xFF000000u;
    ImagePtr source = Make(source_pixels, width, height);

    ImagePtr expected = Make(start, width, height);
    Quorvel_AlphaBlend(source.get(), expected.get(), 3, 1);
    Quorvel_BitBlt(source.get(), expected.get(), -7, 3);
    Quorvel_FlipHorizontal(expected.get());

    ImagePtr actual = Make(start, width, height);
    Call(skew, &Quorvel_AlphaBlend, {W(source.get()), W(actual.get()), W(3), W(1)});
    Call(skew, &Quorvel_BitBlt, {W(source.get()), W(actual.get()), W(-7), W(3)});
    Call(skew, &Quorvel_FlipHorizontal, {W(actual.get())});
    EXPECT_EQ(PixelsOf(actual.get()), PixelsOf(expected.get()));
}

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, CompositeMisaligned, ::testing::Values(4u, 8u, 12u));

}  // namespace
#endif
