// The two states of the allocator that a call which allocates can meet, set through
// glibc's own knobs before each case runs (see memory_state.cpp).
#pragma once

namespace quorvel_bench {

enum class MemoryState {
    // Freed memory stays with the process: a call's arrays reuse pages already mapped,
    // as in a long-running host that has made and released images of this size.
    kSettled,
    // Every block of 512 KiB or more is mapped anew and handed back when released, so
    // each call faults its large arrays in page by page: what a Windows host sees.
    kFresh,
};

const char* MemoryStateName(MemoryState state);

void EnterMemoryState(MemoryState state);

}  // namespace quorvel_bench
