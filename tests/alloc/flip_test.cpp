// The flip's one allocation, its scratch row: obtained by the size rule with a count of
// the width, released before the call returns, and when it cannot be had the call ends
// with "bad allocation" before any row has moved.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "failing_allocator.h"
#include "image/image.h"
#include "test_support.h"

using namespace quorvel_test;

TEST(FlipAllocation, ObtainsOneScratchRowAndReleasesIt) {
    struct Case {
        int32_t width, height;
    };
    // Width 0 and heights below 2 still obtain the row.
    for (const Case& c : {Case{3, 4}, Case{5, 1}, Case{0, 4}, Case{6, 0}}) {
        std::vector<Pixel> pixels(size_t(c.width) * size_t(c.height), 7);
        ImagePtr image = Make(pixels, c.width, c.height);
        const AllocationCounts before = CurrentAllocationCounts();
        Quorvel_FlipHorizontal(image.get());
        const AllocationCounts after = CurrentAllocationCounts();
        EXPECT_EQ(after.requests - before.requests, 1) << c.width << "x" << c.height;
        EXPECT_EQ(after.live, before.live) << c.width << "x" << c.height;
    }
    std::vector<Pixel> pixels(6, 1);
    // Sizes that no creating call accepts, in the library's own record, to reach the
    // flip's size rule.
    Image negative_height{pixels.data(), 3, -2};
    const AllocationCounts before = CurrentAllocationCounts();
    Quorvel_FlipHorizontal(&negative_height);
    EXPECT_EQ(CurrentAllocationCounts().requests - before.requests, 1);
    EXPECT_EQ(pixels, std::vector<Pixel>(6, 1));
}

TEST(FlipAllocation, FailingTheScratchRowLeavesTheImageUnchanged) {
    const std::vector<Pixel> start = {1, 2, 3, 4, 5, 6};
    ImagePtr image = Make(start, 2, 3);
    const long live = CurrentAllocationCounts().live;
    FailAllocationNumber(1);
    try {
        Quorvel_FlipHorizontal(image.get());
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    FailAllocationNumber(0);
    EXPECT_EQ(PixelsOf(image.get()), start);
    EXPECT_EQ(CurrentAllocationCounts().live, live);
}

TEST(FlipAllocation, NegativeWidthBreaksTheSizeRule) {
    std::vector<Pixel> pixels = {1, 2, 3, 4};
    Image record{pixels.data(), -2, 2};
    const long live = CurrentAllocationCounts().live;
    try {
        Quorvel_FlipHorizontal(&record);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_EQ(pixels, (std::vector<Pixel>{1, 2, 3, 4}));
    EXPECT_EQ(CurrentAllocationCounts().live, live);
}

TEST(FlipAllocation, NullObtainsNothing) {
    const long requests = CurrentAllocationCounts().requests;
    Quorvel_FlipHorizontal(nullptr);
    EXPECT_EQ(CurrentAllocationCounts().requests, requests);
}
