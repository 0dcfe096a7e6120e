// Test-only replacement of the global allocation functions (alloc tests only): counts
// live blocks and can fail the Nth request, so that every allocation a call makes can
// be failed in turn.
#pragma once

namespace quorvel_test {

struct AllocationCounts {
    long requests;  // allocation requests seen since Reset
    long live;      // blocks currently held
};

void ResetAllocationCounts();
AllocationCounts CurrentAllocationCounts();

// The nth request from now (1 = the next) fails as if memory were exhausted; the
// new-handler loop still runs. 0 disarms.
void FailAllocationNumber(long nth);

}  // namespace quorvel_test
