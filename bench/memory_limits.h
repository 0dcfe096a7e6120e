// What memory traffic alone allows, for the benchmarks to measure the library's copies,
// blends and flips against in the same run. Each is written the way the fastest kernel
// would be (stores aligned to 32 bytes after a short head, four vectors a step) and
// needs AVX2, except rep movsb. Shared by quorvel_bench and quorvel_kernel_speed, so
// natively and under Wine the same limits stand beside the same cases.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel_limits {

// The processor's string copy, `rep movsb`: what libyuv's plane copy picks where the
// processor has fast strings (ERMS), in its 32-bit builds too.
void RepMovsb(const uint32_t* from, uint32_t* to, std::size_t count);

// A copy whose stores bypass the caches.
void StreamingCopy(const uint32_t* from, uint32_t* to, std::size_t count);

// b[i] |= a[i]: reads two arrays and writes one of them, as a blend does.
void TwoReadsOneWrite(const uint32_t* a, uint32_t* b, std::size_t count);

// a[i] = ~a[i]: reads and rewrites one array in place, as a flip does.
void OneReadOneWriteInPlace(uint32_t* a, std::size_t count);

// new[] of count words, memset, delete[]: what any call that makes a new array of that
// size pays at least, its pages included where they come fresh from the system.
void FreshArray(std::size_t count);

}  // namespace quorvel_limits
