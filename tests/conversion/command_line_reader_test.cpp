/*
 * Checks how command text is cut into words and shell operators, and what each word remembers
 * about its origin. Most tests are tables of texts and expected tokens: tokens_of first joins
 * continued lines, then reads token by token until the end, and expect_tokens compares the lists.
 * The tests of a word's marks (substitutions, parts only the shell can compute, literal dollar
 * signs) call the reader directly, because those marks are lost once a word is reduced to its
 * text. There the same Word is filled anew by each call to next, so its marks must be examined
 * before the following call.
 */
#include "reading/command_line_reader.h"
#include "reading/line_continuations.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace {

// The tokens of a text, with the operators shown as <LF>, <END> and <REDIRECT>.
std::vector<std::string> tokens_of(std::string text)
{
    // Continuations go before the reader sees the text, since it would report the line break after
    // a mark as a token of its own. The call edits the string in place, which is why the parameter
    // is a copy.
    conversion::remove_line_continuations(text);
    conversion::CommandLineReader reader(text);
    std::vector<std::string> tokens;
    conversion::Word word;
    for (auto token = reader.next(word); token != conversion::Token::End; token = reader.next(word)) {
        switch (token) {
        case conversion::Token::Word:
            // The list gets its own copy of the text, because the next call reuses the word.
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
        // The loop's condition stops at End, so this case is not reached.
        case conversion::Token::End:
            break;
        }
    }
    return tokens;
}

struct Case
{
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing case by its name.
void expect_tokens(std::span<const Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokens_of(c.text), c.tokens);
    }
}

TEST(CommandLineReader, SplitsAsAShellWould)
{
    // Some literals are split after a hexadecimal escape because it takes in all the hex digits
    // that follow: "\x1Cd" would be one escape, not a separator and a d. A quote without a partner
    // is kept as a character and the text after it is read as usual: in "a 'b c' the first word is
    // "a with its quote, and the pair after it still gives b c. A # begins a comment only at the
    // start of a word, so a#b stays whole.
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
        {"double quotes unescape \\\" \\\\ and \\`", "\"a \\\"b\\\" \\\\c \\d \\`\"", {"a \"b\" \\c \\d `"}},
        {"quoted parts join touching text", "a\"b c\"d 'e'f", {"ab cd", "ef"}},
        {"a quoted word ends at any white space", "'a'\xC2\xA0\"b\"\t'c'", {"a", "b", "c"}},
        {"empty quotes are an empty word", "-e \"\" ''", {"-e", "", ""}},
        {"an unmatched quote is a character", "it's \"open", {"it's", "\"open"}},
        {"an unmatched quote before a pair", "\"a 'b c'", {"\"a", "b c"}},
        {"an unmatched quote before escaped ones", "\"x \\\"y\\\" z", {"\"x", "\"y\"", "z"}},
        {"backslash escapes blanks, quotes and operators",
         "/my\\ dir \\\"x\\' \\\xC2\xA0y a\\;b \\(c\\)",
         {"/my dir", "\"x'", "\xC2\xA0y", "a;b", "(c)"}},
        {"other backslashes stay", "C:\\Users\\me \\n", {"C:\\Users\\me", "\\n"}},
        {"two backslashes stay, and escape nothing after them",
         "\\\\server\\share C:\\\\ x",
         {"\\\\server\\share", "C:\\\\", "x"}},
        {"comment to the end of the line", "a # note \"b\nc #d\re", {"a", "<LF>", "c", "<LF>", "e"}},
        {"# inside a word or quoted", "a#b \"#c\" \\#d", {"a#b", "#c", "\\#d"}},
        {"backtick comment words", "-p 1:1 `#optional` `#` x`#y` z", {"-p", "1:1", "x`#y`", "z"}},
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
    expect_tokens(cases);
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
        {"a comment that ends with a mark itself",
         "-v /a:/c \\ # or: -v cfg:/c \\\n-p 80:80 nginx",
         {"-v", "/a:/c", "-p", "80:80", "nginx"}},
        {"a caret, tabs, then a comment", "-p 1:1 ^\t# note\r\n img", {"-p", "1:1", "img"}},
        {"a mark inside a word before a comment stays", "a\\ # b\nc", {"a #", "b", "<LF>", "c"}},
        {"a backtick that ends a substitution ends no line", "-w `pwd`\nnginx", {"-w", "`pwd`", "<LF>", "nginx"}},
        {"a comment line is never continued", "# C:\\data\\\ndocker run nginx", {"<LF>", "docker", "run", "nginx"}},
    };
    expect_tokens(cases);
}

