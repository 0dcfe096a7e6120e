// Image objects through the exported functions, as a host sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "catching_host.h"
#include "test_support.h"

using quorvel_test::ImagePtr;
using quorvel_test::Make;
using quorvel_test::PixelsOf;

namespace {

void ExpectBadAllocation(int32_t width, int32_t height) {
    try {
        Image* image = Quorvel_Create(nullptr, width, height);
        Quorvel_Destroy(image);
        ADD_FAILURE() << width << " x " << height << " was accepted";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation") << width << " x " << height;
    }
}

}  // namespace

TEST(Create, CopiesExactlyWidthTimesHeightWords) {
    const std::vector<Pixel> seven = {1, 2, 3, 4, 5, 6, 7};
    ImagePtr image = Make(seven, 3, 2);
    const ImageSize size = Quorvel_GetDimensions(image.get());
    EXPECT_EQ(size.width, 3);
    EXPECT_EQ(size.height, 2);
    EXPECT_EQ(PixelsOf(image.get()), (std::vector<Pixel>{1, 2, 3, 4, 5, 6}));
}

TEST(Create, KeepsNoReferenceToTheCallersArray) {
    std::vector<Pixel> pixels = {0xFF102030u, 0x00000000u, 0x80FFFFFFu, 42};
    ImagePtr image = Make(pixels, 2, 2);
    EXPECT_NE(Quorvel_GetPixels(image.get()), pixels.data());
    const std::vector<Pixel> expected = pixels;
    std::fill(pixels.begin(), pixels.end(), 0xDEADBEEFu);
    pixels.clear();
    pixels.shrink_to_fit();
    EXPECT_EQ(PixelsOf(image.get()), expected);
}

TEST(Create, AcceptsCountZeroWithNullPixels) {
    struct Case { int32_t width, height; };
    for (Case c : {Case{0, 7}, Case{7, 0}, Case{0, 0}, Case{-1, 0}, Case{0, -5}}) {
        ImagePtr image(Quorvel_Create(nullptr, c.width, c.height));
        ASSERT_NE(image, nullptr);
        const ImageSize size = Quorvel_GetDimensions(image.get());
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_NE(Quorvel_GetPixels(image.get()), nullptr);
        ImagePtr copy(Quorvel_CreateCopy(image.get()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Quorvel_GetDimensions(copy.get()).width, c.width);
        EXPECT_EQ(Quorvel_GetDimensions(copy.get()).height, c.height);
    }
}

TEST(Create, SizeRuleRejectsWithBadAllocationBeforeReading) {
    SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT();
    // Null pixels: had anything been read, the call would crash instead of throwing.
    struct Case { int32_t width, height; };
    for (Case c : {Case{32768, 32768},   // count 2^30
                   Case{65536, 65537},   // 32-bit product wraps to 65536
                   Case{-1, 5}, Case{5, -1},
                   Case{-2, -3},         // positive product, still refused
                   Case{-65536, -65536}, // product wraps to 0 in 32 bits
                   Case{INT32_MIN, 1}, Case{INT32_MAX, INT32_MAX}, Case{1 << 30, 1}}) {
        ExpectBadAllocation(c.width, c.height);
    }
}

TEST(Create, LargestAcceptedCountIsJustBelowTwoToThe30) {
    SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT();
    // 2^30 - 1 words would need 4 GiB; only check the rule's edge where it is cheap.
    ExpectBadAllocation(1 << 15, 1 << 15);
    ImagePtr image(Quorvel_Create(std::vector<Pixel>(4096).data(), 4096, 1));
    EXPECT_NE(image, nullptr);
}

TEST(CreateCopy, IsIndependentOfItsSource) {
    ImagePtr source = Make({1, 2, 3, 4, 5, 6}, 3, 2);
    Quorvel_GetPixels(source.get())[4] = 0xAABBCCDDu;  // written through the lent address
    ImagePtr copy(Quorvel_CreateCopy(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_NE(Quorvel_GetPixels(copy.get()), Quorvel_GetPixels(source.get()));
    EXPECT_EQ(PixelsOf(copy.get()), (std::vector<Pixel>{1, 2, 3, 4, 0xAABBCCDDu, 6}));

    Quorvel_GetPixels(copy.get())[0] = 99;
    EXPECT_EQ(Quorvel_GetPixels(source.get())[0], 1u);
    Quorvel_GetPixels(source.get())[1] = 77;
    EXPECT_EQ(Quorvel_GetPixels(copy.get())[1], 2u);
}

TEST(NullHandles, AreNoImage) {
    Quorvel_Destroy(nullptr);
    EXPECT_EQ(Quorvel_GetPixels(nullptr), nullptr);
    const ImageSize size = Quorvel_GetDimensions(nullptr);
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
    EXPECT_EQ(Quorvel_CreateCopy(nullptr), nullptr);
}

#if defined(_WIN32) && !defined(_WIN64)
TEST(Create, ExhaustedMemoryIsBadAllocation) {
    SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT();
    // Allowed by the size rule, but 4 GiB cannot be had in a 32-bit process: the
    // allocator itself fails, before anything is read from the (null) pixels.
    ExpectBadAllocation(32767, 32767);
}
#endif
