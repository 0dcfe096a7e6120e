// Failing every allocation of both resizes in turn: the caller sees "bad allocation",
// nothing leaks, and the source is unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "failing_allocator.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

// Runs make() with its 1st, 2nd, ... allocation failing until a run needs no failure;
// returns how many requests a successful call made.
long FailEachAllocationInTurn(const std::function<Image*()>& make, const std::function<void()>& check_unchanged) {
    for (long nth = 1;; ++nth) {
        const long live_before = CurrentAllocationCounts().live;
        const long requests_before = CurrentAllocationCounts().requests;
        FailAllocationNumber(nth);
        Image* image = nullptr;
        bool threw = false;
        try {
            image = make();
        } catch (const std::bad_alloc& e) {
            threw = true;
            EXPECT_STREQ(e.what(), "bad allocation") << "failing request " << nth;
        }
        FailAllocationNumber(0);
        const long requests = CurrentAllocationCounts().requests - requests_before;
        check_unchanged();
        if (!threw) {
            Quorvel_Destroy(image);
            EXPECT_EQ(CurrentAllocationCounts().live, live_before) << "leak after success";
            return requests;
        }
        EXPECT_EQ(CurrentAllocationCounts().live, live_before) << "leak when request " << nth << " failed";
        if (nth > 16) {
            ADD_FAILURE() << "never succeeded";
            return -1;
        }
    }
}

struct Case {
    const char* what;
    int32_t width, height, mode;
    bool null_source;
    long requests;  // scratch array, column table, record, result array
};

const Case kCases[] = {
    {"nearest", 7, 5, QUORVEL_RESIZE_NEAREST, false, 4},
    {"interpolated", 7, 5, QUORVEL_RESIZE_INTERPOLATED, false, 4},
    {"nearest, no result pixels", 0, 5, QUORVEL_RESIZE_NEAREST, false, 3},
    {"interpolated, no result pixels", 7, 0, QUORVEL_RESIZE_INTERPOLATED, false, 3},
    {"nearest, null source", 7, 5, QUORVEL_RESIZE_NEAREST, true, 3},
    {"interpolated, null source", 7, 5, QUORVEL_RESIZE_INTERPOLATED, true, 3},
};

TEST(ResizeAllocationFailure, EveryRequestFailedInTurn) {
    const std::vector<Pixel> pixels = {1, 2, 3, 4, 5, 6};
    ImagePtr source = Make(pixels, 3, 2);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Image* from = c.null_source ? nullptr : source.get();
        const long requests = FailEachAllocationInTurn(
            [&] { return Quorvel_ResizeEx(from, c.width, c.height, c.mode); },
            [&] { EXPECT_EQ(PixelsOf(source.get()), pixels); });
        EXPECT_EQ(requests, c.requests);
        if (c.mode == QUORVEL_RESIZE_NEAREST) {
            EXPECT_EQ(FailEachAllocationInTurn([&] { return Quorvel_Resize(from, c.width, c.height); },
                                               [&] { EXPECT_EQ(PixelsOf(source.get()), pixels); }),
                      c.requests);
        }
    }
}

TEST(ResizeAllocationFailure, SizeRuleLeaksNothing) {
    ImagePtr source = Make({1, 2, 3, 4}, 2, 2);
    const long live = CurrentAllocationCounts().live;
    for (int32_t mode : {QUORVEL_RESIZE_NEAREST, QUORVEL_RESIZE_INTERPOLATED}) {
        EXPECT_THROW(Quorvel_ResizeEx(source.get(), -1, 5, mode), std::bad_alloc);
        EXPECT_THROW(Quorvel_ResizeEx(source.get(), 32768, 32768, mode), std::bad_alloc);
    }
    EXPECT_EQ(CurrentAllocationCounts().live, live);
}

TEST(ResizeAllocationFailure, OtherModesObtainNothing) {
    ImagePtr source = Make({1, 2, 3, 4}, 2, 2);
    const long before = CurrentAllocationCounts().requests;
    for (int32_t mode : {0, 3, -1}) {
        EXPECT_EQ(Quorvel_ResizeEx(source.get(), 4, 4, mode), nullptr);
        EXPECT_EQ(Quorvel_ResizeEx(nullptr, 32768, 32768, mode), nullptr);
    }
    EXPECT_EQ(CurrentAllocationCounts().requests, before);
}

}  // namespace
