// The per-call tables of a resize in one block, released when the call ends, and the
// bound on their size.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/bad_allocation.h"

namespace quorvel {

// Each part starts on a cache line, so that the kernels' loads of 16 to 64 bytes from a
// part never straddle two lines, wherever the heap put the block (under Wine some blocks
// are only 8-byte aligned). Sizes are formed in 64 bits: no wrapped size reaches the
// allocator on 32-bit.
template <std::size_t kParts>
class TableBlock {
public:
    static constexpr uint64_t kCacheLine = 64;

    // The bytes the block asks for, alignment included.
    static uint64_t Bytes(const std::array<uint64_t, kParts>& part_bytes) {
        uint64_t bytes = kCacheLine - 1;
        for (uint64_t part : part_bytes) bytes += WholeLines(part);
        return bytes;
    }

    explicit TableBlock(const std::array<uint64_t, kParts>& part_bytes) {
        const uint64_t bytes = Bytes(part_bytes);
        if (bytes > SIZE_MAX / 2) ThrowBadAllocation();
        block_.reset(static_cast<unsigned char*>(AllocateArrayBytes(static_cast<std::size_t>(bytes))));
        const uint64_t misalignment = reinterpret_cast<uintptr_t>(block_.get()) % kCacheLine;
        unsigned char* at = block_.get() + (misalignment == 0 ? 0 : kCacheLine - misalignment);
        for (std::size_t i = 0; i < kParts; ++i) {
            part_[i] = at;
            at += WholeLines(part_bytes[i]);
        }
    }

    template <typename T>
    T* Part(std::size_t i) const { return reinterpret_cast<T*>(part_[i]); }

private:
    struct Deleter {
        void operator()(unsigned char* block) const noexcept { ::operator delete[](block); }
    };

    static uint64_t WholeLines(uint64_t bytes) { return (bytes + kCacheLine - 1) / kCacheLine * kCacheLine; }

    std::unique_ptr<unsigned char[], Deleter> block_;
    unsigned char* part_[kParts] = {};
};

// All that a resize obtains beyond the scratch array and the result's record and array,
// whatever the sizes: one block, which holds the tables of one band of result columns
// and serves every band in turn, each band's tables made once and used for every row.
constexpr uint64_t kTableBudget = uint64_t{1} << 20;

// Point sampling's tables are cheap to make and made anew by every call, so its bands
// keep them within 64 KiB, where the heap reuses the block it freed last time. Under
// Wine a freed block from about 100 KiB on gives its pages back to the system, and the
// next call faulted all of them in again: for wide rows that cost about as much as
// their fill. Small bands also keep the tables and the band's rows in the caches.
constexpr uint64_t kPointSamplingTableBudget = uint64_t{64} << 10;

// A band that is not a whole row is a multiple of this many result columns, so that
// every band starts where a group of the row's own would.
constexpr int32_t kBandStep = 64;

// The widest band, up to the whole row, whose tables (bytes(n) for n columns) fit the
// budget; bytes never decreases with n.
template <typename Bytes>
int32_t WidestBand(int32_t width, Bytes bytes, uint64_t budget = kTableBudget) {
    if (bytes(width) <= budget) return width;
    int32_t fits = 0, fails = width;
    while (fails - fits > 1) {
        const int32_t n = fits + (fails - fits) / 2;
        (bytes(n) <= budget ? fits : fails) = n;
    }
    return fits >= kBandStep ? fits - fits % kBandStep : std::max(fits, 1);
}

}  // namespace quorvel
