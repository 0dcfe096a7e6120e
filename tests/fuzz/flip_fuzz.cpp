// Row flip with random sizes: the rows come back in reverse order with each row as it
// was, a width the size rule rejects for the scratch row ends in "bad allocation" with
// the image unchanged, and every kernel level agrees with scalar.
#include "fuzz_support.h"

using namespace quorvel_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    int32_t width, height;
    input.SizePair(width, height);
    if (BreaksSizeRule(width, height)) return 0;
    // An image of height 0 may be very wide, and its scratch row as large: keep it small.
    if (!BreaksSizeRule(width, 1) && width > kMaxFuzzPixels) width = static_cast<int32_t>(kMaxFuzzPixels);
    const std::vector<Pixel> pixels = input.Pixels(CountOf(width, height));

    const Outcome flipped = SameAtEveryLevel([&] {
        Image* image = Quorvel_Create(pixels.data(), width, height);
        bool threw = false;
        try {
            Quorvel_FlipHorizontal(image);
        } catch (const std::bad_alloc& e) {
            FUZZ_CHECK(std::string_view(e.what()) == "bad allocation");
            threw = true;
        }
        Outcome outcome = Capture(image);
        outcome.threw = threw;
        Quorvel_Destroy(image);
        return outcome;
    });
    FUZZ_CHECK(flipped.threw == BreaksSizeRule(width, 1));  // the scratch row: width words
    FUZZ_CHECK(flipped.size.width == width && flipped.size.height == height);
    if (flipped.threw || pixels.empty()) {
        FUZZ_CHECK(flipped.pixels == pixels);
        return 0;
    }
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            FUZZ_CHECK(flipped.pixels[std::size_t(row) * width + col] ==
                       pixels[std::size_t(height - 1 - row) * width + col]);
        }
    }
    return 0;
}
