// Every resample kernel level against the scalar reference, on random rows and on
// whole resizes; fixed seeds, so a failure reruns the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "cpu/cpu_features.h"
#include "image/image.h"
#include "resample/resample_kernels.h"
#include "resample/resize.h"
#include "test_support.h"

using namespace quorvel;
using quorvel_test::Rng;

namespace {

std::vector<KernelLevel> SupportedLevels() {
    std::vector<KernelLevel> levels = {KernelLevel::kScalar};
    if (CpuFeatures() & kCpuSse2) levels.push_back(KernelLevel::kSse2);
    if (CpuFeatures() & kCpuAvx2) levels.push_back(KernelLevel::kAvx2);
    return levels;
}

unsigned MaskFor(KernelLevel level) {
    switch (level) {
        case KernelLevel::kAvx2: return kCpuSse2 | kCpuAvx2;
        case KernelLevel::kSse2: return kCpuSse2;
        case KernelLevel::kScalar: break;
    }
    return 0;
}

std::set<KernelLevel>& Exercised() {
    static std::set<KernelLevel> levels;
    return levels;
}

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

TEST(ResampleKernels, GatherMatchesReference) {
    Rng rng(11);
    for (KernelLevel level : SupportedLevels()) {
        const ResampleKernels& kernels = ResampleKernelsFor(level);
        Exercised().insert(level);
        for (int i = 0; i < 500; ++i) {
            const int32_t sw = rng.Range(1, 300), count = rng.Range(0, 70);
            const std::vector<Pixel> source = rng.Pixels(size_t(sw));
            std::vector<int32_t> columns(size_t(count) + 1);
            for (auto& c : columns) c = rng.Range(0, sw - 1);
            std::vector<Pixel> want(size_t(count) + 1, 0xDEADBEEF), got = want;
            kResampleKernelsScalar.gather_row(source.data(), columns.data(), count, want.data());
            kernels.gather_row(source.data(), columns.data(), count, got.data());
            ASSERT_EQ(got, want) << KernelLevelName(level) << " case " << i;  // the last word is a fence
        }
    }
}

TEST(ResampleKernels, BlendMatchesReference) {
    Rng rng(12);
    for (KernelLevel level : SupportedLevels()) {
        const ResampleKernels& kernels = ResampleKernelsFor(level);
        Exercised().insert(level);
        for (int i = 0; i < 3000; ++i) {
            const int32_t sw = rng.Range(2, 80), count = rng.Range(0, 40);
            const std::vector<Pixel> top = RandomRow(rng, sw), bottom = RandomRow(rng, sw);
            std::vector<int32_t> column(static_cast<size_t>(count));
            std::vector<double> dx(static_cast<size_t>(count)), dxdx(static_cast<size_t>(count));
            // Half the rows spread over the whole source row (as when shrinking), half
            // crowd into few source columns (as when enlarging).
            const int32_t widest = i % 2 == 0 ? sw - 2 : std::min(sw - 2, count / 3);
            for (int32_t x = 0; x < count; ++x) {
                column[x] = rng.Range(0, widest);
                const float f = RandomFraction(rng);
                dx[x] = f;
                dxdx[x] = double(f) * double(f);
            }
            std::sort(column.begin(), column.end());  // as the mapping gives them
            // The same pair of rows twice, at two row fractions: the second time the
            // kernel may reuse what it prepared for the first.
            std::vector<unsigned char> workspace(size_t(sw) * kernels.workspace_bytes_per_column + 1);
            std::vector<Pixel> want(size_t(count) + 1, 0xDEADBEEF), got = want;
            for (bool again : {false, true}) {
                const float dy = RandomFraction(rng);
                InterpolationRow row = {top.data(), bottom.data(), {column.data(), dx.data(), dxdx.data()},
                                        double(dy), double(dy) * double(dy), count, want.data(), nullptr, false};
                kResampleKernelsScalar.blend_row(row);
                row.out = got.data();
                row.workspace = i % 5 == 0 ? nullptr : workspace.data();
                row.same_rows_as_before = again;
                kernels.blend_row(row);
                ASSERT_EQ(got, want) << KernelLevelName(level) << " case " << i << (again ? ", again" : "");
            }
        }
    }
}

struct Sizes {
    int32_t sw, sh, w, h;
};

// Whole resizes, with the kernels chosen by the operation itself under each mask.
TEST(ResampleKernels, WholeResizesAgreeAtEveryLevel) {
    std::vector<Sizes> cases = {{1, 1, 1, 1},    {1, 1, 7, 5},      {2, 2, 1, 1},     {2, 2, 3, 3},
                                {2, 2, 64, 33},  {1000, 3, 333, 7}, {3, 1000, 9, 77}, {1000, 3, 1, 1000},
                                {640, 480, 97, 61}, {97, 61, 640, 480}, {33, 17, 33, 17}, {5, 200, 200, 5}};
    Rng rng(13);
    for (int i = 0; i < 60; ++i)
        cases.push_back({rng.Range(1, 120), rng.Range(1, 90), rng.Range(1, 250), rng.Range(1, 120)});
    for (const Sizes& size : cases) {
        const std::vector<Pixel> pixels = RandomRow(rng, size.sw * size.sh);
        Image* source = CreateImage(pixels.data(), size.sw, size.sh);
        for (auto resize : {ResizeNearest, ResizeInterpolated}) {
            MaskCpuFeaturesForTesting(0);
            Image* reference = resize(source, size.w, size.h);
            for (KernelLevel level : SupportedLevels()) {
                MaskCpuFeaturesForTesting(MaskFor(level));
                ASSERT_EQ(BestKernelLevel(), level);
                Exercised().insert(level);
                Image* result = resize(source, size.w, size.h);
                const size_t count = size_t(size.w) * size_t(size.h);
                ASSERT_TRUE(std::equal(result->pixels, result->pixels + count, reference->pixels))
                    << KernelLevelName(level) << ": " << size.sw << "x" << size.sh << " to " << size.w << "x"
                    << size.h << (resize == ResizeNearest ? " nearest" : " interpolated");
                DestroyImage(result);
            }
            MaskCpuFeaturesForTesting(~0u);
            DestroyImage(reference);
        }
        DestroyImage(source);
    }
}

// Declared last, so it runs after the tests above have had their turn.
TEST(ResampleKernels, EveryLevelTheCpuSupportsWasExercised) {
    for (KernelLevel level : SupportedLevels())
        EXPECT_TRUE(Exercised().count(level)) << KernelLevelName(level) << " never ran";
}

}  // namespace
