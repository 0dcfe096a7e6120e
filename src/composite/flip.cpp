// Quorvel_FlipHorizontal: reverses the order of an image's rows in place.
#include "composite/composite_kernels.h"
#include "image/image.h"

extern "C" void QUORVEL_CALL Quorvel_FlipHorizontal(Image* image) {
    using namespace quorvel;
    if (image == nullptr) return;
    // The scratch row is obtained by the size rule before the height is looked at: a
    // negative width fails here, before any row has moved.
    const PixelArray scratch = AllocatePixelArray(image->width, 1);
    if (!HasPixels(image)) return;
    const std::size_t width = static_cast<std::size_t>(image->width);
    const auto swap_rows = CompositeKernelsFor(BestKernelLevel()).swap_rows;
    // Pairs from the outside in; an odd height leaves the middle row where it is.
    Pixel* top = image->pixels;
    Pixel* bottom = image->pixels + (static_cast<std::size_t>(image->height) - 1) * width;
    for (; top < bottom; top += width, bottom -= width) swap_rows(top, bottom, width, scratch.get());
}
