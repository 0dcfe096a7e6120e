// Both resizes through the exports: the pinned examples, the chosen behaviour for one
// column or row and for sources without pixels, the size rule, the mode switch, and a
// plain per-pixel model that the results must match bit for bit.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "catching_host.h"
#include "resize_model.h"
#include "test_support.h"
#include "under_valgrind.h"

using namespace quorvel_test;

namespace {

using Pixels = std::vector<Pixel>;

constexpr int32_t kNearest = QUORVEL_RESIZE_NEAREST;
constexpr int32_t kInterpolated = QUORVEL_RESIZE_INTERPOLATED;

// Runs one resize and checks that the source came through untouched.
Pixels ResizedPixels(const Pixels& source, int32_t sw, int32_t sh, int32_t w, int32_t h, int32_t mode) {
    ImagePtr image = Make(source, sw, sh);
    ImagePtr result(Quorvel_ResizeEx(image.get(), w, h, mode));
    EXPECT_NE(result, nullptr);
    const ImageSize size = Quorvel_GetDimensions(result.get());
    EXPECT_EQ(size.width, w);
    EXPECT_EQ(size.height, h);
    EXPECT_EQ(PixelsOf(image.get()), source) << "the source changed";
    return PixelsOf(result.get());
}

struct Example {
    const char* what;
    int32_t mode;
    Pixels source;
    int32_t sw, sh, w, h;
    Pixels expected;
};

constexpr Pixel a = 0xFF112233, b = 0x00445566, c = 0x80778899, d = 0x01AABBCC, e = 0xFEDDEEFF;
constexpr Pixel p = 0x10203040, q = 0x50607080, r = 0x90A0B0C0, s = 0xD0E0F000, t = 0x0A0B0C0D, u = 0xA0B0C0D0;

constexpr Pixel kBlack = 0xFF000000, kGrey200 = 0xFFC8C8C8;
constexpr Pixel kBlue = 0xFF0000FF;

const Example kExamples[] = {
    // Point sampling: every position drops its fraction, words arrive whole (alpha 0 too).
    {"3x1 to 5x2", kNearest, {a, b, c}, 3, 1, 5, 2, {a, a, b, b, c, a, a, b, b, c}},
    {"5x1 to 3x2", kNearest, {a, b, c, d, e}, 5, 1, 3, 2, {a, c, e, a, c, e}},
    {"4x1 to 3x2: 1.5 is column 1", kNearest, {a, b, c, d}, 4, 1, 3, 2, {a, b, d, a, b, d}},
    {"2x3 to 2x2 skips the middle row", kNearest, {p, q, r, s, t, u}, 2, 3, 2, 2, {p, q, t, u}},
    {"one column takes column 0", kNearest, {p, q, r, s, t, u}, 2, 3, 1, 3, {p, r, t}},
    {"one row takes row 0", kNearest, {p, q, r, s, t, u}, 2, 3, 3, 1, {p, p, q}},
    {"one pixel from many", kNearest, {p, q, r, s, t, u}, 2, 3, 1, 1, {p}},
    // Interpolated: squared fractions, edge copies on the last source column and row.
    {"black to grey 200, 3x2", kInterpolated, {kBlack, kGrey200, kBlack, kGrey200}, 2, 2, 3, 2,
     {kBlack, 0xFF323232, kGrey200, kBlack, kBlack, kGrey200}},
    {"3x3 centre is (3 TL + BR) / 4, alpha blended like a colour", kInterpolated,
     {0xFF000000, 0xFF0000FF, 0x00FF0000, 0x80808080}, 2, 2, 3, 3,
     {0xFF000000, 0xFF00003F, 0xFF0000FF, 0xBF3F0000, 0xDF202020, 0xFF0000FF, 0x00FF0000, 0x00FF0000,
      0x80808080}},
    {"clamped above", kInterpolated, {kBlue, kBlue, kBlack, kBlue}, 2, 2, 5, 3,
     {kBlue, kBlue, kBlue, kBlue, kBlue,
      0xFF0000BF, 0xFF0000DF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF,
      kBlack, kBlack, kBlack, kBlack, kBlue}},
    {"clamped below", kInterpolated, {kBlack, kBlack, kBlue, kBlack}, 2, 2, 5, 3,
     {kBlack, 0xFF000000, 0xFF000000, 0xFF000000, kBlack,
      0xFF00003F, 0xFF00001F, 0xFF000000, 0xFF000000, 0xFF000000,
      kBlue, kBlue, kBlue, kBlue, kBlack}},
    {"one source column is never blended", kInterpolated, {p, q, r}, 1, 3, 2, 5,
     {p, p, p, p, q, q, q, q, r, r}},
    {"one source row is never blended", kInterpolated, {a, b, c, d}, 4, 1, 3, 2, {a, b, d, a, b, d}},
    {"one result column blends at dx = 0", kInterpolated, {kBlack, kGrey200, kGrey200, kBlack}, 2, 2, 1, 3,
     {kBlack, 0xFF323232, kGrey200}},
    {"one result row blends at dy = 0", kInterpolated, {kBlack, kGrey200, kGrey200, kBlack}, 2, 2, 3, 1,
     {kBlack, 0xFF323232, kGrey200}},
};

TEST(Resize, Examples) {
    for (const Example& ex : kExamples) {
        SCOPED_TRACE(ex.what);
        EXPECT_EQ(ResizedPixels(ex.source, ex.sw, ex.sh, ex.w, ex.h, ex.mode), ex.expected);
        if (ex.mode == kNearest) {  // the plain export is the same operation
            ImagePtr image = Make(ex.source, ex.sw, ex.sh);
            ImagePtr result(Quorvel_Resize(image.get(), ex.w, ex.h));
            EXPECT_EQ(PixelsOf(result.get()), ex.expected);
        }
    }
}

TEST(Resize, OwnSizeIsACopyUnderANewHandle) {
    Rng rng(7);
    const Pixels source = rng.Pixels(13 * 9);
    for (int32_t mode : {kNearest, kInterpolated}) {
        ImagePtr image = Make(source, 13, 9);
        ImagePtr result(Quorvel_ResizeEx(image.get(), 13, 9, mode));
        EXPECT_NE(result.get(), image.get());
        EXPECT_NE(Quorvel_GetPixels(result.get()), Quorvel_GetPixels(image.get()));
        EXPECT_EQ(PixelsOf(result.get()), source) << "mode " << mode;
    }
}

TEST(Resize, ResultsWithoutPixelsReadNothing) {
    // A null source, or a source without pixels, is never read when the result has none.
    ImagePtr image = Make({1, 2, 3, 4}, 2, 2);
    const struct { int32_t w, h; } sizes[] = {{0, 5}, {5, 0}, {0, 1}, {0, 0}, {-1, 0}};
    for (int32_t mode : {kNearest, kInterpolated}) {
        for (const Image* source : {static_cast<const Image*>(image.get()), static_cast<const Image*>(nullptr)}) {
            for (auto size : sizes) {
                ImagePtr result(Quorvel_ResizeEx(source, size.w, size.h, mode));
                ASSERT_NE(result, nullptr);
                const ImageSize got = Quorvel_GetDimensions(result.get());
                EXPECT_EQ(got.width, size.w);
                EXPECT_EQ(got.height, size.h);
                EXPECT_NE(Quorvel_GetPixels(result.get()), nullptr);
            }
        }
    }
}

TEST(Resize, SourceWithoutPixelsGivesZeros) {
    ImagePtr empty_wide = Make({}, 5, 0);
    ImagePtr empty_tall = Make({}, 0, 5);
    for (int32_t mode : {kNearest, kInterpolated}) {
        for (const Image* source : {static_cast<const Image*>(nullptr), static_cast<const Image*>(empty_wide.get()),
                                    static_cast<const Image*>(empty_tall.get())}) {
            ImagePtr result(Quorvel_ResizeEx(source, 3, 2, mode));
            EXPECT_EQ(PixelsOf(result.get()), Pixels(6, 0u)) << "mode " << mode;
        }
    }
}

TEST(Resize, SizeRuleFailsAsBadAllocation) {
    SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT();
    ImagePtr image = Make({1, 2, 3, 4}, 2, 2);
    const struct { int32_t w, h; } sizes[] = {{-1, 5}, {5, -1}, {-2, -3}, {32768, 32768}, {65536, 65537}};
    for (int32_t mode : {kNearest, kInterpolated}) {
        for (auto size : sizes) {
            try {
                Image* result = Quorvel_ResizeEx(image.get(), size.w, size.h, mode);
                Quorvel_Destroy(result);
                ADD_FAILURE() << size.w << "x" << size.h << " mode " << mode << " gave an image";
            } catch (const std::bad_alloc& error) {
                EXPECT_STREQ(error.what(), "bad allocation");
            }
        }
    }
    EXPECT_THROW(Quorvel_Resize(image.get(), -1, 5), std::bad_alloc);
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{1, 2, 3, 4}));
}

