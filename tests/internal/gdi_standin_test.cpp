// The bitmap conversions over the native GDI stand-in: what they pass to each GDI
// operation, that every failure shows as null with nothing left behind, and that the
// display device context goes whichever way a call ends.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gdi/gdi_conversions.h"
#include "gdi/gdi_standin.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace quorvel::gdi;
using quorvel_test::ImagePtr;
using quorvel_test::PixelsOf;
using standin::Operation;

namespace {

// Bytes held on the heap. Only AddressSanitizer counts them exactly (glibc keeps freed
// blocks in per-thread caches that still look used), so the balance is checked in the
// sanitizer build and reads 0 elsewhere.
size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

struct BitmapDeleter {
    void operator()(BitmapObject* bitmap) const { DeleteObject(bitmap); }
};
using BitmapPtr = std::unique_ptr<BitmapObject, BitmapDeleter>;

// Every row differs from every other, so a flipped or shifted row shows.
std::vector<Pixel> Pattern(int32_t width, int32_t height) {
    std::vector<Pixel> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0x80000000u | Pixel(y) << 12 | Pixel(x);
    return pixels;
}

BitmapPtr MakeBitmap(const std::vector<Pixel>& pixels, int32_t width, int32_t height) {
    return BitmapPtr(CreateBitmap(width, height, 1, 32, pixels.data()));
}

// A bitmap's pixels, top row first, read through the stand-in.
std::vector<Pixel> BitmapPixels(Bitmap bitmap, int32_t width, int32_t height) {
    std::vector<Pixel> pixels(size_t(width) * size_t(height));
    DeviceContext dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    BitmapInfo header = TopDownHeader(width, height);
    const int rows = GetDIBits(dc, bitmap, 0, unsigned(height), pixels.data(), &header, kDibRgbColors);
    DeleteDC(dc);
    EXPECT_EQ(rows, height);
    return pixels;
}

class GdiStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        standin::Reset();
        objects_ = standin::Recorded().live_objects;
    }
    void TearDown() override {
        EXPECT_EQ(standin::Recorded().open_dcs, 0) << "a device context survived";
        EXPECT_EQ(standin::Recorded().live_objects, objects_) << "a GDI object leaked";
        standin::Reset();
    }
    int objects_ = 0;
};

TEST_F(GdiStandIn, ImageFromBitmapHasItsSizeAndTopRowFirst) {
    struct Size { int32_t width, height; };
    for (Size s : {Size{1, 1}, Size{3, 2}, Size{1, 9}, Size{17, 5}}) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        const std::vector<Pixel> pattern = Pattern(s.width, s.height);
        BitmapPtr bitmap = MakeBitmap(pattern, s.width, s.height);
        ImagePtr image(Quorvel_CreateFromHBITMAP(bitmap.get()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Quorvel_GetDimensions(image.get()).width, s.width);
        EXPECT_EQ(Quorvel_GetDimensions(image.get()).height, s.height);
        EXPECT_EQ(PixelsOf(image.get()), pattern);
        image.reset();
        EXPECT_EQ(BitmapPixels(bitmap.get(), s.width, s.height), pattern) << "the caller's bitmap changed";
    }
}

TEST_F(GdiStandIn, BitmapsFromImagesHoldItsPixelsAndOutliveIt) {
    const std::vector<Pixel> pattern = Pattern(6, 4);
    ImagePtr image = quorvel_test::Make(pattern, 6, 4);
    BitmapPtr direct(Quorvel_CreateHBITMAP(image.get()));
    BitmapPtr display(Quorvel_CreateCompatibleHBITMAP(image.get()));
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(display, nullptr);
    Quorvel_GetPixels(image.get())[0] = 0;  // no link remains between image and bitmaps
    image.reset();
    EXPECT_EQ(BitmapPixels(direct.get(), 6, 4), pattern);
    EXPECT_EQ(BitmapPixels(display.get(), 6, 4), pattern);

    ImagePtr back(Quorvel_CreateFromHBITMAP(display.get()));
    display.reset();
    EXPECT_EQ(PixelsOf(back.get()), pattern);
}

