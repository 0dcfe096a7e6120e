// The large-page hint must name only whole large pages that lie inside the array.
#include <gtest/gtest.h>

#include "image/large_pages.h"

namespace quorvel {
namespace {

constexpr uintptr_t kPage = kLargePageBytes;

TEST(WholeLargePagesIn, NamesOnlyWholePagesInsideTheArray) {
    struct Case {
        uintptr_t address;
        std::size_t bytes;
        uintptr_t begin, end;  // begin == end: none
    } const cases[] = {
        {16 * kPage, kPage, 16 * kPage, 17 * kPage},              // exactly one page
        {16 * kPage + 16, kPage, 0, 0},                            // one page's bytes, straddling two
        {16 * kPage + 16, 2 * kPage, 17 * kPage, 18 * kPage},      // two pages' bytes, one whole inside
        {16 * kPage + 16, 3 * kPage, 17 * kPage, 19 * kPage},      // ends 16 bytes into a page
        {16 * kPage - 16, 2 * kPage + 32, 16 * kPage, 18 * kPage},  // 16 bytes either side
        {16 * kPage, kPage - 4, 0, 0},                             // too small
        {0, 0, 0, 0},
        {UINTPTR_MAX - kPage, 2 * kPage, 0, 0},                    // would wrap
    };
    for (const Case& c : cases) {
        const AddressSpan span = WholeLargePagesIn(c.address, c.bytes);
        SCOPED_TRACE(testing::Message() << std::hex << "address 0x" << c.address << " bytes 0x" << c.bytes);
        if (c.begin == c.end) {
            EXPECT_EQ(span.begin, span.end);
        } else {
            EXPECT_EQ(span.begin, c.begin);
            EXPECT_EQ(span.end, c.end);
        }
    }
}

}  // namespace
}  // namespace quorvel
