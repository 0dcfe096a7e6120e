#include "png_file.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WritePng(const char* path, const Pixel* pixels, int width, int height) {
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const Pixel p = pixels[i];
        const unsigned alpha = p >> 24;
        const unsigned channel[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
        for (int c = 0; c < 3; ++c) {
            unsigned straight = alpha == 0 ? 0 : (channel[c] * 255 + alpha / 2) / alpha;
            rgba[i * 4 + c] = static_cast<unsigned char>(straight > 255 ? 255 : straight);
        }
        rgba[i * 4 + 3] = static_cast<unsigned char>(alpha);
    }
    return stbi_write_png(path, width, height, 4, rgba.data(), width * 4) != 0;
}

bool WritePng(const char* path, const Image* image) {
    const ImageSize size = Quorvel_GetDimensions(image);
    return WritePng(path, Quorvel_GetPixels(image), size.width, size.height);
}
