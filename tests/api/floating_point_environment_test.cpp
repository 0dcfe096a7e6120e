// The library computes under the calling thread's floating-point settings and never
// changes them. Its results are defined under the default rounding (to nearest, ties to
// even); only the interpolated resize uses floating point, so only it can give other
// bits under another rounding mode. The last test measures how often it does.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "export_cases.h"
#include "quorvel.h"

namespace {

struct RoundingMode {
    const char* name;
    unsigned int bits;
};
const RoundingMode kRoundingModes[] = {{"to nearest", _MM_ROUND_NEAREST},
                                       {"down", _MM_ROUND_DOWN},
                                       {"up", _MM_ROUND_UP},
                                       {"toward zero", _MM_ROUND_TOWARD_ZERO}};

// MXCSR's settings: rounding, flush-to-zero, denormals-are-zero and the exception masks
// (the six low bits are the exception flags that arithmetic raises).
constexpr unsigned int kControlBits = ~0x3Fu;

// Sets the thread's SSE rounding mode for its lifetime.
class ScopedRounding {
public:
    explicit ScopedRounding(unsigned int bits) : saved_(_mm_getcsr()) {
        _mm_setcsr((saved_ & ~_MM_ROUND_MASK) | bits);
    }
    ~ScopedRounding() { _mm_setcsr(saved_); }
    ScopedRounding(const ScopedRounding&) = delete;
    ScopedRounding& operator=(const ScopedRounding&) = delete;

private:
    unsigned int saved_;
};

std::vector<Pixel> NoisePixels(int count, uint32_t seed) {
    std::vector<Pixel> pixels(count);
    for (Pixel& pixel : pixels) {
        seed = seed * 1664525u + 1013904223u;
        pixel = seed;
    }
    return pixels;
}

std::vector<Pixel> PixelsOf(Image* image) {
    const ImageSize size = Quorvel_GetDimensions(image);
    const Pixel* pixels = Quorvel_GetPixels(image);
    std::vector<Pixel> copy(pixels, pixels + size.width * size.height);
    Quorvel_Destroy(image);
    return copy;
}

// Every operation that computes pixels, applied to one source; the results in order.
std::vector<std::vector<Pixel>> IntegerResults(const Image* source) {
    std::vector<std::vector<Pixel>> results;
    results.push_back(PixelsOf(Quorvel_Resize(source, 101, 77)));
    results.push_back(PixelsOf(Quorvel_ResizeEx(source, 23, 17, QUORVEL_RESIZE_NEAREST)));
    Image* destination = Quorvel_Resize(source, 70, 50);
    Quorvel_AlphaBlend(source, destination, 3, -2);
    Quorvel_BitBlt(source, destination, 40, 30);
    Quorvel_FlipHorizontal(destination);
    results.push_back(PixelsOf(destination));
    return results;
}

struct Shape {
    int width, height;
};
// Enlarging and shrinking by whole and by odd factors, and in one direction only.
const Shape kResultShapes[] = {{128, 96}, {101, 77}, {32, 24}, {23, 17}, {100, 20}, {64, 2}, {7, 130}};

// Every export of the list, each through its case (export_cases.h).
TEST(FloatingPointEnvironment, NoCallChangesTheCallersSettings) {
    for (const RoundingMode& mode : kRoundingModes) {
        // Flush-to-zero and denormals-are-zero set as well, to see that nothing resets them.
        ScopedRounding rounding(mode.bits);
        _mm_setcsr(_mm_getcsr() | 0x8040u);
        const unsigned int before = _mm_getcsr() & kControlBits;
        quorvel_test::ForEachExportCase<quorvel_test::DirectCall>([&](const quorvel_test::Export&, auto run) {
            run(quorvel_test::DirectCall{});
            EXPECT_EQ(_mm_getcsr() & kControlBits, before) << "rounding " << mode.name;
        });
    }
}

TEST(FloatingPointEnvironment, IntegerOperationsGiveTheSameBitsUnderEveryRounding) {
    const std::vector<Pixel> pixels = NoisePixels(64 * 48, 2);
    Image* source = Quorvel_Create(pixels.data(), 64, 48);
    const std::vector<std::vector<Pixel>> expected = IntegerResults(source);
    for (const RoundingMode& mode : kRoundingModes) {
        ScopedRounding rounding(mode.bits);
        EXPECT_EQ(IntegerResults(source), expected) << "rounding " << mode.name;
    }
    Quorvel_Destroy(source);
}

// Measures, for each other rounding mode and each result shape, whether the
// interpolated resize of a noise image gives other bits than under the default
// rounding; prints the counts. Under the default rounding it gives the same bits again.
TEST(FloatingPointEnvironment, InterpolatedResultsUnderOtherRoundings) {
    const std::vector<Pixel> pixels = NoisePixels(64 * 48, 3);
    Image* source = Quorvel_Create(pixels.data(), 64, 48);
    std::vector<std::vector<Pixel>> expected;
    for (const Shape& shape : kResultShapes)
        expected.push_back(PixelsOf(Quorvel_ResizeEx(source, shape.width, shape.height,
                                                     QUORVEL_RESIZE_INTERPOLATED)));
    int cases = 0;
    int differing_cases = 0;
    for (const RoundingMode& mode : kRoundingModes) {
        ScopedRounding rounding(mode.bits);
        int differing_here = 0;
        long differing_pixels = 0;
        long all_pixels = 0;
        for (size_t i = 0; i < sizeof kResultShapes / sizeof kResultShapes[0]; ++i) {
            const Shape& shape = kResultShapes[i];
            const std::vector<Pixel> result = PixelsOf(
                Quorvel_ResizeEx(source, shape.width, shape.height, QUORVEL_RESIZE_INTERPOLATED));
            long differing = 0;
            for (size_t p = 0; p < result.size(); ++p) differing += result[p] != expected[i][p];
            differing_pixels += differing;
            all_pixels += static_cast<long>(result.size());
            differing_here += differing > 0;
        }
        if (mode.bits == _MM_ROUND_NEAREST) {
            EXPECT_EQ(differing_pixels, 0);
            continue;
        }
        cases += static_cast<int>(sizeof kResultShapes / sizeof kResultShapes[0]);
        differing_cases += differing_here;
        std::printf("rounding %s: %d of %d interpolated resizes differ, in %ld of %ld pixels\n",
                    mode.name, differing_here,
                    static_cast<int>(sizeof kResultShapes / sizeof kResultShapes[0]),
                    differing_pixels, all_pixels);
    }
    std::printf("interpolated resizes under another rounding: %d of %d cases differ\n",
                differing_cases, cases);
    Quorvel_Destroy(source);
}

}  // namespace
