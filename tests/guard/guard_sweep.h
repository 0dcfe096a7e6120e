// The guard-page sweep that every operation's guard test runs: small and odd sizes at
// every kernel level, with every array the library obtains (and the caller's own) flush
// against an inaccessible page, so that a read or write one word past either end of a
// row or an array faults. Each operation's file adds its TEST_P to the one suite,
// GuardPageSweep, or, for an operation that makes long copies between arrays, to
// GuardPageSweepOfCopies, which runs under every way of making them as well; both are
// instantiated in guard_sweep.cpp.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "guarded_allocator.h"
#include "kernel_level_harness.h"
#include "test_support.h"

namespace quorvel_test {

struct SweepSize {
    int32_t width;
    int32_t height;
};

// Widths and heights 1 to 17 (every tail length of a 4- and 8-pixel vector loop, and
// then some), and a few large odd sizes, one of them (and what the resizes make of it)
// wider than a resize's band of column tables.
inline std::vector<SweepSize> SweepSizes() {
    std::vector<SweepSize> sizes;
    for (int32_t h = 1; h <= 17; ++h) {
        for (int32_t w = 1; w <= 17; ++w) sizes.push_back({w, h});
    }
    for (SweepSize large : {SweepSize{1021, 3}, SweepSize{3, 1021}, SweepSize{4099, 1},
                            SweepSize{257, 255}, SweepSize{90001, 2}}) {
        sizes.push_back(large);
    }
    return sizes;
}

inline std::string Describe(SweepSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// An image whose array is guarded, made from a guarded caller array.
inline ImagePtr GuardedImage(SweepSize size, uint32_t seed) {
    const auto pixels = GuardedPixels(std::size_t(size.width) * size.height, seed);
    return ImagePtr(Quorvel_Create(pixels.get(), size.width, size.height));
}

inline const char* GuardSideTestName(GuardSide side) { return side == GuardSide::kAfterEnd ? "AfterEnd" : "BeforeStart"; }

// The side of the arrays that is guarded and the way of making long copies (which the
// harness forces), for the sweep of the copies.
using GuardCase = std::tuple<GuardSide, quorvel::StringCopy>;

inline std::string GuardCaseTestName(const GuardCase& guard_case) {
    return std::string(GuardSideTestName(std::get<0>(guard_case))) + "_" + StringCopyName(std::get<1>(guard_case));
}

template <typename Param>
class GuardedAtEachLevel : public KernelLevelTestWith<Param> {
protected:
    void SetUp() override {
        KernelLevelTestWith<Param>::SetUp();
        SetGuardSide(SideOf(std::get<0>(this->GetParam())));
    }
    void TearDown() override {
        SetGuardSide(GuardSide::kAfterEnd);
        KernelLevelTestWith<Param>::TearDown();
    }

private:
    static GuardSide SideOf(GuardSide side) { return side; }
    static GuardSide SideOf(const GuardCase& guard_case) { return std::get<0>(guard_case); }
};

using GuardPageSweep = GuardedAtEachLevel<GuardSide>;
using GuardPageSweepOfCopies = GuardedAtEachLevel<GuardCase>;

}  // namespace quorvel_test