// The shell's operators end commands and their arguments; what they are is the token's kind.
TEST(CommandLineReader, ReadsShellOperators)
{
    // Doubled operators such as && give one <END>, and CRLF gives one <LF>. In 2>&1 the 2 belongs
    // to the redirection and is not a word, but the 1 after it is returned; in a2>f the digit is
    // part of the word a2. A here-document returns its delimiter once, as the word after the
    // redirection, then a single <LF>, and reading resumes after the closing delimiter, so a
    // docker run in its body is never taken for a command.
    const Case cases[] = {
        {"line breaks", "a\nb\r\nc # note\nd", {"a", "<LF>", "b", "<LF>", "c", "<LF>", "d"}},
        {"control operators",
         "a; b && c || d | e & f",
         {"a", "<END>", "b", "<END>", "c", "<END>", "d", "<END>", "e", "<END>", "f"}},
        {"operators end words", "a;b&&c", {"a", "<END>", "b", "<END>", "c"}},
        {"a subshell's parentheses", "(cd x && run)", {"<END>", "cd", "x", "<END>", "run", "<END>"}},
        {"redirections", "a > f 2>&1 b<c", {"a", "<REDIRECT>", "f", "<REDIRECT>", "1", "b", "<REDIRECT>", "c"}},
        {"quoted or escaped operators are text", "'a;b' \"c|d\" e\\;f \"x\ny\"", {"a;b", "c|d", "e;f", "x\ny"}},
        {"a number inside a word is no stream", "a2>f", {"a2", "<REDIRECT>", "f"}},
        {"a here-document's lines are passed over",
         "cat <<EOF\ndocker run x\nEOF\nb",
         {"cat", "<REDIRECT>", "EOF", "<LF>", "b"}},
        {"<<- strips the delimiter's tabs",
         "cat <<-'END'\n\tline\n\tEND\nb",
         {"cat", "<REDIRECT>", "END", "<LF>", "b"}},
    };
    expect_tokens(cases);
}

// A placeholder is a '<' with a letter, digit, '_' or '/' right after it, closed on its line.
TEST(CommandLineReader, PlaceholdersAreText)
{
    // Blanks decide the doubtful cases. Without them </path/to/media> is a placeholder, but
    // </dev/null 2>&1 would need a blank before its '>', so it is read as two redirections. <YOUR
    // SA PASSWORD> may hold blanks because it has no shell syntax inside, unlike <b $c>.
    const Case cases[] = {
        {"a word of its own", "--name <name> -p 80:80", {"--name", "<name>", "-p", "80:80"}},
        {"inside a word",
         "/path/<dir>:/data nginx:<tag> app:<version>-<flavour>",
         {"/path/<dir>:/data", "nginx:<tag>", "app:<version>-<flavour>"}},
        {"with blanks", "-e PASSWORD=<YOUR SA PASSWORD> x", {"-e", "PASSWORD=<YOUR SA PASSWORD>", "x"}},
        {"without blanks, any character", "<it's|ok> x", {"<it's|ok>", "x"}},
        {"a blank before the '>' is a redirection", "a <b > c", {"a", "<REDIRECT>", "b", "<REDIRECT>", "c"}},
        {"shell syntax inside blanks is a redirection",
         "a <b $c> d",
         {"a", "<REDIRECT>", "b", "$c", "<REDIRECT>", "d"}},
        {"redirections stay",
         "a < file <&3 <in.sql >out.txt",
         {"a", "<REDIRECT>", "file", "<REDIRECT>", "3", "<REDIRECT>", "in.sql", "<REDIRECT>", "out.txt"}},
        {"a path", "source=</path/to/media>,target=/m </b> c", {"source=</path/to/media>,target=/m", "</b>", "c"}},
        {"a path with blanks is a redirection",
         "a </dev/null 2>&1 b",
         {"a", "<REDIRECT>", "/dev/null", "<REDIRECT>", "1", "b"}},
        {"after a backslash of a Windows path",
         "C:\\Users\\<username>\\.ssh:/root/.ssh \"D:\\<dir>\" x",
         {"C:\\Users\\<username>\\.ssh:/root/.ssh", "D:\\<dir>", "x"}},
        {"closed on its own line only", "a <b\nc>", {"a", "<REDIRECT>", "b", "<LF>", "c", "<REDIRECT>"}},
    };
    expect_tokens(cases);
}