TEST(Resize, OtherModesGiveNull) {
    ImagePtr image = Make({1, 2, 3, 4}, 2, 2);
    for (int32_t mode : {0, 3, -1, 1000}) {
        EXPECT_EQ(Quorvel_ResizeEx(image.get(), 4, 4, mode), nullptr);
        EXPECT_EQ(Quorvel_ResizeEx(nullptr, 4, 4, mode), nullptr);
        EXPECT_EQ(Quorvel_ResizeEx(image.get(), -1, 5, mode), nullptr);  // sizes never looked at
        EXPECT_EQ(Quorvel_ResizeEx(image.get(), 32768, 32768, mode), nullptr);
    }
}

// Axes whose products pass 2^31 (point sampling) or whose positions pass 2^24 and round
// beyond the last source column or row (interpolated) still read inside the source,
// and still pin the last result to the last source pixel.
TEST(Resize, LongAxesStayInsideTheSource) {
    struct Case {
        int32_t sw, sh, w, h, mode;
    };
    const Case cases[] = {
        {65537, 1, 32769, 1, kNearest},          // (W - 1) * (sw - 1) = 2^31
        {1, 65537, 1, 32769, kNearest},
        {(1 << 24) + 4, 1, 2, 1, kInterpolated},  // float(sw - 1) = sw
        {1, (1 << 24) + 4, 1, 2, kInterpolated},  // fy rounds to sh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h);
        Pixels source(size_t(c.sw) * size_t(c.sh));
        for (size_t i = 0; i < source.size(); ++i) source[i] = Pixel(i * 2654435761u);
        const Pixels result = ResizedPixels(source, c.sw, c.sh, c.w, c.h, c.mode);
        ASSERT_EQ(result.size(), size_t(c.w) * size_t(c.h));
        EXPECT_EQ(result.front(), source.front());
        EXPECT_EQ(result.back(), source.back());
        EXPECT_EQ(result, Model(source, c.sw, c.sh, c.w, c.h, c.mode));
    }
}

