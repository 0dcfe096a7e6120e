// The GDI conversions through the DLL, on the platform's real GDI (under Wine): known
// pixels in and out, ownership of bitmaps and images, handles that are not bitmaps,
// and no GDI object left behind.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "process_counters.h"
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
Pixel PatternPixel(int32_t x, int32_t y) {
    return Pixel(0x40 + 16 * y) << 24 | Pixel(y * 37) << 16 | Pixel(x * 11) << 8 | Pixel(x ^ y);
}

std::vector<Pixel> Pattern(int32_t width, int32_t height) {
    std::vector<Pixel> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = PatternPixel(x, y);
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

// How a test bitmap is made. Each kind holds the same picture, stored in its own format.
enum class Maker {
    kCreateBitmap,      // CreateBitmap with bits of the kind's depth (rows word-aligned)
    kSection,           // CreateDIBSection, its memory written directly
    kDisplayBitmap,     // CreateCompatibleBitmap on the display, filled by SetDIBits
    kSelectedSection,   // a 32-bit DIB section, selected into a memory DC during the import
};

struct BitmapKind {
    const char* name;
    Maker maker;
    int bits;  // per pixel
    bool top_down;
    int32_t width, height;
};

// Every kind a host is likely to hold. Palette kinds (1, 4, 8 bits) have colour tables
// whose reserved bytes are 0xFF: GDI converts them to alpha 0 all the same.
const BitmapKind kBitmapKinds[] = {
    {"CreateBitmap, 32 bits", Maker::kCreateBitmap, 32, true, 7, 5},
    {"CreateBitmap, monochrome", Maker::kCreateBitmap, 1, true, 7, 5},
    {"display-format bitmap", Maker::kDisplayBitmap, 32, true, 7, 5},
    {"DIB section selected into a DC", Maker::kSelectedSection, 32, true, 7, 5},
    {"top-down DIB section, 32 bits", Maker::kSection, 32, true, 7, 5},
    {"bottom-up DIB section, 32 bits", Maker::kSection, 32, false, 7, 5},
    {"top-down DIB section, 24 bits", Maker::kSection, 24, true, 7, 5},
    {"bottom-up DIB section, 24 bits", Maker::kSection, 24, false, 7, 5},
    {"top-down DIB section, 16 bits", Maker::kSection, 16, true, 7, 5},
    {"bottom-up DIB section, 16 bits", Maker::kSection, 16, false, 7, 5},
    {"top-down DIB section, 8 bits", Maker::kSection, 8, true, 7, 5},
    {"bottom-up DIB section, 8 bits", Maker::kSection, 8, false, 7, 5},
    {"top-down DIB section, 4 bits", Maker::kSection, 4, true, 7, 5},
    {"bottom-up DIB section, 4 bits", Maker::kSection, 4, false, 7, 5},
    {"top-down DIB section, 1 bit", Maker::kSection, 1, true, 7, 5},
    {"bottom-up DIB section, 1 bit", Maker::kSection, 1, false, 7, 5},
    {"8000 x 8000 bottom-up DIB section, 8 bits", Maker::kSection, 8, false, 8000, 8000},
};

bool HasPalette(int bits) { return bits <= 8; }

// The colour-table index of pixel (x, y): every row differs from every other, even
// with two colours.
uint32_t PaletteIndex(int bits, int32_t x, int32_t y) {
    return (uint32_t(x) + 7u * uint32_t(y) + (x == y)) % (1u << bits);
}

// Colour-table entry i of a section; a monochrome DDB is black and white.
Pixel PaletteColour(const BitmapKind& kind, uint32_t i) {
    if (kind.maker == Maker::kCreateBitmap) return i ? 0xFFFFFFu : 0;
    return (i * 0x2F1D3Bu + 0x102030u) & 0xFFFFFFu;
}

// 5 bits widened to 8 the way GDI does it: the top bits repeated below.
uint32_t Widen5(uint32_t v) { return v << 3 | v >> 2; }

// The pixel of the picture at (x, y) as the kind stores it: a colour-table index, a
// 5-5-5 word, or the pattern's word (24 bits drop its alpha byte).
uint32_t Stored(const BitmapKind& kind, int32_t x, int32_t y) {
    const Pixel word = PatternPixel(x, y);
    if (HasPalette(kind.bits)) return PaletteIndex(kind.bits, x, y);
    if (kind.bits == 16) return (word >> 19 & 0x1F) << 10 | (word >> 11 & 0x1F) << 5 | (word >> 3 & 0x1F);
    if (kind.bits == 24) return word & 0xFFFFFFu;
    return word;
}

// What the import must give for pixel (x, y) of the kind: GDI's 32-bit reading of it.
Pixel Expected(const BitmapKind& kind, int32_t x, int32_t y) {
    const uint32_t stored = Stored(kind, x, y);
    if (HasPalette(kind.bits)) return PaletteColour(kind, stored);
    if (kind.bits == 16)
        return Widen5(stored >> 10 & 0x1F) << 16 | Widen5(stored >> 5 & 0x1F) << 8 | Widen5(stored & 0x1F);
    return stored;
}

std::vector<Pixel> ExpectedImage(const BitmapKind& kind) {
    std::vector<Pixel> pixels(size_t(kind.width) * size_t(kind.height));
    for (int32_t y = 0; y < kind.height; ++y)
        for (int32_t x = 0; x < kind.width; ++x)
            pixels[size_t(y) * size_t(kind.width) + size_t(x)] = Expected(kind, x, y);
    return pixels;
}

// Writes pixel x of a row of the given depth (below 8 bits, the first pixel in the
// top bits of a byte).
void StorePixel(unsigned char* row, int bits, int32_t x, uint32_t value) {
    const size_t at = size_t(x);
    switch (bits) {
        case 32: std::memcpy(row + 4 * at, &value, 4); break;
        case 24:
            row[3 * at] = uint8_t(value);
            row[3 * at + 1] = uint8_t(value >> 8);
            row[3 * at + 2] = uint8_t(value >> 16);
            break;
        case 16:
            row[2 * at] = uint8_t(value);
            row[2 * at + 1] = uint8_t(value >> 8);
            break;
        default: {
            const size_t bit = at * size_t(bits);
            const int shift = 8 - bits - int(bit % 8);
            const unsigned mask = (1u << bits) - 1;
            unsigned char& byte = row[bit / 8];
            byte = uint8_t((byte & ~(mask << shift)) | (value & mask) << shift);
        }
    }
}

void StorePicture(const BitmapKind& kind, unsigned char* memory, size_t stride, bool top_down) {
    for (int32_t y = 0; y < kind.height; ++y) {
        unsigned char* row = memory + size_t(top_down ? y : kind.height - 1 - y) * stride;
        for (int32_t x = 0; x < kind.width; ++x) StorePixel(row, kind.bits, x, Stored(kind, x, y));
    }
}

BitmapPtr MakeBitmap(const BitmapKind& kind) {
    const int32_t width = kind.width, height = kind.height;
    switch (kind.maker) {
        case Maker::kCreateBitmap: {
            const size_t stride = (size_t(width) * size_t(kind.bits) + 15) / 16 * 2;
            std::vector<unsigned char> bits(stride * size_t(height));
            StorePicture(kind, bits.data(), stride, true);
            return BitmapPtr(CreateBitmap(width, height, 1, UINT(kind.bits), bits.data()));
        }
        case Maker::kDisplayBitmap: {
            HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
            BitmapPtr bitmap(CreateCompatibleBitmap(display, width, height));
            const std::vector<Pixel> pattern = Pattern(width, height);
            BITMAPINFO info = TopDown32(width, height);
            SetDIBits(display, bitmap.get(), 0, UINT(height), pattern.data(), &info, DIB_RGB_COLORS);
            DeleteDC(display);
            return bitmap;
        }
        case Maker::kSection:
        case Maker::kSelectedSection: {
            std::vector<unsigned char> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
            info->bmiHeader = TopDown32(width, height).bmiHeader;
            info->bmiHeader.biBitCount = WORD(kind.bits);
            if (!kind.top_down) info->bmiHeader.biHeight = height;
            auto* colours = reinterpret_cast<RGBQUAD*>(storage.data() + sizeof(BITMAPINFOHEADER));
            for (uint32_t i = 0; HasPalette(kind.bits) && i < (1u << kind.bits); ++i) {
                const Pixel c = PaletteColour(kind, i);
                colours[i] = RGBQUAD{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0xFF};
            }
            void* memory = nullptr;
            BitmapPtr bitmap(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &memory, nullptr, 0));
            const size_t stride = (size_t(width) * size_t(kind.bits) + 31) / 32 * 4;
            if (bitmap != nullptr) StorePicture(kind, static_cast<unsigned char*>(memory), stride, kind.top_down);
            return bitmap;
        }
    }
    return nullptr;
}

