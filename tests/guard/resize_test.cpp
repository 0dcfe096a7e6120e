// Both resizes, to results of one column or row, smaller, the same size and larger, at
// every kernel level with every array flush against an inaccessible page (guard_sweep.h),
// and with the scratch array, which a resize obtains but never touches, wholly
// inaccessible; the results are the per-pixel model's.
#include "guard_sweep.h"
#include "resize_model.h"

using namespace quorvel_test;

namespace {

TEST_P(GuardPageSweep, BothResizes) {
    for (SweepSize size : SweepSizes()) {
        SCOPED_TRACE(Describe(size));
        const ImagePtr source = GuardedImage(size, 3);
        const Pixel* pixels = Quorvel_GetPixels(source.get());
        const std::vector<Pixel> source_pixels(pixels, pixels + std::size_t(size.width) * size.height);
        // Results of one column or row, shrinking, the same size and enlarging.
        const SweepSize results[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, size,
                                     {size.width + 1, size.height + 2}, {2 * size.width - 1, 3}};
        for (SweepSize result : results) {
            for (int32_t mode : {QUORVEL_RESIZE_NEAREST, QUORVEL_RESIZE_INTERPOLATED}) {
                SealNextArray();  // the scratch array, the call's first
                ImagePtr resized(Quorvel_ResizeEx(source.get(), result.width, result.height, mode));
                ASSERT_NE(resized, nullptr);
                ASSERT_EQ(FirstDifferenceFromModel(resized.get(), source_pixels, size.width, size.height,
                                                   result.width, result.height, mode),
                          -1)
                    << "to " << result.width << "x" << result.height << " mode " << mode;
            }
        }
    }
}

}  // namespace