// $(...), $((...)), `...` and ${...} are one piece of a word, whatever they hold.
TEST(CommandLineReader, KeepsSubstitutionsWhole)
{
    // The closing parenthesis is found by nesting and quoting, so the quoted one in $(echo ")")
    // does not end the substitution. Without a closing one, the '$' is a word and the parenthesis
    // an operator, hence the <END>.
    const Case cases[] = {
        {"blanks inside", "-u $(id -u):$(id -g) img", {"-u", "$(id -u):$(id -g)", "img"}},
        {"nested, with quotes and parentheses",
         "\"$(basename \"$(pwd)\")-db\" $(echo \")\")",
         {"$(basename \"$(pwd)\")-db", "$(echo \")\")"}},
        {"arithmetic", "$((1 + (2 * 3))) x", {"$((1 + (2 * 3)))", "x"}},
        {"backticks", "`id -u`:`id -g` x", {"`id -u`:`id -g`", "x"}},
        {"a parameter with blanks", "${A:-a b} x", {"${A:-a b}", "x"}},
        {"operators inside", "$(a; b | c) x", {"$(a; b | c)", "x"}},
        {"unclosed: text as it stands", "$(a b", {"$", "<END>", "a", "b"}},
        {"process substitutions",
         "--env-file <(env | grep A) >(tee x) y",
         {"--env-file", "<(env | grep A)", ">(tee x)", "y"}},
    };
    expect_tokens(cases);

    conversion::CommandLineReader reader("-v \"$(pwd)\"/x:`pwd` -u $(id -u)");
    conversion::Word word;
    ASSERT_EQ(reader.next(word), conversion::Token::Word);
    ASSERT_EQ(reader.next(word), conversion::Token::Word);
    const std::vector<conversion::Substitution> substitutions = word.substitutions();
    ASSERT_EQ(substitutions.size(), 2U);
    // Offsets count in the word's text, after its quotes are gone: $(pwd) takes 0 to 5, /x: takes
    // 6 to 8, and `pwd` starts at 9.
    EXPECT_EQ(substitutions[0].offset, 0U);
    EXPECT_EQ(substitutions[1].offset, 9U);
    EXPECT_TRUE(substitutions[0].current_directory && substitutions[1].current_directory);
    // A substitution that gives the current directory does not make the word computed by the
    // shell; $(id -u), read below, does.
    EXPECT_FALSE(word.computed_by_shell());
    ASSERT_EQ(reader.next(word), conversion::Token::Word);
    ASSERT_EQ(reader.next(word), conversion::Token::Word);
    EXPECT_TRUE(word.computed_by_shell());
}

// Only the script's caller knows its positional parameters, unless one has a default.
TEST(CommandLineReader, MarksPositionalParametersAsTheShells)
{
    // A default makes the word usable without the caller, but ${10:?no} supplies only an error
    // message, so it still counts as computed. $# is not marked, nor is a dollar sign that is
    // quoted singly or escaped.
    const std::pair<const char*, bool> words[] = {
        {"a:$1", true},          {"\"$@\"", true},  {"$*", true},    {"x${2}", true}, {"\"${10:?no}\"", true},
        {"${1:-latest}", false}, {"${1-x}", false}, {"'$1'", false}, {"\\$1", false}, {"$#", false},
    };
    for (const auto& [text, computed] : words) {
        SCOPED_TRACE(text);
        conversion::CommandLineReader reader(text);
        conversion::Word word;
        ASSERT_EQ(reader.next(word), conversion::Token::Word);
        EXPECT_EQ(word.computed_by_shell(), computed);
    }
}

