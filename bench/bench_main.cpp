// The benchmark driver: runs every registered case, then prints, per operation and
// size, each variant's throughput and the ratio of each of quorvel's variants to it.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "bench_support.h"
#include "kernel_level_cap.h"
#include "cpu/cpu_features.h"

namespace quorvel_bench {

namespace {

// Page faults so far that the kernel served without reading a disk: bringing in a fresh
// page of an array (a large page counts once).
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each case's operation/size and variant in the order they were registered, which the
// ratio table keeps whatever order the cases ran in (--benchmark_enable_random_interleaving).
std::vector<std::pair<std::string, std::string>>& RegisteredCases() {
    static std::vector<std::pair<std::string, std::string>> cases;
    return cases;
}

}  // namespace

void RegisterCase(const std::string& operation, const std::string& size, const std::string& variant,
                  int64_t pixels, std::function<void()> body, MemoryState memory) {
    RegisteredCases().emplace_back(operation + "/" + size, variant);
    benchmark::RegisterBenchmark((operation + "/" + size + "/" + variant).c_str(),
                                 [pixels, body, memory](benchmark::State& state) {
                                     EnterMemoryState(memory);
                                     const long faults_before = MinorFaults();
                                     for (auto _ : state) body();
                                     state.counters["faults/call"] =
                                         double(MinorFaults() - faults_before) / double(state.iterations());
                                     state.SetItemsProcessed(state.iterations() * pixels);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.25)
        ->UseRealTime();
}

void RegisterInBothStates(const std::string& operation, const std::string& size, const std::string& variant,
                          int64_t pixels, const std::function<void()>& body) {
    for (MemoryState memory : {MemoryState::kSettled, MemoryState::kFresh})
        RegisterCase(operation, size, variant + "@" + MemoryStateName(memory), pixels, body, memory);
}

namespace {

struct Variant {
    std::string name;
    double mpps = 0;
    double faults_per_call = 0;
    // After the "@": the memory state the case ran in, empty for cases that allocate nothing.
    std::string State() const {
        const size_t at = name.find('@');
        return at == std::string::npos ? std::string() : name.substr(at + 1);
    }
    bool IsQuorvel() const { return name.compare(0, 7, "quorvel") == 0; }
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            const size_t slash = name.rfind('/');
            const auto rate = run.counters.find("items_per_second");
            const auto faults = run.counters.find("faults/call");
            if (slash == std::string::npos || rate == run.counters.end() || faults == run.counters.end()) continue;
            const Variant variant{name.substr(slash + 1), rate->second.value / 1e6, faults->second.value};
            // Repeated runs (--benchmark_repetitions) keep the fastest: the least disturbed.
            Variant& kept = measured_[{name.substr(0, slash), variant.name}];
            if (variant.mpps > kept.mpps) kept = variant;
        }
    }

    // One block per operation and size: a column per quorvel variant, holding its
    // throughput over each other variant's where the two are comparable (the same
    // memory state, or a variant that allocates nothing).
    void Finalize() override {
        ConsoleReporter::Finalize();
        const quorvel::KernelLevel level = quorvel::BestKernelLevel();
        quorvel::MaskCpuFeaturesForTesting(~0u);
        const quorvel::KernelLevel best = quorvel::BestKernelLevel();
        std::printf("\nResult MP/s and quorvel's ratios (above 1: quorvel faster). Kernels at the %s level",
                    quorvel::KernelLevelName(level));
        if (level != best)
            std::printf(" (--quorvel_level), but the exported calls through the shared library at its own, %s",
                        quorvel::KernelLevelName(best));
        std::printf(".\n");
        std::printf("@settled: freed memory kept; @fresh: arrays of 512 KiB or more mapped anew each call.\n");
        std::printf("faults/call: page faults per call (a 2 MiB page counts once).\n");
        std::vector<std::string> keys;
        for (const auto& registered : RegisteredCases())
            if (std::find(keys.begin(), keys.end(), registered.first) == keys.end()) keys.push_back(registered.first);
        for (const std::string& key : keys) {
            std::vector<Variant> group;
            for (const auto& registered : RegisteredCases()) {
                const auto found = measured_.find(registered);
                if (registered.first == key && found != measured_.end()) group.push_back(found->second);
            }
            if (group.empty()) continue;
            std::vector<const Variant*> ours;
            for (const Variant& v : group)
                if (v.IsQuorvel()) ours.push_back(&v);
            std::printf("\n%-44s %10s %11s", key.c_str(), "MP/s", "faults/call");
            for (const Variant* o : ours) std::printf(" %16s", ("vs " + o->name).c_str());
            std::printf("\n");
            for (const Variant& v : group) {
                char cell[128];
                std::snprintf(cell, sizeof cell, "  %-42s %10.1f %11.0f", v.name.c_str(), v.mpps, v.faults_per_call);
                std::string line = cell;
                if (!v.IsQuorvel())
                    for (const Variant* o : ours) {
                        if (v.State().empty() || v.State() == o->State()) {
                            std::snprintf(cell, sizeof cell, " %15.2fx", o->mpps / v.mpps);
                            line += cell;
                        } else {
                            line += std::string(17, ' ');
                        }
                    }
                std::printf("%s\n", line.substr(0, line.find_last_not_of(' ') + 1).c_str());
            }
        }
    }

private:
    // By operation/size and variant.
    std::map<std::pair<std::string, std::string>, Variant> measured_;
};

// Colour as Google Benchmark's own reporter chooses it: --benchmark_color=auto (the
// default) colours only a terminal. The flag is read here because this driver makes
// its own reporter; Initialize leaves it alone for that reason too.
bool WantsColour(int argc, char** argv) {
    std::string choice = "auto";
    const char* flag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) choice = argv[i] + std::strlen(flag);
    if (choice == "auto") {
        const char* term = std::getenv("TERM");
        return isatty(STDOUT_FILENO) && term != nullptr && std::strcmp(term, "dumb") != 0;
    }
    return choice == "true" || choice == "yes" || choice == "1";
}

// --quorvel_level=NAME (scalar, sse2, avx2, avx512) caps the kernels at that level, so
// that a machine with more can measure the level most processors stop at. Taken out of
// argv before Google Benchmark sees it; false when this machine lacks the level.
bool CapLevel(int& argc, char** argv) {
    const char* flag = "--quorvel_level=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) != 0) continue;
        const std::string name = argv[i] + std::strlen(flag);
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        if (CapKernelLevel(name)) return true;
        std::fprintf(stderr, "kernel level %s is not available here\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace
}  // namespace quorvel_bench

int main(int argc, char** argv) {
    if (!quorvel_bench::CapLevel(argc, argv)) return 1;
    const bool colour = quorvel_bench::WantsColour(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Google Benchmark's context goes to stderr; this line goes just above it.
    std::fprintf(stderr,
                 "Note: a \"Library was built as DEBUG\" warning below is about the system's Google "
                 "Benchmark library; Quorvel and these cases are built as %s.\n",
                 QUORVEL_BENCH_BUILD_TYPE);
    using Reporter = quorvel_bench::RatioReporter;
    Reporter reporter(colour ? Reporter::OO_ColorTabular : Reporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
