// Every copy and blend kernel level against the scalar oracle, and BlendTable itself (the
// flip's row swap: flip_test.cpp). The level tests run once per level
// (kernel_level_harness.h).
#include <gtest/gtest.h>

#include <vector>

#include "composite/blend_table.h"
#include "composite/composite_kernels.h"
#include "guarded_row.h"
#include "image/copy_kernels.h"
#include "kernel_level_harness.h"
#include "test_support.h"

using namespace quorvel;
using quorvel_test::Argb;
using quorvel_test::ForcedKernelLevel;
using quorvel_test::GuardedRow;
using quorvel_test::MixedBlendPixels;
using quorvel_test::Rng;

namespace {

using Pixels = std::vector<Pixel>;
using RowKernel = void (*CompositeKernels::*)(const Pixel*, Pixel*, size_t);

// The blend with shortcuts and the one without must both be the table's blend.
const RowKernel kBlends[] = {&CompositeKernels::blend_row, &CompositeKernels::blend_row_large};

std::vector<size_t> Widths() { return quorvel_test::KernelRowWidths(); }

const CompositeKernels& Oracle() { return CompositeKernelsFor(KernelLevel::kScalar); }

Pixels MixedPixels(Rng& rng, size_t count) { return MixedBlendPixels(rng, count, 24); }

// ---------------------------------------------------------------- the table

// Whole already on the first read in a process (run alone, this test reads first).
TEST(BlendTable, EntriesAreTheTruncatedProducts) {
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            ASSERT_EQ(BlendTable()[a][c], c * (255 - a) / 255) << "[" << a << "][" << c << "]";
        }
    }
    struct Entry {
        int a, c;
        uint32_t value;
    };
    for (const Entry& e : {Entry{1, 255, 254}, Entry{1, 1, 0}, Entry{127, 255, 128}, Entry{128, 255, 127},
                           Entry{128, 128, 63}, Entry{64, 200, 149}, Entry{254, 255, 1}, Entry{0, 77, 77},
                           Entry{255, 255, 0}}) {
        EXPECT_EQ(BlendTable()[e.a][e.c], e.value) << "[" << e.a << "][" << e.c << "]";
    }
}

// ---------------------------------------------------------------- blend

using BlendKernels = quorvel_test::KernelLevelTest;

// Every (alpha, value) pair: a black source of alpha a over greys 0 .. 255 shows entry
// [a][c] in each colour byte and a + [a][c] in alpha, whatever each level computes.
TEST_P(BlendKernels, AllTablePairsMatchTheTable) {
    const CompositeKernels& kernels = CompositeKernelsFor(level());
    for (RowKernel blend : kBlends) {
        for (uint32_t a = 0; a < 256; ++a) {
            const Pixels source(256, Argb(a, 0, 0, 0));
            Pixels row(256);
            for (uint32_t c = 0; c < 256; ++c) row[c] = Argb(c, c, c, c);
            (kernels.*blend)(source.data(), row.data(), row.size());
            for (uint32_t c = 0; c < 256; ++c) {
                const uint32_t t = BlendTable()[a][c];
                ASSERT_EQ(row[c], Argb(a + t, t, t, t)) << "[" << a << "][" << c << "]";
            }
        }
    }
}

