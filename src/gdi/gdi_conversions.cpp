// Conversions between images and GDI bitmaps. GDI does all the format work; the
// library describes its array as a top-down 32-bit DIB and hands it over as it is.
#include "gdi/gdi_conversions.h"

#include <cstring>
#include <memory>

namespace quorvel::gdi {

namespace {

// Platform calls are qualified: on Windows the GDI32 functions of the same names
// would otherwise be found too.

// The display device context of one conversion, deleted whichever way the call ends
// (bad_alloc included).
class DisplayContext {
public:
    DisplayContext() : dc_(gdi::CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayContext() {
        if (dc_ != nullptr) gdi::DeleteDC(dc_);
    }
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    explicit operator bool() const { return dc_ != nullptr; }
    DeviceContext get() const { return dc_; }

private:
    DeviceContext dc_;
};

}  // namespace

BitmapInfo TopDownHeader(int32_t width, int32_t height) {
    BitmapInfo info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Negated without overflow even for the most negative height (a size GDI never
    // reports, but the header is built before anything could reject it).
    info.bmiHeader.biHeight = static_cast<int32_t>(0u - static_cast<uint32_t>(height));
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = kBiRgb;
    return info;
}

namespace {

Image* ImageFromBitmap(Bitmap bitmap) {
    // The object's type first, before anything is obtained: GetObjectA's count alone
    // does not prove a bitmap, since a font and an extended pen without style entries
    // fill a whole BITMAP too, and their fields would be read as a size.
    if (gdi::GetObjectType(bitmap) != kObjBitmap) return nullptr;
    // Only a whole BITMAP is trusted: GDI answers 0 for a handle that went stale since.
    BitmapRecord record;
    if (gdi::GetObjectA(bitmap, sizeof record, &record) != int{sizeof record}) return nullptr;
    const int32_t width = record.bmWidth;
    const int32_t height = record.bmHeight;

    DisplayContext display;
    if (!display) return nullptr;
    BitmapInfo header = TopDownHeader(width, height);
    OwnedImage image(CreateUnfilledImage(width, height));
    const int rows = gdi::GetDIBits(display.get(), bitmap, 0, static_cast<unsigned>(height),
                               image->pixels, &header, kDibRgbColors);
    // Rows GDI did not write would reach the caller uninitialised. The count is
    // compared with the height: GDI reports 1 for some requests that copy nothing.
    if (HasPixels(width, height) && rows < height) return nullptr;
    return image.release();
}

Bitmap DisplayBitmapFromImage(const Image& image) {
    DisplayContext display;
    if (!display) return nullptr;
    const Bitmap bitmap = gdi::CreateCompatibleBitmap(display.get(), image.width, image.height);
    if (bitmap == nullptr) return nullptr;
    const BitmapInfo header = TopDownHeader(image.width, image.height);
    const int rows = gdi::SetDIBits(display.get(), bitmap, 0, static_cast<unsigned>(image.height),
                               image.pixels, &header, kDibRgbColors);
    if (HasPixels(image.width, image.height) && rows < image.height) {
        // A bitmap only partly filled is not the image: give it back, report failure.
        gdi::DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

}  // namespace

}  // namespace quorvel::gdi

extern "C" {

Image* QUORVEL_CALL Quorvel_CreateFromHBITMAP(quorvel::gdi::Bitmap bitmap) {
    return quorvel::gdi::ImageFromBitmap(bitmap);
}

quorvel::gdi::Bitmap QUORVEL_CALL Quorvel_CreateHBITMAP(const Image* image) {
    if (image == nullptr) return nullptr;
    // Whatever GDI answers, null included, is the caller's.
    return quorvel::gdi::CreateBitmap(image->width, image->height, 1, 32, image->pixels);
}

quorvel::gdi::Bitmap QUORVEL_CALL Quorvel_CreateCompatibleHBITMAP(const Image* image) {
    if (image == nullptr) return nullptr;
    return quorvel::gdi::DisplayBitmapFromImage(*image);
}

}  // extern "C"
