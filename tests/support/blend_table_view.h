// The tests' view of the blend table's state, read from its entries: the library keeps
// no flag for it. For binaries that link the library's objects statically.
#pragma once

#include "composite/blend_table.h"

namespace quorvel_test {

enum class BlendTableState { kAllZero, kFilled, kPartlyFilled };

inline BlendTableState StateOfBlendTable() {
    bool all_zero = true, all_filled = true;
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t entry = quorvel::BlendTable[a][c];
            all_zero = all_zero && entry == 0;
            all_filled = all_filled && entry == c * (255 - a) / 255;
        }
    }
    if (all_zero) return BlendTableState::kAllZero;
    return all_filled ? BlendTableState::kFilled : BlendTableState::kPartlyFilled;
}

}  // namespace quorvel_test
