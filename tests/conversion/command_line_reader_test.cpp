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
    conversion::Word word;
    while (reader.next(word) == conversion::Token::Word) {
        words.emplace_back(word.text);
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
        {"a mark, then a comment", "-v /a:/config \\ # or: -v cfg:/config\n nginx", {"-v", "/a:/config", "nginx"}},
        {"a caret, tabs, then a comment", "-p 1:1 ^\t# note\r\n img", {"-p", "1:1", "img"}},
        {"a mark inside a word before a comment stays", "a\\ # b\nc", {"a #", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(words_of(c.text), c.words);
    }
}

// The '$' signs a shell passes on as they stand are those in single quotes or escaped.
TEST(CommandLineReader, MarksTheDollarSignsFromSingleQuotes)
{
    struct DollarCase
    {
        const char* name;
        std::string text;
        std::string word;
        std::vector<std::size_t> literal;
    };
    const DollarCase cases[] = {
        {"unquoted", "$HOME/x", "$HOME/x", {}},
        {"double quotes", "\"$A $B\"", "$A $B", {}},
        {"single quotes", "'$A'", "$A", {0}},
        {"mixed parts", "a'$b'\"$c\"'$'", "a$b$c$", {1, 5}},
        {"escaped, outside and inside double quotes", "p\\$a\"\\$b\"", "p$a$b", {1, 3}},
    };
    for (const DollarCase& c : cases) {
        SCOPED_TRACE(c.name);
        conversion::CommandLineReader reader(c.text);
        conversion::Word word;
        ASSERT_EQ(reader.next(word), conversion::Token::Word);
        EXPECT_EQ(word.text, c.word);
        EXPECT_EQ(word.literal_dollars, c.literal);
    }
}

// In command syntax the shell's operators end commands; what they are is the token's kind.
TEST(CommandLineReader, ReadsShellOperatorsInCommandSyntax)
{
    const auto tokens_of = [](std::string_view text) {
        conversion::CommandLineReader reader(text, conversion::CommandLineReader::Syntax::Commands);
        std::vector<std::string> tokens;
        conversion::Word word;
        for (auto token = reader.next(word); token != conversion::Token::End; token = reader.next(word)) {
            switch (token) {
            case conversion::Token::Word:
                tokens.emplace_back(word.text);
                break;
            case conversion::Token::LineBreak:
                tokens.emplace_back("<LF>");
                break;
            case conversion::Token::CommandEnd:
                tokens.emplace_back("<END>");
                break;
            case conversion::Token::Redirection:
                tokens.emplace_back("<REDIRECT>");
                break;
            case conversion::Token::End:
                break;
            }
        }
        return tokens;
    };
    struct OperatorCase
    {
        const char* name;
        std::string text;
        std::vector<std::string> tokens;
    };
    const OperatorCase cases[] = {
        {"line breaks", "a\nb\r\nc # note\nd", {"a", "<LF>", "b", "<LF>", "c", "<LF>", "d"}},
        {"control operators",
         "a; b && c || d | e & f",
         {"a", "<END>", "b", "<END>", "c", "<END>", "d", "<END>", "e", "<END>", "f"}},
        {"operators end words", "a;b&&c", {"a", "<END>", "b", "<END>", "c"}},
        {"redirections", "a > f 2>&1 b<c", {"a", "<REDIRECT>", "f", "<REDIRECT>", "1", "b", "<REDIRECT>", "c"}},
        {"quoted or escaped operators are text", "'a;b' \"c|d\" e\\;f \"x\ny\"", {"a;b", "c|d", "e;f", "x\ny"}},
        {"a number inside a word is no stream", "a2>f", {"a2", "<REDIRECT>", "f"}},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokens_of(c.text), c.tokens);
    }
}

} // namespace
