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

// Copies and moves of a list in huge pages hold the same entries, and a list that appends
// its own entry while it has to grow for it appends the entry as it was.
TEST(LargeMemory, ListsCopyMoveAndAppendTheirOwnEntries)
{
    conversion::LargeVector<std::uint64_t> numbers = {1, 2, 3};
    const std::size_t count = 2 * conversion::huge_page_threshold / sizeof(std::uint64_t) + 5;
    while (numbers.size() < count) {
        numbers.push_back(numbers[numbers.size() - 3] + numbers[numbers.size() - 1]);
        if (numbers.size() == numbers.capacity()) {
            numbers.push_back(numbers[numbers.size() / 2]); // grows while it reads its own
            ASSERT_EQ(numbers[numbers.size() - 1], numbers[(numbers.size() - 1) / 2]) << "entry " << numbers.size() - 1;
        }
    }

    conversion::LargeVector<std::uint64_t> copy = numbers;
    EXPECT_TRUE(copy == numbers);
    conversion::LargeVector<std::uint64_t> moved = std::move(copy);
    EXPECT_TRUE(moved == numbers);
    EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    moved = {7, 8};
    EXPECT_EQ(moved.size(), 2U);
    EXPECT_EQ(moved[1], 8U);
    moved = numbers;
    EXPECT_TRUE(moved == numbers);
}

// Reserving a large capacity for a text, which advises huge pages for the memory after it
// and faults in small pages around them, keeps the text there already, and the memory
// reads back what is written to the last byte of the capacity.
TEST(LargeMemory, ReservedTextsKeepTheirTextAndTakeWritesToTheEnd)
{
    using conversion::SizeKnown;
    struct Case
    {
        std::size_t written;
        std::size_t capacity;
        SizeKnown size;
    };
    for (const Case c : {Case{0, (std::size_t{4} << 20) + 1, SizeKnown::Exactly},
                         Case{5000, (std::size_t{6} << 20) + 4097, SizeKnown::Exactly},
                         Case{5000, (std::size_t{6} << 20) + 4097, SizeKnown::AsUpperBound},
                         Case{(std::size_t{3} << 20) + 17, std::size_t{9} << 20, SizeKnown::Exactly},
                         Case{100, 4096, SizeKnown::Exactly}}) {
        std::string text(c.written, 'a');
        for (std::size_t i = 0; i < text.size(); i += 4093) {
            text[i] = static_cast<char>('b' + i % 23);
        }
        const std::string before = text;
        conversion::reserve_large(text, c.capacity, c.size);
        ASSERT_GE(text.capacity(), c.capacity);
        EXPECT_EQ(text, before) << "written " << c.written;
        text.resize(text.capacity(), 'z');
        EXPECT_EQ(text.compare(0, before.size(), before), 0) << "written " << c.written;
        EXPECT_EQ(text.find_first_not_of('z', before.size()), std::string::npos) << "written " << c.written;
    }
}

} // namespace
