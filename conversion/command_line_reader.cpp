#include "command_line_reader.h"

#include "large_memory.h"
#include "utf8.h"
#include "white_space.h"

#include <array>
#include <bit>
#include <cstdint>

namespace conversion {

namespace {

bool is_continuation_mark(char c) noexcept
{
    return c == '\\' || c == '`' || c == '^';
}

bool is_blank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

// Cuts a continuation mark, and the blanks after it, from the end of text[0, end).
bool drop_trailing_mark(std::string& text, std::size_t& end) noexcept
{
    std::size_t mark = end;
    while (mark > 0 && is_blank(text[mark - 1])) {
        --mark;
    }
    if (mark > 0 && is_continuation_mark(text[mark - 1])) {
        end = mark - 1;
        return true;
    }
    return false;
}

// Byte classes for the word scanner's fast path: an ordinary byte is copied as part of a run.
enum class ByteClass : unsigned char { Ordinary, WhiteSpace, Special, NonAscii };

constexpr std::array<ByteClass, 256> make_byte_classes()
{
    std::array<ByteClass, 256> classes{};
    for (std::size_t b = 0; b < 256; ++b) {
        if (b >= 0x80) {
            classes[b] = ByteClass::NonAscii;
        } else if ((b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20)) {
            classes[b] = ByteClass::WhiteSpace;
        } else if (b == '\'' || b == '"' || b == '\\') {
            classes[b] = ByteClass::Special;
        } else {
            classes[b] = ByteClass::Ordinary;
        }
    }
    return classes;
}

constexpr std::array<ByteClass, 256> byte_classes = make_byte_classes();

ByteClass class_of(char c) noexcept
{
    return byte_classes[static_cast<unsigned char>(c)];
}

// Appends text, with U+FFFD for every byte that is not part of well-formed UTF-8.
void append_valid_utf8(std::string& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t invalid = utf8::find_invalid(text.substr(pos));
        if (invalid == std::string_view::npos) {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, invalid));
        utf8::append(out, utf8::replacement_character);
        pos += invalid + 1;
    }
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// README examples mark optional lines with a word such as `#optional`, which is dropped.
bool is_backtick_comment(std::string_view word) noexcept
{
    return word.size() >= 3 && word.starts_with("`#") && word.ends_with('`');
}

} // namespace

void remove_line_continuations(std::string& text)
{
    // One pass with a read and a write position; the text only shrinks. Text between line
    // breaks moves as a whole, and only once something before it has been removed.
    const std::size_t size = text.size();
    char* const data = text.data();

    std::size_t out = 0;
    std::size_t in = 0;
    while (in < size) {
        prefetch_ahead(text, in);
        if (out == in) {
            in = find_line_break(text, in);
            out = in;
        } else {
            move_to_line_break(data, size, out, in);
        }
        if (in == size) {
            break;
        }
        const std::size_t break_length = (data[in] == '\r' && in + 1 < size && data[in + 1] == '\n') ? 2 : 1;
        if (!drop_trailing_mark(text, out)) {
            for (std::size_t i = 0; i < break_length; ++i) {
                data[out++] = data[in + i];
            }
        }
        in += break_length;
    }
    drop_trailing_mark(text, out);
    text.resize(out);
}

CommandLineReader::CommandLineReader(std::string_view text) noexcept : text_(text)
{
    if (text_.starts_with(byte_order_mark)) {
        pos_ = byte_order_mark.size();
    }
    window_ = word_masks(text_, pos_);
}

void CommandLineReader::skip_ascii_white_space() noexcept
{
    for (;;) {
        if (pos_ - window_.start >= WordMasks::size) {
            if (pos_ >= text_.size()) {
                return;
            }
            window_ = word_masks(text_, pos_);
        }
        const std::uint64_t other = ~window_.white_space >> (pos_ - window_.start);
        if (other != 0) {
            pos_ += static_cast<std::size_t>(std::countr_zero(other));
            return;
        }
        pos_ = window_.start + WordMasks::size;
        if (pos_ >= text_.size()) {
            pos_ = text_.size();
            return;
        }
    }
}

std::size_t CommandLineReader::plain_word_end() noexcept
{
    for (;;) {
        if (const std::size_t offset = pos_ - window_.start; offset < WordMasks::size) {
            if (const std::uint64_t other = ~window_.plain >> offset; other != 0) {
                const auto length = static_cast<std::size_t>(std::countr_zero(other));
                const bool at_white_space = ((window_.white_space >> (offset + length)) & 1U) != 0;
                return length > 0 && at_white_space ? pos_ + length : std::string_view::npos;
            }
        }
        // The word runs past the window: look again from its start, unless it already
        // fills a whole window.
        if (window_.start == pos_) {
            break;
        }
        window_ = word_masks(text_, pos_);
    }
    const std::size_t end = plain_word_run_end(text_, pos_);
    return end == text_.size() || class_of(text_[end]) == ByteClass::WhiteSpace ? end : std::string_view::npos;
}

void CommandLineReader::skip_comment() noexcept
{
    pos_ = find_line_break(text_, pos_);
}

bool CommandLineReader::read_single_quoted(std::string& word)
{
    if (pos_ >= single_quote_unclosed_from_) {
        return false;
    }
    const std::size_t close = text_.find('\'', pos_ + 1);
    if (close == std::string_view::npos) {
        // No quote follows this one, so none that comes later has a partner either.
        single_quote_unclosed_from_ = pos_;
        return false;
    }
    if (building_) {
        append_valid_utf8(word, text_.substr(pos_ + 1, close - pos_ - 1));
    }
    pos_ = close + 1;
    return true;
}

