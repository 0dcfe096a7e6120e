// AVX2 copies: one kernel, its store (ordinary or streaming) the only variant.
#include <immintrin.h>

#include "image/copy_kernels.h"

namespace quorvel {

namespace {

__m256i Load(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// How many of count pixels come before p reaches a 32-byte boundary (at most 7). Arrays
// are often only 16-byte aligned, and then every other 32-byte store would split a cache
// line; streaming stores need the alignment.
std::size_t Head(const Pixel* p, std::size_t count) {
    const std::size_t past = (reinterpret_cast<uintptr_t>(p) / sizeof(Pixel)) & 7;
    const std::size_t head = past == 0 ? 0 : 8 - past;
    return head < count ? head : count;
}

struct CachedStore {
    static void Store(Pixel* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static constexpr bool kSingleBlocks = true;
    static void Finish() {}
};

struct StreamingStore {
    static void Store(Pixel* p, __m256i v) { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); }
    // Streamed blocks only in whole groups; the tail goes pixel by pixel.
    static constexpr bool kSingleBlocks = false;
    static void Finish() { _mm_sfence(); }
};

template <typename Store>
void CopyRowWith(const Pixel* source, Pixel* destination, std::size_t count) {
    std::size_t i = 0;
    for (const std::size_t head = Head(destination, count); i < head; ++i) destination[i] = source[i];
    // All four loads of a group come before its stores (see the header).
    for (; i + 32 <= count; i += 32) {
        const __m256i v0 = Load(source + i);
        const __m256i v1 = Load(source + i + 8);
        const __m256i v2 = Load(source + i + 16);
        const __m256i v3 = Load(source + i + 24);
        Store::Store(destination + i, v0);
        Store::Store(destination + i + 8, v1);
        Store::Store(destination + i + 16, v2);
        Store::Store(destination + i + 24, v3);
    }
    if (Store::kSingleBlocks)
        for (; i + 8 <= count; i += 8) Store::Store(destination + i, Load(source + i));
    for (; i < count; ++i) destination[i] = source[i];
    Store::Finish();
}

void CopyRowAvx2(const Pixel* source, Pixel* destination, std::size_t count) {
    CopyRowWith<CachedStore>(source, destination, count);
}

void CopyRowStreamingAvx2(const Pixel* source, Pixel* destination, std::size_t count) {
    CopyRowWith<StreamingStore>(source, destination, count);
}

}  // namespace

const CopyKernels kCopyKernelsAvx2 = {CopyRowAvx2, CopyRowStreamingAvx2};

}  // namespace quorvel
