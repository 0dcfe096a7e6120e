// Whole registers of pixels for the vector kernels, written once for every register
// width and picked by the register type: __m128i (SSE2), __m256i (AVX2) or __m512i
// (AVX-512). Only kernel files include this, each compiled for its own instruction set,
// and a function instantiated for one width uses that width's instructions alone. The
// tests instantiate every width of this header's templates and of those built on them
// (tests/internal/vector_widths_avx512.cpp), so that no branch goes uncompiled.
//
// Everything here sits in an anonymous namespace on purpose: each kernel file then has
// copies of its own, so the linker can never let one file's copy, built for one
// instruction set, stand in for another file's.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "quorvel.h"

namespace quorvel {
namespace {

template <typename Vector>
constexpr std::size_t kPixelsPerRegister = sizeof(Vector) / sizeof(Pixel);

template <typename Vector>
Vector LoadPixels(const Pixel* p) {
    if constexpr (sizeof(Vector) == 16) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else if constexpr (sizeof(Vector) == 32) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else {
        return _mm512_loadu_si512(p);
    }
}

template <typename Vector>
void StorePixels(Pixel* p, Vector v) {
    if constexpr (sizeof(Vector) == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else if constexpr (sizeof(Vector) == 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm512_storeu_si512(p, v);
    }
}

// A store that bypasses the caches; p lies on a boundary of the register's size.
template <typename Vector>
void StreamPixels(Pixel* p, Vector v) {
    if constexpr (sizeof(Vector) == 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else if constexpr (sizeof(Vector) == 32) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
    }
}

// How many of count pixels come before p reaches a boundary of the register's size (at
// most one register less a pixel). Arrays are often aligned to less than a register,
// and then every other access of a register would split a cache line; streaming stores
// need the alignment.
template <typename Vector>
std::size_t PixelsToRegisterBoundary(const Pixel* p, std::size_t count) {
    constexpr std::size_t n = kPixelsPerRegister<Vector>;
    const std::size_t past = (reinterpret_cast<uintptr_t>(p) / sizeof(Pixel)) % n;
    const std::size_t head = past == 0 ? 0 : n - past;
    return head < count ? head : count;
}

}  // namespace
}  // namespace quorvel