// Random sizes, with 1, 2, odd and lopsided ones, up and down: both modes match the
// per-pixel model, and mode 1 matches the plain export.
TEST(Resize, MatchesThePerPixelModel) {
    Rng rng(2024);
    const int32_t picks[] = {1, 2, 3, 5, 7, 16, 31, 64, 97};
    for (int i = 0; i < 300; ++i) {
        const int32_t sw = i % 3 == 0 ? picks[rng.Range(0, 8)] : rng.Range(1, 70);
        const int32_t sh = i % 5 == 0 ? picks[rng.Range(0, 8)] : rng.Range(1, 40);
        const int32_t w = i % 4 == 0 ? picks[rng.Range(0, 8)] : rng.Range(1, 120);
        const int32_t h = i % 7 == 0 ? picks[rng.Range(0, 8)] : rng.Range(1, 50);
        const Pixels source = rng.Pixels(size_t(sw) * sh);
        SCOPED_TRACE(::testing::Message() << "case " << i << ": " << sw << "x" << sh << " to " << w << "x" << h);
        for (int32_t mode : {kNearest, kInterpolated}) {
            ASSERT_EQ(ResizedPixels(source, sw, sh, w, h, mode), Model(source, sw, sh, w, h, mode)) << "mode " << mode;
        }
    }
    const struct { int32_t sw, sh, w, h; } lopsided[] = {{1000, 3, 7, 1000}, {3, 1000, 1000, 3}, {1000, 1, 3, 2}};
    for (auto size : lopsided) {
        const Pixels source = rng.Pixels(size_t(size.sw) * size.sh);
        for (int32_t mode : {kNearest, kInterpolated}) {
            EXPECT_EQ(ResizedPixels(source, size.sw, size.sh, size.w, size.h, mode),
                      Model(source, size.sw, size.sh, size.w, size.h, mode));
        }
    }
}

