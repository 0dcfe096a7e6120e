// 32-bit Windows callers only keep the stack 4-byte aligned. Every export is called
// through the DLL with the stack pointer off 16-byte alignment by 4, 8 and 12 bytes and
// must give what an ordinary call gives: the vector kernels spill to the stack.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include <vector>

#include "misaligned_stack.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

class Misaligned : public MisalignedStack {};

TEST_P(Misaligned, ImageObjectExports) {
    std::vector<Pixel> pixels = {1, 2, 3, 4, 5, 6};
    Image* image = Ptr<Image>(Skewed(&Quorvel_Create, {W(pixels.data()), W(3), W(2)}));
    ASSERT_NE(image, nullptr);
    Image* copy = Ptr<Image>(Skewed(&Quorvel_CreateCopy, {W(image)}));
    ASSERT_NE(copy, nullptr);
    const uint64_t size = Skewed(&Quorvel_GetDimensions, {W(copy)});
    EXPECT_EQ(static_cast<int32_t>(size & 0xFFFFFFFFu), 3);
    EXPECT_EQ(static_cast<int32_t>(size >> 32), 2);
    const Pixel* p = Ptr<Pixel>(Skewed(&Quorvel_GetPixels, {W(copy)}));
    EXPECT_EQ(std::vector<Pixel>(p, p + 6), pixels);
    Skewed(&Quorvel_Destroy, {W(copy)});
    Skewed(&Quorvel_Destroy, {W(image)});
}

TEST_P(Misaligned, CopyBlendAndFlipGiveTheAlignedResult) {
    Rng rng(skew());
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
    Skewed(&Quorvel_AlphaBlend, {W(source.get()), W(actual.get()), W(3), W(1)});
    Skewed(&Quorvel_BitBlt, {W(source.get()), W(actual.get()), W(-7), W(3)});
    Skewed(&Quorvel_FlipHorizontal, {W(actual.get())});
    EXPECT_EQ(PixelsOf(actual.get()), PixelsOf(expected.get()));
}

TEST_P(Misaligned, BothResizesGiveTheAlignedResults) {
    Rng rng(5);
    ImagePtr source = Make(rng.Pixels(37 * 23), 37, 23);
    for (int32_t mode : {QUORVEL_RESIZE_NEAREST, QUORVEL_RESIZE_INTERPOLATED}) {
        ImagePtr aligned(Quorvel_ResizeEx(source.get(), 61, 19, mode));
        ImagePtr skewed(Ptr<Image>(Skewed(&Quorvel_ResizeEx, {W(source.get()), W(61), W(19), W(mode)})));
        ASSERT_NE(skewed, nullptr);
        EXPECT_EQ(PixelsOf(skewed.get()), PixelsOf(aligned.get())) << "mode " << mode;
    }
    ImagePtr aligned(Quorvel_Resize(source.get(), 61, 19));
    ImagePtr skewed(Ptr<Image>(Skewed(&Quorvel_Resize, {W(source.get()), W(61), W(19)})));
    ASSERT_NE(skewed, nullptr);
    EXPECT_EQ(PixelsOf(skewed.get()), PixelsOf(aligned.get()));
}

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, Misaligned, StackSkews());

}  // namespace
#endif
