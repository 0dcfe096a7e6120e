#include "composite/blend_table.h"

namespace quorvel {

namespace {

BlendTableEntries g_entries;

bool FillBlendTable() {
    for (uint32_t a = 0; a < 256; ++a) {
        // The sum for column c is c * (255 - a), never above 255 * 255.
        uint32_t sum = 0;
        for (uint32_t c = 0; c < 256; ++c) {
            g_entries[a][c] = sum / 255;
            sum += 255 - a;
        }
    }
    return true;
}

}  // namespace

const BlendTableEntries& BlendTable() {
    // A function-local static: the run-time's guard makes concurrent first callers wait
    // (the 32-bit Windows thread model has no std::mutex, but it has this).
    static const bool filled = FillBlendTable();
    (void)filled;
    return g_entries;
}

}  // namespace quorvel
