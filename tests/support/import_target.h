// Where an imported function's address in the program leads. quorvel.h declares no
// dllimport, so the address of one of its functions in a program linked with an import
// library is that library's stub, a jump through the program's import table
// (jmp [slot]; in 64-bit code the slot lies relative to the next instruction): the
// function itself is what the slot holds.
#pragma once

#include <cstdint>
#include <cstring>

namespace quorvel_test {

inline const void* ImportTarget(const void* function) {
    const auto* code = static_cast<const unsigned char*>(function);
    if (code[0] != 0xFF || code[1] != 0x25) return function;
    int32_t operand;
    std::memcpy(&operand, code + 2, sizeof operand);
#if defined(_WIN64)
    const unsigned char* slot = code + 6 + operand;
#else
    const unsigned char* slot = reinterpret_cast<const unsigned char*>(uintptr_t(uint32_t(operand)));
#endif
    const void* target;
    std::memcpy(&target, slot, sizeof target);
    return target;
}

}  // namespace quorvel_test
