#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#if defined(__GLIBC__)  // known once a C library header is in
#include <malloc.h>
#endif

#include "cpu/cpu_features.h"
#include "../kernel_level_cap.h"
#include "kernel_speed.h"

namespace quorvel_kernel_speed {

namespace {
struct Case {
    std::string name;
    int64_t pixels;
    std::function<void()> body;
    std::vector<Limit> limits;
};
std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}
volatile uintptr_t g_sink;
}  // namespace

void AddCase(const std::string& name, int64_t pixels, std::function<void()> body, std::vector<Limit> limits) {
    Cases().push_back({name, pixels, std::move(body), std::move(limits)});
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

// The comma-separated level names, or the best level's alone.
std::vector<std::string> LevelsNamed(const char* list) {
    std::vector<std::string> levels;
    for (const char* p = list; p != nullptr && *p != '\0';) {
        const char* comma = std::strchr(p, ',');
        levels.emplace_back(p, comma ? std::size_t(comma - p) : std::strlen(p));
        p = comma ? comma + 1 : nullptr;
    }
    if (levels.empty()) levels.emplace_back(quorvel::KernelLevelName(quorvel::BestKernelLevel()));
    return levels;
}

// Seconds per call over a batch of calls that lasts at least 40 ms.
double FastestOfBatch(const std::function<void()>& body) {
    using Clock = std::chrono::steady_clock;
    int64_t runs = 0;
    const auto start = Clock::now();
    double seconds = 0;
    do {
        body();
        ++runs;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.04);
    return seconds / double(runs);
}

}  // namespace

// Usage: quorvel_kernel_speed [FILTER [LEVEL,...]]: the cases whose names hold FILTER,
// with the kernels at the best level this machine has, or at each LEVEL named (scalar,
// sse2, avx2, avx512). With several levels their batches alternate, so that a load
// that comes and goes meets all of them, and each line ends with the last level's
// throughput over the first's. A case's limits run in the same turns, at each level
// beside the case; a limit's line gives its throughput and the case's over it per level.
int main(int argc, char** argv) {
    using quorvel_kernel_speed::Limit;
    FreshLargeBlocks();
    const char* filter = argc > 1 ? argv[1] : "";
    const std::vector<std::string> levels = LevelsNamed(argc > 2 ? argv[2] : nullptr);
    for (const std::string& level : levels) {
        if (!quorvel_bench::CapKernelLevel(level)) {
            std::fprintf(stderr, "kernel level %s is not available here\n", level.c_str());
            return 1;
        }
    }
    for (const auto& c : quorvel_kernel_speed::Cases()) {
        if (std::strstr(c.name.c_str(), filter) == nullptr) continue;
        // Best of several batches per level: the least disturbed figure.
        std::vector<double> best(levels.size(), 1e300);
        std::vector<std::vector<double>> best_limits(c.limits.size(), best);
        for (const std::string& level : levels) {
            quorvel_bench::CapKernelLevel(level);
            c.body();  // warm caches and pages
            for (const Limit& limit : c.limits) limit.body();
        }
        // Whatever runs right after another variant on the same arrays can meet them
        // warmer: the case goes first in every other round, its limits in the others.
        for (int batch = 0; batch < 6; ++batch) {
            for (std::size_t i = 0; i < levels.size(); ++i) {
                quorvel_bench::CapKernelLevel(levels[i]);
                if (batch % 2 == 0) best[i] = std::min(best[i], FastestOfBatch(c.body));
                for (std::size_t k = 0; k < c.limits.size(); ++k)
                    best_limits[k][i] = std::min(best_limits[k][i], FastestOfBatch(c.limits[k].body));
                if (batch % 2 == 1) best[i] = std::min(best[i], FastestOfBatch(c.body));
            }
        }
        std::printf("%s", c.name.c_str());
        for (double seconds : best) std::printf("\t%.1f", double(c.pixels) / seconds / 1e6);
        if (levels.size() > 1) std::printf("\t%.2fx", best.front() / best.back());
        std::printf("\n");
        for (std::size_t k = 0; k < c.limits.size(); ++k) {
            std::printf("%s vs %s", c.name.c_str(), c.limits[k].name.c_str());
            for (double seconds : best_limits[k]) std::printf("\t%.1f", double(c.pixels) / seconds / 1e6);
            for (std::size_t i = 0; i < levels.size(); ++i) std::printf("\t%.2fx", best_limits[k][i] / best[i]);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
