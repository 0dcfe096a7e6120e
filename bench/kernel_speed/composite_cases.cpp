// The compositing kernels at the best level this machine offers, on whole 1920 x 1080
// images, and on a small image that stays in the first-level cache: the same figures
// for the DLL under Wine and for the native build.
#include <memory>
#include <string>
#include <vector>

#include "composite/blend_table.h"
#include "composite/composite_kernels.h"
#include "cpu/cpu_features.h"
#include "kernel_speed.h"

namespace quorvel_kernel_speed {
namespace {

using quorvel::CompositeKernels;
using Buffer = std::shared_ptr<std::vector<uint32_t>>;

uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Premultiplied pixels: by pixel, thirds of alpha 0, 255 and random; or the same thirds
// in runs of 16 to 112 pixels.
Buffer Premultiplied(int64_t count, bool runs) {
    auto pixels = std::make_shared<std::vector<uint32_t>>(size_t(count));
    uint32_t state = 2463534242u;
    uint32_t third = 0;
    int64_t left = 0;
    for (auto& p : *pixels) {
        if (!runs || left-- == 0) {
            third = Next(state) % 3;
            left = 16 + Next(state) % 97;
        }
        const uint32_t a = third == 0 ? 0 : third == 1 ? 255 : Next(state) & 0xFF;
        p = a << 24;
        if (a != 0)
            for (int shift = 0; shift < 24; shift += 8) p |= (Next(state) % (a + 1)) << shift;
    }
    return pixels;
}

void AddCases(const std::string& size, int32_t width, int32_t height) {
    const CompositeKernels& k = quorvel::CompositeKernelsFor(quorvel::BestKernelLevel());
    const int64_t n = int64_t{width} * height;
    const Buffer thirds = Premultiplied(n, false), runs = Premultiplied(n, true);
    const Buffer destination = Premultiplied(n, false);
    const Buffer scratch = std::make_shared<std::vector<uint32_t>>(size_t(width));
    AddCase("composite-copy/" + size, n, [=] {
        k.copy(thirds->data(), destination->data(), size_t(n));
        Consume(destination->data());
    });
    AddCase("composite-blend-thirds/" + size, n, [=] {
        k.blend(thirds->data(), destination->data(), size_t(n));
        Consume(destination->data());
    });
    AddCase("composite-blend-runs/" + size, n, [=] {
        k.blend(runs->data(), destination->data(), size_t(n));
        Consume(destination->data());
    });
    AddCase("composite-flip/" + size, n, [=] {
        k.reverse_rows(destination->data(), size_t(width), size_t(height), scratch->data());
        Consume(destination->data());
    });
}

const Registrar registrar([] {
    quorvel::EnsureBlendTable();
    AddCases("1920x1080", 1920, 1080);
    AddCases("64x32", 64, 32);
});

}  // namespace
}  // namespace quorvel_kernel_speed
