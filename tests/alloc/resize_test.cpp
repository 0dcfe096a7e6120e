// Failing every allocation of both resizes in turn: the caller sees "bad allocation",
// nothing leaks, and the source is unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "fail_each_allocation.h"
#include "resize_model.h"
#include "test_support.h"
#include "under_valgrind.h"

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

// Whatever the sizes, a resize obtains at most 1 MiB beyond the scratch array (its first
// request), the result's record and the result's array (its last two), a point-sampled
// one at most 64 KiB (blocks the heap reuses from call to call), and the result is the
// per-pixel model's. Rows far wider than one band of tables, from small sources
// and from wide ones (enlarged, from cells; shrunk, from the pixels), and their tall
// forms; the widest (the sizes that once failed in the 32-bit DLL for want of the
// tables) only outside valgrind, where the model alone would take minutes.
TEST(ResizeAllocationFailure, TablesStayWithinABoundAtAnySize) {
    constexpr std::size_t kBound = std::size_t{1} << 20;
    constexpr std::size_t kPointSamplingBound = std::size_t{64} << 10;
    struct Case {
        int32_t sw, sh, w, h, mode;
        bool widest;
    };
    const Case cases[] = {
        {2, 2, 300000, 1, QUORVEL_RESIZE_INTERPOLATED, false},
        {2, 2, 1, 300000, QUORVEL_RESIZE_INTERPOLATED, false},
        {150000, 2, 300001, 3, QUORVEL_RESIZE_INTERPOLATED, false},
        {400000, 2, 300000, 2, QUORVEL_RESIZE_INTERPOLATED, false},
        {400000, 2, 600000, 2, QUORVEL_RESIZE_NEAREST, false},
        {100000, 3, 70000, 2, QUORVEL_RESIZE_NEAREST, false},
        {12000, 3, 30000, 2, QUORVEL_RESIZE_NEAREST, false},
        {2, 2, 4000000, 1, QUORVEL_RESIZE_INTERPOLATED, true},
        {2, 2, 1 << 24, 1, QUORVEL_RESIZE_INTERPOLATED, true},
        {2, 2, 12100000, 2, QUORVEL_RESIZE_INTERPOLATED, true},
        {2, 2, 1, 4000000, QUORVEL_RESIZE_INTERPOLATED, true},
        {2, 2, 1, 1 << 24, QUORVEL_RESIZE_INTERPOLATED, true},
        {2, 2, 2, 12100000, QUORVEL_RESIZE_INTERPOLATED, true},
        {3000000, 2, 4000000, 2, QUORVEL_RESIZE_INTERPOLATED, true},
        {2, 2, 1 << 24, 2, QUORVEL_RESIZE_NEAREST, true},
        {2, 2, 2, 1 << 24, QUORVEL_RESIZE_NEAREST, true},
    };
    Rng rng(19);
    for (const Case& c : cases) {
        if (c.widest && UnderValgrind()) continue;
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h << " mode " << c.mode);
        const std::vector<Pixel> pixels = rng.Pixels(std::size_t(c.sw) * std::size_t(c.sh));
        ImagePtr source = Make(pixels, c.sw, c.sh);
        ResetAllocationCounts();
        ImagePtr result(Quorvel_ResizeEx(source.get(), c.w, c.h, c.mode));
        const long requests = CurrentAllocationCounts().requests;
        ASSERT_LE(requests, kRecordedRequests);
        ASSERT_GE(requests, 3);
        const std::size_t pixel_bytes = std::size_t(c.w) * std::size_t(c.h) * sizeof(Pixel);
        EXPECT_EQ(RequestBytes(1), pixel_bytes) << "the scratch array first";
        EXPECT_LT(RequestBytes(requests - 1), 64u) << "the record";
        EXPECT_EQ(RequestBytes(requests), pixel_bytes) << "the result's array last";
        std::size_t beyond = 0;
        for (long n = 2; n < requests - 1; ++n) beyond += RequestBytes(n);
        EXPECT_LE(beyond, c.mode == QUORVEL_RESIZE_NEAREST ? kPointSamplingBound : kBound)
            << "in " << requests - 3 << " requests";
        EXPECT_EQ(FirstDifferenceFromModel(result.get(), pixels, c.sw, c.sh, c.w, c.h, c.mode), -1);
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
