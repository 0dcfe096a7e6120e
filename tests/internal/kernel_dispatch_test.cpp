// Each level's dispatch hands out that level's own kernel table, or the best lower
// level's where it has none: a level handed a lower level's table by mistake gives the
// same pixels and would only be slower, so no result test sees it.
#include <gtest/gtest.h>

#include "composite/composite_kernels.h"
#include "image/copy_kernels.h"
#include "resample/resample_kernels.h"

using namespace quorvel;

namespace {

struct Tables {
    KernelLevel level;
    const CopyKernels* copy;
    const CompositeKernels* composite;
    const ResampleKernels* resample;
};

const Tables kTablesByLevel[] = {
    {KernelLevel::kScalar, &kCopyKernelsScalar, &kCompositeKernelsScalar, &kResampleKernelsScalar},
    {KernelLevel::kSse2, &kCopyKernelsSse2, &kCompositeKernelsSse2, &kResampleKernelsSse2},
    {KernelLevel::kAvx2, &kCopyKernelsAvx2, &kCompositeKernelsAvx2, &kResampleKernelsAvx2},
    // Copying and compositing have no AVX-512 kernels: the level gets their AVX2 tables.
    {KernelLevel::kAvx512, &kCopyKernelsAvx2, &kCompositeKernelsAvx2, &kResampleKernelsAvx512},
};

TEST(KernelDispatch, EachLevelGetsItsOwnTables) {
    for (const Tables& t : kTablesByLevel) {
        SCOPED_TRACE(KernelLevelName(t.level));
        EXPECT_EQ(&CopyKernelsFor(t.level), t.copy);
        EXPECT_EQ(&CompositeKernelsFor(t.level), t.composite);
        EXPECT_EQ(&ResampleKernelsFor(t.level), t.resample);
    }
}

}  // namespace
