// Whether this program can catch the library's std::bad_alloc. It cannot where the
// library is the 32-bit self-contained DLL, whose own runtime unwinds apart from the
// program's (README.md: which DLL): there the exception ends the process. A test that
// catches it skips itself in such a host, so that the API suite runs against that DLL
// whole.
#pragma once

#include <gtest/gtest.h>

namespace quorvel_test {

bool BadAllocationCanBeCaughtHere();

}  // namespace quorvel_test

#define SKIP_WHERE_BAD_ALLOCATION_CANNOT_BE_CAUGHT()                                                 \
    if (!::quorvel_test::BadAllocationCanBeCaughtHere())                                             \
    GTEST_SKIP() << "the library's std::bad_alloc cannot reach this program: the 32-bit DLL's own " \
                    "runtime unwinds apart from it"
