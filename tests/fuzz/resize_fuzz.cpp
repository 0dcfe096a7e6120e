// Both resizes, through Quorvel_Resize and Quorvel_ResizeEx, with random source and
// result sizes and modes: every kernel level gives the scalar result, the size rule
// decides between "bad allocation" and an image of exactly the requested size, unknown
// modes give null whatever the sizes, the pinned corners are the source's corners, and
// the source stays as it was.
#include "fuzz_support.h"

using namespace quorvel_fuzz;

namespace {

int32_t ModeFrom(FuzzInput& input) {
    const uint8_t kind = input.Byte();
    if (kind < 112) return QUORVEL_RESIZE_NEAREST;
    if (kind < 240) return QUORVEL_RESIZE_INTERPOLATED;
    return static_cast<int32_t>(input.Word());
}

Pixel At(const std::vector<Pixel>& pixels, int32_t width, int32_t x, int32_t y) {
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    int32_t sw, sh, width, height;
    input.SizePair(sw, sh);
    input.SizePair(width, height);
    const int32_t mode = ModeFrom(input);
    const bool null_source = input.Byte() < 16;
    if (BreaksSizeRule(sw, sh)) return 0;  // no such source can exist
    const std::vector<Pixel> pixels = input.Pixels(CountOf(sw, sh));
    Image* source = null_source ? nullptr : Quorvel_Create(pixels.data(), sw, sh);

    const Outcome resized = SameAtEveryLevel([&] {
        return OutcomeOfMaking([&] { return Quorvel_ResizeEx(source, width, height, mode); });
    });
    if (source != nullptr) FUZZ_CHECK(Capture(source).pixels == pixels);

    if (mode != QUORVEL_RESIZE_NEAREST && mode != QUORVEL_RESIZE_INTERPOLATED) {
        FUZZ_CHECK(!resized.threw && resized.null);  // sizes are not even looked at
        Quorvel_Destroy(source);
        return 0;
    }
    FUZZ_CHECK(resized.threw == BreaksSizeRule(width, height));
    if (!resized.threw) {
        FUZZ_CHECK(!resized.null);
        FUZZ_CHECK(resized.size.width == width && resized.size.height == height);
    }
    if (mode == QUORVEL_RESIZE_NEAREST) {
        const Outcome plain = OutcomeOfMaking([&] { return Quorvel_Resize(source, width, height); });
        FUZZ_CHECK(plain == resized);
    }
    // Corners are pinned in both modes wherever the mapping is defined.
    const bool served = !null_source && sw >= 1 && sh >= 1 && width >= 2 && height >= 2;
    if (!resized.threw && served) {
        const auto& r = resized.pixels;
        FUZZ_CHECK(At(r, width, 0, 0) == At(pixels, sw, 0, 0));
        FUZZ_CHECK(At(r, width, width - 1, 0) == At(pixels, sw, sw - 1, 0));
        FUZZ_CHECK(At(r, width, 0, height - 1) == At(pixels, sw, 0, sh - 1));
        FUZZ_CHECK(At(r, width, width - 1, height - 1) == At(pixels, sw, sw - 1, sh - 1));
        if (mode == QUORVEL_RESIZE_NEAREST) {
            // Point sampling: each result is the source pixel at the truncated position.
            for (int32_t y = 0; y < height; ++y) {
                const int32_t sy = static_cast<int32_t>(int64_t{y} * (sh - 1) / (height - 1));
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t sx = static_cast<int32_t>(int64_t{x} * (sw - 1) / (width - 1));
                    FUZZ_CHECK(At(r, width, x, y) == At(pixels, sw, sx, sy));
                }
            }
        }
    }
    Quorvel_Destroy(source);
    return 0;
}
