// Both resizes through the exported calls (scratch array, result image and its fill
// included, as a host pays them) in both memory states, against the peers' nearest and
// bilinear scalers writing into a destination they are given, a plain per-pixel loop,
// and a memcpy of the source and result bytes. Beside them, the fill alone at the
// kernel level in force into a given array, and what any call that makes a new image of
// the result's size pays at least: a fresh array of that size obtained, written once
// and released (new + memset + delete).
#include <libyuv/scale_argb.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench_support.h"
#include "memory_limits.h"
#include "quorvel.h"
#include "resample/resize.h"

namespace quorvel_bench {
namespace {

struct Pair {
    Size from, to;
    std::string Name() const { return from.Name() + "->" + to.Name(); }
};

const Pair kPairs[] = {{{1920, 1080}, {1280, 720}}, {{640, 480}, {1920, 1080}}, {{1920, 1080}, {3840, 2160}}};

std::vector<Pixel> Photo(Size size) {
    std::vector<Pixel> pixels(size_t(size.Pixels()));
    uint32_t state = 12345;
    for (auto& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = state;
    }
    return pixels;
}

// The plain per-pixel loops: the mapping and the blend written directly, per pixel.
void PlainNearest(const Pixel* src, int32_t sw, int32_t sh, Pixel* dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int64_t sy = int64_t{y} * (sh - 1) / (h - 1), sx = int64_t{x} * (sw - 1) / (w - 1);
            dst[size_t(y) * w + x] = src[sy * sw + sx];
        }
}

void PlainInterpolated(const Pixel* src, int32_t sw, int32_t sh, Pixel* dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y) {
        const float fy = float((double(sh - 1) * double(y)) / double(h - 1));
        const int32_t iy = int32_t(fy);
        for (int32_t x = 0; x < w; ++x) {
            const float fx = float((double(x) * double(float(sw - 1))) / double(float(w - 1)));
            const int32_t ix = int32_t(fx);
            const size_t at = size_t(iy) * sw + ix;
            if (ix == sw - 1 || iy == sh - 1) {
                dst[size_t(y) * w + x] = src[at];
                continue;
            }
            const double dx = fx - float(ix), dy = fy - float(iy);
            Pixel out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const int32_t a = (src[at] >> shift) & 0xFF, b = (src[at + 1] >> shift) & 0xFF;
                const int32_t c = (src[at + sw] >> shift) & 0xFF, d = (src[at + sw + 1] >> shift) & 0xFF;
                const double s = (d - c - b + a) * dx * dy + (b - a) * dx * dx + (c - a) * dy * dy + a;
                const int32_t v = int32_t(s);
                out |= Pixel(v > 255 ? 255 : v < 0 ? 0 : v) << shift;
            }
            dst[size_t(y) * w + x] = out;
        }
    }
}

struct Buffers {
    std::vector<Pixel> source, result, copy_of_source, result_from;
    // The fill alone writes into a library image, so its pages are what a result's
    // array gets (large pages where the system grants them).
    std::shared_ptr<Image> image, filled;
};

