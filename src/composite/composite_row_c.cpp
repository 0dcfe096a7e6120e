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

// Three whole-row copies through the scratch row: a into scratch, b over a, scratch
// over b.
void SwapRows(Pixel* a, Pixel* b, Pixel* scratch, std::size_t count) {
    const std::size_t bytes = count * sizeof(Pixel);
    std::memcpy(scratch, a, bytes);
    std::memcpy(a, b, bytes);
    std::memcpy(b, scratch, bytes);
}

}  // namespace

const CompositeKernels kCompositeKernelsC = {KernelLevel::kScalar, CopyRow, CopyRow, BlendRow,
                                             BlendRow, SwapRows};

}  // namespace quorvel
