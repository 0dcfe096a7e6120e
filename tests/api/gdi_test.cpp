// The GDI conversions through the DLL, on the platform's real GDI (under Wine): known
// pixels in and out, ownership of bitmaps and images, handles that are not bitmaps,
// and no GDI object left behind.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "process_counters.h"
#include "misaligned_stack.h"
#include "test_support.h"

using namespace quorvel_test;

namespace {

constexpr uint8_t kDeviceContextType = 1;

struct GdiObjects {
    int all;
    int device_contexts;
    bool operator==(const GdiObjects& o) const { return all == o.all && device_contexts == o.device_contexts; }
};

GdiObjects LiveGdiObjects() {
    const unsigned char* table = WineGdiHandleTable();
    GdiObjects live{0, 0};
    for (int i = 0; i < kWineGdiEntries; ++i) {
        const uint8_t type = table[i * kWineGdiEntryBytes + kWineGdiTypeOffset];
        live.all += type != 0;
        live.device_contexts += type == kDeviceContextType;
    }
    return live;
}

// Changes whenever a GDI object is made, even if it is deleted again.
uint32_t GdiTableState() { return Crc32(WineGdiHandleTable(), size_t{kWineGdiEntries} * kWineGdiEntryBytes); }

void PrintTo(const GdiObjects& o, std::ostream* os) {
    *os << o.all << " objects, " << o.device_contexts << " device contexts";
}

// Every row differs, and the alpha byte varies too.
std::vector<Pixel> Pattern(int32_t width, int32_t height) {
    std::vector<Pixel> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                Pixel(0x40 + 16 * y) << 24 | Pixel(y * 37) << 16 | Pixel(x * 11) << 8 | Pixel(x ^ y);
    return pixels;
}

BITMAPINFO TopDown32(int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using BitmapPtr = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// A bitmap's pixels, top row first, as GDI gives them in 32 bits.
std::vector<Pixel> ReadBitmap(HBITMAP bitmap, int32_t width, int32_t height) {
    std::vector<Pixel> pixels(size_t(width) * size_t(height));
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    BITMAPINFO info = TopDown32(width, height);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS), height);
    DeleteDC(dc);
    return pixels;
}

BITMAP Describe(HBITMAP bitmap) {
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), int{sizeof bm});
    return bm;
}

enum class Source { kCreateBitmap, kTopDownSection, kBottomUpSection };
const char* Name(Source s) {
    return s == Source::kCreateBitmap ? "CreateBitmap" : s == Source::kTopDownSection ? "top-down DIB section" : "bottom-up DIB section";
}

// A 32-bit bitmap holding pattern (top row first) made the way source says.
BitmapPtr MakeBitmap(Source source, const std::vector<Pixel>& pattern, int32_t width, int32_t height) {
    if (source == Source::kCreateBitmap) return BitmapPtr(CreateBitmap(width, height, 1, 32, pattern.data()));
    BITMAPINFO info = TopDown32(width, height);
    const bool top_down = source == Source::kTopDownSection;
    if (!top_down) info.bmiHeader.biHeight = height;
    void* bits = nullptr;
    BitmapPtr bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* rows = static_cast<Pixel*>(bits);
    for (int32_t y = 0; y < height; ++y) {
        const int32_t memory_row = top_down ? y : height - 1 - y;
        std::copy_n(pattern.data() + size_t(y) * size_t(width), width, rows + size_t(memory_row) * size_t(width));
    }
    return bitmap;
}

class Gdi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The first display context makes GDI's stock objects; they stay for good.
        DeleteDC(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    }
};

TEST_F(Gdi, ImageFromBitmapHasItsSizeAndTopRowFirst) {
    constexpr int32_t kWidth = 7, kHeight = 5;
    const std::vector<Pixel> pattern = Pattern(kWidth, kHeight);
    for (Source source : {Source::kCreateBitmap, Source::kTopDownSection, Source::kBottomUpSection}) {
        SCOPED_TRACE(Name(source));
        BitmapPtr bitmap = MakeBitmap(source, pattern, kWidth, kHeight);
        ASSERT_NE(bitmap, nullptr);
        ImagePtr image(Quorvel_CreateFromHBITMAP(bitmap.get()));
        ASSERT_NE(image, nullptr);
        const ImageSize size = Quorvel_GetDimensions(image.get());
        EXPECT_EQ(size.width, kWidth);
        EXPECT_EQ(size.height, kHeight);
        EXPECT_EQ(PixelsOf(image.get()), pattern);

        // The bitmap is still the caller's: unchanged, described as before, and free to
        // be selected (so the library left it selected nowhere), also once the image goes.
        image.reset();
        EXPECT_EQ(ReadBitmap(bitmap.get(), kWidth, kHeight), pattern);
        EXPECT_EQ(Describe(bitmap.get()).bmWidth, kWidth);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, bitmap.get());
        EXPECT_NE(previous, nullptr);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
}

