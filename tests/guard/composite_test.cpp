// Copy and blend at offsets on every edge, and an image onto itself shifted each way, at
// every kernel level and under every way of making long copies, with every array flush
// against an inaccessible page (guard_sweep.h).
#include <utility>

#include "guard_sweep.h"

using namespace quorvel_test;

namespace {

TEST_P(GuardPageSweepOfCopies, CopyAndBlendAtEdgeOffsets) {
    for (SweepSize size : SweepSizes()) {
        SCOPED_TRACE(Describe(size));
        const ImagePtr destination = GuardedImage(size, 5);
        const SweepSize sources[] = {size, {1, 1}, {size.width + 2, size.height + 1}, {3, 17}};
        for (SweepSize source_size : sources) {
            const ImagePtr source = GuardedImage(source_size, 6);
            const int32_t offsets[][2] = {{0, 0},
                                          {1, 1},
                                          {-1, -1},
                                          {size.width - 1, size.height - 1},
                                          {1 - source_size.width, 0},
                                          {0, 1 - source_size.height}};
            for (const auto& at : offsets) {
                Quorvel_BitBlt(source.get(), destination.get(), at[0], at[1]);
                Quorvel_AlphaBlend(source.get(), destination.get(), at[0], at[1]);
            }
        }
        // The image onto itself, shifted each way.
        for (const auto& at : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
            Quorvel_BitBlt(destination.get(), destination.get(), at.first, at.second);
            Quorvel_AlphaBlend(destination.get(), destination.get(), at.first, at.second);
        }
    }
}

}  // namespace
