// A host that brings its own GDI bitmap into quorvel and takes a display-format copy
// back, as the README shows; also what a handle that is not a bitmap gives.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "quorvel.h"

// A display-format copy of the host's bitmap, made opaque on the way.
HBITMAP OpaqueDisplayCopy(HBITMAP source) {
    Image* image = Quorvel_CreateFromHBITMAP(source);  // source stays yours
    if (image == NULL) return NULL;                     // not a bitmap, or GDI failed
    const ImageSize size = Quorvel_GetDimensions(image);
    Pixel* pixels = Quorvel_GetPixels(image);
    for (int32_t i = 0; i < size.width * size.height; ++i) pixels[i] |= 0xFF000000u;
    HBITMAP copy = Quorvel_CreateCompatibleHBITMAP(image);  // yours: DeleteObject it
    Quorvel_Destroy(image);                                  // the copy does not need it
    return copy;
}

int main() {
    const int width = 32, height = 16;
    std::vector<Pixel> pattern(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pattern[y * width + x] = Pixel(y * 15) << 16 | Pixel(x * 7);
    HBITMAP source = CreateBitmap(width, height, 1, 32, pattern.data());

    HBITMAP copy = OpaqueDisplayCopy(source);
    DeleteObject(source);  // the copy is independent of it
    if (copy == NULL) {
        std::printf("no copy: WRONG\n");
        return 1;
    }
    std::vector<Pixel> back(width * height);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = CreateDCA("DISPLAY", NULL, NULL, NULL);
    GetDIBits(dc, copy, 0, height, back.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(copy);
    bool same = true;
    for (size_t i = 0; i < back.size(); ++i) same = same && (back[i] & 0xFFFFFFu) == pattern[i];
    std::printf("display copy of a %d x %d bitmap, top row first: %s\n", width, height,
                same ? "colours match" : "COLOURS DIFFER");

    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    const bool refused = Quorvel_CreateFromHBITMAP(reinterpret_cast<HBITMAP>(brush)) == NULL;
    DeleteObject(brush);
    std::printf("a brush passed as a bitmap: %s\n", refused ? "null" : "AN IMAGE: WRONG");
    return same && refused ? 0 : 1;
}