// What each conversion hands GDI: the arguments and the header, byte for byte.
TEST_F(GdiStandIn, PassesExactlyTheFixedArguments) {
    BitmapInfo expected;
    std::memset(&expected, 0, sizeof expected);
    expected.bmiHeader.biSize = 40;
    expected.bmiHeader.biWidth = 5;
    expected.bmiHeader.biHeight = -3;
    expected.bmiHeader.biPlanes = 1;
    expected.bmiHeader.biBitCount = 32;
    expected.bmiHeader.biCompression = 0;

    const std::vector<Pixel> pattern = Pattern(5, 3);
    BitmapPtr bitmap = MakeBitmap(pattern, 5, 3);
    standin::Reset();
    ImagePtr image(Quorvel_CreateFromHBITMAP(bitmap.get()));
    standin::Record r = standin::Recorded();
    EXPECT_EQ(r.get_object_size, 24);
    EXPECT_EQ(r.dc_driver, "DISPLAY");
    EXPECT_TRUE(r.dc_other_arguments_null);
    EXPECT_EQ(r.start, 0u);
    EXPECT_EQ(r.lines, 3u);
    EXPECT_EQ(r.usage, kDibRgbColors);
    EXPECT_EQ(r.bits, Quorvel_GetPixels(image.get()));
    EXPECT_EQ(std::memcmp(&r.header, &expected, sizeof expected), 0) << "GetDIBits header";

    standin::Reset();
    BitmapPtr display(Quorvel_CreateCompatibleHBITMAP(image.get()));
    r = standin::Recorded();
    EXPECT_EQ(r.dc_driver, "DISPLAY");
    EXPECT_TRUE(r.dc_other_arguments_null);
    EXPECT_EQ(r.create_width, 5);
    EXPECT_EQ(r.create_height, 3);
    EXPECT_EQ(r.start, 0u);
    EXPECT_EQ(r.lines, 3u);
    EXPECT_EQ(r.usage, kDibRgbColors);
    EXPECT_EQ(r.bits, Quorvel_GetPixels(image.get()));
    EXPECT_EQ(std::memcmp(&r.header, &expected, sizeof expected), 0) << "SetDIBits header";

    standin::Reset();
    BitmapPtr direct(Quorvel_CreateHBITMAP(image.get()));
    r = standin::Recorded();
    EXPECT_EQ(r.create_width, 5);
    EXPECT_EQ(r.create_height, 3);
    EXPECT_EQ(r.create_planes, 1u);
    EXPECT_EQ(r.create_bits_per_pixel, 32u);
    EXPECT_EQ(r.create_bits, Quorvel_GetPixels(image.get()));
    EXPECT_EQ(r.dcs_created, 0) << "CreateBitmap needs no device context";
}

enum class Conversion { kFromBitmap, kDirect, kDisplay };
const char* Name(Conversion c) {
    return c == Conversion::kFromBitmap ? "CreateFromHBITMAP"
         : c == Conversion::kDirect     ? "CreateHBITMAP"
                                        : "CreateCompatibleHBITMAP";
}

// Runs one conversion of a 4 x 3 image or bitmap; returns whether it gave a result
// (which it then releases).
bool Convert(Conversion conversion, Bitmap bitmap, const Image* image) {
    switch (conversion) {
    case Conversion::kFromBitmap: {
        Image* result = Quorvel_CreateFromHBITMAP(bitmap);
        Quorvel_Destroy(result);
        return result != nullptr;
    }
    case Conversion::kDirect:
        return BitmapPtr(Quorvel_CreateHBITMAP(image)) != nullptr;
    case Conversion::kDisplay:
        return BitmapPtr(Quorvel_CreateCompatibleHBITMAP(image)) != nullptr;
    }
    return false;
}

// Every conversion with each of the seven operations failing in turn: only a failure
// the conversion depends on gives null, every device context opened is deleted (or
// its deletion tried, when DeleteDC is what fails), and nothing leaks.
TEST_F(GdiStandIn, AnyFailingOperationLeavesNothingBehind) {
    struct Case {
        Conversion conversion;
        std::vector<Operation> fatal;  // operations whose failure must give null
    };
    const Case cases[] = {
        {Conversion::kFromBitmap, {Operation::kGetObjectA, Operation::kCreateDCA, Operation::kGetDIBits}},
        {Conversion::kDirect, {Operation::kCreateBitmap}},
        {Conversion::kDisplay,
         {Operation::kCreateDCA, Operation::kCreateCompatibleBitmap, Operation::kSetDIBits}},
    };
    const std::vector<Pixel> pattern = Pattern(4, 3);
    BitmapPtr bitmap = MakeBitmap(pattern, 4, 3);
    ImagePtr image = quorvel_test::Make(pattern, 4, 3);
    const int objects = standin::Recorded().live_objects;

    for (const Case& c : cases) {
        for (int op = 0; op < standin::kOperationCount; ++op) {
            const Operation failing = static_cast<Operation>(op);
            SCOPED_TRACE(testing::Message() << Name(c.conversion) << " with "
                                            << standin::OperationName(failing) << " failing");
            const bool fatal = std::find(c.fatal.begin(), c.fatal.end(), failing) != c.fatal.end();
            standin::Reset();
            standin::Fail(failing);
            const size_t heap = HeapBytes();
            EXPECT_EQ(Convert(c.conversion, bitmap.get(), image.get()), !fatal);
            const standin::Record r = standin::Recorded();
            standin::Reset();  // forgets a context whose deletion failed, and its memory
            EXPECT_EQ(HeapBytes(), heap) << "memory leaked";
            EXPECT_EQ(r.live_objects, objects) << "a bitmap leaked";
            EXPECT_EQ(r.dc_deletions_attempted, r.dcs_created);
            if (failing != Operation::kDeleteDC) {
                EXPECT_EQ(r.open_dcs, 0);
            }
            if (c.conversion == Conversion::kDirect) {
                EXPECT_EQ(r.dcs_created, 0);
            }
        }
    }
}

