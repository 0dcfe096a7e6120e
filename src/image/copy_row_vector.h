// The vector copies, written once for every register width (vector_pixels.h): each
// level's kernel file makes its table with VectorCopyKernels<its register type>(), of
// the level its flags are for.
#pragma once

#include <cstddef>

#include "cpu/compiled_level.h"
#include "cpu/cpu_features.h"
#include "image/copy_kernels.h"
#include "image/vector_pixels.h"

namespace quorvel {
namespace {  // one copy per kernel file (see vector_pixels.h)

// Whether the destination lies 1 to 63 bytes past the source modulo 4 KiB. A load
// issued after a store to an address that far below it modulo 4 KiB waits for that
// store as if it depended on it, and the string copy of some processors slows down many
// times over there.
inline bool DestinationJustPastSource(const Pixel* source, const Pixel* destination) {
    const uintptr_t past = (reinterpret_cast<uintptr_t>(destination) - reinterpret_cast<uintptr_t>(source)) % 4096;
    return past != 0 && past < 64;
}

// All four loads of a group before its stores (see copy_kernels.h). The stores are
// ordinary ones, or with kStreaming stores that go around the caches, which need the
// alignment the head gives and take only whole groups: the tail goes pixel by pixel.
template <typename Vector, bool kStreaming = false>
inline __attribute__((always_inline)) void CopyRegisters(const Pixel* source, Pixel* destination, std::size_t count) {
    constexpr std::size_t n = kPixelsPerRegister<Vector>;
    const auto store = [](Pixel* p, Vector v) {
        if constexpr (kStreaming) StreamPixels(p, v); else StorePixels(p, v);
    };
    std::size_t i = 0;
    for (const std::size_t head = PixelsToRegisterBoundary<Vector>(destination, count); i < head; ++i)
        destination[i] = source[i];
    for (; i + 4 * n <= count; i += 4 * n) {
        const Vector v0 = LoadPixels<Vector>(source + i);
        const Vector v1 = LoadPixels<Vector>(source + i + n);
        const Vector v2 = LoadPixels<Vector>(source + i + 2 * n);
        const Vector v3 = LoadPixels<Vector>(source + i + 3 * n);
        store(destination + i, v0);
        store(destination + i + n, v1);
        store(destination + i + 2 * n, v2);
        store(destination + i + 3 * n, v3);
    }
    if constexpr (!kStreaming)
        for (; i + n <= count; i += n) StorePixels(destination + i, LoadPixels<Vector>(source + i));
    for (; i < count; ++i) destination[i] = source[i];
}

// The same with the loads a cache line ahead of the stores, for a destination just past
// its source: a load that followed the stores of its own line would wait on them. Each
// register is stored as soon as the one a line further on is loaded, so that a line
// and one register are all that is held.
template <typename Vector>
__attribute__((noinline)) void CopyRegistersLoadingAhead(const Pixel* source, Pixel* destination, std::size_t count) {
    constexpr std::size_t n = kPixelsPerRegister<Vector>;
    constexpr std::size_t kLine = 64 / sizeof(Pixel);
    constexpr std::size_t r = kLine / n;  // registers per line
    std::size_t i = 0;
    for (const std::size_t head = PixelsToRegisterBoundary<Vector>(destination, count); i < head; ++i)
        destination[i] = source[i];
    if (i + kLine <= count) {
        Vector line[r];
        for (std::size_t k = 0; k < r; ++k) line[k] = LoadPixels<Vector>(source + i + k * n);
        for (; i + 2 * kLine <= count; i += kLine) {
            for (std::size_t k = 0; k < r; ++k) {
                const Vector next = LoadPixels<Vector>(source + i + kLine + k * n);
                StorePixels(destination + i + k * n, line[k]);
                line[k] = next;
            }
        }
        for (std::size_t k = 0; k < r; ++k) StorePixels(destination + i + k * n, line[k]);
        i += kLine;
    }
    for (; i + n <= count; i += n) StorePixels(destination + i, LoadPixels<Vector>(source + i));
    for (; i < count; ++i) destination[i] = source[i];
}

// Runs shorter than this keep the plain copy and skip the test of their layout, which on
// rows of a few lines costs more than it can save.
constexpr std::size_t kLoadingAheadPixels = 256;

template <typename Vector>
void CopyRowCached(const Pixel* source, Pixel* destination, std::size_t count) {
    // A function of its own, entered by a jump.
    if (count >= kLoadingAheadPixels && DestinationJustPastSource(source, destination))
        return CopyRegistersLoadingAhead<Vector>(source, destination, count);
    CopyRegisters<Vector>(source, destination, count);
}

// From this many pixels, a run between two arrays goes to the processor's string copy
// where it is fast: beyond the core's own cache, its stores claim whole cache lines
// without reading them first, which ordinary stores cannot. Shorter runs, rows that a
// call walks one by one, stay in registers.
constexpr std::size_t kStringCopyPixels = 16384;

template <typename Vector>
__attribute__((noinline)) void CopyLongRunSeparate(const Pixel* source, Pixel* destination, std::size_t count) {
    const StringCopy string_copy = StringCopyInUse();
    if (string_copy == StringCopy::kFast ||
        (string_copy == StringCopy::kFastApart && !DestinationJustPastSource(source, destination))) {
        std::size_t bytes = count * sizeof(Pixel);
        __asm__ volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(bytes) : : "memory");
    } else {
        CopyRowCached<Vector>(source, destination, count);
    }
}

template <typename Vector>
void CopyRowSeparate(const Pixel* source, Pixel* destination, std::size_t count) {
    if (count >= kStringCopyPixels) return CopyLongRunSeparate<Vector>(source, destination, count);
    CopyRowCached<Vector>(source, destination, count);
}

// For copies between two arrays far larger than the caches.
template <typename Vector>
void CopyRowStreaming(const Pixel* source, Pixel* destination, std::size_t count) {
    CopyRegisters<Vector, true>(source, destination, count);
    _mm_sfence();
}

template <typename Vector>
constexpr CopyKernels VectorCopyKernels() {
    return {kLevelOfThisFile, CopyRowCached<Vector>, CopyRowSeparate<Vector>, CopyRowStreaming<Vector>};
}

}  // namespace
}  // namespace quorvel
