// BlendTable: the 256 x 256 products of premultiplied source-over.
// Entry [a][c] = floor(c * (255 - a) / 255): destination value c scaled by the
// transparency that a source of alpha a leaves. Static, zero until the first blend
// fills it (once, thread-safely), read-only afterwards.
#pragma once

#include <cstdint>

namespace quorvel {

extern uint32_t BlendTable[256][256];

// Fills the table on the first call in the process, whichever thread makes it; later
// calls, and threads that arrive while it is being filled, return once it is complete.
void EnsureBlendTable();

}  // namespace quorvel
