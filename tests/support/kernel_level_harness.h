// The one way a test runs at every kernel level: its suite's fixture is KernelLevelTest
// (KernelLevelTestWith<T> when the suite has a parameter of its own), the suite is
// instantiated with INSTANTIATE_AT_EACH_KERNEL_LEVEL(_WITH), and each test then runs once
// per level, the level's name ending the test's:
//     AtLevel/BlendKernels.RandomRowsMatchTheOracle/avx2
// so that --gtest_filter='*/avx2' reruns one level alone. Before each test, dispatch is
// forced to its level: a level this processor lacks skips the test, and a level it has
// that dispatch then does not reach fails it. So each test checks its own coverage,
// whatever ran before it and whether it runs alone or shuffled. A suite of the copies
// runs under every way of making long copies as well (KernelLevelAndStringCopyTest),
// forced the same way, with the way's name before the level's:
//     AtLevel/CopyKernelsTest.LongRunsAndNearDistancesMatchTheOracle/strings_avx2
// For binaries that link the library's objects statically (the CPU mask is not exported
// by the shared library).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "kernel_levels.h"

namespace quorvel_test {

// Which level dispatch hands out under the current mask.
using DispatchedLevel = quorvel::KernelLevel (*)();

// Dispatch held at one level for the rest of a test.
class KernelLevelInForce {
public:
    // Skips the calling test when this processor lacks level; otherwise forces dispatch
    // to level and fails the test when dispatched() then reports another one.
    void Enter(quorvel::KernelLevel level, DispatchedLevel dispatched = &quorvel::BestKernelLevel) {
        const std::vector<quorvel::KernelLevel> levels = KernelLevelsOfThisCpu();
        if (std::find(levels.begin(), levels.end(), level) == levels.end())
            GTEST_SKIP() << "this processor has no " << quorvel::KernelLevelName(level);
        forced_.emplace(level);
        const quorvel::KernelLevel reached = dispatched();
        if (reached != level)
            GTEST_FAIL() << "kernel level " << quorvel::KernelLevelName(level)
                         << " is supported but was not reached (dispatch gave " << quorvel::KernelLevelName(reached)
                         << ")";
    }
    void Leave() { forced_.reset(); }

private:
    std::optional<ForcedKernelLevel> forced_;
};

template <typename Param>
class KernelLevelFixture : public testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        in_force_.Enter(level());
        // A way of making long copies anywhere in the suite's own parameter is forced too.
        if (const std::optional<quorvel::StringCopy> string_copy = StringCopyOf(this->GetParam())) {
            string_copy_.emplace(*string_copy);
            if (quorvel::StringCopyInUse() != *string_copy)
                GTEST_FAIL() << "the copies do not go by the forced " << StringCopyName(*string_copy);
        }
    }
    void TearDown() override {
        string_copy_.reset();
        in_force_.Leave();
    }
    quorvel::KernelLevel level() const { return LevelOf(this->GetParam()); }

private:
    static quorvel::KernelLevel LevelOf(quorvel::KernelLevel level) { return level; }
    template <typename T>
    static quorvel::KernelLevel LevelOf(const std::tuple<T, quorvel::KernelLevel>& param) {
        return std::get<1>(param);
    }
    template <typename T>
    static std::optional<quorvel::StringCopy> StringCopyOf(const T&) { return std::nullopt; }
    static std::optional<quorvel::StringCopy> StringCopyOf(quorvel::StringCopy string_copy) { return string_copy; }
    template <typename... T>
    static std::optional<quorvel::StringCopy> StringCopyOf(const std::tuple<T...>& param) {
        std::optional<quorvel::StringCopy> found;
        std::apply([&](const auto&... part) { ((found = found ? found : StringCopyOf(part)), ...); }, param);
        return found;
    }
    KernelLevelInForce in_force_;
    std::optional<ForcedStringCopy> string_copy_;
};

// The fixture of a suite whose parameter is the level alone.
using KernelLevelTest = KernelLevelFixture<quorvel::KernelLevel>;
// The fixture of a suite with a parameter of its own: std::get<0>(GetParam()) is it.
template <typename T>
using KernelLevelTestWith = KernelLevelFixture<std::tuple<T, quorvel::KernelLevel>>;
// The fixture of a suite that runs under every way of making long copies too.
using KernelLevelAndStringCopyTest = KernelLevelTestWith<quorvel::StringCopy>;

inline std::string KernelLevelTestName(const testing::TestParamInfo<quorvel::KernelLevel>& info) {
    return quorvel::KernelLevelName(info.param);
}

}  // namespace quorvel_test

namespace quorvel {
// Levels and ways of copying print by name in test listings and failure messages.
inline void PrintTo(KernelLevel level, std::ostream* out) { *out << KernelLevelName(level); }
inline void PrintTo(StringCopy string_copy, std::ostream* out) { *out << quorvel_test::StringCopyName(string_copy); }
}  // namespace quorvel

// Instantiates suite (fixture KernelLevelTest) at every level.
#define INSTANTIATE_AT_EACH_KERNEL_LEVEL(suite)                                                   \
    INSTANTIATE_TEST_SUITE_P(AtLevel, suite, ::testing::ValuesIn(::quorvel_test::AllKernelLevels()), \
                             ::quorvel_test::KernelLevelTestName)

// Instantiates suite (fixture KernelLevelTestWith<T>) at every level for each of values,
// a generator of T; a test's name ends in name_of(value), then "_" and the level.
#define INSTANTIATE_AT_EACH_KERNEL_LEVEL_WITH(suite, values, name_of)                                  \
    INSTANTIATE_TEST_SUITE_P(AtLevel, suite,                                                           \
                             ::testing::Combine(values, ::testing::ValuesIn(::quorvel_test::AllKernelLevels())), \
                             [](const auto& info) {                                                    \
                                 return std::string(name_of(std::get<0>(info.param))) + "_" +          \
                                        ::quorvel::KernelLevelName(std::get<1>(info.param));           \
                             })

// Instantiates suite (fixture KernelLevelAndStringCopyTest) at every level under every
// way of making long copies.
#define INSTANTIATE_AT_EACH_KERNEL_LEVEL_AND_STRING_COPY(suite)                                           \
    INSTANTIATE_AT_EACH_KERNEL_LEVEL_WITH(suite, ::testing::ValuesIn(::quorvel_test::AllStringCopies()), \
                                          ::quorvel_test::StringCopyName)
