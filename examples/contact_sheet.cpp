// Makes the contact sheet shown in the README: a small chart magnified 8 times point-
// sampled and interpolated side by side, a translucent picture blended over stripes,
// and that blend flipped. The panels are put together with Quorvel_BitBlt; the labels
// are drawn by this program. Usage: contact_sheet [OUTPUT.png]
#include <cstdio>
#include <vector>

#include <stb_easy_font.h>

#include "png_file.h"
#include "quorvel.h"

namespace {

constexpr int kChartWidth = 32;
constexpr int kChartHeight = 20;
constexpr int kMagnification = 8;
constexpr int kPanelWidth = kChartWidth * kMagnification;  // 256
constexpr int kPanelHeight = kChartHeight * kMagnification;  // 160
constexpr int kMargin = 16;
constexpr int kLabelHeight = 22;
constexpr int kTop = 8;
constexpr int kSheetWidth = kMargin * 3 + kPanelWidth * 2;
constexpr int kSheetHeight = kTop + (kLabelHeight + kPanelHeight + kMargin) * 2;

Pixel Opaque(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | r << 16 | g << 8 | b; }

Pixel Premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
    auto scale = [a](unsigned c) { return (c * a + 127) / 255; };
    return a << 24 | scale(r) << 16 | scale(g) << 8 | scale(b);
}

// Four colour blocks, a one-pixel checkerboard, a grey ramp, a red-to-blue ramp and a
// diagonal: hard edges and single pixels, where the two resizes differ most.
std::vector<Pixel> Chart() {
    std::vector<Pixel> chart(kChartWidth * kChartHeight);
    const Pixel blocks[4] = {Opaque(220, 40, 40), Opaque(40, 180, 60), Opaque(40, 80, 220),
                             Opaque(240, 200, 40)};
    for (int y = 0; y < kChartHeight; ++y) {
        for (int x = 0; x < kChartWidth; ++x) {
            Pixel p;
            if (y < 10 && x < 16) {
                p = blocks[(y / 5) * 2 + x / 8];
            } else if (y < 10) {
                p = (x + y) % 2 ? Opaque(255, 255, 255) : Opaque(0, 0, 0);
            } else if (y < 15) {
                const unsigned grey = x * 255 / (kChartWidth - 1);
                p = Opaque(grey, grey, grey);
            } else {
                const unsigned t = x * 255 / (kChartWidth - 1);
                p = Opaque(255 - t, 0, t);
            }
            chart[y * kChartWidth + x] = p;
        }
    }
    for (int i = 0; i < 10; ++i) chart[(9 - i) * kChartWidth + i + 3] = Opaque(255, 255, 255);
    return chart;
}

// Horizontal stripes, so that what shows through the blend is plain to see.
std::vector<Pixel> Stripes() {
    std::vector<Pixel> pixels(kPanelWidth * kPanelHeight);
    for (int y = 0; y < kPanelHeight; ++y) {
        const Pixel p = (y / 10) % 2 ? Opaque(250, 250, 250) : Opaque(30, 30, 60);
        for (int x = 0; x < kPanelWidth; ++x) pixels[y * kPanelWidth + x] = p;
    }
    return pixels;
}

// Three translucent discs and a band whose coverage rises from left to right,
// premultiplied, on a transparent ground.
std::vector<Pixel> TranslucentPicture(int width, int height) {
    std::vector<Pixel> pixels(width * height, 0);
    struct Disc {
        int cx, cy, r;
        unsigned red, green, blue;
    };
    const Disc discs[] = {{70, 50, 40, 255, 0, 0}, {120, 50, 40, 0, 255, 0}, {95, 85, 40, 0, 0, 255}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel& p = pixels[y * width + x];
            for (const Disc& d : discs) {
                if ((x - d.cx) * (x - d.cx) + (y - d.cy) * (y - d.cy) > d.r * d.r) continue;
                const Pixel s = Premultiplied(d.red, d.green, d.blue, 150);
                const unsigned keep = 255 - (s >> 24);
                Pixel over = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    over |= Pixel(((s >> shift) & 0xFF) + (((p >> shift) & 0xFF) * keep + 127) / 255) << shift;
                }
                p = over;
            }
            if (y >= height - 14) p = Premultiplied(255, 160, 0, x * 255 / (width - 1));
        }
    }
    return pixels;
}

void DrawLabel(Image* sheet, int x, int y, const char* text) {
    static char vertices[60000];  // 16 bytes a vertex, 4 vertices a quad
    const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text), nullptr, vertices, sizeof vertices);
    Pixel* pixels = Quorvel_GetPixels(sheet);
    for (int q = 0; q < quads; ++q) {
        const float* v0 = reinterpret_cast<const float*>(vertices + q * 64);
        const float* v2 = reinterpret_cast<const float*>(vertices + q * 64 + 32);
        // The font's quads are axis-aligned; drawn at twice their size.
        const int left = x + static_cast<int>(v0[0]) * 2, top = y + static_cast<int>(v0[1]) * 2;
        const int right = x + static_cast<int>(v2[0]) * 2, bottom = y + static_cast<int>(v2[1]) * 2;
        for (int row = top; row < bottom; ++row) {
            for (int column = left; column < right; ++column) {
                if (row >= 0 && row < kSheetHeight && column >= 0 && column < kSheetWidth) {
                    pixels[row * kSheetWidth + column] = Opaque(40, 40, 40);
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "contact_sheet.png";

    const std::vector<Pixel> chart_pixels = Chart();
    Image* chart = Quorvel_Create(chart_pixels.data(), kChartWidth, kChartHeight);
    Image* nearest = Quorvel_ResizeEx(chart, kPanelWidth, kPanelHeight, QUORVEL_RESIZE_NEAREST);
    Image* smooth = Quorvel_ResizeEx(chart, kPanelWidth, kPanelHeight, QUORVEL_RESIZE_INTERPOLATED);

    const std::vector<Pixel> stripes = Stripes();
    const std::vector<Pixel> translucent_pixels = TranslucentPicture(192, 136);
    Image* blend = Quorvel_Create(stripes.data(), kPanelWidth, kPanelHeight);
    Image* translucent = Quorvel_Create(translucent_pixels.data(), 192, 136);
    Quorvel_AlphaBlend(translucent, blend, 32, 12);
    Image* flipped = Quorvel_CreateCopy(blend);
    Quorvel_FlipHorizontal(flipped);

    std::vector<Pixel> paper(kSheetWidth * kSheetHeight, Opaque(236, 236, 232));
    Image* sheet = Quorvel_Create(paper.data(), kSheetWidth, kSheetHeight);
    const int left = kMargin, right = kMargin * 2 + kPanelWidth;
    const int upper = kTop, lower = kTop + kLabelHeight + kPanelHeight + kMargin;
    struct Panel {
        const Image* image;
        int x, y;
        const char* label;
    };
    const Panel panels[] = {
        {nearest, left, upper, "nearest, 8x"},
        {smooth, right, upper, "interpolated, 8x"},
        {blend, left, lower, "AlphaBlend"},
        {flipped, right, lower, "FlipHorizontal"},
    };
    for (const Panel& panel : panels) {
        DrawLabel(sheet, panel.x, panel.y + 2, panel.label);
        Quorvel_BitBlt(panel.image, sheet, panel.x, panel.y + kLabelHeight);
    }

    const bool written = WritePng(path, sheet);
    std::printf("%s %s\n", written ? "wrote" : "could not write", path);

    for (Image* image : {sheet, flipped, translucent, blend, smooth, nearest, chart}) Quorvel_Destroy(image);
    return written ? 0 : 1;
}
