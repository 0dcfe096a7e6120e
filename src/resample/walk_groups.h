// What the vector blends share: the walk along a row (whole groups of result columns, a
// stretch at a time, with the pixels the fast path left undecided blended exactly after
// each stretch), and the choice of a kernel template's flag at run time. Each kernel
// file instantiates them with its own closures, so no two files share an instantiation
// built for different instruction sets.
#pragma once

#include <cstdint>
#include <type_traits>

#include "resample/resample_kernels.h"

namespace quorvel {

// Result pixels per stretch of the row between the exact blends of its undecided ones.
constexpr int32_t kStretch = 256;

// Walks a row of count >= kGroup result columns: group(x) blends and stores columns x to
// x + kGroup - 1 and returns their undecided lanes (nonzero bits), and after each stretch
// settle(x, lanes) blends those exactly. The last group ends at the row's end, over
// pixels already blended: it writes the same words to them again, and no pixel goes to
// the exact blend for want of a group. Whole groups run in a loop of their own, so that
// no test against the row's end sits in it, and settling after each stretch keeps calls
// out of the vector loop (around one the compiler would keep the loop's registers on
// the stack).
template <int32_t kGroup, typename Group, typename Settle>
inline void WalkGroups(int32_t count, Group group, Settle settle) {
    static_assert(kStretch % kGroup == 0, "only the row's last stretch ends inside a group");
    for (int32_t stretch = 0; stretch < count; stretch += kStretch) {
        const int32_t stretch_end = count - stretch < kStretch ? count : stretch + kStretch;
        int32_t undecided_x[kStretch / kGroup + 1];
        uint32_t undecided_lanes[kStretch / kGroup + 1];
        int pending = 0;
        int32_t x = stretch;
        for (; x + kGroup <= stretch_end; x += kGroup) {
            if (const uint32_t lanes = group(x)) {
                undecided_x[pending] = x;
                undecided_lanes[pending++] = lanes;
            }
        }
        if (x < stretch_end) {
            const int32_t last = count - kGroup;
            if (const uint32_t lanes = group(last)) {
                undecided_x[pending] = last;
                undecided_lanes[pending++] = lanes;
            }
        }
        for (int g = 0; g < pending; ++g) settle(undecided_x[g], undecided_lanes[g]);
    }
}

// A row of fewer than kGroup result columns has no whole group: each of its pixels
// goes to the exact blend. True where the row was blended so. The same for two rows.
template <int32_t kGroup>
inline bool BlendExactlyWithoutGroup(const InterpolationRow& row) {
    const int32_t count = row.count;
    Pixel* const out = row.out;
    if (count >= kGroup) return false;
    for (int32_t x = 0; x < count; ++x) out[x] = BlendPixelExactly(row, x);
    return true;
}

template <int32_t kGroup>
inline bool BlendExactlyWithoutGroup(const InterpolationRow& first, const InterpolationRow& second) {
    const int32_t count = first.count;
    Pixel* const first_out = first.out;
    Pixel* const second_out = second.out;
    if (count >= kGroup) return false;
    for (int32_t x = 0; x < count; ++x) {
        first_out[x] = BlendPixelExactly(first, x);
        second_out[x] = BlendPixelExactly(second, x);
    }
    return true;
}

// Calls body(std::true_type()) or body(std::false_type()) as flag says, so that a
// kernel's template takes a flag known only at run time: decltype(flag)::value.
template <typename Body>
inline void WithFlag(bool flag, Body body) {
    if (flag) {
        body(std::true_type());
    } else {
        body(std::false_type());
    }
}

}  // namespace quorvel
