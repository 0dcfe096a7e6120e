#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#if defined(__GLIBC__)  // known once a C library header is in
#include <malloc.h>
#endif

#include "cpu/cpu_features.h"
#include "kernel_speed.h"

namespace quorvel_kernel_speed {

namespace {
struct Case {
    std::string name;
    int64_t pixels;
    std::function<void()> body;
};
std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}
volatile uintptr_t g_sink;
}  // namespace

void AddCase(const std::string& name, int64_t pixels, std::function<void()> body) {
    Cases().push_back({name, pixels, std::move(body)});
}

void Consume(const void* p) { g_sink = reinterpret_cast<uintptr_t>(p); }

}  // namespace quorvel_kernel_speed

namespace {

// The whole calls meet fresh memory on both builds: the heap under Wine serves every
// large block from fresh virtual memory, as Windows' does, and glibc is told to map
// blocks of 512 KiB or more anew and to keep at most 1 MiB free at the top of its heap,
// where by itself it would keep or return them depending on what ran before.
void FreshLargeBlocks() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    mallopt(M_MMAP_THRESHOLD, 512 << 10);
    malloc_trim(0);
#endif
}

// Caps dispatch at the level named (the detected best when it is not reached), so that
// two levels can be timed side by side in one build.
bool CapKernelLevel(const char* name) {
    using namespace quorvel;
    for (unsigned mask : {kCpuSse2 | kCpuAvx2 | kCpuAvx512, kCpuSse2 | kCpuAvx2, unsigned{kCpuSse2}, 0u}) {
        MaskCpuFeaturesForTesting(mask);
        if (std::strcmp(KernelLevelName(BestKernelLevel()), name) == 0) return true;
    }
    MaskCpuFeaturesForTesting(~0u);
    return false;
}

}  // namespace

// Usage: quorvel_kernel_speed [FILTER [LEVEL]]: the cases whose names hold FILTER, with
// the kernels at LEVEL (scalar, sse2, avx2, avx512) or else at the best this machine has.
int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    FreshLargeBlocks();
    const char* filter = argc > 1 ? argv[1] : "";
    if (argc > 2 && !CapKernelLevel(argv[2])) {
        std::fprintf(stderr, "kernel level %s is not available here\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "kernels at the %s level\n", quorvel::KernelLevelName(quorvel::BestKernelLevel()));
    for (const auto& c : quorvel_kernel_speed::Cases()) {
        if (std::strstr(c.name.c_str(), filter) == nullptr) continue;
        c.body();  // warm caches and pages
        // Best of several batches of at least 40 ms each: the least disturbed figure.
        double best = 1e300;
        for (int batch = 0; batch < 5; ++batch) {
            int64_t runs = 0;
            const auto start = Clock::now();
            double seconds = 0;
            do {
                c.body();
                ++runs;
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            } while (seconds < 0.04);
            best = std::min(best, seconds / double(runs));
        }
        std::printf("%s\t%.1f\n", c.name.c_str(), double(c.pixels) / best / 1e6);
        std::fflush(stdout);
    }
    return 0;
}
