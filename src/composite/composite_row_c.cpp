// The scalar row kernels: the reference every other level must match bit for bit.
#include <cstring>

#include "composite/blend_table.h"
#include "composite/composite_kernels.h"

namespace quorvel {

namespace {

// A plain forward loop, not memcpy or memmove: on an array that overlaps itself it must
// be the pixel-by-pixel walk, each read seeing the pixels already written.
void CopyRow(const Pixel* source, Pixel* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel p = source[i];
        destination[i] = p;
    }
}

uint32_t ClampTo255(uint32_t v) { return v > 255 ? 255 : v; }

// Per colour channel: v = source + T[a][destination], clamped to 255.
// Alpha: a + T[a][destination alpha], which never passes 255 as T[a][c] <= 255 - a.
void BlendRow(const Pixel* source, Pixel* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel s = source[i];
        const Pixel d = destination[i];
        const uint32_t* t = BlendTable[s >> 24];
        const uint32_t blue = ClampTo255((s & 0xFF) + t[d & 0xFF]);
        const uint32_t green = ClampTo255(((s >> 8) & 0xFF) + t[(d >> 8) & 0xFF]);
        const uint32_t red = ClampTo255(((s >> 16) & 0xFF) + t[(d >> 16) & 0xFF]);
        const uint32_t alpha = (s >> 24) + t[d >> 24];
        destination[i] = (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
}

// For i = 0 .. height / 2 - 1, rows i and height - 1 - i change places by three whole-row
// copies through the scratch row: row i into scratch, the other row over row i, scratch
// over the other row.
void ReverseRows(Pixel* pixels, std::size_t width, std::size_t height, Pixel* scratch) {
    const std::size_t bytes = width * sizeof(Pixel);
    for (std::size_t i = 0; i < height / 2; ++i) {
        Pixel* row = pixels + i * width;
        Pixel* mirror = pixels + (height - 1 - i) * width;
        std::memcpy(scratch, row, bytes);
        std::memcpy(row, mirror, bytes);
        std::memcpy(mirror, scratch, bytes);
    }
}

}  // namespace

const CompositeKernels kCompositeKernelsC = {KernelLevel::kScalar, CopyRow, CopyRow, BlendRow,
                                             BlendRow, ReverseRows};

}  // namespace quorvel