// Compared here rather than as vectors: a wrong 8000 x 8000 image would print 64
// million words.
testing::AssertionResult SamePixels(const Pixel* got, const std::vector<Pixel>& expected, int32_t width) {
    for (size_t i = 0; i < expected.size(); ++i) {
        if (got[i] != expected[i]) {
            std::ostringstream what;
            what << "pixel (" << i % size_t(width) << ", " << i / size_t(width) << ") is 0x" << std::hex << got[i]
                 << ", not 0x" << expected[i];
            return testing::AssertionFailure() << what.str();
        }
    }
    return testing::AssertionSuccess();
}

class Gdi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The first display context makes GDI's stock objects; they stay for good.
        DeleteDC(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    }
};

TEST_F(Gdi, ImageFromBitmapHasItsSizeAndTopRowFirst) {
    for (const BitmapKind& kind : kBitmapKinds) {
        SCOPED_TRACE(kind.name);
        BitmapPtr bitmap = MakeBitmap(kind);
        ASSERT_NE(bitmap, nullptr);
        const std::vector<Pixel> expected = ExpectedImage(kind);
        HDC holder = nullptr;
        HGDIOBJ held = nullptr;
        if (kind.maker == Maker::kSelectedSection) {
            holder = CreateCompatibleDC(nullptr);
            held = SelectObject(holder, bitmap.get());
            EXPECT_NE(held, nullptr);
        }
        ImagePtr image(Quorvel_CreateFromHBITMAP(bitmap.get()));
        if (holder != nullptr) {
            SelectObject(holder, held);
            DeleteDC(holder);
        }
        ASSERT_NE(image, nullptr);
        const ImageSize size = Quorvel_GetDimensions(image.get());
        EXPECT_EQ(size.width, kind.width);
        EXPECT_EQ(size.height, kind.height);
        EXPECT_TRUE(SamePixels(Quorvel_GetPixels(image.get()), expected, kind.width));

        // The bitmap is still the caller's: unchanged, described as before, and free to
        // be selected (so the library left it selected nowhere), also once the image goes.
        image.reset();
        EXPECT_TRUE(SamePixels(ReadBitmap(bitmap.get(), kind.width, kind.height).data(), expected, kind.width))
            << "the bitmap changed";
        EXPECT_EQ(Describe(bitmap.get()).bmWidth, kind.width);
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

// A handle of any kind but a bitmap, with the type GDI reports for it (0: no object).
struct NotABitmap {
    std::string name;
    HGDIOBJ handle;
    DWORD type;
};

void Release(const NotABitmap& object) {
    switch (object.type) {
        case 0: break;
        case OBJ_DC:
        case OBJ_MEMDC: DeleteDC(static_cast<HDC>(object.handle)); break;
        case OBJ_METADC: DeleteMetaFile(CloseMetaFile(static_cast<HDC>(object.handle))); break;
        case OBJ_ENHMETADC: DeleteEnhMetaFile(CloseEnhMetaFile(static_cast<HDC>(object.handle))); break;
        case OBJ_METAFILE: DeleteMetaFile(static_cast<HMETAFILE>(object.handle)); break;
        case OBJ_ENHMETAFILE: DeleteEnhMetaFile(static_cast<HENHMETAFILE>(object.handle)); break;
        default: DeleteObject(object.handle); break;  // stock objects ignore it
    }
}

HFONT Font(int height, int width, int escapement) {
    return CreateFontA(height, width, escapement, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, nullptr);
}

// Every kind of GDI object a host might pass that is not a bitmap. Fonts and extended
// pens without style entries are the ones GetObjectA describes in as many bytes as a
// BITMAP: read as one, the width is the font's width or the pen's and the height the
// font's escapement or the pen's brush style (the system font read 7 x 0, the wide
// font and the hatched pen ask for more than the size rule allows).
std::vector<NotABitmap> EveryKindButBitmaps(HBITMAP pattern) {
    const LOGBRUSH solid{BS_SOLID, RGB(1, 2, 3), 0};
    const LOGBRUSH hatched{BS_HATCHED, RGB(1, 2, 3), HS_CROSS};
    const DWORD dashes[2] = {3, 1};
    const struct { WORD version, entries; PALETTEENTRY entry; } palette{0x300, 1, {1, 2, 3, 0}};
    std::vector<NotABitmap> kinds = {
        {"CreateFontA(12, 0, 0, ...)", Font(12, 0, 0), OBJ_FONT},
        {"CreateFontA(12, 40000, 40000, ...)", Font(12, 40000, 40000), OBJ_FONT},
        {"extended pen 5 wide", ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 5, &solid, 0, nullptr), OBJ_EXTPEN},
        {"extended pen 2000000000 wide", ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2000000000, &solid, 0, nullptr),
         OBJ_EXTPEN},
        {"extended pen 600000000 wide, hatched",
         ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 600000000, &hatched, 0, nullptr), OBJ_EXTPEN},
        {"extended pen with style entries", ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 5, &solid, 2, dashes),
         OBJ_EXTPEN},
        {"pen", CreatePen(PS_SOLID, 1, RGB(1, 2, 3)), OBJ_PEN},
        {"stock pen", GetStockObject(BLACK_PEN), OBJ_PEN},
        {"solid brush", CreateSolidBrush(RGB(1, 2, 3)), OBJ_BRUSH},
        {"hatched brush", CreateHatchBrush(HS_CROSS, RGB(1, 2, 3)), OBJ_BRUSH},
        {"pattern brush", CreatePatternBrush(pattern), OBJ_BRUSH},
        {"stock brush", GetStockObject(WHITE_BRUSH), OBJ_BRUSH},
        {"region", CreateRectRgn(0, 0, 4, 4), OBJ_REGION},
        {"palette", CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette)), OBJ_PAL},
        {"stock palette", GetStockObject(DEFAULT_PALETTE), OBJ_PAL},
        {"memory DC", CreateCompatibleDC(nullptr), OBJ_MEMDC},
        {"display DC", CreateDCA("DISPLAY", nullptr, nullptr, nullptr), OBJ_DC},
        {"metafile DC", CreateMetaFileA(nullptr), OBJ_METADC},
        {"metafile", CloseMetaFile(CreateMetaFileA(nullptr)), OBJ_METAFILE},
        {"enhanced metafile DC", CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr), OBJ_ENHMETADC},
        {"enhanced metafile", CloseEnhMetaFile(CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr)),
         OBJ_ENHMETAFILE},
        {"null", nullptr, 0},
    };
    for (int stock : {SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT,
                      OEM_FIXED_FONT, SYSTEM_FIXED_FONT})
        kinds.push_back({"stock font " + std::to_string(stock), GetStockObject(stock), OBJ_FONT});
    HBITMAP deleted = CreateBitmap(4, 4, 1, 32, nullptr);
    DeleteObject(deleted);
    kinds.push_back({"deleted bitmap", deleted, 0});
    for (uintptr_t value : {uintptr_t{0x12345678}, uintptr_t{0xDEADBEEF}, uintptr_t{0x7FFF0001}})
        kinds.push_back({"the value " + std::to_string(value), reinterpret_cast<HGDIOBJ>(value), 0});
    return kinds;
}