// Random rows at every width and alignment: each level writes exactly the oracle's
// pixels and nothing outside the row.
TEST_P(BlendKernels, RandomRowsMatchTheOracle) {
    const CompositeKernels& kernels = CompositeKernelsFor(level());
    Rng rng(1234);
    for (size_t width : Widths()) {
        for (size_t skew = 0; skew < 8; skew += (width > 100 ? 3 : 1)) {
            const Pixels source = MixedPixels(rng, width);
            const Pixels destination = MixedPixels(rng, width);
            GuardedRow expected(destination, skew);
            const GuardedRow from(source, (skew * 5) % 8);
            Oracle().blend_row(source.data(), expected.data(), width);
            for (RowKernel blend : kBlends) {
                GuardedRow actual(destination, skew);
                (kernels.*blend)(from.buffer.data() + from.start, actual.data(), width);
                ASSERT_EQ(actual.buffer, expected.buffer) << "width " << width << " skew " << skew;
            }
        }
    }
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL(BlendKernels);

// ---------------------------------------------------------------- a row onto itself

// The row kernels of a level that may run on a row written onto itself.
struct NamedRowKernel {
    const char* name;
    void (*kernel)(const Pixel*, Pixel*, size_t);
};

std::vector<NamedRowKernel> RowKernelsAt(KernelLevel level) {
    const CompositeKernels& composite = CompositeKernelsFor(level);
    return {{"copy_row", CopyKernelsFor(level).copy_row},
            {"blend_row", composite.blend_row},
            {"blend_row_large", composite.blend_row_large}};
}

using RowKernels = quorvel_test::KernelLevelTest;

// A row written onto itself, shifted towards its start: every level must read each
// pixel before it overwrites it, as the pixel-by-pixel walk does.
TEST_P(RowKernels, DestinationBeforeSourceInOneRow) {
    const std::vector<NamedRowKernel> oracle = RowKernelsAt(KernelLevel::kScalar);
    const std::vector<NamedRowKernel> kernels = RowKernelsAt(level());
    Rng rng(31);
    for (size_t width : {1, 3, 8, 9, 17, 40, 70, 301}) {
        for (size_t shift = 0; shift <= 40; ++shift) {
            const Pixels start = MixedPixels(rng, width + shift);
            for (size_t k = 0; k < kernels.size(); ++k) {
                Pixels expected = start, actual = start;
                oracle[k].kernel(expected.data() + shift, expected.data(), width);
                kernels[k].kernel(actual.data() + shift, actual.data(), width);
                ASSERT_EQ(actual, expected) << kernels[k].name << " width " << width << " shift " << shift;
            }
        }
    }
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL(RowKernels);

// The named forward walks, on a row written onto itself shifted towards its end: each
// read sees what the call already wrote, exactly as one call per pixel in turn.
TEST(ForwardWalks, ReadsSeeTheCallsOwnWrites) {
    const NamedRowKernel walks[] = {{"copy", CopyRowForward}, {"blend", BlendRowForward}};
    const NamedRowKernel single_pixels[] = {{"copy", CopyKernelsFor(KernelLevel::kScalar).copy_row},
                                            {"blend", Oracle().blend_row}};
    Rng rng(41);
    for (size_t width : {1, 2, 5, 17, 70}) {
        for (size_t shift = 1; shift <= 9; ++shift) {
            const Pixels start = MixedPixels(rng, width + shift);
            for (size_t k = 0; k < 2; ++k) {
                Pixels expected = start, actual = start;
                for (size_t i = 0; i < width; ++i) single_pixels[k].kernel(&expected[i], &expected[i + shift], 1);
                walks[k].kernel(actual.data(), actual.data() + shift, width);
                ASSERT_EQ(actual, expected) << walks[k].name << " width " << width << " shift " << shift;
            }
        }
    }
}

// ---------------------------------------------------------------- through the operations

struct Placement {
    int32_t sw, sh, dw, dh, x, y;
};

using Operations = quorvel_test::KernelLevelAndStringCopyTest;

// The scalar level's result is the reference; every other level, under every way of
// making long copies, must match it through the exported operations, for placements
// across the destination and far outside it.
TEST_P(Operations, EveryLevelGivesTheScalarResult) {
    Rng rng(2718);
    std::vector<Placement> placements;
    for (int i = 0; i < 300; ++i) {
        Placement p{rng.Range(1, 90), rng.Range(1, 9), rng.Range(1, 90), rng.Range(1, 9), 0, 0};
        if (i % 10 == 0) {
            p.x = rng.Range(-1000000, 1000000);
            p.y = rng.Range(-1000000, 1000000);
        } else {
            p.x = rng.Range(-p.sw - 3, p.dw + 3);
            p.y = rng.Range(-p.sh - 3, p.dh + 3);
        }
        placements.push_back(p);
    }
    placements.push_back({1500, 40, 1400, 30, -37, -3});  // long rows, cut on the left
    placements.push_back({640, 480, 640, 480, 0, 0});      // rows joined into one run

    auto run_all = [&](std::vector<Pixels>& results) {
        Rng pixels(4);
        for (const Placement& p : placements) {
            const Pixels s = MixedPixels(pixels, size_t(p.sw) * p.sh);
            const Pixels d = MixedPixels(pixels, size_t(p.dw) * p.dh);
            for (int op = 0; op < 3; ++op) {
                Image* source = Quorvel_Create(s.data(), p.sw, p.sh);
                Image* destination = Quorvel_Create(d.data(), p.dw, p.dh);
                if (op == 0) Quorvel_BitBlt(source, destination, p.x, p.y);
                if (op == 1) Quorvel_AlphaBlend(source, destination, p.x, p.y);
                if (op == 2) Quorvel_FlipHorizontal(destination);
                results.push_back(quorvel_test::PixelsOf(destination));
                Quorvel_Destroy(source);
                Quorvel_Destroy(destination);
            }
        }
    };
    std::vector<Pixels> reference;
    {
        ForcedKernelLevel scalar(KernelLevel::kScalar);
        run_all(reference);
    }
    std::vector<Pixels> results;
    run_all(results);
    ASSERT_EQ(results.size(), reference.size());
    for (size_t i = 0; i < results.size(); ++i) {
        const Placement& p = placements[i / 3];
        ASSERT_EQ(results[i], reference[i]) << "operation " << i % 3 << ", " << p.sw << "x" << p.sh
                                            << " at (" << p.x << ", " << p.y << ") on " << p.dw << "x" << p.dh;
    }
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL_AND_STRING_COPY(Operations);

}  // namespace
