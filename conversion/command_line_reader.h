#pragma once

#include "byte_runs.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace conversion {

// Removes every line continuation from text, in place: a '\' (POSIX shells), '`'
// (PowerShell) or '^' (cmd) that ends a line or the text, with any spaces or tabs after
// it and the line break (LF, CRLF or CR). The lines are joined directly. Quotes do not
// protect a continuation: pasted commands break lines inside quoted values too.
void remove_line_continuations(std::string& text);

// Splits a command line into words the way a shell would, within reason:
//  - white space (the program's set) separates words;
//  - '...' keeps everything literally; "..." keeps everything but \" and \\, which are
//    escapes; the quote marks are removed, and text touching a quoted part joins its word,
//    so "" is an empty word; a quote mark without a closing partner is an ordinary character;
//  - outside quotes a backslash makes the white-space character or quote mark after it
//    part of the word; every other backslash is kept, so Windows paths survive;
//  - an unquoted '#' that starts a word starts a comment that runs to the end of the line,
//    and a word that is exactly `#...` (README examples mark optional lines so) is dropped;
//  - a byte-order mark at the very start is ignored.
// Invalid UTF-8 comes out as U+FFFD, one per invalid byte. Every step is linear in the
// length of the text, whatever its quotes.
class CommandLineReader
{
public:
    explicit CommandLineReader(std::string_view text) noexcept;

    // Reads the next word; false at the end of the text. The view is valid until the next
    // call: it points into the text, or into the reader's own buffer for a word that
    // quotes or escapes changed.
    bool next(std::string_view& word)
    {
        building_ = true;
        return plain_word_in_window(word) || read_word(word);
    }

    // Reads past the next word without building its text, for a word whose text is not
    // used; false at the end of the text.
    bool skip()
    {
        building_ = false;
        std::string_view ignored;
        return plain_word_in_window(ignored) || read_word(ignored);
    }

    // Whether the last word read was built in the reader's buffer rather than pointing
    // into the text.
    [[nodiscard]] bool word_is_built() const noexcept { return word_is_built_; }

private:
    // Most words are plain ASCII: those take a few bit operations on the masks the reader
    // holds, inline, moving the masks on when the white space or the word reaches past
    // them. Any other word is left to read_word().
    bool plain_word_in_window(std::string_view& word) noexcept
    {
        for (int moves = 0;; ++moves) {
            if (const std::size_t offset = pos_ - window_.start; offset < WordMasks::size) {
                const auto start =
                    offset + static_cast<std::size_t>(std::countr_zero(~(window_.white_space >> offset)));
                if (start >= WordMasks::size) {
                    pos_ = std::min(window_.start + WordMasks::size, text_.size());
                } else {
                    const auto length = static_cast<std::size_t>(std::countr_zero(~(window_.plain >> start)));
                    const std::size_t end = start + length;
                    if (end < WordMasks::size) {
                        // A word that starts with '#' starts a comment; one that starts
                        // with '`' may be a `#...` comment.
                        const char first = text_[window_.start + start];
                        if (length == 0 || ((window_.white_space >> end) & 1U) == 0 || first == '#' || first == '`') {
                            return false;
                        }
                        word = text_.substr(window_.start + start, length);
                        pos_ = window_.start + end;
                        word_is_built_ = false;
                        return true;
                    }
                    pos_ = window_.start + start;
                }
            }
            // Masks taken twice for one word did not hold it: a word longer than they are
            // is left to read_word().
            if (moves == 2 || pos_ >= text_.size()) {
                return false;
            }
            window_ = word_masks(text_, pos_);
        }
    }

    bool read_word(std::string_view& word);
    void skip_ascii_white_space() noexcept;
    [[nodiscard]] std::size_t plain_word_end() noexcept;
    void skip_comment() noexcept;
    bool read_single_quoted(std::string& word);
    bool read_double_quoted(std::string& word);

    std::string_view text_;
    std::size_t pos_ = 0;
    WordMasks window_; // of the bytes at and around pos_
    std::string buffer_;
    bool word_is_built_ = false;
    bool building_ = true; // false while skip() reads a word
    // Positions from which a quote is known to have no closing partner, so that a text
    // full of unmatched quotes is not searched again and again.
    std::size_t single_quote_unclosed_from_ = std::string_view::npos;
    std::size_t double_quote_unclosed_from_ = std::string_view::npos;
};

} // namespace conversion
