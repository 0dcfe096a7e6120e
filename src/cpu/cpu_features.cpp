#include "cpu/cpu_features.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace quorvel {

namespace {

#if defined(__i386__) || defined(__x86_64__)
unsigned long long ReadXcr0() {
    unsigned eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

unsigned Detect() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    unsigned features = 0;
    if (edx & bit_SSE2) features |= kCpuSse2;
    const bool osxsave = (ecx & bit_OSXSAVE) != 0;
    const bool avx = (ecx & bit_AVX) != 0;
    // AVX registers are usable only when the OS saves both XMM and YMM state.
    const unsigned long long xcr0 = osxsave ? ReadXcr0() : 0;
    if (avx && (xcr0 & 0x6) == 0x6 && (features & kCpuSse2)) {
        // The AVX2 kernels fuse multiply and add as well (every processor with AVX2
        // that we know of has FMA; one without it runs the SSE2 kernels).
        const bool fma = (ecx & bit_FMA) != 0;
        if (fma && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2)) {
            features |= kCpuAvx2;
            // 512-bit registers also need the OS to save the mask registers and both
            // halves of the upper state (XCR0 bits 5, 6 and 7).
            const unsigned avx512 = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
            if ((ebx & avx512) == avx512 && (xcr0 & 0xE0) == 0xE0) features |= kCpuAvx512;
        }
    }
    return features;
}

// Fast strings are what the processor claims (enhanced rep movsb). AMD's family 19h
// (Zen 3 and Zen 4) claims them but copies many times slower at some distances between
// source and destination, among them the whole pages apart that large heap blocks
// usually lie; family 1Ah (Zen 5), measured, keeps its speed at every distance.
StringCopy DetectStringCopy() {
    constexpr unsigned kErms = 1u << 9;  // CPUID leaf 7, EBX: enhanced rep movsb and stosb
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || (ebx & kErms) == 0) return StringCopy::kSlow;
    unsigned vendor[3] = {};
    __get_cpuid(0, &eax, &vendor[0], &vendor[2], &vendor[1]);
    const bool amd = vendor[0] == 0x68747541u && vendor[1] == 0x69746e65u && vendor[2] == 0x444d4163u;  // AuthenticAMD
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    const unsigned base_family = (eax >> 8) & 0xF;
    const unsigned family = base_family == 0xF ? base_family + ((eax >> 20) & 0xFF) : base_family;
    if (amd && family == 0x19) return StringCopy::kSlow;
    if (amd && family == 0x1A) return StringCopy::kFast;
    return StringCopy::kFastApart;
}
#else
unsigned Detect() { return 0; }
StringCopy DetectStringCopy() { return StringCopy::kSlow; }
#endif

std::atomic<unsigned> g_mask{~0u};
// A forced StringCopy, or -1 for this processor's.
std::atomic<int> g_forced_string_copy{-1};

unsigned Detected() {
    static const unsigned detected = Detect();
    return detected;
}

}  // namespace

unsigned CpuFeatures() { return Detected() & g_mask.load(std::memory_order_relaxed); }

void MaskCpuFeaturesForTesting(unsigned mask) { g_mask.store(mask, std::memory_order_relaxed); }

KernelLevel BestKernelLevel() {
    const unsigned features = CpuFeatures();
    if (features & kCpuAvx512) return KernelLevel::kAvx512;
    if (features & kCpuAvx2) return KernelLevel::kAvx2;
    if (features & kCpuSse2) return KernelLevel::kSse2;
    return KernelLevel::kScalar;
}

StringCopy StringCopyOfThisProcessor() {
    static const StringCopy detected = DetectStringCopy();
    return detected;
}

StringCopy StringCopyInUse() {
    const int forced = g_forced_string_copy.load(std::memory_order_relaxed);
    return forced < 0 ? StringCopyOfThisProcessor() : static_cast<StringCopy>(forced);
}

void ForceStringCopyForTesting(std::optional<StringCopy> strategy) {
    g_forced_string_copy.store(strategy ? static_cast<int>(*strategy) : -1, std::memory_order_relaxed);
}

const char* KernelLevelName(KernelLevel level) {
    switch (level) {
        case KernelLevel::kScalar: return "scalar";
        case KernelLevel::kSse2: return "sse2";
        case KernelLevel::kAvx2: return "avx2";
        case KernelLevel::kAvx512: return "avx512";
    }
    return "unknown";
}

}  // namespace quorvel
