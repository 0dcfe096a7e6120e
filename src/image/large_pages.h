// Large pages for large pixel arrays. A fresh array of many megabytes is otherwise
// brought in by the system a 4 KiB page at a time, and on virtual machines that can cost
// more than filling the array. Only a hint: where the system declines, nothing changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel {

constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// The whole large pages inside [address, address + bytes): begin == end when none fits.
struct AddressSpan {
    uintptr_t begin, end;
};

inline AddressSpan WholeLargePagesIn(uintptr_t address, std::size_t bytes) {
    const uintptr_t mask = kLargePageBytes - 1;
    if (bytes < kLargePageBytes || address > UINTPTR_MAX - bytes) return {0, 0};
    const uintptr_t begin = (address + mask) & ~mask;
    const uintptr_t end = (address + bytes) & ~mask;
    return begin < end ? AddressSpan{begin, end} : AddressSpan{0, 0};
}

// Asks for the whole large pages inside a freshly obtained, untouched array.
void AdviseLargePages(void* array, std::size_t bytes) noexcept;

}  // namespace quorvel
