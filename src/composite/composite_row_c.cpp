// The scalar row kernels: the reference every other level must match bit for bit, and
// the blend's forward walk.
#include <cstring>

#include "composite/blend_table.h"
#include "composite/composite_kernels.h"

namespace quorvel {

namespace {

uint32_t ClampTo255(uint32_t v) { return v > 255 ? 255 : v; }

// Per colour channel: v = source + T[a][destination], clamped to 255.
// Alpha: a + T[a][destination alpha], which never passes 255 as T[a][c] <= 255 - a.
Pixel BlendPixel(const BlendTableEntries& table, Pixel s, Pixel d) {
    const uint32_t* t = table[s >> 24];
    const uint32_t blue = ClampTo255((s & 0xFF) + t[d & 0xFF]);
    const uint32_t green = ClampTo255(((s >> 8) & 0xFF) + t[(d >> 8) & 0xFF]);
    const uint32_t red = ClampTo255(((s >> 16) & 0xFF) + t[(d >> 16) & 0xFF]);
    const uint32_t alpha = (s >> 24) + t[d >> 24];
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

void BlendRowScalar(const Pixel* source, Pixel* destination, std::size_t count) {
    const BlendTableEntries& table = BlendTable();
    for (std::size_t i = 0; i < count; ++i) destination[i] = BlendPixel(table, source[i], destination[i]);
}

void SwapRowsScalar(Pixel* a, Pixel* b, std::size_t count, Pixel* scratch) {
    const std::size_t bytes = count * sizeof(Pixel);
    std::memcpy(scratch, a, bytes);
    std::memcpy(a, b, bytes);
    std::memcpy(b, scratch, bytes);
}

}  // namespace

// One pixel after another, each read before its write: on an array that overlaps itself
// each read sees the pixels this call already wrote.
void BlendRowForward(const Pixel* source, Pixel* destination, std::size_t count) {
    const BlendTableEntries& table = BlendTable();
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel s = source[i];
        const Pixel d = destination[i];
        destination[i] = BlendPixel(table, s, d);
    }
}

const CompositeKernels kCompositeKernelsScalar = {KernelLevel::kScalar, BlendRowScalar, BlendRowScalar, SwapRowsScalar};

}  // namespace quorvel
