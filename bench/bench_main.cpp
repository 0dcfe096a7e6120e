// The benchmark driver: runs every registered case, then prints quorvel's throughput
// as a ratio against every peer and limit of the same operation and size.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace quorvel_bench {

void RegisterCase(const std::string& operation, const std::string& size, const std::string& variant,
                  int64_t pixels, std::function<void()> body) {
    benchmark::RegisterBenchmark((operation + "/" + size + "/" + variant).c_str(),
                                 [pixels, body](benchmark::State& state) {
                                     for (auto _ : state) body();
                                     state.SetItemsProcessed(state.iterations() * pixels);
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.25)
        ->UseRealTime();
}

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            const size_t slash = name.rfind('/');
            const auto rate = run.counters.find("items_per_second");
            if (slash == std::string::npos || rate == run.counters.end()) continue;
            Group& group = groups_[name.substr(0, slash)];
            if (group.variants.empty()) order_.push_back(name.substr(0, slash));
            group.variants.push_back({name.substr(slash + 1), rate->second.value / 1e6});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-40s %-24s %12s %14s\n", "operation/size", "variant", "MP/s", "quorvel ratio");
        for (const std::string& key : order_) {
            const Group& group = groups_[key];
            double ours = 0;
            for (const auto& v : group.variants)
                if (v.name == "quorvel") ours = v.mpps;
            for (const auto& v : group.variants) {
                if (v.name == "quorvel" || ours == 0) {
                    std::printf("%-40s %-24s %12.1f\n", key.c_str(), v.name.c_str(), v.mpps);
                } else {
                    std::printf("%-40s %-24s %12.1f %13.2fx\n", key.c_str(), v.name.c_str(), v.mpps,
                                ours / v.mpps);
                }
            }
        }
    }

private:
    struct Variant {
        std::string name;
        double mpps;
    };
    struct Group {
        std::vector<Variant> variants;
    };
    std::map<std::string, Group> groups_;
    std::vector<std::string> order_;
};

}  // namespace
}  // namespace quorvel_bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quorvel_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
