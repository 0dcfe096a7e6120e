// Quorvel_BitBlt: the opaque copy of a placed source, whole words, alpha included.
#include "composite/composite_kernels.h"
#include "composite/placement.h"

namespace quorvel {

namespace {

// Above this many bytes, stores that bypass the caches beat ordinary ones: the copy no
// longer fits the caches, and streaming saves reading each destination line first.
constexpr std::size_t kStreamingBytes = std::size_t{16} << 20;

RowKernel ChooseCopy(const PlacedRuns& placed) {
    const CompositeKernels& kernels = CompositeKernelsFor(BestKernelLevel());
    switch (placed.overlap) {
        case PlacementOverlap::kSeparate: {
            const std::size_t bytes = placed.count * static_cast<std::size_t>(placed.runs) * sizeof(Pixel);
            return bytes >= kStreamingBytes ? kernels.copy_streaming : kernels.copy;
        }
        case PlacementOverlap::kRowsApart:
        case PlacementOverlap::kDestinationFirst: return kernels.copy;
        case PlacementOverlap::kReadsOwnWrites: break;
    }
    // Reads must see this call's writes: only the pixel-by-pixel walk gives that.
    return CompositeKernelsFor(KernelLevel::kScalar).copy;
}

}  // namespace

}  // namespace quorvel

extern "C" void QUORVEL_CALL Quorvel_BitBlt(const Image* source, Image* destination, int32_t x, int32_t y) {
    using namespace quorvel;
    const ClippedRectangle rectangle = ClipPlacement(source, destination, x, y);
    if (rectangle.Empty()) return;
    const PlacedRuns placed = PlaceRuns(source, destination, rectangle);
    WalkRuns(placed, ChooseCopy(placed));
}
