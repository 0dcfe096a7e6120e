#include "composite/blend_table.h"

#include <atomic>

namespace quorvel {

uint32_t BlendTable[256][256];

namespace {

std::atomic<unsigned char> g_built{0};

bool FillBlendTable() {
    for (uint32_t a = 0; a < 256; ++a) {
        // The sum for column c is c * (255 - a), never above 255 * 255.
        uint32_t sum = 0;
        for (uint32_t c = 0; c < 256; ++c) {
            BlendTable[a][c] = sum / 255;
            sum += 255 - a;
        }
    }
    g_built.store(1, std::memory_order_release);
    return true;
}

}  // namespace

void EnsureBlendTable() {
    // A function-local static: the run-time's guard makes concurrent first callers wait
    // (the 32-bit Windows thread model has no std::mutex, but it has this).
    static const bool filled = FillBlendTable();
    (void)filled;
}

bool BlendTableBuilt() { return g_built.load(std::memory_order_acquire) != 0; }

}  // namespace quorvel
