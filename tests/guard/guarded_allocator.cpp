#include "guarded_allocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>

namespace quorvel_test {

namespace {

struct Mapping {
    void* base;
    std::size_t length;
};

std::atomic<GuardSide> g_side{GuardSide::kAfterEnd};
std::atomic<bool> g_seal_next{false};

// Which mapping each live array sits in. The map's nodes come from plain new, which is
// not replaced here, so looking up never recurses.
std::mutex& MappingsLock() {
    static std::mutex lock;
    return lock;
}
std::map<void*, Mapping>& Mappings() {
    static auto* mappings = new std::map<void*, Mapping>;
    return *mappings;
}

std::size_t PageSize() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void* AllocateGuarded(std::size_t bytes) {
    const std::size_t page = PageSize();
    const std::size_t data_pages = (bytes + page - 1) / page;
    const std::size_t length = (data_pages + 1) * page;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    auto* bytes_at = static_cast<unsigned char*>(base);
    unsigned char* array;
    if (g_seal_next.exchange(false)) {
        mprotect(base, length, PROT_NONE);
        array = bytes_at + page;
    } else if (g_side.load() == GuardSide::kAfterEnd) {
        unsigned char* guard = bytes_at + data_pages * page;
        mprotect(guard, page, PROT_NONE);
        array = guard - bytes;  // 4-byte aligned for pixel arrays, as tight as it gets
    } else {
        mprotect(bytes_at, page, PROT_NONE);
        array = bytes_at + page;
    }
    std::lock_guard<std::mutex> hold(MappingsLock());
    Mappings()[array] = Mapping{base, length};
    return array;
}

void ReleaseGuarded(void* array) {
    if (array == nullptr) return;
    Mapping mapping;
    {
        std::lock_guard<std::mutex> hold(MappingsLock());
        auto found = Mappings().find(array);
        if (found == Mappings().end()) std::abort();  // not ours: a mismatched delete[]
        mapping = found->second;
        Mappings().erase(found);
    }
    munmap(mapping.base, mapping.length);
}

}  // namespace

void SetGuardSide(GuardSide side) { g_side = side; }

void SealNextArray() { g_seal_next = true; }

const char* GuardSideName(GuardSide side) {
    return side == GuardSide::kAfterEnd ? "guard after the end" : "guard before the start";
}

long GuardedArraysLive() {
    std::lock_guard<std::mutex> hold(MappingsLock());
    return static_cast<long>(Mappings().size());
}

std::unique_ptr<Pixel[]> GuardedPixels(std::size_t count, uint32_t seed) {
    std::unique_ptr<Pixel[]> pixels(new Pixel[count]);
    uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        pixels[i] = state;
    }
    return pixels;
}

}  // namespace quorvel_test

void* operator new[](std::size_t bytes) { return quorvel_test::AllocateGuarded(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    try { return quorvel_test::AllocateGuarded(bytes); } catch (...) { return nullptr; }
}
void operator delete[](void* p) noexcept { quorvel_test::ReleaseGuarded(p); }
void operator delete[](void* p, std::size_t) noexcept { quorvel_test::ReleaseGuarded(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { quorvel_test::ReleaseGuarded(p); }
