// The road a GDI host takes through the library to draw a scaled, translucent picture:
// it draws a picture of its own into a DIB section, imports it, resizes it both ways,
// blends it over a background made from its own pixels, flips a copy, hands the result
// back to GDI as a display-format bitmap and reads that back to check it, then releases
// everything. Every step prints its time; every stage is written as a PNG into the
// folder given (default: the current folder).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.h"
#include "quorvel.h"

namespace {

constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 160;
constexpr int kResizedWidth = 384;  // 1.5 times the picture
constexpr int kResizedHeight = 240;
constexpr int kBackgroundWidth = 640;
constexpr int kBackgroundHeight = 360;
constexpr int kBlendX = 128;
constexpr int kBlendY = 60;

// Times one step at a time and prints it; integer arithmetic only.
class StepClock {
  public:
    StepClock() { QueryPerformanceFrequency(&frequency_); }
    void Start() { QueryPerformanceCounter(&start_); }
    void Print(const char* step) const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const unsigned long micros =
            static_cast<unsigned long>((now.QuadPart - start_.QuadPart) * 1000000 / frequency_.QuadPart);
        std::printf("  %-64s %6lu.%03lu ms\n", step, micros / 1000, micros % 1000);
    }

  private:
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};

Pixel Opaque(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// Straight colour and coverage to a premultiplied pixel.
Pixel Premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
    auto scale = [a](unsigned c) { return (c * a + 127) / 255; };
    return a << 24 | scale(r) << 16 | scale(g) << 8 | scale(b);
}

// Premultiplied source-over, per channel: s + d * (255 - source alpha) / 255.
Pixel Over(Pixel source, Pixel destination) {
    const unsigned keep = 255 - (source >> 24);
    Pixel result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned s = (source >> shift) & 0xFF;
        const unsigned d = (destination >> shift) & 0xFF;
        result |= Pixel(s + (d * keep + 127) / 255) << shift;
    }
    return result;
}

void Disc(Pixel* pixels, int cx, int cy, int radius, Pixel colour) {
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight) continue;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            Pixel& p = pixels[y * kPictureWidth + x];
            p = Over(colour, p);
        }
    }
}

// The test picture, drawn into a top-down 32-bit DIB section: a colour gradient with a
// GDI line and label, a grey wedge, a checkerboard, and translucent discs over both
// opaque and fully transparent ground.
HBITMAP DrawTestPicture() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPictureWidth;
    info.bmiHeader.biHeight = -kPictureHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr) return nullptr;
    Pixel* pixels = static_cast<Pixel*>(bits);

    const int half_width = 160, half_height = 80;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            Pixel p = 0;  // transparent
            if (x < half_width && y < half_height) {
                const unsigned r = x * 255 / (half_width - 1), g = y * 255 / (half_height - 1);
                p = Opaque(r, g, 255 - r);
            } else if (x < half_width) {
                const unsigned grey = (x / 20) * 255 / 7;
                p = Opaque(grey, grey, grey);
            } else if (y < half_height) {
                p = ((x / 8 + y / 8) % 2) ? Opaque(255, 255, 255) : Opaque(0, 0, 0);
            }
            pixels[y * kPictureWidth + x] = p;
        }
    }

    // GDI draws with alpha 0; the opaque ground gets its alpha back afterwards.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old_bitmap = SelectObject(dc, dib);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, 4, half_height - 4, nullptr);
    LineTo(dc, half_width - 4, 4);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 8, 8, "Quorvel", 7);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    GdiFlush();
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            if (x < half_width || y < half_height) pixels[y * kPictureWidth + x] |= 0xFF000000u;
        }
    }

    Disc(pixels, 190, 110, 26, Premultiplied(255, 0, 0, 160));
    Disc(pixels, 222, 110, 26, Premultiplied(0, 255, 0, 160));
    Disc(pixels, 206, 136, 26, Premultiplied(0, 0, 255, 160));
    Disc(pixels, half_width, half_height, 30, Premultiplied(255, 255, 255, 96));
    return dib;
}

// The host's own background: a vertical gradient crossed by diagonal stripes.
std::vector<Pixel> BackgroundPixels() {
    std::vector<Pixel> pixels(size_t(kBackgroundWidth) * kBackgroundHeight);
    for (int y = 0; y < kBackgroundHeight; ++y) {
        for (int x = 0; x < kBackgroundWidth; ++x) {
            unsigned r = 40 + y * 60 / kBackgroundHeight, g = 90 + y * 80 / kBackgroundHeight, b = 160;
            if ((x + y) / 24 % 2) r += 40, g += 40, b += 40;
            pixels[size_t(y) * kBackgroundWidth + x] = Opaque(r, g, b);
        }
    }
    return pixels;
}

// The bitmap's pixels as 32-bit top-down rows, through GDI.
std::vector<Pixel> ReadBitmap(HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<Pixel> pixels(size_t(width) * height);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) pixels.clear();
    return pixels;
}

