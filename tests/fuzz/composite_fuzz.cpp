// Opaque copy and blend with random sizes (0, 1 and negative included), offsets across
// the whole signed 32-bit range, null handles, and the same image as source and
// destination: every kernel level must give what a plain pixel-by-pixel walk over the
// clipped rectangle gives, and no pixel outside that rectangle may change.
#include <algorithm>

#include "fuzz_support.h"

using namespace quorvel_fuzz;

namespace {

// Which destination pixels a placement may write, formed in 64 bits.
struct Rectangle {
    int64_t x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    bool Contains(int64_t x, int64_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

int64_t Clamp(int64_t v, int64_t bound) { return std::min(std::max<int64_t>(v, 0), bound); }

Rectangle Clip(ImageSize s, ImageSize d, int32_t x, int32_t y) {
    if (s.width <= 0 || s.height <= 0 || d.width <= 0 || d.height <= 0) return {0, 0, 0, 0};
    return {Clamp(x, d.width), Clamp(y, d.height), Clamp(int64_t{x} + s.width, d.width),
            Clamp(int64_t{y} + s.height, d.height)};
}

uint32_t Over(Pixel s, Pixel d) {
    const uint32_t a = s >> 24;
    Pixel result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        const uint32_t v = sc + dc * (255 - a) / 255;
        result |= (shift == 24 ? v : std::min<uint32_t>(v, 255)) << shift;
    }
    return result;
}

// The placement as a walk pixel by pixel, the source pixel (c, r) landing on (x + c, y + r)
// and each read seeing the writes before it (the same image may be both).
void Model(const std::vector<Pixel>& source, ImageSize s, std::vector<Pixel>& destination, ImageSize d,
           int32_t x, int32_t y, bool blend, bool same) {
    const Rectangle r = Clip(s, d, x, y);
    if (r.Empty()) return;
    for (int64_t row = r.y0; row < r.y1; ++row) {
        for (int64_t col = r.x0; col < r.x1; ++col) {
            const std::size_t from = std::size_t((row - y) * s.width + (col - x));
            const Pixel sp = same ? destination[from] : source[from];
            Pixel& dp = destination[std::size_t(row * d.width + col)];
            dp = blend ? Over(sp, dp) : sp;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    int32_t sw, sh, dw, dh;
    input.SizePair(sw, sh);
    input.SizePair(dw, dh);
    const int32_t x = input.Offset(), y = input.Offset();
    const uint8_t flags = input.Byte();
    const bool blend = flags & 1, same = flags & 2, null_source = (flags & 0x1C) == 0x1C,
               null_destination = (flags & 0xE0) == 0xE0;
    if (BreaksSizeRule(sw, sh) || BreaksSizeRule(dw, dh)) return 0;
    const std::vector<Pixel> source_pixels = input.Pixels(CountOf(sw, sh));
    const std::vector<Pixel> destination_pixels = input.Pixels(CountOf(dw, dh));
    Image* source = null_source ? nullptr : Quorvel_Create(source_pixels.data(), sw, sh);

    // Each level starts from a fresh destination; the outcome is what it holds after.
    const Outcome placed = SameAtEveryLevel([&] {
        Image* destination = null_destination ? nullptr : Quorvel_Create(destination_pixels.data(), dw, dh);
        Image* from = same ? destination : source;
        if (blend) Quorvel_AlphaBlend(from, destination, x, y);
        else Quorvel_BitBlt(from, destination, x, y);
        Outcome outcome = Capture(destination);
        Quorvel_Destroy(destination);
        return outcome;
    });
    if (source != nullptr) FUZZ_CHECK(Capture(source).pixels == source_pixels);  // only read
    Quorvel_Destroy(source);
    if (null_destination) return 0;
    FUZZ_CHECK(placed.size.width == dw && placed.size.height == dh);

    const ImageSize s = same ? ImageSize{dw, dh} : null_source ? ImageSize{0, 0} : ImageSize{sw, sh};
    const ImageSize d{dw, dh};
    const Rectangle r = Clip(s, d, x, y);
    for (int64_t row = 0; row < (dw > 0 ? dh : 0); ++row) {
        for (int64_t col = 0; col < dw; ++col) {
            const std::size_t at = std::size_t(row * dw + col);
            if (!r.Contains(col, row)) FUZZ_CHECK(placed.pixels[at] == destination_pixels[at]);
        }
    }
    std::vector<Pixel> expected = destination_pixels;
    Model(same ? expected : source_pixels, s, expected, d, x, y, blend, same);
    FUZZ_CHECK(placed.pixels == expected);
    return 0;
}