bool CommandLineReader::read_double_quoted(std::string& word)
{
    // Find the closing quote first: without one, the opening quote is an ordinary character.
    // A quote closes unless an odd run of backslashes stands right before it. Once a search
    // has failed, every later one fails too: a later opening quote sees the same quotes
    // with the same backslashes before them, as no run of backslashes reaches past a quote.
    if (pos_ >= double_quote_unclosed_from_) {
        return false;
    }
    std::size_t close = pos_ + 1;
    for (;;) {
        close = text_.find('"', close);
        if (close == std::string_view::npos) {
            double_quote_unclosed_from_ = pos_;
            return false;
        }
        std::size_t backslashes = 0;
        while (close - backslashes > pos_ + 1 && text_[close - backslashes - 1] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            break;
        }
        ++close;
    }

    if (!building_) {
        pos_ = close + 1;
        return true;
    }
    const std::string_view quoted = text_.substr(0, close);
    std::size_t run = pos_ + 1;
    for (std::size_t i = quoted.find('\\', run); i != std::string_view::npos; i = quoted.find('\\', i)) {
        if (text_[i + 1] == '"' || text_[i + 1] == '\\') {
            append_valid_utf8(word, text_.substr(run, i - run));
            word.push_back(text_[i + 1]);
            run = i + 2;
            i += 2;
        } else {
            ++i;
        }
    }
    append_valid_utf8(word, text_.substr(run, close - run));
    pos_ = close + 1;
    return true;
}

bool CommandLineReader::read_word(std::string_view& word)
{
    for (;;) {
        // White space: ASCII in runs, and the Unicode white-space characters.
        skip_ascii_white_space();
        while (pos_ < text_.size() && class_of(text_[pos_]) == ByteClass::NonAscii) {
            const utf8::Decoded d = utf8::decode(text_, pos_);
            if (!d.valid || !is_white_space(d.code_point)) {
                break;
            }
            pos_ += d.length;
            skip_ascii_white_space();
        }
        if (pos_ >= text_.size()) {
            return false;
        }
        if (text_[pos_] == '#') {
            skip_comment();
            continue;
        }

        // A word that stands in the text as it reads is handed out as a view into the text;
        // only a word that quotes, escapes or replaced bytes change is built in buffer_.
        const std::size_t start = pos_;
        bool built = false;

        if (const char quote = text_[pos_]; quote == '\'' || quote == '"') {
            // Most quoted words are one quoted part: read it at once, and the word is
            // complete where white space follows.
            if (building_) {
                buffer_.clear();
            }
            if (quote == '\'' ? read_single_quoted(buffer_) : read_double_quoted(buffer_)) {
                built = true;
                if (pos_ == text_.size() || class_of(text_[pos_]) == ByteClass::WhiteSpace) {
                    word = buffer_;
                    word_is_built_ = true;
                    return true;
                }
            }
        } else if (const std::size_t end = plain_word_end(); end != std::string_view::npos) {
            // Most words are plain ASCII up to ASCII white space or the end: one run.
            pos_ = end;
            word = text_.substr(start, end - start);
            word_is_built_ = false;
            if (!is_backtick_comment(word)) {
                return true;
            }
            continue;
        }

        // Once built, every piece goes to buffer_; when skipping, nowhere.
        const auto build = [&] {
            if (!built && building_) {
                buffer_.assign(text_.substr(start, pos_ - start));
            }
            built = true;
        };
        const auto keep = [&](std::string_view piece) {
            if (built && building_) {
                buffer_.append(piece);
            }
        };

        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            const ByteClass byte_class = class_of(c);
            if (byte_class == ByteClass::WhiteSpace) {
                break;
            }
            if (byte_class == ByteClass::Ordinary) {
                const std::size_t end = plain_word_run_end(text_, pos_ + 1);
                keep(text_.substr(pos_, end - pos_));
                pos_ = end;
                continue;
            }
            if (byte_class == ByteClass::NonAscii) {
                const utf8::Decoded d = utf8::decode(text_, pos_);
                if (!d.valid) {
                    build();
                    keep(replacement_character);
                } else if (is_white_space(d.code_point)) {
                    break;
                } else {
                    keep(text_.substr(pos_, d.length));
                }
                pos_ += d.length;
                continue;
            }
            if (c == '\'' || c == '"') {
                build();
                if (!(c == '\'' ? read_single_quoted(buffer_) : read_double_quoted(buffer_))) {
                    keep(text_.substr(pos_, 1)); // no closing partner: an ordinary character
                    ++pos_;
                }
                continue;
            }
            // A backslash: it escapes a following white-space character or quote mark.
            if (pos_ + 1 < text_.size()) {
                const utf8::Decoded d = utf8::decode(text_, pos_ + 1);
                if (d.valid && (d.code_point == '\'' || d.code_point == '"' || is_white_space(d.code_point))) {
                    build();
                    keep(text_.substr(pos_ + 1, d.length));
                    pos_ += 1 + d.length;
                    continue;
                }
            }
            keep("\\");
            ++pos_;
        }

        word = built ? std::string_view(buffer_) : text_.substr(start, pos_ - start);
        word_is_built_ = built;
        if (built || !is_backtick_comment(word)) {
            return true;
        }
    }
}

} // namespace conversion
