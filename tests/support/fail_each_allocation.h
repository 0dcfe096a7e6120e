// Failing every allocation of one call in turn (alloc tests only, over the failing
// allocator): each failing run must end in "bad allocation" with every block returned
// and nothing that existed changed; the run that needs no failure ends the walk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "test_support.h"

namespace quorvel_test {

// Images and arrays that exist while a call is failed: each must come out as it went in.
class Bystanders {
public:
    void Add(const Image* image) { images_.push_back({image, Crc32OfImage(image)}); }
    void Add(const std::vector<Pixel>* array) { arrays_.push_back({array, *array}); }
    void ExpectUnchanged(const std::string& when) const {
        for (const auto& kept : images_) EXPECT_EQ(Crc32OfImage(kept.image), kept.crc) << "an image changed " << when;
        for (const auto& kept : arrays_) EXPECT_EQ(*kept.array, kept.copy) << "a caller's array changed " << when;
    }

private:
    struct KeptImage { const Image* image; uint32_t crc; };
    struct KeptArray { const std::vector<Pixel>* array; std::vector<Pixel> copy; };
    std::vector<KeptImage> images_;
    std::vector<KeptArray> arrays_;
};

struct FailureWalk {
    // Runs after every attempt, for resources other than memory (device contexts...).
    std::function<void(const std::string& when)> extra_check;
    // A platform stand-in may swallow a failure of its own request and answer null, as
    // the platform would; the library itself never may.
    bool platform_may_absorb = false;
};

// call() makes at most one image (returned, or null for the in-place calls) and may
// throw. The walk ends with the first run whose armed failure was never reached.
// Returns how many allocation requests that run made (-1 if none ran clean).
inline long FailEachAllocationInTurn(const std::function<Image*()>& call, const Bystanders& bystanders,
                                     const FailureWalk& walk = {}) {
    for (long nth = 1; nth <= 64; ++nth) {
        const std::string when = "when request " + std::to_string(nth) + " failed";
        const AllocationCounts before = CurrentAllocationCounts();
        FailAllocationNumber(nth);
        Image* image = nullptr;
        bool threw = false;
        try {
            image = call();
        } catch (const std::bad_alloc& e) {
            threw = true;
            EXPECT_STREQ(e.what(), "bad allocation") << when;
        }
        FailAllocationNumber(0);
        const long requests = CurrentAllocationCounts().requests - before.requests;
        const bool reached = requests >= nth;
        if (reached && !threw) {
            EXPECT_TRUE(walk.platform_may_absorb) << "a failed allocation was swallowed " << when;
            bystanders.ExpectUnchanged(when);
        }
        if (threw) {
            EXPECT_EQ(image, nullptr);
            bystanders.ExpectUnchanged(when);
        }
        Quorvel_Destroy(image);
        EXPECT_EQ(CurrentAllocationCounts().live, before.live) << "a block leaked " << when;
        if (walk.extra_check) walk.extra_check(reached ? when : "after success");
        if (!reached) {
            EXPECT_FALSE(threw) << "threw with no failure armed";
            return requests;
        }
    }
    ADD_FAILURE() << "the call never ran clean";
    return -1;
}

}  // namespace quorvel_test
