// Rows for kernel tests: the widths that reach every head, body and tail of the vector
// kernels, and a row guarded on both sides so that a write outside it shows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "quorvel.h"

namespace quorvel_test {

inline std::vector<size_t> KernelRowWidths() {
    std::vector<size_t> widths;
    for (size_t w = 1; w <= 70; ++w) widths.push_back(w);
    for (size_t w : {127, 128, 129, 1000, 4099}) widths.push_back(w);
    return widths;
}

// A row of count pixels that begins skew pixels into its buffer, guarded on both sides.
struct GuardedRow {
    static constexpr size_t kGuard = 9;  // untouched pixels on each side of a row
    static constexpr Pixel kGuardValue = 0x5AA5C33Cu;

    std::vector<Pixel> buffer;
    size_t start;
    GuardedRow(const std::vector<Pixel>& row, size_t skew)
        : buffer(row.size() + 2 * kGuard + skew, kGuardValue), start(kGuard + skew) {
        std::copy(row.begin(), row.end(), buffer.begin() + long(start));
    }
    Pixel* data() { return buffer.data() + start; }
    const Pixel* data() const { return buffer.data() + start; }
};

}  // namespace quorvel_test
