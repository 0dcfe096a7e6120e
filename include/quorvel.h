/*
 * quorvel.h - exact, fast 32-bit BGRA images in process memory.
 * Copyright (c) 2026 the Quorvel authors. MIT licence: see LICENSE.
 *
 * Conventions
 *   - Every function uses the C calling convention (__cdecl on Windows: the caller
 *     pops the arguments) and is exported by its undecorated name. ImageSize comes
 *     back by value in EAX:EDX on 32-bit Windows. A 4-byte aligned stack suffices.
 *   - Linking: libquorvel.dll.a with mingw-w64, quorvel.lib with other Windows linkers,
 *     -lquorvel (or pkg-config quorvel) elsewhere; CMake: find_package(Quorvel) and
 *     the target Quorvel::quorvel. On Windows the same import libraries serve
 *     bin/self-contained/quorvel.dll, which has the GCC runtime linked in and needs no
 *     other DLL (target Quorvel::quorvel_self_contained). The static library, libquorvel.a,
 *     takes the same declarations, with no macro to define.
 *   - Images are opaque handles. Every image a call returns belongs to the caller,
 *     who releases it exactly once with Quorvel_Destroy. Arrays passed in are copied,
 *     never kept. Bitmaps returned by the GDI functions belong to the caller, who
 *     deletes them with DeleteObject.
 *   - Out of memory, and a pixel array of 2^30 pixels or more (or a negative or
 *     overflowing width x height), end the call with a C++ std::bad_alloc whose
 *     what() is "bad allocation". This is the exception boundary: only a C++ host
 *     built with the same toolchain and its shared runtime (libgcc_s_dw2-1.dll,
 *     libstdc++-6.dll on Windows) can catch it; in any other host (C, another
 *     compiler, a static runtime) such a failure terminates the process, so those
 *     hosts keep images below 2^30 pixels. Nothing else is ever reported: there are
 *     no error codes.
 *   - A Pixel read as an integer is 0xAARRGGBB; in memory the bytes are blue, green,
 *     red, alpha: one pixel of a 32-bit top-down DIB. Rows are stored top row first
 *     with no gap between them.
 */
#ifndef QUORVEL_H
#define QUORVEL_H

#include <stdint.h>

/* This release; the DLL's version resource and the CMake package say the same. */
#define QUORVEL_VERSION_MAJOR 1
#define QUORVEL_VERSION_MINOR 2
#define QUORVEL_VERSION_PATCH 0
#define QUORVEL_VERSION_STRING "1.2.0"
/* major * 10000 + minor * 100 + patch, for #if QUORVEL_VERSION_NUMBER >= 10100 */
#define QUORVEL_VERSION_NUMBER 10200

#if defined(_WIN32)
#  define QUORVEL_CALL __cdecl
/* No __declspec(dllimport): the import libraries carry a stub for every function, so
 * these declarations serve a link with either DLL and one with the static library
 * alike, and a host defines nothing for either. (The .def file exports them.) */
#  define QUORVEL_API
#else
#  define QUORVEL_CALL
#  define QUORVEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One pixel: 0xAARRGGBB as an integer; blue, green, red, alpha in memory. */
typedef uint32_t Pixel;

/* An image handle; the record behind it is the library's own. Null means no image. */
typedef struct Image Image;

/* Width and height of an image, returned by value. */
typedef struct ImageSize {
    int32_t width;
    int32_t height;
} ImageSize;

#define QUORVEL_RESIZE_NEAREST 1
#define QUORVEL_RESIZE_INTERPOLATED 2

/* New image holding a copy of width x height words from pixels (which may be null when
 * the count is 0); never null. The caller's array stays the caller's. */
QUORVEL_API Image* QUORVEL_CALL Quorvel_Create(const Pixel* pixels, int32_t width, int32_t height);

/* New image with the same size and pixels as image; null for a null image. */
QUORVEL_API Image* QUORVEL_CALL Quorvel_CreateCopy(const Image* image);

/* Releases image and its pixels; null does nothing. */
QUORVEL_API void QUORVEL_CALL Quorvel_Destroy(Image* image);

/* The image's own pixel array, lent until the image is released; null for null. */
QUORVEL_API Pixel* QUORVEL_CALL Quorvel_GetPixels(const Image* image);

/* Width and height of image; {0, 0} for null. */
QUORVEL_API ImageSize QUORVEL_CALL Quorvel_GetDimensions(const Image* image);

/* New width x height image, point-sampled from image with its corners pinned; never null. */
QUORVEL_API Image* QUORVEL_CALL Quorvel_Resize(const Image* image, int32_t width, int32_t height);

/* New width x height image by mode (QUORVEL_RESIZE_NEAREST or QUORVEL_RESIZE_INTERPOLATED);
 * null for any other mode. */
QUORVEL_API Image* QUORVEL_CALL Quorvel_ResizeEx(const Image* image, int32_t width, int32_t height,
                                                 int32_t mode);

/* Copies source into destination with its top-left pixel at column x, row y, cut to the
 * destination; both stay the caller's. */
QUORVEL_API void QUORVEL_CALL Quorvel_BitBlt(const Image* source, Image* destination, int32_t x,
                                             int32_t y);

/* Blends premultiplied source over destination at column x, row y (source-over), cut to
 * the destination; both stay the caller's. */
QUORVEL_API void QUORVEL_CALL Quorvel_AlphaBlend(const Image* source, Image* destination,
                                                 int32_t x, int32_t y);

/* Reverses the order of image's rows in place; null does nothing. */
QUORVEL_API void QUORVEL_CALL Quorvel_FlipHorizontal(Image* image);

#if defined(_WIN32)
/* GDI's bitmap handle, the type windows.h gives HBITMAP (by default, STRICT), declared
 * here so that the header needs no Windows headers: a host compiled without them (clang
 * for Microsoft's ABI with no SDK, say) can include it. A host that defines NO_STRICT
 * casts its HBITMAP in C++. */
struct HBITMAP__;

/* New image from a GDI bitmap, top row first; the bitmap stays the caller's. Null when
 * bitmap is not a bitmap or GDI cannot convert it. */
QUORVEL_API Image* QUORVEL_CALL Quorvel_CreateFromHBITMAP(struct HBITMAP__* bitmap);

/* New 32-bit bitmap made by CreateBitmap from image's pixels, or null; the caller deletes
 * it with DeleteObject. */
QUORVEL_API struct HBITMAP__* QUORVEL_CALL Quorvel_CreateHBITMAP(const Image* image);

/* New bitmap in the display's format holding image's pixels, or null; the caller deletes
 * it with DeleteObject. */
QUORVEL_API struct HBITMAP__* QUORVEL_CALL Quorvel_CreateCompatibleHBITMAP(const Image* image);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_H */
