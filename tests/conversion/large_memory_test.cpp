#include "large_memory.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// A list that grows from malloc's memory into huge pages of its own keeps every entry on
// the way, and its memory can be written up to the last byte of its capacity, which is
// no multiple of the huge page size.
TEST(LargeMemory, ListsKeepTheirEntriesAsTheyGrowIntoHugePages)
{
    conversion::LargeVector<std::uint64_t> numbers;
    const std::size_t count = 3 * conversion::huge_page_threshold / sizeof(std::uint64_t) + 7;
    for (std::size_t i = 0; i < count; ++i) {
        numbers.push_back(i * 0x9E3779B97F4A7C15U);
    }
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(numbers[i], i * 0x9E3779B97F4A7C15U) << "entry " << i;
    }

    conversion::LargeVector<char> bytes;
    bytes.reserve(conversion::huge_page_threshold + 12345);
    bytes.resize(bytes.capacity(), 'x');
    EXPECT_EQ(std::string(bytes.end() - 3, bytes.end()), "xxx");
}

} // namespace
