// The row flip through the exports: worked examples, flipping twice, and its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "catching_host.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

using Pixels = std::vector<Pixel>;

TEST(FlipHorizontal, ReversesTheRows) {
    struct Case {
        int32_t width, height;
        Pixels before, after;
    };
    const Case cases[] = {
        {2, 2, {1, 2, 3, 4}, {3, 4, 1, 2}},
        {2, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {8, 9, 6, 7, 4, 5, 2, 3, 0, 1}},
        {3, 1, {1, 2, 3}, {1, 2, 3}},
        {0, 4, {}, {}},
        {3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        ImagePtr image = Make(c.before, c.width, c.height);
        Quorvel_FlipHorizontal(image.get());
        EXPECT_EQ(PixelsOf(image.get()), c.after) << c.width << "x" << c.height;
        const ImageSize size = Quorvel_GetDimensions(image.get());
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(FlipHorizontal, TwiceGivesTheImageBack) {
    Rng rng(5);
    for (int32_t width : {1, 7, 16, 33, 1000}) {
        for (int32_t height : {2, 3, 9}) {
            const Pixels start = rng.Pixels(size_t(width) * height);
            ImagePtr image = Make(start, width, height);
            Quorvel_FlipHorizontal(image.get());
            for (int32_t r = 0; r < height; ++r) {
                const Pixels p = PixelsOf(image.get());
                ASSERT_TRUE(std::equal(p.begin() + r * width, p.begin() + (r + 1) * width,
                                       start.begin() + (height - 1 - r) * width))
                    << width << "x" << height << " row " << r;
            }
            Quorvel_FlipHorizontal(image.get());
            EXPECT_EQ(PixelsOf(image.get()), start);
        }
    }
}

TEST(FlipHorizontal, NullDoesNothing) { Quorvel_FlipHorizontal(nullptr); }

TEST(FlipHorizontal, NegativeWidthCannotObtainItsScratchRow) {
    SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT();
    // -1 x 0 holds no pixels, so the size rule accepts the image; its scratch row of -1
    // pixels is refused, before the height is looked at.
    ImagePtr image(Quorvel_Create(nullptr, -1, 0));
    try {
        Quorvel_FlipHorizontal(image.get());
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_EQ(Quorvel_GetDimensions(image.get()).width, -1);
}

}  // namespace