void RegisterPair(const Pair& pair) {
    auto b = std::make_shared<Buffers>();
    b->source = Photo(pair.from);
    b->result.assign(size_t(pair.to.Pixels()), 0);
    b->copy_of_source.assign(b->source.size(), 0);
    b->result_from.assign(b->result.size(), 0x55555555u);
    b->image.reset(Quorvel_Create(b->source.data(), pair.from.width, pair.from.height), Quorvel_Destroy);
    b->filled.reset(Quorvel_Create(b->result.data(), pair.to.width, pair.to.height), Quorvel_Destroy);
    const int32_t sw = pair.from.width, sh = pair.from.height, w = pair.to.width, h = pair.to.height;
    const int64_t pixels = pair.to.Pixels();
    auto* src8 = reinterpret_cast<uint8_t*>(b->source.data());
    auto* dst8 = reinterpret_cast<uint8_t*>(b->result.data());

    auto pixman = [=](pixman_filter_t filter) {
        pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, b->source.data(), sw * 4);
        pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, b->result.data(), w * 4);
        pixman_transform_t scale;
        pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(sw) / w), pixman_double_to_fixed(double(sh) / h));
        pixman_image_set_transform(from, &scale);
        pixman_image_set_filter(from, filter, nullptr, 0);
        pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
        auto images = std::shared_ptr<pixman_image_t>(from, pixman_image_unref);
        auto target = std::shared_ptr<pixman_image_t>(to, pixman_image_unref);
        return [=] {
            pixman_image_composite32(PIXMAN_OP_SRC, images.get(), nullptr, target.get(), 0, 0, 0, 0, 0, 0, w, h);
            benchmark::ClobberMemory();
        };
    };
    auto opencv = [=](int interpolation) {
        auto from = std::make_shared<cv::Mat>(sh, sw, CV_8UC4, src8);
        auto to = std::make_shared<cv::Mat>(h, w, CV_8UC4, dst8);
        return [=] {
            cv::resize(*from, *to, cv::Size(w, h), 0, 0, interpolation);
            benchmark::ClobberMemory();
        };
    };
    // The limit: reading the source and writing the result bytes once each.
    const auto limit = [=] {
        std::memcpy(b->copy_of_source.data(), b->source.data(), b->source.size() * 4);
        std::memcpy(b->result.data(), b->result_from.data(), b->result.size() * 4);
        benchmark::ClobberMemory();
    };

    struct Mode {
        const char* operation;
        int32_t mode;
        libyuv::FilterMode yuv;
        pixman_filter_t pixman;
        int opencv;
        void (*plain)(const Pixel*, int32_t, int32_t, Pixel*, int32_t, int32_t);
        void (*fill)(const Image*, int32_t, int32_t, Pixel*);
    };
    const Mode modes[] = {
        {"resize-nearest", QUORVEL_RESIZE_NEAREST, libyuv::kFilterNone, PIXMAN_FILTER_NEAREST, cv::INTER_NEAREST,
         PlainNearest, quorvel::FillNearest},
        {"resize-interpolated", QUORVEL_RESIZE_INTERPOLATED, libyuv::kFilterBilinear, PIXMAN_FILTER_BILINEAR,
         cv::INTER_LINEAR, PlainInterpolated, quorvel::FillInterpolated},
    };
    for (const Mode& m : modes) {
        const std::string op = m.operation, size = pair.Name();
        const int32_t mode = m.mode;
        RegisterInBothStates(op, size, "quorvel", pixels, [=] {
            Image* result = Quorvel_ResizeEx(b->image.get(), w, h, mode);
            benchmark::DoNotOptimize(Quorvel_GetPixels(result));
            Quorvel_Destroy(result);
        });
        const auto fill = m.fill;
        RegisterCase(op, size, "quorvel:fill", pixels, [=] {
            fill(b->image.get(), w, h, Quorvel_GetPixels(b->filled.get()));
            benchmark::ClobberMemory();
        });
        RegisterInBothStates(op, size, "limit:new+memset+delete", pixels, [=] { quorvel_limits::FreshArray(size_t(pixels)); });
        const libyuv::FilterMode yuv = m.yuv;
        RegisterCase(op, size, "libyuv", pixels, [=] {
            libyuv::ARGBScale(src8, sw * 4, sw, sh, dst8, w * 4, w, h, yuv);
            benchmark::ClobberMemory();
        });
        RegisterCase(op, size, "pixman", pixels, pixman(m.pixman));
        RegisterCase(op, size, "opencv", pixels, opencv(m.opencv));
        const auto plain = m.plain;
        RegisterCase(op, size, "plain-loop", pixels, [=] {
            plain(b->source.data(), sw, sh, b->result.data(), w, h);
            benchmark::ClobberMemory();
        });
        RegisterCase(op, size, "limit:memcpy", pixels, limit);
    }
}

const Registrar registrar([] {
    cv::setNumThreads(1);
    for (const Pair& pair : kPairs) RegisterPair(pair);
});

}  // namespace
}  // namespace quorvel_bench
