// Calling exports with the stack pointer deliberately off 16-byte alignment, as 32-bit
// Windows callers may leave it (32-bit Windows builds only): the calls and the skews for
// every such test, whatever binary it lives in.
#pragma once
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "export_cases.h"

// Calls the cdecl function fn with count 32-bit arguments while ESP mod 16 is
// (16 - skew) mod 16 at the call; returns EDX:EAX.
extern "C" uint64_t CallSkewed(const void* fn, const uint32_t* args, uint32_t count, uint32_t skew);

namespace quorvel_test {

inline uint32_t W(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline uint32_t W(int32_t v) { return static_cast<uint32_t>(v); }

template <typename Fn>
uint64_t Call(uint32_t skew, Fn* fn, std::initializer_list<uint32_t> args) {
    return CallSkewed(reinterpret_cast<const void*>(fn), args.begin(), static_cast<uint32_t>(args.size()), skew);
}

template <typename T>
T* Ptr(uint64_t r) { return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(r))); }

// An export called with the stack off by skew bytes (0: aligned), as export_cases.h
// calls them: every argument a 32-bit word, the result from EDX:EAX.
struct SkewedCall {
    uint32_t skew;
    template <typename R, typename... Params, typename... Args>
    R operator()(R (*fn)(Params...), Args... args) const {
        const uint64_t result = Call(skew, fn, {W(static_cast<Params>(args))...});
        if constexpr (std::is_pointer_v<R>) {
            return Ptr<std::remove_pointer_t<R>>(result);
        } else if constexpr (std::is_same_v<R, ImageSize>) {
            return {static_cast<int32_t>(result & 0xFFFFFFFFu), static_cast<int32_t>(result >> 32)};
        } else {
            static_assert(std::is_void_v<R>, "a result that export_cases.h does not read back");
        }
    }
};

// Every export's case (export_cases.h) through a stack off by skew bytes gives what it
// gives through an aligned one.
inline void ExpectEveryExportGivesTheAlignedResult(uint32_t skew) {
    ForEachExportCase<SkewedCall>([&](const Export&, auto run) {
        const Words aligned = run(SkewedCall{0});
        ASSERT_FALSE(aligned.empty());
        EXPECT_EQ(run(SkewedCall{skew}), aligned);
    });
}

// A test of calls made through a stack that is off by GetParam() bytes. Derive a suite
// from it and instantiate that with StackSkews(); a suite that runs at every kernel
// level as well takes KernelLevelTestWith<uint32_t> (kernel_level_harness.h) over
// StackSkews(), named by StackSkewName.
class MisalignedStack : public ::testing::TestWithParam<uint32_t> {
protected:
    uint32_t skew() const { return GetParam(); }
    template <typename Fn>
    uint64_t Skewed(Fn* fn, std::initializer_list<uint32_t> args) const {
        return Call(skew(), fn, args);
    }
};

// Every stack pointer a 4-byte aligned caller can leave, short of 16-byte alignment.
inline auto StackSkews() { return ::testing::Values(4u, 8u, 12u); }
inline std::string StackSkewName(uint32_t skew) { return "skew" + std::to_string(skew); }

}  // namespace quorvel_test
#endif
