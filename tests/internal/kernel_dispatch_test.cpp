// Each room's dispatch hands a level the table of the best level it reaches among the
// room's own tables, as each table names its level: a level handed a lower level's table
// by mistake gives the same pixels and would only be slower, and one handed a higher
// level's would fault on processors without it, so no result test sees either.
#include <gtest/gtest.h>

#include <string>

#include "composite/composite_kernels.h"
#include "image/copy_kernels.h"
#include "kernel_levels.h"
#include "resample/resample_kernels.h"

using namespace quorvel;

namespace {

template <typename Kernels, size_t kTables>
void ExpectFilledUpward(const std::string& room, const Kernels* const (&tables)[kTables],
                        const Kernels& (*kernels_for)(KernelLevel)) {
    SCOPED_TRACE(room);
    bool has_scalar = false;
    for (const Kernels* table : tables) {
        has_scalar = has_scalar || table->level == KernelLevel::kScalar;
        for (const Kernels* other : tables)
            EXPECT_TRUE(other == table || other->level != table->level)
                << "two tables of level " << KernelLevelName(table->level);
    }
    EXPECT_TRUE(has_scalar) << "no scalar table";
    for (KernelLevel level : quorvel_test::AllKernelLevels()) {
        const Kernels* best = nullptr;
        for (const Kernels* table : tables)
            if (table->level <= level && (best == nullptr || table->level > best->level)) best = table;
        const Kernels& dispatched = kernels_for(level);
        EXPECT_LE(dispatched.level, level) << "a table above its level";
        EXPECT_EQ(&dispatched, best) << "at " << KernelLevelName(level) << " dispatch gave the "
                                     << KernelLevelName(dispatched.level) << " table";
    }
}

TEST(KernelDispatch, EachLevelGetsTheBestTableItReaches) {
    ExpectFilledUpward("copy", kCopyKernelsOfTheLevels, CopyKernelsFor);
    ExpectFilledUpward("composite", kCompositeKernelsOfTheLevels, CompositeKernelsFor);
    ExpectFilledUpward("resample", kResampleKernelsOfTheLevels, ResampleKernelsFor);
}

}  // namespace
