// Quorvel_AlphaBlend: premultiplied source-over of a placed source, through BlendTable.
#include "composite/blend_table.h"
#include "composite/composite_kernels.h"
#include "composite/placement.h"

namespace {
// Beyond 2^17 pixels (8 bytes each for the two images, twice a 512 KB second-level
// cache) the blend runs from memory, where its shortcuts cost more than they save.
constexpr std::size_t kLargeBlendPixels = (std::size_t{1} << 17) + 1;
}  // namespace

extern "C" void QUORVEL_CALL Quorvel_AlphaBlend(const Image* source, Image* destination, int32_t x,
                                                int32_t y) {
    using namespace quorvel;
    // The first blend fills the table whatever its arguments.
    BlendTable();
    const ClippedRectangle rectangle = ClipPlacement(source, destination, x, y);
    if (rectangle.Empty()) return;
    const PlacedRuns placed = PlaceRuns(source, destination, rectangle);
    const CompositeKernels& blend = CompositeKernelsFor(BestKernelLevel());
    RunKernels kernels{};
    kernels.forward = BlendRowForward;
    kernels.cached = blend.blend_row;
    kernels.separate = blend.blend_row;
    kernels.large = blend.blend_row_large;
    kernels.large_from = kLargeBlendPixels;
    kernels.large_needs_separate_arrays = false;
    WalkRuns(placed, ChooseRunKernel(placed, kernels));
}
