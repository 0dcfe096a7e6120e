// The three bitmap conversions over the GDI stand-in, with random sizes and any of its
// operations failing: a failure shows only as null (or "bad allocation" for a bitmap
// whose size breaks the size rule), no device context stays open, no GDI object leaks,
// and whatever succeeds carries the pixels unchanged, top row first.
#include "fuzz_support.h"
#include "gdi/gdi_conversions.h"
#include "gdi_standin/gdi_standin.h"

using namespace quorvel_fuzz;
namespace gdi = quorvel::gdi;
using gdi::standin::Operation;

namespace {

// Pixels of a bitmap as the stand-in holds them (read with no fault armed).
std::vector<Pixel> PixelsOfBitmap(gdi::Bitmap bitmap, int32_t width, int32_t height) {
    std::vector<Pixel> pixels(CountOf(width, height));
    gdi::DeviceContext dc = gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    gdi::BitmapInfo header = gdi::TopDownHeader(width, height);
    gdi::GetDIBits(dc, bitmap, 0, static_cast<unsigned>(height), pixels.data(), &header, gdi::kDibRgbColors);
    gdi::DeleteDC(dc);
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    int32_t width, height;
    input.SizePair(width, height);
    const uint8_t call = input.Byte() % 3;
    const uint8_t failing = input.Byte();   // one bit per operation
    const uint8_t limit = input.Byte();     // rows GDI transfers, when below 64
    const bool fill_first = input.Bool();
    const std::vector<Pixel> pixels = input.Pixels(CountOf(width, height));

    gdi::standin::Reset();
    const int objects = gdi::standin::Recorded().live_objects;
    const bool huge = BreaksSizeRule(width, height);
    // The caller's objects are made before any fault is armed.
    gdi::Bitmap bitmap = nullptr;
    Image* image = nullptr;
    if (call == 0) {
        bitmap = huge || !fill_first ? gdi::standin::CreateBitmapWithoutPixels(width, height)
                                     : gdi::CreateBitmap(width, height, 1, 32, pixels.data());
    } else if (!huge) {
        image = Quorvel_Create(pixels.data(), width, height);
    }
    // GDI decides a bitmap's size (0 becomes 1, as for its stock bitmap): the image takes
    // what GetObjectA reports.
    gdi::BitmapRecord record{};
    if (bitmap != nullptr) gdi::GetObjectA(bitmap, sizeof record, &record);
    bool any_failure = false;
    for (int op = 0; op < gdi::standin::kOperationCount; ++op) {
        if (failing & (1u << op)) {
            gdi::standin::Fail(static_cast<Operation>(op));
            any_failure = true;
        }
    }
    if (limit < 64) gdi::standin::LimitTransferRows(limit);
    const bool delete_dc_fails = failing & (1u << static_cast<int>(Operation::kDeleteDC));
    const bool rows_short = limit < 64 && limit < (call == 0 ? record.bmHeight : height);

    if (call == 0) {
        Image* made = nullptr;
        bool threw = false;
        try {
            made = Quorvel_CreateFromHBITMAP(bitmap);
        } catch (const std::bad_alloc& e) {
            FUZZ_CHECK(std::string_view(e.what()) == "bad allocation");
            threw = true;
        }
        if (threw) FUZZ_CHECK(BreaksSizeRule(record.bmWidth, record.bmHeight));
        if (made != nullptr) {
            const ImageSize s = Quorvel_GetDimensions(made);
            FUZZ_CHECK(s.width == record.bmWidth && s.height == record.bmHeight);
            if (fill_first && !huge) {
                gdi::standin::Reset();
                FUZZ_CHECK(Capture(made).pixels == PixelsOfBitmap(bitmap, s.width, s.height));
            }
        } else if (!threw && bitmap != nullptr && !BreaksSizeRule(record.bmWidth, record.bmHeight)) {
            // Null only when GDI failed, or had no pixels to give.
            FUZZ_CHECK(any_failure || rows_short || !fill_first);
        }
        Quorvel_Destroy(made);
    } else {
        gdi::Bitmap made = call == 1 ? Quorvel_CreateHBITMAP(image) : Quorvel_CreateCompatibleHBITMAP(image);
        if (image == nullptr) FUZZ_CHECK(made == nullptr);
        if (made != nullptr) {
            gdi::standin::Reset();
            FUZZ_CHECK(Capture(image).pixels == pixels);
            if (CountOf(width, height) != 0) FUZZ_CHECK(PixelsOfBitmap(made, width, height) == pixels);
            gdi::DeleteObject(made);
        } else if (CountOf(width, height) != 0 && !any_failure && !rows_short) {
            // (GDI may refuse images without pixels, such as 0 x -2^31.)
            FUZZ_CHECK(false && "a conversion failed with no GDI failure");
        }
    }
    if (!delete_dc_fails) FUZZ_CHECK(gdi::standin::Recorded().open_dcs == 0);
    gdi::standin::Reset();
    if (bitmap != nullptr) gdi::DeleteObject(bitmap);
    Quorvel_Destroy(image);
    FUZZ_CHECK(gdi::standin::Recorded().live_objects == objects);
    return 0;
}
