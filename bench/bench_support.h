// Registration helpers for the Google Benchmark harness.
//
// Every case is named "<operation>/<size>/<variant>". Variants that start with
// "quorvel" are the library: "quorvel" through its exported calls, "quorvel:fill" the
// resize's fill alone into a given buffer. The others are peers ("pixman", "libyuv",
// ...) or limits ("limit:memcpy", ...) measured in the same run. Cases that allocate
// run once in each memory state, with the state after an "@" ("quorvel@fresh"). When
// the run ends, a table prints each variant's throughput and the ratio of each of
// quorvel's variants to it (against limits of one state, only the same state's), so
// that speed is always read side by side, never as an absolute time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "memory_state.h"

namespace quorvel_bench {

// body runs once per iteration; pixels is the work of one run in pixels (the result's
// pixels for operations that make an image). The pixel rate becomes MP/s. Cases that
// allocate nothing in body run in the settled state.
void RegisterCase(const std::string& operation, const std::string& size, const std::string& variant,
                  int64_t pixels, std::function<void()> body, MemoryState memory = MemoryState::kSettled);

// A case whose body allocates, registered once per memory state as "variant@state".
void RegisterInBothStates(const std::string& operation, const std::string& size, const std::string& variant,
                          int64_t pixels, const std::function<void()>& body);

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
