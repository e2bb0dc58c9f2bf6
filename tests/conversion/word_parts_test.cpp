/*
 * Runs command texts through CommandLineReader and checks how a word is divided into parts and
 * what compose_value makes of it. The parts form one flat list over word.text, in which a variable
 * is followed by the parts of its default; shown() turns that list into a short string, so a table
 * row can state the expected nesting as text. first_word() takes the next word from a reader, so a
 * test that needs a second word calls it again on the same one. The later tests check that the
 * parts survive set variables, cutting a word and brace expansion.
 */
#include "reading/command_line_reader.h"
#include "writing/compose_form.h"

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace {

using conversion::PartKind;
using conversion::Word;
using conversion::WordPart;

// The parts of a word in a short form: text for a substitution (with "pwd:" for the current
// directory's), "~", <...> and '...' for the others, and a variable as var(NAME OP default),
// its default as text, or as [parts] when it has any (ps( for PowerShell's, pos( for a
// positional parameter's); a '"' marks a part between double quotes. Plain text is not shown.
std::string shown(const Word& word, std::span<const WordPart> parts)
{
    std::string out;
    // inner counts the nested parts that directly follow this one, at any depth, and the step
    // passes over them because the recursion below shows them. For "${A:-${B:-$(pwd)/d}}" the list
    // is A, B and $(pwd) with inner 2, 1 and 0, so the outer loop shows A and goes from 0 to 3. A
    // step of 1 would show the nested parts twice.
    for (std::size_t i = 0; i < parts.size(); i += 1 + parts[i].inner) {
        const WordPart& part = parts[i];
        const std::string_view text = word.text.substr(part.offset, part.length);
        out.append(out.empty() || out.back() == '[' ? "" : " ").append(part.double_quoted ? "\"" : "");
        switch (part.kind) {
        // No expected string holds "plain?", so a Plain part that gets into the list fails the
        // comparison.
        case PartKind::Plain:
            out.append("plain?");
            break;
        case PartKind::SingleQuoted:
            out.append("'").append(text).append("'");
            break;
        case PartKind::Substitution:
            out.append(part.current_directory ? "pwd:" : "").append(text);
            break;
        case PartKind::HomeTilde:
            out.append("~");
            break;
        case PartKind::Placeholder:
            out.append(text);
            break;
        case PartKind::Variable: {
            const char* form = part.form == conversion::VariableForm::PowerShell
                                   ? "ps("
                                   : (part.form == conversion::VariableForm::Positional ? "pos(" : "var(");
            out.append(form).append(part.name(word.text));
            if (part.operation_length > 0 || part.default_length() > 0) {
                // A default without parts of its own as its text, one with parts as them.
                out.append(" ").append(part.operation(word.text)).append(" ");
                if (part.inner == 0) {
                    // The default is cut from word.text as it stands there: "${A:-'}'}" keeps the
                    // quotes of its default, which gives var(A :- '}').
                    out.append(word.text.substr(part.default_offset(), part.default_length()));
                } else {
                    // Nested parts hold offsets into the whole word.text, so the recursion gets
                    // the same word with a narrower span. Text of the default between them is left
                    // out: the "/d" after $(pwd) does not appear.
                    out.append("[").append(shown(word, parts.subspan(i + 1, part.inner))).append("]");
                }
            }
            out.append(")");
            break;
        }
        }
    }
    return out;
}

// Each call moves the reader on by one token. gtest's ASSERT macros cannot be used in a function
// that returns a value, so after a mismatch the caller goes on with whatever the word holds.
Word first_word(conversion::CommandLineReader& reader)
{
    Word word;
    EXPECT_EQ(reader.next(word), conversion::Token::Word);
    return word;
}

TEST(WordParts, NameEachPieceTheShellTreatsApart)
{
    struct PartsCase
    {
        const char* name;
        std::string text;
        std::string parts;
    };
    // An empty expected string means that the word has no parts, which is so for short variables
    // like $A as well as for text without a dollar. Quoted parts are expected decoded: \$c in the
    // command gives the one-character part '$', and the c is plain text.
    const PartsCase cases[] = {
        {"plain text has no parts", "nginx:1.25", ""},
        {"single quotes and an escaped dollar are literal", "a'$b'\\$c", "'$b' '$'"},
        {"ANSI-C quotes are literal once decoded", "$'x\\ty$'", "'x\ty$'"},
        {"short variables are plain text: their name is all they hold", "$HOME/x$A-b$env:Path", ""},
        {"PowerShell's braced variable, in any letter case", "${env:Path}/${ENV:TEMP}", "ps(Path) ps(TEMP)"},
        {"a braced variable with each operator", "${A}${B:-x}${C-y}${D:?no}${E+z}",
         "var(A) var(B :- x) var(C - y) var(D :? no) var(E + z)"},
        {"nested defaults, with a substitution inside", "${A:-${B:-$(pwd)/d}}", "var(A :- [var(B :- [pwd:$(pwd)])])"},
        {"a default with a command substitution", "${DATA:-$(date)}", "var(DATA :- [$(date)])"},
        {"a positional parameter with a default", "${1:-latest}", "pos(1 :- latest)"},
        {"positional parameters without a default are the shell's", "$1${2}\"$@\"", "$1 ${2} \"$@"},
        {"a ${...} Compose cannot read keeps the variables inside", "${A/x/${B}}", "var(B)"},
        {"variables between double quotes", "\"$A-${B:-c}\"", "\"var(B :- c)"},
        {"a quoted brace inside a default belongs to it", "${A:-'}'}", "var(A :- '}')"},
        {"the current directory and other substitutions", "$(pwd)/x:`pwd`:$(id -u)", "pwd:$(pwd) pwd:`pwd` $(id -u)"},
        {"a home tilde at the start and after an assignment's = and :", "X=~/d:~/e", "~ ~"},
        {"a quoted tilde is text", "\"~/d\"", ""},
        {"placeholders, also after a backslash in a Windows path", "<name>:C:\\Users\\<user>\\x", "<name> <user>"},
        {"an unclosed ${ is plain text", "${A:-x", ""},
        {"a lone dollar is plain text", "a$ b", ""},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        conversion::CommandLineReader reader(c.text);
        const Word word = first_word(reader);
        EXPECT_EQ(shown(word, word.parts), c.parts);
    }
}

TEST(WordParts, ReadDefaultsEightLevelsDeepThenKeepTheTextAsItStands)
{
    // Built from the inside out: V0 ends up around the x and V9 is outermost. V9 down to V1 become
    // the nine parts; V1 stands eight levels below V9 and its default is not read, so V0 has no
    // part.
    std::string text = "x";
    for (int depth = 0; depth < 10; ++depth) {
        text = "${V" + std::to_string(depth) + ":-" + text + "}";
    }
    conversion::CommandLineReader reader(text);
    const Word word = first_word(reader);
    // Ends the test here on a wrong size, as back() and front() below are undefined for an empty
    // list.
    ASSERT_EQ(word.parts.size(), 9U);
    EXPECT_TRUE(word.parts.back().default_unread);
    EXPECT_EQ(word.parts.front().inner, 8U);
    // Compose reads the unread one as no variable: its '$' signs are written "$$".
    EXPECT_EQ(conversion::compose_value(word),
              "${V9:-${V8:-${V7:-${V6:-${V5:-${V4:-${V3:-${V2:-$${V1:-$${V0:-x}}}}}}}}}}");
}

TEST(WordParts, AnUnclosedBraceHidesNoLaterVariable)
{
    // The first ${ never closes, and its search meets ${B} and ${C:-x}, which do.
    conversion::CommandLineReader reader("echo ${HOME ${A\ndocker run -e X=${B} -e Y=${C:-x} img");
    Word word;
    std::vector<std::string> shown_parts;
    for (auto token = reader.next(word); token != conversion::Token::End; token = reader.next(word)) {
        if (token == conversion::Token::Word) {
            shown_parts.push_back(shown(word, word.parts));
        }
    }
    // One entry for each word: echo, ${HOME, ${A, docker, run, -e, X=${B}, -e, Y=${C:-x} and img.
    // Tokens that are not words add none, so the line break leaves no entry.
    const std::vector<std::string> expected{"", "", "", "", "", "", "var(B)", "", "var(C :- x)", ""};
    EXPECT_EQ(shown_parts, expected);
}

TEST(WordParts, ComposeFormIsAFoldOverTheParts)
{
    struct FormCase
    {
        const char* name;
        std::string text;
        std::string form;
    };
    // Compose reads "$$" as one literal '$', so both dollars of $(echo $A) double. $env:Path gets
    // its braces although it is not a part, so short variables are rewritten inside plain text
    // too. A '~' in a default stays, while one that starts the word becomes ${HOME}.
    const FormCase cases[] = {
        {"variables stay, literal dollars double", "$A'$B'\\$C", "$A$$B$$C"},
        {"PowerShell's become braced", "$env:Path/${env:TEMP}", "${Path}/${TEMP}"},
        {"a default is folded", "${A:-$(pwd)/d}", "${A:-${PWD}/d}"},
        {"a nested default is folded", "${A:-${B:-~}}x", "${A:-${B:-~}}x"},
        {"a positional parameter is its default", "${1:-$(pwd)}", "${PWD}"},
        {"a substitution stays as text", "$(echo $A)", "$$(echo $$A)"},
        {"a ${...} Compose cannot read", "${#A}", "$${#A}"},
        {"the home folder", "~/d", "${HOME}/d"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        conversion::CommandLineReader reader(c.text);
        EXPECT_EQ(conversion::compose_value(first_word(reader)), c.form);
    }
}

TEST(WordParts, SetVariablesAreWrittenAsTheirValues)
{
    // TAG is set, so $TAG and ${TAG:-x} both give 1.25, but the :+ form stays as typed. %DIR% is
    // looked up as well. OTHER is not set, so its variable stays and just the $DIR in its default
    // is replaced.
    const conversion::ShellVariables set{{"TAG", "1.25"}, {"DIR", "/srv"}};
    conversion::CommandLineReader reader("$TAG:${TAG:-x}:${TAG:+y}:%DIR%:${OTHER:-$DIR}");
    EXPECT_EQ(conversion::compose_value(first_word(reader), &set), "1.25:1.25:${TAG:+y}:/srv:${OTHER:-/srv}");
}

TEST(WordParts, APartOfAWordKeepsTheWholePartsInsideIt)
{
    // Positions count in the text without the shell's quotes: K is 0, the first '$' is 2, the
    // closing brace is 10, the quoted '$' is 11 and ${B} starts at 12.
    conversion::CommandLineReader reader("K=${A:-x,y}'$'${B}");
    const Word word = first_word(reader);
    // The value after '=': the variable with its default, the literal '$' and ${B}.
    const Word value = word.part(2);
    EXPECT_EQ(shown(value, value.parts), "var(A :- x,y) '$' var(B)");
    EXPECT_EQ(conversion::compose_value(value), "${A:-x,y}$$${B}");
    // Cut inside the first variable: what is left of it is plain text, whose '$' starts nothing.
    const Word cut = word.part(0, 7);
    EXPECT_EQ(shown(cut, cut.parts), "");
    EXPECT_EQ(conversion::compose_value(cut), "K=$${A:-");
    // A cut single-quoted part keeps its literal '$'.
    const Word quoted = word.part(11, 1);
    // Positions in a cut word start again at 0, so the '$' from position 11 is asked for at 0.
    EXPECT_TRUE(quoted.literal_dollar_at(0));
}

TEST(WordParts, BraceExpansionCarriesThePartsOfEachWord)
{
    conversion::CommandLineReader reader("{a,b}${X:-$(pwd)}");
    // One reader gives both words, in the order of the braces. The default has to fold to ${PWD}
    // in the second word as in the first.
    for (const char* expected : {"a${X:-${PWD}}", "b${X:-${PWD}}"}) {
        const Word word = first_word(reader);
        EXPECT_EQ(shown(word, word.parts), "var(X :- [pwd:$(pwd)])");
        EXPECT_EQ(conversion::compose_value(word), expected);
    }
}

} // namespace
