// The record behind every image handle, and the internal services that make images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "quorvel.h"

// Fields are fixed for the image's life: pixels holds width * height words, top row
// first, rows contiguous.
struct Image {
    Pixel* pixels;
    int32_t width;
    int32_t height;
};

namespace quorvel {

// A size, or an image, has pixels when both its sides are positive; a null handle has
// none.
inline bool HasPixels(int32_t width, int32_t height) { return width > 0 && height > 0; }
inline bool HasPixels(const Image* image) { return image != nullptr && HasPixels(image->width, image->height); }

// The size rule: the exact count of width * height, accepted only when it is 0 or when
// both sizes are positive and the count is below 2^30. Anything else throws
// BadAllocation, so no wrapped product ever reaches the allocator.
std::size_t PixelCount(int32_t width, int32_t height);

// Pixel arrays come from the standard throwing array allocation; any failure, whatever
// its origin, leaves as BadAllocation.
Pixel* AllocatePixels(int32_t width, int32_t height);
void ReleasePixels(Pixel* pixels) noexcept;

struct PixelArrayDeleter {
    void operator()(Pixel* pixels) const noexcept { ReleasePixels(pixels); }
};
// A scratch array or scratch row that lives within one call.
using PixelArray = std::unique_ptr<Pixel[], PixelArrayDeleter>;

inline PixelArray AllocatePixelArray(int32_t width, int32_t height) {
    return PixelArray(AllocatePixels(width, height));
}

// Copies count words between two arrays that do not overlap, with the library's own
// vector copy rather than memcpy: the C library's copy slows down many times over on
// some processors when the destination lies a few bytes past the source modulo 4 KiB,
// which is where a result array obtained right after its scratch array lies, and where
// the next row lies for some widths.
void CopyPixels(const Pixel* source, Pixel* destination, std::size_t count);

// The creation path: a new record and array holding a copy of width * height words.
Image* CreateImage(const Pixel* pixels, int32_t width, int32_t height);

// A new record whose array is obtained but not filled; for producers that write the
// pixels themselves. Release with DestroyImage.
Image* CreateUnfilledImage(int32_t width, int32_t height);

void DestroyImage(Image* image) noexcept;

struct ImageDestroyer {
    void operator()(Image* image) const noexcept { DestroyImage(image); }
};
// An image being made: released unless handed over to the caller.
using OwnedImage = std::unique_ptr<Image, ImageDestroyer>;

}  // namespace quorvel
