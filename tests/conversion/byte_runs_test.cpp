#include "byte_runs.h"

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
            EXPECT_EQ(conversion::ascii_white_space_run_end(text, pos),
                      by_bytes(text, pos, [](unsigned char b) { return !white_space(b); }));
            EXPECT_EQ(conversion::yaml_plain_run_end(text, pos), by_bytes(text, pos, [](unsigned char b) {
                          return b < 0x20 || b >= 0x7F || b == '\'' || b == ':' || b == ' ' || b == '#';
                      }));
            EXPECT_EQ(conversion::find_line_break(text, pos),
                      by_bytes(text, pos, [](unsigned char b) { return b == '\n' || b == '\r'; }));
        }
    }
}

} // namespace
