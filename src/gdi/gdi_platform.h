// The platform layer under the bitmap conversions: the eight GDI operations they use,
// plus DeleteObject to give back a bitmap that failed to fill. On Windows this is
// GDI32 itself. Natively the library carries no GDI code: the tests link a software
// stand-in in its place (tests/support/gdi_standin/).
#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace quorvel::gdi {

#if defined(_WIN32)

using Bitmap = HBITMAP;
using DeviceContext = HDC;
using BitmapRecord = BITMAP;
using BitmapInfo = BITMAPINFO;

#else

// Opaque handles, as on Windows; only the stand-in knows what they stand for.
struct BitmapObject;
struct DeviceContextObject;
using Bitmap = BitmapObject*;
using DeviceContext = DeviceContextObject*;

// The layouts of 32-bit Windows, so that the conversions read and build the same
// bytes on both builds (bmBits is a 32-bit address there).
struct BitmapRecord {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    uint32_t bmBits;
};

struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct ColourEntry {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};

struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    ColourEntry bmiColors[1];
};

#endif

#if defined(_WIN64)
// bmBits is a 64-bit address, after 4 bytes of padding.
static_assert(sizeof(BitmapRecord) == 32, "GetObjectA fills 32 bytes for a bitmap");
#else
static_assert(sizeof(BitmapRecord) == 24, "GetObjectA fills 24 bytes for a bitmap");
#endif
static_assert(sizeof(BitmapInfo) == 44, "a header and one colour entry");

constexpr uint32_t kBiRgb = 0;          // uncompressed
constexpr uint32_t kDibRgbColors = 0;   // colour table holds RGB values
constexpr uint32_t kObjBitmap = 7;      // GetObjectType's answer for a bitmap

// Same arguments, in the same order, and same results as the GDI32 functions.
uint32_t GetObjectType(Bitmap handle);
int GetObjectA(Bitmap bitmap, int size, void* buffer);
DeviceContext CreateDCA(const char* driver, const char* device, const char* port,
                        const void* mode);
int DeleteDC(DeviceContext dc);
int GetDIBits(DeviceContext dc, Bitmap bitmap, unsigned start, unsigned lines, void* bits,
              BitmapInfo* info, unsigned usage);
int SetDIBits(DeviceContext dc, Bitmap bitmap, unsigned start, unsigned lines, const void* bits,
              const BitmapInfo* info, unsigned usage);
Bitmap CreateBitmap(int width, int height, unsigned planes, unsigned bits_per_pixel,
                    const void* bits);
Bitmap CreateCompatibleBitmap(DeviceContext dc, int width, int height);
int DeleteObject(Bitmap bitmap);

}  // namespace quorvel::gdi
