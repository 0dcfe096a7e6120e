// Small helpers shared by the test binaries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvel.h"

namespace quorvel_test {

struct ImageDeleter {
    void operator()(Image* image) const { Quorvel_Destroy(image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

inline ImagePtr Make(const std::vector<Pixel>& pixels, int32_t width, int32_t height) {
    return ImagePtr(Quorvel_Create(pixels.data(), width, height));
}

inline std::vector<Pixel> PixelsOf(const Image* image) {
    const ImageSize size = Quorvel_GetDimensions(image);
    const Pixel* p = Quorvel_GetPixels(image);
    if (size.width <= 0 || size.height <= 0) return {};
    return std::vector<Pixel>(p, p + size_t(size.width) * size_t(size.height));
}

// A small, fast, seedable generator: the same sequence on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<uint32_t>(state_ >> 16);
    }
    // Uniform in [lo, hi].
    int32_t Range(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
    }
    std::vector<Pixel> Pixels(size_t count) {
        std::vector<Pixel> v(count);
        for (auto& p : v) p = Next();
        return v;
    }

private:
    uint64_t state_;
};

// A pixel from its four bytes.
inline Pixel Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Pixels that reach every path of a blend: runs (1 to longest_run long) of transparent
// black, of opaque pixels, of premultiplied ones, and of arbitrary words whose colour may
// exceed their alpha, so that shortcuts and the arithmetic meet at every position.
inline std::vector<Pixel> MixedBlendPixels(Rng& rng, size_t count, int32_t longest_run) {
    std::vector<Pixel> pixels(count);
    size_t i = 0;
    while (i < count) {
        const size_t run = size_t(rng.Range(1, longest_run));
        const int kind = rng.Range(0, 3);
        for (size_t k = 0; k < run && i < count; ++k, ++i) {
            const uint32_t a = rng.Next() & 0xFF;
            switch (kind) {
                case 0: pixels[i] = 0; break;
                case 1: pixels[i] = rng.Next() | 0xFF000000u; break;
                case 2:
                    pixels[i] = Argb(a, a ? rng.Next() % (a + 1) : 0, a ? rng.Next() % (a + 1) : 0,
                                     a ? rng.Next() % (a + 1) : 0);
                    break;
                default: pixels[i] = rng.Next(); break;
            }
        }
    }
    return pixels;
}

// CRC-32 (IEEE), to compare results across builds through one number.
uint32_t Crc32(const void* data, size_t bytes, uint32_t crc = 0);

inline uint32_t Crc32OfImage(const Image* image, uint32_t crc = 0) {
    const ImageSize size = Quorvel_GetDimensions(image);
    crc = Crc32(&size, sizeof size, crc);
    if (size.width > 0 && size.height > 0) {
        crc = Crc32(Quorvel_GetPixels(image), size_t(size.width) * size_t(size.height) * 4, crc);
    }
    return crc;
}

}  // namespace quorvel_test
