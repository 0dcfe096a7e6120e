// 32-bit Windows callers only keep the stack 4-byte aligned. Every export of the list is
// called through the DLL with the stack pointer off 16-byte alignment by 4, 8 and 12
// bytes and must give what an aligned call gives (export_cases.h): the vector kernels
// spill to the stack.
#if defined(_WIN32) && defined(__i386__)
#include <gtest/gtest.h>

#include "misaligned_stack.h"

namespace {

class Misaligned : public quorvel_test::MisalignedStack {};

TEST_P(Misaligned, EveryExportGivesTheAlignedResult) { quorvel_test::ExpectEveryExportGivesTheAlignedResult(skew()); }

INSTANTIATE_TEST_SUITE_P(ByFourEightTwelve, Misaligned, quorvel_test::StackSkews());

}  // namespace
#endif