TEST_F(Gdi, DirectBitmapHoldsTheImagesPixelsAndOutlivesIt) {
    constexpr int32_t kWidth = 6, kHeight = 4;
    const std::vector<Pixel> pattern = Pattern(kWidth, kHeight);
    ImagePtr image = Make(pattern, kWidth, kHeight);
    BitmapPtr bitmap(Quorvel_CreateHBITMAP(image.get()));
    ASSERT_NE(bitmap, nullptr);
    const BITMAP bm = Describe(bitmap.get());
    EXPECT_EQ(bm.bmWidth, kWidth);
    EXPECT_EQ(bm.bmHeight, kHeight);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(ReadBitmap(bitmap.get(), kWidth, kHeight), pattern);

    // Neither holds on to the other.
    Quorvel_GetPixels(image.get())[0] = 0;
    image.reset();
    EXPECT_EQ(ReadBitmap(bitmap.get(), kWidth, kHeight), pattern);
    ImagePtr second = Make(pattern, kWidth, kHeight);
    DeleteObject(Quorvel_CreateHBITMAP(second.get()));
    EXPECT_EQ(PixelsOf(second.get()), pattern);
}

TEST_F(Gdi, DisplayBitmapRoundTripKeepsSizeAndRows) {
    constexpr int32_t kWidth = 9, kHeight = 6;
    const std::vector<Pixel> pattern = Pattern(kWidth, kHeight);
    ImagePtr image = Make(pattern, kWidth, kHeight);
    BitmapPtr bitmap(Quorvel_CreateCompatibleHBITMAP(image.get()));
    ASSERT_NE(bitmap, nullptr);
    image.reset();  // the bitmap does not depend on the image
    ImagePtr back(Quorvel_CreateFromHBITMAP(bitmap.get()));
    bitmap.reset();  // nor the new image on the bitmap
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Quorvel_GetDimensions(back.get()).width, kWidth);
    EXPECT_EQ(Quorvel_GetDimensions(back.get()).height, kHeight);

    // Colours survive exactly only where the display keeps 8 bits a channel; the alpha
    // byte is whatever the platform stores, so it is observed, not asserted.
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const int display_bits = GetDeviceCaps(dc, BITSPIXEL);
    DeleteDC(dc);
    const std::vector<Pixel> got = PixelsOf(back.get());
    int alpha_kept = 0, alpha_zero = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (display_bits >= 24) {
            EXPECT_EQ(got[i] & 0xFFFFFFu, pattern[i] & 0xFFFFFFu) << "pixel " << i;
        }
        alpha_kept += (got[i] >> 24) == (pattern[i] >> 24);
        alpha_zero += (got[i] >> 24) == 0;
    }
    std::printf("display %d bpp: alpha after a display-format round trip kept in %d of %zu pixels, "
                "0 in %d\n", display_bits, alpha_kept, got.size(), alpha_zero);
}

TEST_F(Gdi, NullImagesGiveNullWithoutTouchingGdi) {
    const uint32_t before = GdiTableState();
    EXPECT_EQ(Quorvel_CreateHBITMAP(nullptr), nullptr);
    EXPECT_EQ(Quorvel_CreateCompatibleHBITMAP(nullptr), nullptr);
    EXPECT_EQ(GdiTableState(), before) << "a GDI object (a device context?) was made";
}

TEST_F(Gdi, HandlesThatAreNotBitmapsGiveNull) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HBITMAP deleted = CreateBitmap(4, 4, 1, 32, nullptr);
    DeleteObject(deleted);
    const GdiObjects before = LiveGdiObjects();
    for (HBITMAP handle : {reinterpret_cast<HBITMAP>(brush), deleted, HBITMAP{nullptr}}) {
        EXPECT_EQ(Quorvel_CreateFromHBITMAP(handle), nullptr) << handle;
    }
    EXPECT_EQ(LiveGdiObjects(), before);
    DeleteObject(brush);
}

TEST_F(Gdi, ConversionsLeaveNoGdiObjectBehind) {
    const std::vector<Pixel> pattern = Pattern(8, 8);
    ImagePtr image = Make(pattern, 8, 8);
    BitmapPtr source = MakeBitmap(Source::kTopDownSection, pattern, 8, 8);
    const GdiObjects before = LiveGdiObjects();
    for (int i = 0; i < 100; ++i) {
        Quorvel_Destroy(Quorvel_CreateFromHBITMAP(source.get()));
        DeleteObject(Quorvel_CreateHBITMAP(image.get()));
        DeleteObject(Quorvel_CreateCompatibleHBITMAP(image.get()));
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}

#if defined(__i386__)
// 32-bit callers may leave the stack 4-byte aligned; the 64-bit ABI keeps it aligned.
class GdiMisaligned : public MisalignedStack {};

TEST_P(GdiMisaligned, ExportsWork) {
    const std::vector<Pixel> pattern = Pattern(5, 3);
    ImagePtr image = Make(pattern, 5, 3);
    BitmapPtr direct(Ptr<std::remove_pointer_t<HBITMAP>>(Skewed(&Quorvel_CreateHBITMAP, {W(image.get())})));
    BitmapPtr display(Ptr<std::remove_pointer_t<HBITMAP>>(Skewed(&Quorvel_CreateCompatibleHBITMAP, {W(image.get())})));
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(display, nullptr);
    ImagePtr back(Ptr<Image>(Skewed(&Quorvel_CreateFromHBITMAP, {W(direct.get())})));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(back.get()), pattern);
    EXPECT_EQ(Describe(display.get()).bmWidth, 5);
}

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, GdiMisaligned, StackSkews());
#endif

}  // namespace
#endif
