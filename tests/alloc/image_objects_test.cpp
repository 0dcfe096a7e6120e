// Failing every allocation of the image-making calls in turn: the caller sees
// "bad allocation", nothing leaks, and nothing that existed changes.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fail_each_allocation.h"
#include "test_support.h"

using namespace quorvel_test;

TEST(AllocationFailure, CreateReleasesTheRecordWhenTheArrayFails) {
    const std::vector<Pixel> pixels = {1, 2, 3, 4, 5, 6};
    Bystanders bystanders;
    bystanders.Add(&pixels);
    const long requests = FailEachAllocationInTurn([&] { return Quorvel_Create(pixels.data(), 3, 2); }, bystanders);
    EXPECT_EQ(requests, 2);  // the record and the array, nothing more
}

TEST(AllocationFailure, CopyLeavesItsSourceUnchanged) {
    ImagePtr source = Make({9, 8, 7, 6}, 2, 2);
    Bystanders bystanders;
    bystanders.Add(source.get());
    EXPECT_EQ(FailEachAllocationInTurn([&] { return Quorvel_CreateCopy(source.get()); }, bystanders), 2);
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

// The handler is for memory that ran out: a count the size rule refuses never reaches
// the allocator, so the handler is not asked to free memory that would not help.
TEST(AllocationFailure, SizeRuleRefusalsDoNotCallTheNewHandler) {
    g_handler_calls = 0;
    std::set_new_handler(HandlerThatGivesUp);
    for (const auto& [width, height] : {std::pair{32768, 32768}, {65536, 65537}, {-1, 5}}) {
        try {
            Quorvel_Destroy(Quorvel_Create(nullptr, width, height));
            ADD_FAILURE() << width << " x " << height << ": no exception";
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "bad allocation") << width << " x " << height;
        }
    }
    std::set_new_handler(nullptr);
    EXPECT_EQ(g_handler_calls, 0);
}

// Each creating call with each of its allocations failing in turn, beside images and a
// caller's array that must not change.
namespace {

struct Dimensions {
    int32_t width;
    int32_t height;
};

class CreatingCalls : public testing::TestWithParam<Dimensions> {
protected:
    void SetUp() override {
        const Dimensions d = GetParam();
        Rng rng(uint64_t(d.width) * 131 + uint64_t(d.height));
        pixels_ = rng.Pixels(std::size_t(d.width) * d.height);
        source_ = Make(pixels_, d.width, d.height);
        other_ = Make(rng.Pixels(12), 4, 3);
        bystanders_.Add(source_.get());
        bystanders_.Add(other_.get());
        bystanders_.Add(&pixels_);
    }

    std::vector<Pixel> pixels_;
    ImagePtr source_, other_;
    Bystanders bystanders_;
};

TEST_P(CreatingCalls, Create) {
    const Dimensions d = GetParam();
    EXPECT_EQ(FailEachAllocationInTurn([&] { return Quorvel_Create(pixels_.data(), d.width, d.height); },
                                       bystanders_),
              2);
}

TEST_P(CreatingCalls, Copy) {
    EXPECT_EQ(FailEachAllocationInTurn([&] { return Quorvel_CreateCopy(source_.get()); }, bystanders_), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CreatingCalls,
                         testing::Values(Dimensions{1, 1}, Dimensions{0, 7}, Dimensions{7, 0},
                                         Dimensions{17, 3}, Dimensions{64, 64}),
                         [](const testing::TestParamInfo<Dimensions>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
