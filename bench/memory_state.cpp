// glibc normally moves between the two states by itself: it maps large blocks anew
// until a freed one raises its thresholds, and it hands the top of its heap back once
// more than twice the largest freed block lies free there. Which state a case met then
// depended on what ran before it; fixing the thresholds per case makes it a choice.
//
// Settled: no block up to the largest threshold glibc accepts (32 MiB, above a
// 3840x2160 array) is mapped on its own, and the heap is never trimmed.
// Fresh: blocks of 512 KiB or more are mapped on their own and unmapped on release.
// glibc maps a block only when its heap cannot serve it, so entering this state first
// hands back what the heap kept, and the heap then keeps at most 1 MiB free at its top.
// Windows' heap serves blocks above about 512 KB from fresh virtual memory each time,
// and smaller ones from memory it keeps, so 256x256 arrays (256 KiB) are reused in both
// states, as there. The page faults each case takes per call are reported beside it,
// which shows the state it ran in.
#include "memory_state.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace quorvel_bench {

namespace {
constexpr int kSettledMapThreshold = 32 << 20;
constexpr int kFreshMapThreshold = 512 << 10;
constexpr int kFreshTrimThreshold = 1 << 20;
}  // namespace

const char* MemoryStateName(MemoryState state) { return state == MemoryState::kSettled ? "settled" : "fresh"; }

void EnterMemoryState(MemoryState state) {
    const bool settled = state == MemoryState::kSettled;
    // A trim threshold of -1: never trim. A refused setting would leave the state
    // unknown: stop rather than report figures of a state other than the one named.
    if (mallopt(M_TRIM_THRESHOLD, settled ? -1 : kFreshTrimThreshold) != 1 ||
        mallopt(M_MMAP_THRESHOLD, settled ? kSettledMapThreshold : kFreshMapThreshold) != 1) {
        std::fprintf(stderr, "quorvel_bench: glibc refused the %s memory state\n", MemoryStateName(state));
        std::exit(1);
    }
    if (!settled) malloc_trim(0);
}

}  // namespace quorvel_bench
