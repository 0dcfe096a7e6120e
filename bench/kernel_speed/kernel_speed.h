// A small portable timing harness for the row kernels, built for both Linux and
// 32-bit Windows, so that the DLL's kernels under Wine can be compared with the native
// build's on the same machine (bench/wine-vs-native runs both and prints the ratios).
// Kernels are timed directly, not through calls that allocate: large allocations cost
// far more under Wine, and that belongs to the platform's allocator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel_kernel_speed {

// body does pixels pixels' worth of work per call.
void AddCase(const std::string& name, int64_t pixels, std::function<void()> body);

struct Registrar {
    explicit Registrar(const std::function<void()>& f) { f(); }
};

// Keeps the compiler from dropping a result.
void Consume(const void* p);

}  // namespace quorvel_kernel_speed
