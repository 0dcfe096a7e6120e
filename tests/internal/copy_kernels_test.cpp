// The core's copy at every kernel level against the scalar oracle, each of its copies,
// under every way of making long copies.
#include <gtest/gtest.h>

#include <vector>

#include "guarded_row.h"
#include "image/copy_kernels.h"
#include "kernel_level_harness.h"
#include "test_support.h"

using namespace quorvel;
using quorvel_test::GuardedRow;
using quorvel_test::Rng;

namespace {

// (Named apart from the kernel table's type, which the fixture's name would hide.)
using CopyKernelsTest = quorvel_test::KernelLevelAndStringCopyTest;

// Random rows at every width and alignment: each level, with each of its copies (the
// one for any rows, the one for separate arrays, the streaming one), writes exactly the
// oracle's pixels and nothing outside the row.
TEST_P(CopyKernelsTest, RandomRowsMatchTheOracle) {
    const CopyKernels& kernels = CopyKernelsFor(level());
    Rng rng(99);
    for (size_t width : quorvel_test::KernelRowWidths()) {
        for (size_t skew = 0; skew < 8; skew += (width > 100 ? 3 : 1)) {
            const std::vector<Pixel> source = rng.Pixels(width);
            const std::vector<Pixel> destination = rng.Pixels(width);
            GuardedRow expected(destination, skew);
            kCopyKernelsScalar.copy_row(source.data(), expected.data(), width);
            for (auto copy : {kernels.copy_row, kernels.copy_row_separate, kernels.copy_row_streaming}) {
                GuardedRow actual(destination, skew);
                copy(source.data(), actual.data(), width);
                ASSERT_EQ(actual.buffer, expected.buffer) << "width " << width << " skew " << skew;
            }
        }
    }
}

// Two arrays within one buffer, the destination a chosen number of bytes past the
// source modulo 4 KiB: the copies take other paths where the destination lies just
// past the source, and long runs between arrays may take the string copy. Each level's
// every copy writes exactly the oracle's pixels there too, and nothing else.
TEST_P(CopyKernelsTest, LongRunsAndNearDistancesMatchTheOracle) {
    const size_t counts[] = {1, 15, 16, 17, 31, 32, 33, 47, 48, 49, 64, 65, 100, 1000, 16383, 16384, 16391, 40000};
    const size_t distances[] = {0, 4, 8, 16, 32, 48, 60, 64, 68, 2048, 4032, 4092};  // bytes, modulo 4 KiB
    const CopyKernels& kernels = CopyKernelsFor(level());
    Rng rng(5);
    for (size_t count : counts) {
        for (size_t distance : distances) {
            for (size_t skew : {0, 1, 3}) {
                // The destination starts a whole number of 4 KiB past the source's end.
                const size_t from = 9 + skew, to = from + (count / 1024 + 1) * 1024 + distance / 4;
                const std::vector<Pixel> start = rng.Pixels(to + count + 9);
                std::vector<Pixel> expected = start;
                kCopyKernelsScalar.copy_row(&expected[from], &expected[to], count);
                for (auto copy : {kernels.copy_row, kernels.copy_row_separate, kernels.copy_row_streaming}) {
                    std::vector<Pixel> actual = start;
                    copy(&actual[from], &actual[to], count);
                    ASSERT_EQ(actual, expected) << "count " << count << " distance " << distance << " skew " << skew;
                }
            }
        }
    }
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL_AND_STRING_COPY(CopyKernelsTest);

}  // namespace
