// A short host: makes, copies and releases an image through quorvel.dll, and shows
// that an out-of-memory failure reaches a C++ host as std::bad_alloc.
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "quorvel.h"

int main() {
    std::vector<Pixel> pixels(64 * 48);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | Pixel(i * 2654435761u >> 8);

    Image* image = Quorvel_Create(pixels.data(), 64, 48);
    Image* copy = Quorvel_CreateCopy(image);
    const ImageSize size = Quorvel_GetDimensions(copy);
    const bool same = std::equal(pixels.begin(), pixels.end(), Quorvel_GetPixels(copy));
    std::printf("made a %d x %d image and a copy: %s\n", size.width, size.height,
                same ? "pixels match" : "PIXELS DIFFER");
    Quorvel_Destroy(copy);
    Quorvel_Destroy(image);

    try {
        Quorvel_Create(nullptr, 65536, 65537);
        std::printf("65536 x 65537 was accepted: WRONG\n");
        return 1;
    } catch (const std::bad_alloc& e) {
        std::printf("65536 x 65537 refused: std::bad_alloc \"%s\"\n", e.what());
    }
    return same ? 0 : 1;
}
