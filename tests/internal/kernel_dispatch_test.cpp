// Each room's dispatch hands a level the table of the best level it reaches among the
// room's own tables, as each table names its level, and every level that has kernel
// files in a room has a table there: a level handed a lower level's table by mistake, or
// a table left out of its room's list, gives the same pixels and would only be slower,
// and a level handed a higher level's table would fault on processors without it, so no
// result test sees any of these.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

template <typename Kernels, size_t kTables>
std::vector<KernelLevel> LevelsOf(const Kernels* const (&tables)[kTables]) {
    std::vector<KernelLevel> levels;
    for (const Kernels* table : tables) levels.push_back(table->level);
    return levels;
}

// The kernel files of each level, as the build compiles them (cmake/instruction_sets.cmake).
TEST(KernelDispatch, EveryLevelWithKernelFilesInARoomHasATableThere) {
    struct Room {
        std::string folder, list;
        std::vector<KernelLevel> levels;
    };
    const Room rooms[] = {
        {"image", "kCopyKernelsOfTheLevels (src/image/copy_kernels.h)", LevelsOf(kCopyKernelsOfTheLevels)},
        {"composite", "kCompositeKernelsOfTheLevels (src/composite/composite_kernels.h)",
         LevelsOf(kCompositeKernelsOfTheLevels)},
        {"resample", "kResampleKernelsOfTheLevels (src/resample/resample_kernels.h)",
         LevelsOf(kResampleKernelsOfTheLevels)},
    };
    struct KernelFile {
        std::string path;
        KernelLevel level;
    };
    const KernelFile files[] = {
#define QUORVEL_KERNEL_FILE(path, level) {path, KernelLevel::level},
#include "kernel_files.inc"
#undef QUORVEL_KERNEL_FILE
    };
    for (const KernelFile& file : files) {
        const std::string folder = file.path.substr(0, file.path.find('/'));
        const auto room =
            std::find_if(std::begin(rooms), std::end(rooms), [&](const Room& r) { return r.folder == folder; });
        if (room == std::end(rooms)) {
            ADD_FAILURE() << "src/" << file.path << " is a kernel file of a room whose tables this test does not know";
            continue;
        }
        EXPECT_TRUE(std::find(room->levels.begin(), room->levels.end(), file.level) != room->levels.end())
            << "src/" << file.path << " is compiled for " << KernelLevelName(file.level) << ", but " << room->list
            << " holds no table of that level";
    }
}

}  // namespace
