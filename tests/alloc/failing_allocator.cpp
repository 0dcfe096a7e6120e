#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_requests{0};
std::atomic<long> g_live{0};
std::atomic<long> g_fail_at{0};

bool ShouldFail() {
    const long n = ++g_requests;
    const long target = g_fail_at.load();
    if (target != 0 && n == target) {
        g_fail_at = 0;
        return true;
    }
    return false;
}

// What the standard operator new does, with an injectable failure.
void* Allocate(std::size_t bytes) {
    bool fail = ShouldFail();
    for (;;) {
        if (!fail) {
            if (void* p = std::malloc(bytes ? bytes : 1)) {
                ++g_live;
                return p;
            }
        }
        fail = false;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void Release(void* p) {
    if (p == nullptr) return;
    --g_live;
    std::free(p);
}

}  // namespace

namespace quorvel_test {

void ResetAllocationCounts() {
    g_requests = 0;
    g_fail_at = 0;
}

AllocationCounts CurrentAllocationCounts() { return {g_requests.load(), g_live.load()}; }

void FailAllocationNumber(long nth) { g_fail_at = nth == 0 ? 0 : g_requests.load() + nth; }

}  // namespace quorvel_test

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try { return Allocate(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try { return Allocate(n); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
