#include "image/bad_allocation.h"

namespace quorvel {

const char* BadAllocation::what() const noexcept { return "bad allocation"; }

void ThrowBadAllocation() { throw BadAllocation(); }

void* AllocateBytes(std::size_t bytes) {
    try {
        return ::operator new(bytes);
    } catch (const std::bad_alloc&) {
        ThrowBadAllocation();
    }
}

void* AllocateArrayBytes(std::size_t bytes) {
    try {
        return ::operator new[](bytes);
    } catch (const std::bad_alloc&) {
        ThrowBadAllocation();
    }
}

}  // namespace quorvel
