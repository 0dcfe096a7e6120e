// Create and copy with random sizes: the size rule decides between an image of exactly
// the sizes passed and "bad allocation"; an image holds exactly the caller's words, and
// a copy equals its source and shares nothing with it.
#include <cstring>

#include "fuzz_support.h"

using namespace quorvel_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    int32_t width, height;
    input.SizePair(width, height);
    // Exactly the count the call may read: one word more would hide an over-read.
    const std::vector<Pixel> pixels = input.Pixels(CountOf(width, height));
    const std::vector<Pixel> kept = pixels;

    const Outcome made = SameAtEveryLevel([&] {
        return OutcomeOfMaking([&] { return Quorvel_Create(pixels.data(), width, height); });
    });
    FUZZ_CHECK(pixels == kept);
    FUZZ_CHECK(made.threw == BreaksSizeRule(width, height));
    if (made.threw) return 0;
    FUZZ_CHECK(!made.null);
    FUZZ_CHECK(made.size.width == width && made.size.height == height);
    FUZZ_CHECK(made.pixels == pixels);

    Image* source = Quorvel_Create(pixels.data(), width, height);
    const Outcome copied = SameAtEveryLevel([&] {
        return OutcomeOfMaking([&]() -> Image* {
            Image* copy = Quorvel_CreateCopy(source);
            FUZZ_CHECK(copy != source);
            if (!pixels.empty()) {
                // Writing through the copy must leave the source alone.
                FUZZ_CHECK(Quorvel_GetPixels(copy) != Quorvel_GetPixels(source));
                Quorvel_GetPixels(copy)[0] ^= 1;
                FUZZ_CHECK(Quorvel_GetPixels(source)[0] == pixels[0]);
                Quorvel_GetPixels(copy)[0] ^= 1;
            }
            return copy;
        });
    });
    FUZZ_CHECK(copied == made);
    FUZZ_CHECK(Capture(source) == made);
    Quorvel_Destroy(source);
    return 0;
}
