// Each creating call with each of its allocations failing in turn, beside images and a
// caller's array that must not change.
#include <gtest/gtest.h>

#include "fail_each_allocation.h"

using namespace quorvel_test;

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
