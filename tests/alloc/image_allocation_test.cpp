// Failing every allocation of the image-making calls in turn: the caller sees
// "bad allocation", nothing leaks, and nothing that existed changes.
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
long FailEachAllocationInTurn(const std::function<Image*()>& make,
                              const std::function<void()>& check_unchanged) {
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

}  // namespace

TEST(AllocationFailure, CreateReleasesTheRecordWhenTheArrayFails) {
    const std::vector<Pixel> pixels = {1, 2, 3, 4, 5, 6};
    const std::vector<Pixel> kept = pixels;
    const long requests = FailEachAllocationInTurn(
        [&] { return Quorvel_Create(pixels.data(), 3, 2); },
        [&] { EXPECT_EQ(pixels, kept); });
    EXPECT_EQ(requests, 2);  // the record and the array, nothing more
}

TEST(AllocationFailure, CopyLeavesItsSourceUnchanged) {
    ImagePtr source = Make({9, 8, 7, 6}, 2, 2);
    const long requests = FailEachAllocationInTurn(
        [&] { return Quorvel_CreateCopy(source.get()); },
        [&] { EXPECT_EQ(PixelsOf(source.get()), (std::vector<Pixel>{9, 8, 7, 6})); });
    EXPECT_EQ(requests, 2);
}

TEST(AllocationFailure, NullCopyObtainsNothing) {
    const long before = CurrentAllocationCounts().requests;
    EXPECT_EQ(Quorvel_CreateCopy(nullptr), nullptr);
    EXPECT_EQ(CurrentAllocationCounts().requests, before);
}

TEST(AllocationFailure, SizeRuleLeaksNothing) {
    const long live = CurrentAllocationCounts().live;
    EXPECT_THROW(Quorvel_Create(nullptr, 65536, 65537), std::bad_alloc);
    EXPECT_THROW(Quorvel_Create(nullptr, -2, -3), std::bad_alloc);
    EXPECT_EQ(CurrentAllocationCounts().live, live);
}

namespace {
int g_handler_calls = 0;
void HandlerThatFreesMemory() { ++g_handler_calls; }  // the retry then succeeds
void HandlerThatGivesUp() {
    ++g_handler_calls;
    throw std::bad_alloc();  // says "std::bad_alloc"
}
}  // namespace

TEST(AllocationFailure, NewHandlerGetsItsChance) {
    g_handler_calls = 0;
    std::set_new_handler(HandlerThatFreesMemory);
    FailAllocationNumber(2);  // the pixel array
    const std::vector<Pixel> pixels = {5, 6};
    ImagePtr image(Quorvel_Create(pixels.data(), 2, 1));
    std::set_new_handler(nullptr);
    EXPECT_EQ(g_handler_calls, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(image.get()), pixels);
}

TEST(AllocationFailure, HandlerThatGivesUpStillGivesBadAllocation) {
    g_handler_calls = 0;
    std::set_new_handler(HandlerThatGivesUp);
    const long live = CurrentAllocationCounts().live;
    FailAllocationNumber(2);
    try {
        Image* image = Quorvel_Create(std::vector<Pixel>(4).data(), 2, 2);
        Quorvel_Destroy(image);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    std::set_new_handler(nullptr);
    EXPECT_EQ(g_handler_calls, 1);
    EXPECT_EQ(CurrentAllocationCounts().live, live);
}
