// The library's one exception: std::bad_alloc, with the message hosts look for.
#pragma once

#include <new>

namespace quorvel {

class BadAllocation final : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

[[noreturn]] void ThrowBadAllocation();

// Runs the standard throwing allocation (which gives an installed new-handler its
// chance to free memory) and turns whatever bad_alloc it raises into ours.
void* AllocateBytes(std::size_t bytes);
void* AllocateArrayBytes(std::size_t bytes);

}  // namespace quorvel