bool SamePixels(const Image* image, const Pixel* pixels) {
    const ImageSize size = Quorvel_GetDimensions(image);
    return std::memcmp(Quorvel_GetPixels(image), pixels, size_t(size.width) * size.height * 4) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    bool ok = true;
    auto check = [&ok](bool passed, const char* what) {
        if (!passed) std::printf("  FAILED: %s\n", what);
        ok = ok && passed;
    };
    StepClock clock;
    std::printf("Quorvel %s, the typical road:\n", QUORVEL_VERSION_STRING);

    clock.Start();
    HBITMAP picture = DrawTestPicture();
    clock.Print("draw a 256 x 160 test picture into a DIB section (GDI)");
    if (picture == nullptr) {
        std::printf("  FAILED: CreateDIBSection\n");
        return 1;
    }
    DIBSECTION section{};
    GetObjectA(picture, sizeof section, &section);
    const Pixel* picture_bits = static_cast<const Pixel*>(section.dsBm.bmBits);

    clock.Start();
    Image* imported = Quorvel_CreateFromHBITMAP(picture);
    clock.Print("Quorvel_CreateFromHBITMAP(picture)");
    check(imported != nullptr, "the picture was imported");
    if (imported == nullptr) return 1;
    const ImageSize imported_size = Quorvel_GetDimensions(imported);
    check(imported_size.width == kPictureWidth && imported_size.height == kPictureHeight &&
              SamePixels(imported, picture_bits),
          "the imported image holds the DIB section's pixels");

    clock.Start();
    Image* nearest = Quorvel_ResizeEx(imported, kResizedWidth, kResizedHeight, QUORVEL_RESIZE_NEAREST);
    clock.Print("Quorvel_ResizeEx(picture, 384, 240, nearest)");
    clock.Start();
    Image* smooth = Quorvel_ResizeEx(imported, kResizedWidth, kResizedHeight, QUORVEL_RESIZE_INTERPOLATED);
    clock.Print("Quorvel_ResizeEx(picture, 384, 240, interpolated)");
    check(nearest != nullptr && smooth != nullptr, "both resizes made an image");
    if (nearest == nullptr || smooth == nullptr) return 1;

    const std::vector<Pixel> background_pixels = BackgroundPixels();
    clock.Start();
    Image* background = Quorvel_Create(background_pixels.data(), kBackgroundWidth, kBackgroundHeight);
    clock.Print("Quorvel_Create(host pixels, 640, 360): the background");
    Image* background_before = Quorvel_CreateCopy(background);

    clock.Start();
    Quorvel_AlphaBlend(smooth, background, kBlendX, kBlendY);
    clock.Print("Quorvel_AlphaBlend(interpolated, background, 128, 60)");
    // Outside the placed rectangle nothing changes; a fully opaque source pixel wins.
    const Pixel* blended = Quorvel_GetPixels(background);
    check(blended[0] == background_pixels[0] &&
              blended[size_t(kBackgroundHeight) * kBackgroundWidth - 1] == background_pixels.back(),
          "the blend leaves the background outside the picture alone");
    check(blended[size_t(kBlendY) * kBackgroundWidth + kBlendX] == Quorvel_GetPixels(smooth)[0],
          "an opaque picture pixel covers the background");

    clock.Start();
    Image* flipped = Quorvel_CreateCopy(background);
    Quorvel_FlipHorizontal(flipped);
    clock.Print("Quorvel_CreateCopy + Quorvel_FlipHorizontal(copy)");
    check(std::memcmp(Quorvel_GetPixels(flipped),
                      blended + size_t(kBackgroundHeight - 1) * kBackgroundWidth,
                      size_t(kBackgroundWidth) * 4) == 0,
          "the flipped copy's top row is the blend's bottom row");

    clock.Start();
    HBITMAP display = Quorvel_CreateCompatibleHBITMAP(background);
    clock.Print("Quorvel_CreateCompatibleHBITMAP(background)");
    check(display != nullptr, "a display-format bitmap was made");
    std::vector<Pixel> display_pixels;
    if (display != nullptr) {
        clock.Start();
        display_pixels = ReadBitmap(display, kBackgroundWidth, kBackgroundHeight);
        clock.Print("read the display bitmap back (GetDIBits)");
        HDC screen = GetDC(nullptr);
        const int display_bits = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        // A 32-bit display keeps every pixel; a smaller one keeps fewer bits per colour.
        check(!display_pixels.empty() && (display_bits != 32 || SamePixels(background, display_pixels.data())),
              "the display bitmap holds the blended pixels");
    }

    clock.Start();
    struct Stage {
        const char* file;
        const Pixel* pixels;
        int width, height;
    };
    const Stage stages[] = {
        {"1_picture.png", picture_bits, kPictureWidth, kPictureHeight},
        {"2_resized_nearest.png", Quorvel_GetPixels(nearest), kResizedWidth, kResizedHeight},
        {"3_resized_interpolated.png", Quorvel_GetPixels(smooth), kResizedWidth, kResizedHeight},
        {"4_background.png", Quorvel_GetPixels(background_before), kBackgroundWidth, kBackgroundHeight},
        {"5_blended.png", blended, kBackgroundWidth, kBackgroundHeight},
        {"6_flipped.png", Quorvel_GetPixels(flipped), kBackgroundWidth, kBackgroundHeight},
        {"7_display_bitmap.png", display_pixels.data(), kBackgroundWidth, kBackgroundHeight},
    };
    int written = 0;
    for (const Stage& stage : stages) {
        if (stage.pixels == nullptr) continue;
        const std::string path = folder + stage.file;
        if (WritePng(path.c_str(), stage.pixels, stage.width, stage.height)) {
            ++written;
        } else {
            check(false, ("writing " + path).c_str());
        }
    }
    clock.Print("write the stages as PNG files (the example's own code)");

    clock.Start();
    Quorvel_Destroy(flipped);
    Quorvel_Destroy(background_before);
    Quorvel_Destroy(background);
    Quorvel_Destroy(smooth);
    Quorvel_Destroy(nearest);
    Quorvel_Destroy(imported);
    if (display != nullptr) DeleteObject(display);
    DeleteObject(picture);
    clock.Print("release the images (Quorvel_Destroy) and bitmaps (DeleteObject)");

    std::printf("%d pictures written%s%s\n", written, folder.empty() ? "" : " to ",
                folder.empty() ? "" : argv[1]);
    std::printf("%s\n", ok ? "all checks passed" : "SOME CHECKS FAILED");
    return ok ? 0 : 1;
}
