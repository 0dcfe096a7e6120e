// BlendTable(): the 256 x 256 products of premultiplied source-over.
// Entry [a][c] = floor(c * (255 - a) / 255): destination value c scaled by the
// transparency that a source of alpha a leaves. Static, filled by the first call in the
// process (once, thread-safely), read-only afterwards. The entries are reached through
// that call alone, so no reader can see them unfilled.
#pragma once

#include <cstdint>

namespace quorvel {

using BlendTableEntries = uint32_t[256][256];

// The filled table. The first call in the process, whichever thread makes it, fills it;
// later calls, and threads that arrive while it is being filled, return once it is
// complete.
const BlendTableEntries& BlendTable();

}  // namespace quorvel
