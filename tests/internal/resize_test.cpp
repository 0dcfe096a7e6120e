// Every resample kernel level against the scalar reference, on random rows and on
// whole resizes; fixed seeds, so a failure reruns the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cpu/cpu_features.h"
#include "image/image.h"
#include "resample/resample_kernels.h"
#include "resample/resize.h"
#include "kernel_level_harness.h"
#include "resample_rows.h"
#include "test_support.h"

using namespace quorvel;
using quorvel_test::BlendColumns;
using quorvel_test::Rng;
using quorvel_test::WayRows;

namespace {

// A fraction as the mapping makes them: a float in [0, 1), all 24 bits in use or few.
float RandomFraction(Rng& rng) {
    switch (rng.Range(0, 5)) {
        case 0: return 0.0f;
        case 1: return float(rng.Range(0, 3)) / 4.0f;
        case 2: return std::nextafter(1.0f, 0.0f);
        case 3: return float(rng.Range(0, 1023)) / 1024.0f;
        default: return float(rng.Next() >> 8) / 16777216.0f;
    }
}

// Random pixels, or pixels whose bytes are only 0 and 255, which push the blend past
// both ends of the clamp.
std::vector<Pixel> RandomRow(Rng& rng, int32_t count) {
    std::vector<Pixel> row = rng.Pixels(size_t(count));
    if (rng.Range(0, 2) == 0)
        for (Pixel& p : row) p = (p & 0x01010101u) * 0xFFu;
    return row;
}

// (Named apart from the kernel table's type, which the fixture's name would hide.)
using ResampleKernelsTest = quorvel_test::KernelLevelTest;

TEST_P(ResampleKernelsTest, GatherMatchesReference) {
    Rng rng(11);
    const PointSamplingKernels& kernels = *ResampleKernelsFor(level()).point_sampling;
    for (int i = 0; i < 500; ++i) {
        const int32_t sw = rng.Range(1, 300), count = rng.Range(0, 70);
        const std::vector<Pixel> source = rng.Pixels(size_t(sw));
        std::vector<int32_t> columns(size_t(count) + 1);
        for (auto& c : columns) c = rng.Range(0, sw - 1);
        std::vector<Pixel> want(size_t(count) + 1, quorvel_test::kFence), got = want;
        kPointSamplingScalar.gather_row(source.data(), columns.data(), count, want.data());
        kernels.gather_row(source.data(), columns.data(), count, got.data());
        ASSERT_EQ(got, want) << KernelLevelName(level()) << " case " << i;  // the last word is a fence
    }
}

// A band's gather at a level against the plain reference gather, with what the level
// derives from the columns; the source is exactly one row, so a window that passed the
// row's end would read past the vector (the address sanitizer build catches that), and
// the word past the result is a fence.
void ExpectBandGatherMatches(const PointSamplingKernels& kernels, Rng& rng, int32_t sw,
                             const std::vector<int32_t>& columns, const std::string& what) {
    const int32_t count = static_cast<int32_t>(columns.size());
    const std::vector<Pixel> source = rng.Pixels(size_t(sw));
    std::vector<Pixel> want(size_t(count) + 1, quorvel_test::kFence);
    kPointSamplingScalar.gather_row(source.data(), columns.data(), count, want.data());
    ASSERT_EQ(quorvel_test::GatherBandRow(kernels, source, columns), want) << what;
}

// Pinned mappings as the resize makes them, at ratios that put eight result columns
// within 8, within 16 and beyond 16 source columns, each ending on the row's last
// column; then random non-decreasing columns, which also end short of the row's end.
TEST_P(ResampleKernelsTest, BandGatherMatchesReference) {
    struct Ratio {
        int32_t source, result;  // sw is about W * source / result
    };
    const Ratio ratios[] = {{1, 1}, {41, 40}, {39, 40}, {3, 2}, {2, 1}, {3, 1}, {1, 3}, {2, 3}, {15, 7}, {17, 8}};
    Rng rng(13);
    const PointSamplingKernels& kernels = *ResampleKernelsFor(level()).point_sampling;
    for (const Ratio ratio : ratios) {
        for (int32_t width = 1; width <= 40; ++width) {
            const int32_t sw = std::max(1, width * ratio.source / ratio.result);
            std::vector<int32_t> columns(size_t(width), 0);
            for (int32_t x = 1; x < width; ++x) columns[size_t(x)] = int32_t(int64_t{x} * (sw - 1) / (width - 1));
            ExpectBandGatherMatches(kernels, rng, sw, columns,
                                       std::string(KernelLevelName(level())) + " " + std::to_string(sw) + " -> " +
                                           std::to_string(width));
        }
    }
    for (int i = 0; i < 500; ++i) {
        const int32_t sw = rng.Range(1, 300), count = rng.Range(0, 70), most_step = rng.Range(0, 4);
        std::vector<int32_t> columns(static_cast<size_t>(count));
        int32_t column = rng.Range(0, sw - 1);
        for (auto& c : columns) {
            c = column;
            column = std::min(sw - 1, column + rng.Range(0, most_step));
        }
        ExpectBandGatherMatches(kernels, rng, sw, columns,
                                   std::string(KernelLevelName(level())) + " random case " + std::to_string(i));
    }
}

// Blends rows by each way of a level and by the reference; the words must agree, and
// the word past each row must stay untouched. A way's column data and cells are made
// once for the pair of source rows and serve every row fraction, as the operation uses
// them; then the first two rows are blended in one call.
void ExpectBlendMatches(const ResampleKernels& kernels, const std::vector<Pixel>& top,
                        const std::vector<Pixel>& bottom, const BlendColumns& columns, const std::vector<float>& dys,
                        const std::string& what) {
    const WayRows reference(kInterpolationScalar, top, bottom, columns);
    std::vector<std::vector<Pixel>> want;
    for (float dy : dys) want.push_back(reference.BlendRow(dy));
    for (const InterpolationKernels* way : quorvel_test::WaysOf(kernels)) {
        const std::string way_name = what + (way == kernels.from_cells ? ", from cells" : ", from pixels");
        const WayRows rows(*way, top, bottom, columns);
        for (size_t i = 0; i < dys.size(); ++i)
            ASSERT_EQ(rows.BlendRow(dys[i]), want[i]) << way_name << ", row " << i << ", dy " << dys[i];
        if (dys.size() < 2) continue;
        std::vector<Pixel> first, second;
        rows.BlendTwoRows(dys[0], dys[1], first, second);
        ASSERT_EQ(first, want[0]) << way_name << ", first of two rows";
        ASSERT_EQ(second, want[1]) << way_name << ", second of two rows";
    }
}

TEST_P(ResampleKernelsTest, BlendMatchesReference) {
    Rng rng(12);
    const ResampleKernels& kernels = ResampleKernelsFor(level());
    for (int i = 0; i < 3000; ++i) {
        const int32_t sw = rng.Range(2, 80), count = rng.Range(0, 40);
        const std::vector<Pixel> top = RandomRow(rng, sw), bottom = RandomRow(rng, sw);
        std::vector<int32_t> source(static_cast<size_t>(count));
        // Half the rows spread over the whole source row (as when shrinking), half
        // crowd into few source columns (as when enlarging).
        const int32_t widest = i % 2 == 0 ? sw - 2 : std::min(sw - 2, count / 3);
        for (auto& c : source) c = rng.Range(0, widest);
        std::sort(source.begin(), source.end());  // as the mapping gives them
        BlendColumns columns;
        for (int32_t c : source) columns.Add(c, RandomFraction(rng));
        const std::vector<float> dys = {RandomFraction(rng), RandomFraction(rng)};
        ExpectBlendMatches(kernels, top, bottom, columns, dys,
                           std::string(KernelLevelName(level())) + " case " + std::to_string(i));
    }
}

// Where a group takes a window: its columns (a group of sixteen: its pairs) span fewer
// columns than a window, the window is pulled back to end at the row's end, and a row
// narrower than a window has none.
TEST(ResampleKernels, WindowsFitTheirGroups) {
    struct Case {
        const char* what;
        int32_t first, last, sw, window, start;
    };
    const Case cases[] = {
        {"pairs over 32 columns", 10, 41, 100, kBlendWindow, 10},
        {"pairs over 33 columns", 10, 42, 100, kBlendWindow, -1},
        {"at the row's end", 20, 39, 40, kBlendWindow, 8},
        {"a row of one window", 0, 31, 32, kBlendWindow, 0},
        {"a narrower row", 0, 30, 31, kBlendWindow, -1},
        {"one pair", 7, 8, 50, kBlendWindow, 7},
        {"eight columns over 16", 3, 18, 40, kGatherWindow, 3},
        {"eight columns over 17", 3, 19, 40, kGatherWindow, -1},
        {"eight at the row's end", 30, 39, 40, kGatherWindow, 24},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowStart(c.first, c.last, c.sw, c.window), c.start) << c.what;
}

// Rows mapped as the operation maps them, at ratios that put sixteen result columns
// within a window (enlarging, 1:1, shrinking by 1.5 and by up to 2), at its limit and
// beyond it, over several groups, with the last group's window at the row's end; the
// source rows are exactly sw long.
TEST_P(ResampleKernelsTest, BlendFromWindowsMatchesReference) {
    struct Ratio {
        int32_t source, result;  // sw is about W * source / result
    };
    const Ratio ratios[] = {{1, 2}, {1, 1}, {3, 2}, {19, 10}, {2, 1}, {21, 10}, {3, 1}};
    Rng rng(16);
    const ResampleKernels& kernels = ResampleKernelsFor(level());
    for (const Ratio ratio : ratios) {
        for (int32_t width = 16; width <= 72; width += 7) {
            const int32_t sw = std::max(2, width * ratio.source / ratio.result);
            const std::vector<Pixel> top = RandomRow(rng, sw), bottom = RandomRow(rng, sw);
            BlendColumns columns;
            for (int32_t x = 0; x < width; ++x) {
                const float fx = float((double(x) * double(float(sw - 1))) / double(float(width - 1)));
                const int32_t ix = int32_t(fx);
                if (ix >= sw - 1) break;  // edge copies, not blended
                columns.Add(ix, fx - float(ix));
            }
            ExpectBlendMatches(kernels, top, bottom, columns, {RandomFraction(rng), RandomFraction(rng)},
                               std::string(KernelLevelName(level())) + " " + std::to_string(sw) + " -> " +
                                   std::to_string(width));
        }
    }
}

// The reference's value of one byte before truncation.
double ReferenceValue(int a, int b, int c, int d, double dx, double dy) {
    const int X = b - a, Y = c - a, Z = d - c - b + a;
    return ((Z * dx) * dy + (X * dx) * dx) + (Y * dy) * dy + a;
}

int Byte(Pixel p, int k) { return int(p >> (8 * k)) & 0xFF; }

// A fraction near `start` at which one byte of the cell blends to within a few units
// in the last place of an integer in 1..255, just below it or just above it: where a
// blend in less precision than the reference's may truncate the other way.
float NearIntegerFraction(Pixel tl, Pixel tr, Pixel bl, Pixel br, float dy, float start, int k, bool below) {
    const int a = Byte(tl, k), b = Byte(tr, k), c = Byte(bl, k), d = Byte(br, k);
    const int X = b - a, Y = c - a, Z = d - c - b + a;
    const double n = std::min(255.0, std::max(1.0, std::round(ReferenceValue(a, b, c, d, start, dy))));
    // X dx^2 + Z dy dx + (a + Y dy^2 - n) = 0, the root nearest the start.
    const double qa = X, qb = Z * double(dy), qc = a + Y * double(dy) * double(dy) - n;
    std::vector<double> roots;
    if (qa == 0) {
        if (qb != 0) roots.push_back(-qc / qb);
    } else if (qb * qb - 4 * qa * qc >= 0) {
        const double root = std::sqrt(qb * qb - 4 * qa * qc);
        roots = {(-qb + root) / (2 * qa), (-qb - root) / (2 * qa)};
    }
    float best = start;
    double best_distance = 2;
    for (double r : roots) {
        if (!(r >= 0 && r < 1)) continue;
        float f = std::nextafter(float(r), 0.0f);
        for (int step = 0; step < 4; ++step, f = std::nextafter(f, 1.0f)) {
            if (f >= 1.0f) break;
            const double distance = ReferenceValue(a, b, c, d, f, dy) - n;
            if ((distance < 0) == below && std::fabs(distance) < best_distance) {
                best = f;
                best_distance = std::fabs(distance);
            }
        }
    }
    return best;
}

// Rows whose bytes blend to within a hair of an integer, where the single-precision
// blend cannot tell the truncation and must defer to the exact one.
TEST_P(ResampleKernelsTest, BlendNearIntegersMatchesReference) {
    Rng rng(14);
    const ResampleKernels& kernels = ResampleKernelsFor(level());
    for (int i = 0; i < 300; ++i) {
        // Two result columns per cell: the kernel may prepare the source columns.
        const int32_t count = rng.Range(8, 64);
        const int32_t sw = count / 2 + 2;
        const std::vector<Pixel> top = RandomRow(rng, sw), bottom = RandomRow(rng, sw);
        const float dy = i % 4 == 0 ? 0.0f : RandomFraction(rng);
        BlendColumns columns;
        for (int32_t x = 0; x < count; ++x) {
            const int32_t ix = x / 2;
            columns.Add(ix, NearIntegerFraction(top[ix], top[ix + 1], bottom[ix], bottom[ix + 1], dy,
                                                RandomFraction(rng), rng.Range(0, 3), rng.Range(0, 1) == 0));
        }
        ExpectBlendMatches(kernels, top, bottom, columns, {dy, dy, RandomFraction(rng)},
                           std::string(KernelLevelName(level())) + " case " + std::to_string(i));
    }
}

// Blends whose exact value is an integer, or a hair off one: flat cells (every byte, or
// only alpha as in opaque images), fractions that are multiples of 1/64 or one unit in
// the last place off them, and cells whose differences sum to a multiple of 4 at the
// centre.
TEST_P(ResampleKernelsTest, BlendAtExactValuesMatchesReference) {
    const std::vector<float> fractions = {0.0f, 0.5f, 0.25f, 0.75f, 1.0f / 64, 63.0f / 64,
                                          std::nextafter(0.5f, 1.0f), std::nextafter(0.5f, 0.0f),
                                          std::nextafter(0.25f, 0.0f), 1.0f / 3, std::nextafter(0.0f, 1.0f)};
    Rng rng(15);
    const ResampleKernels& kernels = ResampleKernelsFor(level());
    for (int i = 0; i < 400; ++i) {
        const int32_t count = rng.Range(8, 40), sw = rng.Range(2, count);
        std::vector<Pixel> top = RandomRow(rng, sw), bottom = RandomRow(rng, sw);
        switch (i % 4) {
            case 0:  // flat
                std::fill(top.begin(), top.end(), top[0]);
                std::fill(bottom.begin(), bottom.end(), top[0]);
                break;
            case 1:  // opaque
                for (auto* r : {&top, &bottom})
                    for (Pixel& p : *r) p |= 0xFF000000u;
                break;
            case 2:  // a + (X + Y + Z) / 4 is a whole number at the centre of each cell
                for (int32_t j = 0; j + 1 < sw; ++j)
                    for (int k = 0; k < 4; ++k) {
                        const int a = Byte(top[j], k), b = Byte(top[j + 1], k), c = Byte(bottom[j], k);
                        int d = Byte(bottom[j + 1], k);
                        d -= ((d - c - b + a) + (b - a) + (c - a)) % 4;  // d - c - b + a + X + Y = d - a
                        if (d < 0) d += 4;
                        bottom[j + 1] = (bottom[j + 1] & ~(0xFFu << (8 * k))) | (Pixel(d) << (8 * k));
                    }
                break;
            default: break;
        }
        std::vector<int32_t> source(static_cast<size_t>(count));
        for (auto& c : source) c = rng.Range(0, sw - 2);
        std::sort(source.begin(), source.end());
        BlendColumns columns;
        for (int32_t c : source) columns.Add(c, fractions[size_t(rng.Range(0, int32_t(fractions.size()) - 1))]);
        const float dy1 = fractions[size_t(rng.Range(0, int32_t(fractions.size()) - 1))];
        const float dy2 = fractions[size_t(rng.Range(0, int32_t(fractions.size()) - 1))];
        ExpectBlendMatches(kernels, top, bottom, columns, {dy1, dy2},
                           std::string(KernelLevelName(level())) + " case " + std::to_string(i));
    }
}

struct Sizes {
    int32_t sw, sh, w, h;
};

// Whole resizes, with the kernels chosen by the operation itself under each mask.
TEST_P(ResampleKernelsTest, WholeResizesAgreeAtEveryLevel) {
    std::vector<Sizes> cases = {{1, 1, 1, 1},    {1, 1, 7, 5},      {2, 2, 1, 1},     {2, 2, 3, 3},
                                {2, 2, 64, 33},  {1000, 3, 333, 7}, {3, 1000, 9, 77}, {1000, 3, 1, 1000},
                                {640, 480, 97, 61}, {97, 61, 640, 480}, {33, 17, 33, 17}, {5, 200, 200, 5},
                                {4500, 2, 4000, 3}, {2, 4500, 3, 4000}};
    Rng rng(13);
    for (int i = 0; i < 60; ++i)
        cases.push_back({rng.Range(1, 120), rng.Range(1, 90), rng.Range(1, 250), rng.Range(1, 120)});
    // Exact scales (fractions of 0, 1/2, 1/4: blends land on integers) and 3x.
    cases.insert(cases.end(), {{33, 17, 65, 33}, {17, 9, 65, 33}, {40, 30, 118, 88}, {65, 33, 33, 17}});
    // Rows wider than one band of tables at every level: shrinking (blended from the
    // pixels), enlarging (from cells), and point sampling's bands.
    cases.insert(cases.end(), {{260000, 3, 200000, 2}, {12000, 4, 25000, 10}, {700000, 1, 600000, 2}});
    // Short and tall sources made wide enough for several bands, where each band must
    // make its own cells even for the pair of source rows the band before it ended on:
    // enlarging to 40,000 columns (past the 1 MiB of a band's tables at the vector
    // levels) and to 300,000 (past point sampling's too, 4 bytes a column, at every
    // level), shrinking, and a source of many rows.
    cases.insert(cases.end(),
                 {{1000, 2, 40000, 2}, {1000, 2, 300000, 2}, {50000, 2, 40000, 2}, {1000, 30, 40000, 8}});
    for (const Sizes& size : cases) {
        std::vector<Pixel> pixels = RandomRow(rng, size.sw * size.sh);
        // Every third source opaque, every third one made of runs of equal pixels.
        const size_t kind = size_t(&size - cases.data()) % 3;
        for (size_t j = 0; j < pixels.size(); ++j) {
            if (kind == 1) pixels[j] |= 0xFF000000u;
            if (kind == 2 && j % 5 != 0) pixels[j] = pixels[j - 1];
        }
        Image* source = CreateImage(pixels.data(), size.sw, size.sh);
        for (auto resize : {ResizeNearest, ResizeInterpolated}) {
            Image* reference = nullptr;
            {
                quorvel_test::ForcedKernelLevel scalar(KernelLevel::kScalar);
                reference = resize(source, size.w, size.h);
            }
            Image* result = resize(source, size.w, size.h);
            const size_t count = size_t(size.w) * size_t(size.h);
            EXPECT_TRUE(std::equal(result->pixels, result->pixels + count, reference->pixels))
                << KernelLevelName(level()) << ": " << size.sw << "x" << size.sh << " to " << size.w << "x"
                << size.h << (resize == ResizeNearest ? " nearest" : " interpolated");
            DestroyImage(result);
            DestroyImage(reference);
        }
        DestroyImage(source);
    }
}

// Both modes of one resize at the test's level give the scalar result. (That each level
// the processor has is reached, alone and in any order, every level test checks.)
TEST_P(ResampleKernelsTest, BothModesGiveTheScalarResult) {
    Rng rng(17);
    const std::vector<Pixel> pixels = RandomRow(rng, 37 * 23);
    Image* source = CreateImage(pixels.data(), 37, 23);
    std::vector<Image*> reference;
    {
        quorvel_test::ForcedKernelLevel scalar(KernelLevel::kScalar);
        for (auto resize : {ResizeNearest, ResizeInterpolated}) reference.push_back(resize(source, 61, 19));
    }
    size_t i = 0;
    for (auto resize : {ResizeNearest, ResizeInterpolated}) {
        Image* result = resize(source, 61, 19);
        EXPECT_TRUE(std::equal(result->pixels, result->pixels + 61 * 19, reference[i++]->pixels));
        DestroyImage(result);
    }
    for (Image* image : reference) DestroyImage(image);
    DestroyImage(source);
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL(ResampleKernelsTest);

}  // namespace
