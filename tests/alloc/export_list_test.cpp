// What the export list says of each export's failure against what its calls do: an
// export that never raises obtains no memory, so no allocation can fail it; one that
// raises obtains some (export_cases.h).
#include <gtest/gtest.h>

#include <type_traits>

#include "export_cases.h"
#include "failing_allocator.h"

using namespace quorvel_test;

namespace {

// Calls an export, and adds the allocations that calls of one of them request to a count.
struct CountingCall {
    const void* counted;
    long* requests;
    template <typename Fn, typename... Args>
    auto operator()(Fn* fn, Args... args) const {
        if (reinterpret_cast<const void*>(fn) != counted) return fn(args...);
        const long before = CurrentAllocationCounts().requests;
        if constexpr (std::is_void_v<decltype(fn(args...))>) {
            fn(args...);
            *requests += CurrentAllocationCounts().requests - before;
        } else {
            const auto result = fn(args...);
            *requests += CurrentAllocationCounts().requests - before;
            return result;
        }
    }
};

TEST(ExportList, OnlyExportsThatCanRaiseObtainMemory) {
    ForEachExportCase<CountingCall>([](const Export& e, auto run) {
        long requests = 0;
        run(CountingCall{e.address, &requests});
        if (e.raises_bad_allocation) {
            EXPECT_GT(requests, 0) << "listed as raising, but its calls obtain no memory";
        } else {
            EXPECT_EQ(requests, 0) << "listed as never raising, but its calls obtain memory";
        }
    });
}

}  // namespace
