// Failing every allocation of both resizes in turn: the caller sees "bad allocation",
// nothing leaks, and the source is unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "fail_each_allocation.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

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
    Bystanders bystanders;
    bystanders.Add(source.get());
    bystanders.Add(&pixels);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Image* from = c.null_source ? nullptr : source.get();
        EXPECT_EQ(FailEachAllocationInTurn([&] { return Quorvel_ResizeEx(from, c.width, c.height, c.mode); },
                                           bystanders),
                  c.requests);
        if (c.mode == QUORVEL_RESIZE_NEAREST) {
            EXPECT_EQ(FailEachAllocationInTurn([&] { return Quorvel_Resize(from, c.width, c.height); }, bystanders),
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
