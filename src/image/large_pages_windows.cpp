#include "image/large_pages.h"

namespace quorvel {

// Large pages on Windows need a privilege that host processes do not hold.
void AdviseLargePages(void*, std::size_t) noexcept {}

}  // namespace quorvel
