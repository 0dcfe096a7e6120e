#include "fuzz_support.h"

namespace quorvel_fuzz {

Outcome Capture(const Image* image) {
    Outcome outcome;
    outcome.size = Quorvel_GetDimensions(image);
    const std::size_t count = CountOf(outcome.size.width, outcome.size.height);
    if (count != 0) {
        const Pixel* p = Quorvel_GetPixels(image);
        outcome.pixels.assign(p, p + count);
    }
    return outcome;
}

}  // namespace quorvel_fuzz
