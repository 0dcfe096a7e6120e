// On Windows the platform layer is GDI32: each operation passes straight through.
#include "gdi/gdi_platform.h"

namespace quorvel::gdi {

static_assert(kBiRgb == BI_RGB && kDibRgbColors == DIB_RGB_COLORS && kObjBitmap == OBJ_BITMAP,
              "GDI's own constants");

uint32_t GetObjectType(Bitmap handle) { return ::GetObjectType(handle); }

int GetObjectA(Bitmap bitmap, int size, void* buffer) { return ::GetObjectA(bitmap, size, buffer); }

DeviceContext CreateDCA(const char* driver, const char* device, const char* port,
                        const void* mode) {
    return ::CreateDCA(driver, device, port, static_cast<const DEVMODEA*>(mode));
}

int DeleteDC(DeviceContext dc) { return ::DeleteDC(dc); }

int GetDIBits(DeviceContext dc, Bitmap bitmap, unsigned start, unsigned lines, void* bits,
              BitmapInfo* info, unsigned usage) {
    return ::GetDIBits(dc, bitmap, start, lines, bits, info, usage);
}

int SetDIBits(DeviceContext dc, Bitmap bitmap, unsigned start, unsigned lines, const void* bits,
              const BitmapInfo* info, unsigned usage) {
    return ::SetDIBits(dc, bitmap, start, lines, bits, info, usage);
}

Bitmap CreateBitmap(int width, int height, unsigned planes, unsigned bits_per_pixel,
                    const void* bits) {
    return ::CreateBitmap(width, height, planes, bits_per_pixel, bits);
}

Bitmap CreateCompatibleBitmap(DeviceContext dc, int width, int height) {
    return ::CreateCompatibleBitmap(dc, width, height);
}

int DeleteObject(Bitmap bitmap) { return ::DeleteObject(bitmap); }

}  // namespace quorvel::gdi
