// The three bitmap conversions. On Windows they are exports, declared in quorvel.h
// with HBITMAP. Natively there is no GDI for a host to use them with, so they stay
// inside the library (hidden from libquorvel.so) and take the stand-in's handles;
// tests reach them through this header.
#pragma once

#include "gdi/gdi_platform.h"
#include "image/image.h"

#if defined(_WIN32)
#define QUORVEL_GDI_API
#else
#define QUORVEL_GDI_API __attribute__((visibility("hidden")))
#endif

extern "C" {

QUORVEL_GDI_API Image* QUORVEL_CALL Quorvel_CreateFromHBITMAP(quorvel::gdi::Bitmap bitmap);
QUORVEL_GDI_API quorvel::gdi::Bitmap QUORVEL_CALL Quorvel_CreateHBITMAP(const Image* image);
QUORVEL_GDI_API quorvel::gdi::Bitmap QUORVEL_CALL Quorvel_CreateCompatibleHBITMAP(const Image* image);

}  // extern "C"

namespace quorvel::gdi {

// The description of the library's pixel arrays that GDI is given in both directions:
// 32 bits per pixel, uncompressed, top row first (negative height); every other byte 0.
BitmapInfo TopDownHeader(int32_t width, int32_t height);

}  // namespace quorvel::gdi
