// Registration helpers for the Google Benchmark harness.
//
// Every case is named "<operation>/<size>/<variant>". The variant "quorvel" is the
// library through its exported calls; the others are peers ("pixman", "libyuv", ...) or
// limits ("limit:memcpy", ...) measured in the same run. When the run ends, a table
// prints each variant's throughput and the ratio of quorvel's throughput to it, so that
// speed is always read side by side, never as an absolute time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel_bench {

// body runs once per iteration; pixels is the work of one run in pixels (the result's
// pixels for operations that make an image). The pixel rate becomes MP/s.
void RegisterCase(const std::string& operation, const std::string& size, const std::string& variant,
                  int64_t pixels, std::function<void()> body);

struct Size {
    int32_t width;
    int32_t height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
    int64_t Pixels() const { return int64_t{width} * height; }
};

inline constexpr Size kSmall{256, 256};
inline constexpr Size kHd{1920, 1080};
inline constexpr Size kUhd{3840, 2160};

// Runs f once at static-initialisation time, so each file registers its own cases.
struct Registrar {
    explicit Registrar(const std::function<void()>& f) { f(); }
};

}  // namespace quorvel_bench