// Null for each, having made nothing: no image and no GDI object, not even for a moment.
TEST_F(Gdi, HandlesThatAreNotBitmapsGiveNull) {
    BitmapPtr pattern(CreateBitmap(8, 8, 1, 1, nullptr));
    const std::vector<NotABitmap> kinds = EveryKindButBitmaps(pattern.get());
    const GdiObjects before = LiveGdiObjects();
    const uint32_t table = GdiTableState();
    for (const NotABitmap& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(GetObjectType(kind.handle), kind.type) << "the case is not what it says";
        EXPECT_EQ(ImagePtr(Quorvel_CreateFromHBITMAP(static_cast<HBITMAP>(kind.handle))), nullptr);
        EXPECT_EQ(LiveGdiObjects(), before);
        EXPECT_EQ(GdiTableState(), table) << "a GDI object was made, even if deleted again";
    }
    for (const NotABitmap& kind : kinds) Release(kind);
}

// The library hands GDI an image's size as it is, and GDI answers a 0 side with its
// one stock 1 x 1 monochrome bitmap, shared by the whole process: deleting it does
// nothing, and it comes back in as a 1 x 1 image.
TEST_F(Gdi, ImagesWithoutPixelsBecomeTheStockBitmap) {
    const HBITMAP stock = CreateBitmap(0, 0, 1, 1, nullptr);
    ASSERT_NE(stock, nullptr);
    struct Size { int32_t width, height; };
    for (Size s : {Size{0, 0}, Size{0, 3}, Size{3, 0}, Size{-1, 0}}) {
        ImagePtr image(Quorvel_Create(nullptr, s.width, s.height));
        for (bool display : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height
                                            << (display ? " to display format" : " to 32 bits"));
            const GdiObjects before = LiveGdiObjects();
            const HBITMAP bitmap =
                display ? Quorvel_CreateCompatibleHBITMAP(image.get()) : Quorvel_CreateHBITMAP(image.get());
            EXPECT_EQ(bitmap, stock);
            EXPECT_EQ(LiveGdiObjects(), before);
            DeleteObject(bitmap);
            const BITMAP bm = Describe(stock);
            EXPECT_EQ(bm.bmWidth, 1);
            EXPECT_EQ(bm.bmHeight, 1);
            EXPECT_EQ(bm.bmBitsPixel, 1);
            ImagePtr back(Quorvel_CreateFromHBITMAP(bitmap));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(Quorvel_GetDimensions(back.get()).width, 1);
            EXPECT_EQ(Quorvel_GetDimensions(back.get()).height, 1);
        }
    }
}

TEST_F(Gdi, ConversionsLeaveNoGdiObjectBehind) {
    const std::vector<Pixel> pattern = Pattern(8, 8);
    ImagePtr image = Make(pattern, 8, 8);
    BitmapPtr source = MakeBitmap({"8 x 8 DIB section", Maker::kSection, 32, true, 8, 8});
    const GdiObjects before = LiveGdiObjects();
    for (int i = 0; i < 100; ++i) {
        Quorvel_Destroy(Quorvel_CreateFromHBITMAP(source.get()));
        DeleteObject(Quorvel_CreateHBITMAP(image.get()));
        DeleteObject(Quorvel_CreateCompatibleHBITMAP(image.get()));
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}

}  // namespace
#endif