// Axes where x * (sw - 1) passes 2^24, so that the position's double quotient rounds
// to single precision with whole bits lost, wide (and tall) on both sides: the fraction
// the model computes per pixel must be the one the column and row tables hold.
TEST(Resize, WideAxesMatchThePerPixelModel) {
    const struct { int32_t sw, sh, w, h; } sizes[] = {
        {4500, 2, 4000, 3}, {20000, 2, 19999, 2}, {4099, 3, 4500, 2},
        {2, 4500, 3, 4000}, {2, 20000, 2, 19999}, {3, 4099, 2, 4500},
    };
    Rng rng(4100);
    for (auto size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.sw << "x" << size.sh << " to " << size.w << "x" << size.h);
        const Pixels source = rng.Pixels(size_t(size.sw) * size.sh);
        EXPECT_EQ(ResizedPixels(source, size.sw, size.sh, size.w, size.h, kInterpolated),
                  Model(source, size.sw, size.sh, size.w, size.h, kInterpolated));
    }
}

// The axes of up to 2^24 that once failed in the 32-bit DLL for want of memory for the
// column tables (whose size no longer grows with the width), and the widest point
// sampling, from a small source: on every build, exact against the model. Left out
// under valgrind, where the model alone would take minutes.
TEST(Resize, AxesUpTo2To24MatchThePerPixelModel) {
    if (UnderValgrind()) GTEST_SKIP() << "too slow under valgrind";
    const struct { int32_t w, h, mode; } sizes[] = {
        {1 << 24, 1, kInterpolated}, {12032809, 2, kInterpolated}, {1, 1 << 24, kInterpolated},
        {1 << 25, 2, kNearest},      {1, 1 << 24, kNearest},
    };
    const Pixels source = {0xFF102030, 0x80FFEEDD, 0x00336699, 0xC0C0C0C0};
    ImagePtr image = Make(source, 2, 2);
    for (auto size : sizes) {
        SCOPED_TRACE(::testing::Message() << "2x2 to " << size.w << "x" << size.h << " mode " << size.mode);
        ImagePtr result(Quorvel_ResizeEx(image.get(), size.w, size.h, size.mode));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(FirstDifferenceFromModel(result.get(), source, 2, 2, size.w, size.h, size.mode), -1);
    }
}

// The same fixed cases give the same words on every build: the native library and the
// 32-bit DLL under Wine must both arrive at this one checksum.
TEST(Resize, SameChecksumOnEveryBuild) {
    Rng rng(99);
    uint32_t crc = 0;
    for (int i = 0; i < 60; ++i) {
        const int32_t sw = rng.Range(1, 90), sh = rng.Range(1, 60);
        const int32_t w = rng.Range(1, 200), h = rng.Range(1, 120);
        ImagePtr image = Make(rng.Pixels(size_t(sw) * sh), sw, sh);
        for (int32_t mode : {kNearest, kInterpolated}) {
            ImagePtr result(Quorvel_ResizeEx(image.get(), w, h, mode));
            crc = Crc32OfImage(result.get(), crc);
        }
    }
    EXPECT_EQ(crc, 0xD80D752Eu);
}

}  // namespace
