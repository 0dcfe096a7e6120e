// Quorvel_BitBlt: the opaque copy of a placed source, whole words, alpha included.
#include "composite/placement.h"
#include "image/copy_kernels.h"

namespace {
// From this many pixels (16 MiB) the copy no longer fits the caches, and stores that
// go around them beat those that take lines into them. Only between two arrays: a
// same-image copy would read back what it streamed.
constexpr std::size_t kStreamingPixels = (std::size_t{16} << 20) / sizeof(Pixel);
}  // namespace

extern "C" void QUORVEL_CALL Quorvel_BitBlt(const Image* source, Image* destination, int32_t x, int32_t y) {
    using namespace quorvel;
    const ClippedRectangle rectangle = ClipPlacement(source, destination, x, y);
    if (rectangle.Empty()) return;
    const PlacedRuns placed = PlaceRuns(source, destination, rectangle);
    const CopyKernels& copy = CopyKernelsFor(BestKernelLevel());
    RunKernels kernels{};
    kernels.forward = CopyRowForward;
    kernels.cached = copy.copy_row;
    kernels.separate = copy.copy_row_separate;
    kernels.large = copy.copy_row_streaming;
    kernels.large_from = kStreamingPixels;
    kernels.large_needs_separate_arrays = true;
    WalkRuns(placed, ChooseRunKernel(placed, kernels));
}
