// SSE2 copies: one kernel, its store (ordinary or streaming) the only variant.
#include <emmintrin.h>

#include "image/copy_kernels.h"

namespace quorvel {

namespace {

__m128i Load(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// How many of count pixels come before p reaches a 16-byte boundary (at most 3): the
// stores after them never split a cache line, and streaming stores need the alignment.
std::size_t Head(const Pixel* p, std::size_t count) {
    const std::size_t past = (reinterpret_cast<uintptr_t>(p) / sizeof(Pixel)) & 3;
    const std::size_t head = past == 0 ? 0 : 4 - past;
    return head < count ? head : count;
}

struct CachedStore {
    static void Store(Pixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static constexpr bool kSingleBlocks = true;
    static void Finish() {}
};

struct StreamingStore {
    static void Store(Pixel* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
    // Streamed blocks only in whole groups; the tail goes pixel by pixel.
    static constexpr bool kSingleBlocks = false;
    static void Finish() { _mm_sfence(); }
};

template <typename Store>
void CopyRowWith(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = 0;
    for (const std::size_t head = Head(destination, count); i < head; ++i) destination[i] = source[i];
    // All four loads of a group come before its stores (see the header).
    for (; i + 16 <= count; i += 16) {
        const __m128i v0 = Load(source + i);
        const __m128i v1 = Load(source + i + 4);
        const __m128i v2 = Load(source + i + 8);
        const __m128i v3 = Load(source + i + 12);
        Store::Store(destination + i, v0);
        Store::Store(destination + i + 4, v1);
        Store::Store(destination + i + 8, v2);
        Store::Store(destination + i + 12, v3);
    }
    if (Store::kSingleBlocks)
        for (; i + 4 <= count; i += 4) Store::Store(destination + i, Load(source + i));
    for (; i < count; ++i) destination[i] = source[i];
    Store::Finish();
}

void CopyRowSse2(const Pixel* source, Pixel* destination, std::size_t count) {
    CopyRowWith<CachedStore>(source, destination, count);
}

void CopyRowStreamingSse2(const Pixel* source, Pixel* destination, std::size_t count) {
    CopyRowWith<StreamingStore>(source, destination, count);
}

}  // namespace

const CopyKernels kCopyKernelsSse2 = {CopyRowSse2, CopyRowStreamingSse2};

}  // namespace quorvel
