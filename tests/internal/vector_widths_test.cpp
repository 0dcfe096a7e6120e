// The vector templates at every register width (vector_widths.h) against the scalar
// oracle, each copy and the row swap, on rows of every width and alignment. They are
// compiled for AVX-512, so they run where the processor has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "composite/composite_kernels.h"
#include "guarded_row.h"
#include "kernel_levels.h"
#include "test_support.h"
#include "vector_widths.h"

using namespace quorvel;
using quorvel_test::GuardedRow;
using quorvel_test::kVectorWidths;
using quorvel_test::Rng;

namespace {

bool ProcessorHasAvx512() {
    const std::vector<KernelLevel> levels = quorvel_test::KernelLevelsOfThisCpu();
    return std::find(levels.begin(), levels.end(), KernelLevel::kAvx512) != levels.end();
}

TEST(VectorWidths, EveryWidthCopiesAndSwapsAsTheOracle) {
    if (!ProcessorHasAvx512()) GTEST_SKIP() << "the templates are compiled for AVX-512, which this processor lacks";
    const CompositeKernels& oracle = CompositeKernelsFor(KernelLevel::kScalar);
    Rng rng(3);
    for (const auto& width : kVectorWidths) {
        for (size_t count : quorvel_test::KernelRowWidths()) {
            for (size_t skew : {0, 1, 5, 15}) {
                const std::vector<Pixel> source = rng.Pixels(count), destination = rng.Pixels(count);
                GuardedRow expected(destination, skew);
                kCopyKernelsScalar.copy_row(source.data(), expected.data(), count);
                for (auto copy : {width.copies.copy_row, width.copies.copy_row_separate,
                                  width.copies.copy_row_streaming}) {
                    GuardedRow actual(destination, skew);
                    copy(source.data(), actual.data(), count);
                    ASSERT_EQ(actual.buffer, expected.buffer) << width.name << " copy, " << count << " skew " << skew;
                }
                // Two rows of one image, as the flip swaps them.
                const std::vector<Pixel> image = rng.Pixels(2 * count);
                GuardedRow want(image, skew), got(image, skew);
                std::vector<Pixel> scratch(count);
                oracle.swap_rows(want.data(), want.data() + count, count, scratch.data());
                width.swap_rows(got.data(), got.data() + count, count, scratch.data());
                ASSERT_EQ(got.buffer, want.buffer) << width.name << " swap, " << count << " skew " << skew;
            }
        }
    }
}

}  // namespace
