// Every export of the list, called with the stack off 16-byte alignment at every kernel
// level, not only the best one: a level whose kernels assume an aligned stack would
// otherwise pass on this machine and crash a host on a processor that lacks the levels
// above it. This binary links the very objects the DLL is linked from, so forcing the
// level here exercises the DLL's code.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include "kernel_level_harness.h"
#include "misaligned_stack.h"

namespace {

class MisalignedAtEveryLevel : public quorvel_test::KernelLevelTestWith<uint32_t> {
protected:
    uint32_t skew() const { return std::get<0>(GetParam()); }
};

TEST_P(MisalignedAtEveryLevel, EveryExportGivesTheAlignedResult) {
    quorvel_test::ExpectEveryExportGivesTheAlignedResult(skew());
}

INSTANTIATE_AT_EACH_KERNEL_LEVEL_WITH(MisalignedAtEveryLevel, quorvel_test::StackSkews(),
                                      quorvel_test::StackSkewName);

}  // namespace
#endif