TEST(CommandLineReader, ExpandsBracesAsBash)
{
    // The leftmost group varies slowest, so {a,b}{1,2} gives a1 and a2 before b1 and b2. A
    // sequence takes its direction from its ends and its width from leading zeros: {05..1..2}
    // counts 5, 3, 1 and writes 05, 03, 01. A quoted or escaped comma separates nothing, so
    // {a','b} remains one word.
    const Case cases[] = {
        {"a list", "ls /dev/{sdc,sdd}", {"ls", "/dev/sdc", "/dev/sdd"}},
        {"groups multiply", "{a,b}{1,2}", {"a1", "a2", "b1", "b2"}},
        {"nested groups", "x{a,b{1,2}}", {"xa", "xb1", "xb2"}},
        {"sequences",
         "{1..3} {a..c} {05..1..2} {3..1}",
         {"1", "2", "3", "a", "b", "c", "05", "03", "01", "3", "2", "1"}},
        {"empty results are left out", "x{,y} {,}", {"x", "xy"}},
        {"no comma, no sequence: as written",
         "{} {a} {{.Names}} ${A} find -exec {} \\;",
         {"{}", "{a}", "{{.Names}}", "${A}", "find", "-exec", "{}", ";"}},
        {"quoted or escaped braces stay",
         "'{a,b}' \"{a,b}\" \\{a,b\\} {a','b} {a\\,b}",
         {"{a,b}", "{a,b}", "{a,b}", "{a,b}", "{a,b}"}},
        {"an unmatched brace before a group", "{{a,b}", {"{a", "{b"}},
    };
    expect_tokens(cases);
    // A word that would give too many words stays as it is.
    EXPECT_EQ(tokens_of("{1..100000}"), std::vector<std::string>{"{1..100000}"});
    // The limit holds for the product of the groups, not for each alone: eleven groups of two
    // would give 2048 words, so the whole word is left as one.
    EXPECT_EQ(tokens_of("{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}").size(), 1U);
}

TEST(CommandLineReader, DecodesAnsiCQuotes)
{
    const Case cases[] = {
        {"escapes", "$'a\\tb\\nc\\\\d\\'e\\\"f'", {"a\tb\nc\\d'e\"f"}},
        {"hexadecimal, octal and Unicode", "$'\\x41\\101\\u00e9\\U0001F433'", {"AA\xC3\xA9\xF0\x9F\x90\xB3"}},
        {"a byte that is no UTF-8 becomes U+FFFD", "$'\\xff'", {"\xEF\xBF\xBD"}},
        {"NUL ends the text", "$'ab\\0cd'", {"ab"}},
        {"joins touching text", "-e$'X=1'", {"-eX=1"}},
        {"unclosed: a '$' and a quote", "$'ab", {"$'ab"}},
        {"$\"...\" is read as \"...\"", "$\"a b\"", {"a b"}},
    };
    expect_tokens(cases);
}

// The '$' signs a shell passes on as they stand are those in single quotes, ANSI-C quotes
// or escaped.
TEST(CommandLineReader, MarksTheDollarSignsFromSingleQuotes)
{
    struct DollarCase
    {
        const char* name;
        std::string text;
        std::string word;
        // Offsets, in the unquoted text, of the '$' signs that must not be expanded. In a$b$c$ the
        // signs stand at 1, 3 and 5, but the one at 3 came from double quotes, so only 1 and 5 are
        // listed.
        std::vector<std::size_t> literal;
    };
    const DollarCase cases[] = {
        {"unquoted", "$HOME/x", "$HOME/x", {}},
        {"double quotes", "\"$A $B\"", "$A $B", {}},
        {"single quotes", "'$A'", "$A", {0}},
        {"mixed parts", "a'$b'\"$c\"'$'", "a$b$c$", {1, 5}},
        {"escaped, outside and inside double quotes", "p\\$a\"\\$b\"", "p$a$b", {1, 3}},
        {"ANSI-C quotes", "x$'$y'", "x$y", {1}},
    };
    for (const DollarCase& c : cases) {
        SCOPED_TRACE(c.name);
        conversion::CommandLineReader reader(c.text);
        conversion::Word word;
        ASSERT_EQ(reader.next(word), conversion::Token::Word);
        EXPECT_EQ(word.text, c.word);
        std::vector<std::size_t> literal;
        // Every position is asked, not just those holding a '$', so a mark on any other character
        // would also fail the comparison.
        for (std::size_t i = 0; i < word.text.size(); ++i) {
            if (word.literal_dollar_at(i)) {
                literal.push_back(i);
            }
        }
        EXPECT_EQ(literal, c.literal);
    }
}

} // namespace
