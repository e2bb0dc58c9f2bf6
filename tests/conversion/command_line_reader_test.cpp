#include "command_line_reader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> words_of(std::string text)
{
    conversion::remove_line_continuations(text);
    conversion::CommandLineReader reader(text);
    std::vector<std::string> words;
    std::string_view word;
    while (reader.next(word)) {
        words.emplace_back(word);
    }
    return words;
}

struct Case
{
    const char* name;
    std::string text;
    std::vector<std::string> words;
};

TEST(CommandLineReader, SplitsAsAShellWould)
{
    const Case cases[] = {
        {"ASCII white space",
         "a b\tc\x1C"
         "d\x1F"
         "e\vf",
         {"a", "b", "c", "d", "e", "f"}},
        {"Unicode white space",
         "a\xC2\xA0"
         "b\xE3\x80\x80"
         "c\xE2\x80\xA8"
         "d\xC2\x85"
         "e",
         {"a", "b", "c", "d", "e"}},
        {"only white space", " \t\xE2\x80\x83 ", {}},
        {"single quotes keep everything", "'a \"b\" \\c'", {"a \"b\" \\c"}},
        {"double quotes unescape only \\\" and \\\\", "\"a \\\"b\\\" \\\\c \\d\"", {"a \"b\" \\c \\d"}},
        {"quoted parts join touching text", "a\"b c\"d 'e'f", {"ab cd", "ef"}},
        {"a quoted word ends at any white space", "'a'\xC2\xA0\"b\"\t'c'", {"a", "b", "c"}},
        {"empty quotes are an empty word", "-e \"\" ''", {"-e", "", ""}},
        {"an unmatched quote is a character", "it's \"open", {"it's", "\"open"}},
        {"an unmatched quote before a pair", "\"a 'b c'", {"\"a", "b c"}},
        {"an unmatched quote before escaped ones", "\"x \\\"y\\\" z", {"\"x", "\"y\"", "z"}},
        {"backslash escapes space and quotes", "/my\\ dir \\\"x\\' \\\xC2\xA0y", {"/my dir", "\"x'", "\xC2\xA0y"}},
        {"other backslashes stay", "C:\\Users\\me \\n", {"C:\\Users\\me", "\\n"}},
        {"comment to the end of the line", "a # note \"b\nc #d\re", {"a", "c", "e"}},
        {"# inside a word or quoted", "a#b \"#c\" \\#d", {"a#b", "#c", "\\#d"}},
        {"backtick comment words", "-p 1:1 `#optional` `#` x`#y` `#a b` z", {"-p", "1:1", "x`#y`", "`#a", "b`", "z"}},
        {"byte-order mark at the start",
         "\xEF\xBB\xBF"
         "docker",
         {"docker"}},
        {"invalid UTF-8 becomes U+FFFD",
         "a\xFF"
         "b '\xC3'",
         {"a\xEF\xBF\xBD"
          "b",
          "\xEF\xBF\xBD"}},
        {"quoted line breaks stay in the word", "\"a\nb\"", {"a\nb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(words_of(c.text), c.words);
    }
}

TEST(CommandLineReader, RemovesLineContinuations)
{
    const Case cases[] = {
        {"backslash LF", "a \\\n b", {"a", "b"}},
        {"backslash, blanks, CRLF", "a \\ \t\r\n b", {"a", "b"}},
        {"backslash CR", "a \\\r b", {"a", "b"}},
        {"backtick and caret", "a `\n b ^\r\n c", {"a", "b", "c"}},
        {"lines join directly", "ab\\\ncd", {"abcd"}},
        {"inside quotes too", "\"a \\\n b\"", {"a  b"}},
        {"at the end of the text", "a \\", {"a"}},
        {"at the end after blanks", "a ^  ", {"a"}},
        {"a mark before other text stays", "a ^ b", {"a", "^", "b"}},
        {"only the last mark goes", "a\\\\\nb", {"a\\b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(words_of(c.text), c.words);
    }
}

} // namespace

// skip() reads past a word without building it; the words after it must be the ones
// next() would have given, whatever the skipped word held.
TEST(CommandLineReader, SkippingAWordLeavesTheRestUnchanged)
{
    const std::string texts[] = {
        "a \"x \\\" y\" b",            // escaped quote inside double quotes
        "a 'it'\"'\"'s' b",            // quotes joined into one word
        "a x\\ y b",                   // escaped space
        "a \"unclosed b 'c d'",        // a quote without partner is a character
        "a 'unclosed b \"c d\"",       // likewise for the other quote
        "a \xFF\xFE\"q r\" b",         // invalid UTF-8 beside a quoted part
        "a \"\" b",                    // an empty word
        "a x\xC2\xA0y b # comment c",  // Unicode white space, then a comment
        "a `#optional` b \"c\\\\\" d", // a backtick comment is not a word
    };
    for (std::string text : texts) {
        conversion::remove_line_continuations(text);
        const std::vector<std::string> all = words_of(text);
        for (std::size_t skipped = 0; skipped < all.size(); ++skipped) {
            SCOPED_TRACE(testing::Message() << text << ", skipping word " << skipped);
            conversion::CommandLineReader reader(text);
            std::vector<std::string> words;
            std::string_view word;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (i == skipped) {
                    ASSERT_TRUE(reader.skip());
                    words.push_back(all[i]);
                } else {
                    ASSERT_TRUE(reader.next(word));
                    words.emplace_back(word);
                }
            }
            EXPECT_FALSE(reader.next(word));
            EXPECT_EQ(words, all);
        }
    }
}
