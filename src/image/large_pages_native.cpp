#include <sys/mman.h>

#include "image/large_pages.h"

namespace quorvel {

void AdviseLargePages(void* array, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const AddressSpan span = WholeLargePagesIn(reinterpret_cast<uintptr_t>(array), bytes);
    // A refusal (large pages switched off, or not supported) leaves ordinary pages.
    if (span.begin != span.end)
        (void)madvise(reinterpret_cast<void*>(span.begin), span.end - span.begin, MADV_HUGEPAGE);
#else
    (void)array;
    (void)bytes;
#endif
}

}  // namespace quorvel
