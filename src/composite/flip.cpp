// Quorvel_FlipHorizontal: reverses the order of an image's rows in place.
#include "composite/composite_kernels.h"
#include "image/image.h"

extern "C" void QUORVEL_CALL Quorvel_FlipHorizontal(Image* image) {
    using namespace quorvel;
    if (image == nullptr) return;
    // The scratch row is obtained by the size rule before the height is looked at: a
    // negative width fails here, before any row has moved.
    const PixelArray scratch = AllocatePixelArray(image->width, 1);
    const int32_t width = image->width, height = image->height;
    if (width == 0 || height < 2) return;
    // Pairs from the outside in; an odd height leaves the middle row where it is.
    CompositeKernelsFor(BestKernelLevel())
        .reverse_rows(image->pixels, static_cast<std::size_t>(width), static_cast<std::size_t>(height), scratch.get());
}
