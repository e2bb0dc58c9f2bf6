#include "byte_runs.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>

namespace {

// The finders look at sixteen bytes at a time; they must agree with the byte-by-byte
// definitions at every position, including runs that end inside a block, on a block's
// last byte, in the tail shorter than a block, and texts shorter than one block.
template <typename Ends> std::size_t by_bytes(std::string_view text, std::size_t pos, Ends ends)
{
    while (pos < text.size() && !ends(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    return pos;
}

bool white_space(unsigned char b)
{
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20);
}

TEST(ByteRuns, AgreeWithTheByteByByteDefinitionsEverywhere)
{
    std::mt19937 random(20261215);
    // Texts with long ordinary or white-space stretches, each with every byte value
    // standing out here and there.
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = random() % 70;
        const char filler = round % 2 == 0 ? 'a' : ' ';
        std::string text(size, filler);
        for (char& c : text) {
            if (random() % 8 == 0) {
                c = static_cast<char>(random() % 256);
            }
        }
        for (std::size_t pos = 0; pos <= text.size(); ++pos) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", position " << pos);
            EXPECT_EQ(conversion::plain_word_run_end(text, pos), by_bytes(text, pos, [](unsigned char b) {
                          return b >= 0x80 || white_space(b) || b == '\'' || b == '"' || b == '\\';
                      }));
            EXPECT_EQ(conversion::yaml_plain_run_end(text, pos), by_bytes(text, pos, [](unsigned char b) {
                          return b < 0x20 || b >= 0x7F || b == '\'' || b == ':' || b == ' ' || b == '#';
                      }));
            EXPECT_EQ(conversion::find_line_break(text, pos),
                      by_bytes(text, pos, [](unsigned char b) { return b == '\n' || b == '\r'; }));
        }
    }
}

// The word reader's masks over 64 bytes, from every position of texts that end inside
// the window, on its last byte and beyond it: bytes past the end count as white space.
TEST(ByteRuns, WordMasksMarkEveryByteAsItsDefinitionSays)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 200; ++round) {
        std::string text(random() % 200, 'a');
        for (char& c : text) {
            if (random() % 4 == 0) {
                c = static_cast<char>(random() % 256);
            }
        }
        for (std::size_t start = 0; start <= text.size(); ++start) {
            const conversion::WordMasks masks = conversion::word_masks(text, start);
            ASSERT_EQ(masks.start, start);
            for (std::size_t i = 0; i < conversion::WordMasks::size; ++i) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", start " << start << ", byte " << i);
                const bool past_end = start + i >= text.size();
                const unsigned char b = past_end ? 0 : static_cast<unsigned char>(text[start + i]);
                const bool is_space = past_end || white_space(b);
                const bool is_plain = !is_space && b < 0x80 && b != '\'' && b != '"' && b != '\\';
                ASSERT_EQ(((masks.white_space >> i) & 1U) != 0, is_space);
                ASSERT_EQ(((masks.plain >> i) & 1U) != 0, is_plain);
            }
        }
    }
}

// The YAML writer's marks of values of 16 to 64 bytes, whose last block overlaps the one
// before it: every byte's bit where the byte stands, and no bit past the value's end.
TEST(ByteRuns, YamlMarksMarkEveryByteAsItsDefinitionSays)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = conversion::YamlMarks::min_size +
                                 random() % (conversion::YamlMarks::max_size - conversion::YamlMarks::min_size + 1);
        std::string text(size, 'a');
        for (char& c : text) {
            if (random() % 3 == 0) {
                c = round % 2 == 0 ? ":# '"[random() % 4] : static_cast<char>(random() % 256);
            }
        }
        const conversion::YamlMarks marks = conversion::yaml_marks(text);
        for (std::size_t i = 0; i < conversion::YamlMarks::max_size; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", size " << size << ", byte " << i);
            const auto b = static_cast<unsigned char>(i < size ? text[i] : 'a');
            const auto is = [&](std::uint64_t mask) { return ((mask >> i) & 1U) != 0; };
            ASSERT_EQ(is(marks.colon), i < size && b == ':');
            ASSERT_EQ(is(marks.space), i < size && b == ' ');
            ASSERT_EQ(is(marks.hash), i < size && b == '#');
            ASSERT_EQ(is(marks.apostrophe), i < size && b == '\'');
            ASSERT_EQ(is(marks.other), i < size && (b < 0x20 || b >= 0x7F));
        }
    }
}

// Whether a value is printable ASCII without spaces or apostrophes is read in overlapping
// loads whose shape depends on the length: one byte of any kind at any place of any length
// must be seen, and the bytes around the value must not count.
TEST(ByteRuns, QuietYamlTextSeesEveryByteOfEveryLength)
{
    EXPECT_TRUE(conversion::is_quiet_yaml_text(""));
    for (const int odd : {0x00, 0x1F, int{' '}, int{'\''}, 0x7F, 0x80, 0xC3, 0xFF}) {
        for (std::size_t size = 1; size <= 70; ++size) {
            // The value stands between bytes that would make it noisy if they were read.
            std::string around(size + 2, static_cast<char>(odd));
            std::fill(around.begin() + 1, around.end() - 1, '~');
            const std::string_view value = std::string_view(around).substr(1, size);
            SCOPED_TRACE(testing::Message() << "byte " << odd << ", size " << size);
            ASSERT_TRUE(conversion::is_quiet_yaml_text(value));
            for (std::size_t i = 0; i < size; ++i) {
                around[1 + i] = static_cast<char>(odd);
                ASSERT_FALSE(conversion::is_quiet_yaml_text(value)) << "at " << i;
                around[1 + i] = '!';
            }
            ASSERT_TRUE(conversion::is_quiet_yaml_text(value));
        }
    }
}

TEST(ByteRuns, MovingALineDownLeavesTheUnreadTextIntact)
{
    std::mt19937 random(15122026);
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 80, 'x');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = random() % 10 == 0 ? "\n\r"[random() % 2] : static_cast<char>('a' + i % 26);
        }
        const std::size_t in = text.empty() ? 0 : random() % text.size();
        const std::size_t out = in == 0 ? 0 : in - random() % (std::min<std::size_t>(in, 20) + 1);
        SCOPED_TRACE(testing::Message() << "round " << round << ", out " << out << ", in " << in);

        const std::size_t line_break = std::min(text.find_first_of("\n\r", in), text.size());
        std::string expected = text;
        std::memmove(expected.data() + out, expected.data() + in, line_break - in);

        std::size_t moved_out = out;
        std::size_t moved_in = in;
        EXPECT_EQ(conversion::move_to_line_break(text.data(), text.size(), moved_out, moved_in), line_break);
        EXPECT_EQ(moved_in, line_break);
        EXPECT_EQ(moved_out, out + (line_break - in));
        // The moved bytes, and everything from the line break on, as memmove leaves them;
        // the gap between may hold anything.
        EXPECT_EQ(text.substr(out, moved_out - out), expected.substr(out, moved_out - out));
        EXPECT_EQ(text.substr(line_break), expected.substr(line_break));
        EXPECT_EQ(text.substr(0, out), expected.substr(0, out));
    }
}

} // namespace
