#include "memory_limits.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace quorvel_limits {

namespace {

std::size_t AlignedHead(const uint32_t* p, std::size_t count) {
    const std::size_t past = (reinterpret_cast<uintptr_t>(p) / sizeof(uint32_t)) & 7;
    return past == 0 ? 0 : std::min(count, 8 - past);
}

__attribute__((target("avx2"))) __m256i Load(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

void RepMovsb(const uint32_t* from, uint32_t* to, std::size_t count) {
    std::size_t bytes = count * sizeof(uint32_t);
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
}

__attribute__((target("avx2"))) void StreamingCopy(const uint32_t* from, uint32_t* to, std::size_t count) {
    std::size_t i = AlignedHead(to, count);
    for (std::size_t k = 0; k < i; ++k) to[k] = from[k];
    for (; i + 32 <= count; i += 32) {
        __m256i v[4];
        for (int k = 0; k < 4; ++k) v[k] = Load(from + i + 8 * k);
        for (int k = 0; k < 4; ++k) _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i + 8 * k), v[k]);
    }
    for (; i < count; ++i) to[i] = from[i];
    _mm_sfence();
}

__attribute__((target("avx2"))) void TwoReadsOneWrite(const uint32_t* a, uint32_t* b, std::size_t count) {
    std::size_t i = AlignedHead(b, count);
    for (std::size_t k = 0; k < i; ++k) b[k] |= a[k];
    for (; i + 32 <= count; i += 32) {
        __m256i v[4];
        for (int k = 0; k < 4; ++k) v[k] = _mm256_or_si256(Load(a + i + 8 * k), Load(b + i + 8 * k));
        for (int k = 0; k < 4; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(b + i + 8 * k), v[k]);
    }
    for (; i < count; ++i) b[i] |= a[i];
}

__attribute__((target("avx2"))) void OneReadOneWriteInPlace(uint32_t* a, std::size_t count) {
    const __m256i ones = _mm256_set1_epi32(-1);
    std::size_t i = AlignedHead(a, count);
    for (std::size_t k = 0; k < i; ++k) a[k] = ~a[k];
    for (; i + 32 <= count; i += 32) {
        __m256i v[4];
        for (int k = 0; k < 4; ++k) v[k] = _mm256_xor_si256(Load(a + i + 8 * k), ones);
        for (int k = 0; k < 4; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(a + i + 8 * k), v[k]);
    }
    for (; i < count; ++i) a[i] = ~a[i];
}

void FreshArray(std::size_t count) {
    uint32_t* array = new uint32_t[count];
    std::memset(array, 0, count * sizeof(uint32_t));
    // The stores must happen: the array escapes to code the compiler cannot see.
    __asm__ volatile("" : : "r"(array) : "memory");
    delete[] array;
}

}  // namespace quorvel_limits