// GDI copying fewer rows than asked (real GDI answers 1 for some requests that copy
// nothing) must not hand back a partly written image or a partly filled bitmap.
TEST_F(GdiStandIn, FewerRowsThanTheHeightGiveNull) {
    const std::vector<Pixel> pattern = Pattern(3, 4);
    BitmapPtr bitmap = MakeBitmap(pattern, 3, 4);
    ImagePtr image = quorvel_test::Make(pattern, 3, 4);
    const int objects = standin::Recorded().live_objects;
    for (int rows : {0, 1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << rows << " of 4 rows transferred");
        standin::Reset();
        standin::LimitTransferRows(rows);
        const size_t heap = HeapBytes();
        EXPECT_EQ(Convert(Conversion::kFromBitmap, bitmap.get(), nullptr), rows == 4);
        EXPECT_EQ(Convert(Conversion::kDisplay, nullptr, image.get()), rows == 4);
        EXPECT_EQ(HeapBytes(), heap);
        EXPECT_EQ(standin::Recorded().live_objects, objects) << "the partly filled bitmap was kept";
        EXPECT_EQ(standin::Recorded().open_dcs, 0);
    }
}

// With no pixels there are no rows to miss: the image has the bitmap's size even
// though GDI reports nothing copied.
TEST_F(GdiStandIn, BitmapsWithoutPixelsGiveImagesOfTheirSize) {
    struct Size { int32_t width, height; };
    for (Size s : {Size{0, 5}, Size{5, 0}, Size{0, 0}}) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        BitmapPtr bitmap(standin::CreateBitmapWithoutPixels(s.width, s.height));
        ImagePtr image(Quorvel_CreateFromHBITMAP(bitmap.get()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Quorvel_GetDimensions(image.get()).width, s.width);
        EXPECT_EQ(Quorvel_GetDimensions(image.get()).height, s.height);
        EXPECT_NE(BitmapPtr(Quorvel_CreateCompatibleHBITMAP(image.get())), nullptr);
    }
}

TEST_F(GdiStandIn, HandlesThatAreNotBitmapsGiveNullWithoutADeviceContext) {
    BitmapPtr brush(standin::CreateBrush());
    Bitmap deleted = CreateBitmap(2, 2, 1, 32, nullptr);
    DeleteObject(deleted);
    for (Bitmap handle : {brush.get(), deleted, Bitmap{nullptr}}) {
        standin::Reset();
        const size_t heap = HeapBytes();
        EXPECT_EQ(Quorvel_CreateFromHBITMAP(handle), nullptr);
        EXPECT_EQ(HeapBytes(), heap);
        EXPECT_EQ(standin::Recorded().calls[int(Operation::kGetObjectA)], 1);
        EXPECT_EQ(standin::Recorded().dcs_created, 0);
    }
}

TEST_F(GdiStandIn, NullImagesCallNoGdi) {
    EXPECT_EQ(Quorvel_CreateHBITMAP(nullptr), nullptr);
    EXPECT_EQ(Quorvel_CreateCompatibleHBITMAP(nullptr), nullptr);
    const standin::Record r = standin::Recorded();
    for (int op = 0; op < standin::kOperationCount; ++op)
        EXPECT_EQ(r.calls[op], 0) << standin::OperationName(static_cast<Operation>(op));
}

// Sizes beyond the size rule end the call with "bad allocation" after the display
// device context was opened; it must still be deleted, and the record released.
TEST_F(GdiStandIn, TooLargeBitmapRaisesBadAllocationWithTheContextDeleted) {
    struct Size { int32_t width, height; };
    for (Size s : {Size{32768, 32768}, Size{65536, 65537}, Size{-1, 5}, Size{5, -1},
                   Size{INT32_MAX, INT32_MAX}}) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        BitmapPtr bitmap(standin::CreateBitmapWithoutPixels(s.width, s.height));
        standin::Reset();
        const size_t heap = HeapBytes();
        try {
            Image* image = Quorvel_CreateFromHBITMAP(bitmap.get());
            Quorvel_Destroy(image);
            ADD_FAILURE() << "no exception";
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "bad allocation");
        }
        EXPECT_EQ(HeapBytes(), heap);
        const standin::Record r = standin::Recorded();
        EXPECT_EQ(r.dcs_created, 1);
        EXPECT_EQ(r.open_dcs, 0);
        EXPECT_EQ(r.calls[int(Operation::kGetDIBits)], 0);
    }
}

}  // namespace
#endif
