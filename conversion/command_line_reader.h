#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// Removes every line continuation from text, in place: a '\' (POSIX shells), '`'
// (PowerShell) or '^' (cmd) that ends a line or the text, with any spaces or tabs after
// it and the line break (LF, CRLF or CR). The lines are joined directly. A mark followed
// by blanks and a '#' comment also continues the line, and the comment goes with it:
// READMEs write "-v /a:/config \ # or: -v cfg:/config". Quotes do not protect a
// continuation: pasted commands break lines inside quoted values too.
void remove_line_continuations(std::string& text);

// One word of a command line, as a shell would hand it to the program.
struct Word
{
    // The word's text, valid until the reader reads the next one: it points into the
    // command text, or into the reader's own buffer when quotes or escapes changed it.
    std::string_view text;
    // Offsets in text, in ascending order, of each '$' that came from single quotes or was
    // escaped (\$): the shell passes those on as they stand, where any other '$' would have
    // started a variable.
    std::vector<std::size_t> literal_dollars;
    // Whether text lies in the reader's buffer rather than in the command text.
    bool built = false;

    // The part text.substr(pos, count), with the offsets of its literal '$' signs.
    [[nodiscard]] Word part(std::size_t pos, std::size_t count = std::string_view::npos) const;
};

// What the reader found next in the text.
enum class Token {
    Word,
    LineBreak,   // an unquoted line break (command syntax only)
    CommandEnd,  // ';', '&', '&&', '||', '|' (command syntax only)
    Redirection, // '>', '>>', '2>', '<', '&>' and the like (command syntax only)
    End,
};

// Splits a command line into words the way a shell would, within reason:
//  - white space (the program's set) separates words;
//  - '...' keeps everything literally; "..." keeps everything but \" \\ and \$, which are
//    escapes; the quote marks are removed, and text touching a quoted part joins its word,
//    so "" is an empty word; a quote mark without a closing partner is an ordinary character;
//  - outside quotes a backslash makes the white-space character, quote mark or '$' after
//    it part of the word; every other backslash is kept, so Windows paths survive;
//  - an unquoted '#' that starts a word starts a comment that runs to the end of the line,
//    and a word that is exactly `#...` (README examples mark optional lines so) is dropped;
//  - a byte-order mark at the very start is ignored.
// In command syntax, unquoted line breaks, the control operators ; & && || | and the
// redirections come out as tokens of their own, as they end a shell command or its
// arguments; a backslash also makes one of ; & | < > part of the word.
// Invalid UTF-8 comes out as U+FFFD, one per invalid byte. Reading is linear in the
// length of the text, whatever its quotes.
class CommandLineReader
{
public:
    enum class Syntax { Words, Commands };

    explicit CommandLineReader(std::string_view text, Syntax syntax = Syntax::Words);

    // Reads the next token; a Word token fills word.
    Token next(Word& word);

private:
    [[nodiscard]] bool at_white_space() const;
    void skip_white_space();
    Token read_operator();
    Token read_word(Word& word);
    bool read_single_quoted(Word& word);
    bool read_double_quoted(Word& word);

    std::string_view text_;
    Syntax syntax_;
    std::size_t pos_ = 0;
    std::string buffer_;
    // Positions from which a quote is known to have no closing partner, so that a text
    // full of unmatched quotes is not searched again and again.
    std::size_t single_quote_unclosed_from_ = std::string_view::npos;
    std::size_t double_quote_unclosed_from_ = std::string_view::npos;
};

} // namespace conversion
