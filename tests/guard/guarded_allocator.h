// Test-only replacement of the global array allocation (guard-page tests only): every
// new[] gets pages of its own with an inaccessible page flush against one end of the
// array, so that the first word read or written past that end faults. Pixel arrays,
// scratch arrays and scratch rows all come from new[]; records (plain new) do not.
#pragma once

#include <cstddef>
#include <memory>

#include "quorvel.h"

namespace quorvel_test {

enum class GuardSide {
    kAfterEnd,      // the array ends where an inaccessible page begins
    kBeforeStart,   // the array begins at a page boundary right after an inaccessible page
};

void SetGuardSide(GuardSide side);
const char* GuardSideName(GuardSide side);

// The next new[] gets pages that fault on any read or write, for an array that nothing
// may touch (a resize's scratch array).
void SealNextArray();

// Arrays obtained by new[] and not yet released (to see that they really are guarded).
long GuardedArraysLive();

// A caller's array of count pixels, guarded like the library's own, filled from seed.
std::unique_ptr<Pixel[]> GuardedPixels(std::size_t count, uint32_t seed);

}  // namespace quorvel_test
