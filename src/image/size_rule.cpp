#include "image/bad_allocation.h"
#include "image/image.h"
#include "image/large_pages.h"

namespace quorvel {

namespace {
constexpr int64_t kCountLimit = int64_t{1} << 30;  // count * 4 must fit in 32 bits
}

std::size_t PixelCount(int32_t width, int32_t height) {
    const int64_t count = int64_t{width} * int64_t{height};
    if (count == 0) return 0;
    if (width < 0 || height < 0 || count >= kCountLimit) ThrowBadAllocation();
    return static_cast<std::size_t>(count);
}

Pixel* AllocatePixels(int32_t width, int32_t height) {
    const std::size_t bytes = PixelCount(width, height) * sizeof(Pixel);
    Pixel* pixels = static_cast<Pixel*>(AllocateArrayBytes(bytes));
    AdviseLargePages(pixels, bytes);
    return pixels;
}

void ReleasePixels(Pixel* pixels) noexcept { ::operator delete[](pixels); }

}  // namespace quorvel
