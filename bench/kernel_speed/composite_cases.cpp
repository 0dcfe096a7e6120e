// The compositing kernels at the level asked for (the best one by default), on whole
// images of the benchmark's sizes, each blend with the kernel the operation picks for
// that size: the same figures for the DLL under Wine and for the native build. Beside
// each, the memory traffic limit of its work on the same arrays (memory_limits.h).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "composite/blend_table.h"
#include "composite/composite_kernels.h"
#include "cpu/cpu_features.h"
#include "../memory_limits.h"
#include "image/copy_kernels.h"
#include "kernel_speed.h"

namespace quorvel_kernel_speed {
namespace {

using quorvel::CompositeKernels;

// Pixels at a 64-byte boundary on both builds. The two heaps align differently (the
// 32-bit one to 8 bytes here), and these cases compare the kernels, not the heaps.
class Buffer {
public:
    explicit Buffer(int64_t count) : storage_(std::make_shared<std::vector<uint32_t>>(size_t(count) + 16)) {}
    uint32_t* data() const {
        const uintptr_t address = reinterpret_cast<uintptr_t>(storage_->data());
        return storage_->data() + ((64 - address % 64) % 64) / sizeof(uint32_t);
    }

private:
    std::shared_ptr<std::vector<uint32_t>> storage_;
};

uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

enum class Mix { kThirds, kRuns, kRandom };

// Premultiplied pixels: by pixel, thirds of alpha 0, 255 and random; the same thirds in
// runs of 16 to 112 pixels; or all of random alpha.
Buffer Premultiplied(int64_t count, Mix mix) {
    Buffer buffer(count);
    uint32_t* pixels = buffer.data();
    uint32_t state = 2463534242u;
    uint32_t third = 0;
    int64_t left = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t& p = pixels[i];
        if (mix != Mix::kRuns || left-- == 0) {
            third = mix == Mix::kRandom ? 2 : Next(state) % 3;
            left = 16 + Next(state) % 97;
        }
        const uint32_t a = third == 0 ? 0 : third == 1 ? 255 : Next(state) & 0xFF;
        p = a << 24;
        if (a != 0)
            for (int shift = 0; shift < 24; shift += 8) p |= (Next(state) % (a + 1)) << shift;
    }
    return buffer;
}

// The tables at the level dispatch hands out when a case runs, so that the levels named
// on the command line each run their own kernels.
const CompositeKernels& Kernels() { return quorvel::CompositeKernelsFor(quorvel::BestKernelLevel()); }

void AddCases(const std::string& size, int32_t width, int32_t height, bool large) {
    const int64_t n = int64_t{width} * height;
    const Buffer thirds = Premultiplied(n, Mix::kThirds);
    const Buffer destination = Premultiplied(n, Mix::kThirds);
    const Buffer scratch(width);
    AddCase("composite-copy/" + size, n,
            [=] {
                quorvel::CopyKernelsFor(quorvel::BestKernelLevel()).copy_row(thirds.data(), destination.data(),
                                                                             size_t(n));
                Consume(destination.data());
            },
            {{"limit:memcpy",
              [=] {
                  std::memcpy(destination.data(), thirds.data(), size_t(n) * sizeof(uint32_t));
                  Consume(destination.data());
              }},
             {"limit:rep-movsb", [=] {
                  quorvel_limits::RepMovsb(thirds.data(), destination.data(), size_t(n));
                  Consume(destination.data());
              }}});
    const auto blend = large ? &CompositeKernels::blend_row_large : &CompositeKernels::blend_row;
    for (const auto& [name, mix] : {std::pair{"thirds", Mix::kThirds}, std::pair{"runs", Mix::kRuns},
                                    std::pair{"random", Mix::kRandom}}) {
        const Buffer source = mix == Mix::kThirds ? thirds : Premultiplied(n, mix);
        AddCase(std::string("composite-blend-") + name + "/" + size, n,
                [=] {
                    (Kernels().*blend)(source.data(), destination.data(), size_t(n));
                    Consume(destination.data());
                },
                {{"limit:2-read-1-write", [=] {
                      quorvel_limits::TwoReadsOneWrite(source.data(), destination.data(), size_t(n));
                      Consume(destination.data());
                  }}});
    }
    AddCase("composite-flip/" + size, n,
            [=] {
                // The flip's walk: row pairs from the outside in.
                uint32_t* top = destination.data();
                uint32_t* bottom = top + int64_t{height - 1} * width;
                for (; top < bottom; top += width, bottom -= width)
                    Kernels().swap_rows(top, bottom, size_t(width), scratch.data());
                Consume(destination.data());
            },
            {{"limit:1-read-1-write", [=] {
                  quorvel_limits::OneReadOneWriteInPlace(destination.data(), size_t(n));
                  Consume(destination.data());
              }}});
}

const Registrar registrar([] {
    quorvel::BlendTable();  // filled before any timing
    AddCases("256x256", 256, 256, false);
    AddCases("1920x1080", 1920, 1080, true);
    AddCases("3840x2160", 3840, 2160, true);
});

}  // namespace
}  // namespace quorvel_kernel_speed
