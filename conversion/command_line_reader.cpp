#include "command_line_reader.h"

#include "utf8.h"
#include "white_space.h"

#include <algorithm>

namespace conversion {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view replacement_character = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

bool is_continuation_mark(char c)
{
    return c == '\\' || c == '`' || c == '^';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_line_break(char c)
{
    return c == '\n' || c == '\r';
}

// Where the line that holds text[from] ends: at its line break, or at the end of the text.
std::size_t line_end(std::string_view text, std::size_t from)
{
    while (from < text.size() && !is_line_break(text[from])) {
        ++from;
    }
    return from;
}

// Characters that end a word in command syntax unless quoted or escaped.
bool is_operator_character(char c)
{
    return c == ';' || c == '&' || c == '|' || c == '<' || c == '>';
}

// Where the line would be cut by a continuation: the offset of its continuation mark,
// or npos. The mark either ends the line, blanks aside, or stands alone before blanks
// and a '#' comment.
std::size_t continuation_mark(std::string_view line)
{
    std::size_t end = line.size();
    while (end > 0 && is_blank(line[end - 1])) {
        --end;
    }
    if (end > 0 && is_continuation_mark(line[end - 1])) {
        return end - 1;
    }
    for (std::size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
        std::size_t mark = hash;
        while (mark > 0 && is_blank(line[mark - 1])) {
            --mark;
        }
        if (mark == hash || mark == 0 || !is_continuation_mark(line[mark - 1])) {
            continue;
        }
        --mark;
        if (mark == 0 || is_blank(line[mark - 1])) {
            return mark;
        }
    }
    return std::string_view::npos;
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
        out.append(replacement_character);
        pos += invalid + 1;
    }
}

// README examples mark optional lines with a word such as `#optional`, which is dropped.
bool is_backtick_comment(std::string_view word)
{
    return word.size() >= 3 && word.starts_with("`#") && word.ends_with('`');
}

} // namespace

void remove_line_continuations(std::string& text)
{
    std::string joined;
    joined.reserve(text.size());
    std::size_t line_start = 0;
    for (;;) {
        const std::size_t end = line_end(text, line_start);
        const std::string_view line = std::string_view(text).substr(line_start, end - line_start);
        std::size_t break_length = 0;
        if (end < text.size()) {
            break_length = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        }
        if (const std::size_t mark = continuation_mark(line); mark != std::string_view::npos) {
            joined.append(line.substr(0, mark));
        } else {
            joined.append(text, line_start, line.size() + break_length);
        }
        if (end == text.size()) {
            break;
        }
        line_start = end + break_length;
    }
    text = std::move(joined);
}

Word Word::part(std::size_t pos, std::size_t count) const
{
    Word result;
    result.text = text.substr(pos, count);
    result.built = built;
    // The offsets are in ascending order: the part's are one run of them.
    const auto first = std::ranges::lower_bound(literal_dollars, pos);
    const auto last = std::ranges::lower_bound(first, literal_dollars.end(), pos + result.text.size());
    for (auto offset = first; offset != last; ++offset) {
        result.literal_dollars.push_back(*offset - pos);
    }
    return result;
}

CommandLineReader::CommandLineReader(std::string_view text, Syntax syntax) : text_(text), syntax_(syntax)
{
    if (text_.starts_with(byte_order_mark)) {
        pos_ = byte_order_mark.size();
    }
}

bool CommandLineReader::at_white_space() const
{
    if (const auto byte = static_cast<unsigned char>(text_[pos_]); byte < 0x80U) {
        return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F);
    }
    const utf8::Decoded d = utf8::decode(text_, pos_);
    return d.valid && is_white_space(d.code_point);
}

void CommandLineReader::skip_white_space()
{
    while (pos_ < text_.size()) {
        if (syntax_ == Syntax::Commands && is_line_break(text_[pos_])) {
            return;
        }
        if (!at_white_space()) {
            return;
        }
        pos_ += utf8::decode(text_, pos_).length;
    }
}

Token CommandLineReader::next(Word& word)
{
    for (;;) {
        skip_white_space();
        if (pos_ >= text_.size()) {
            return Token::End;
        }
        const char c = text_[pos_];
        if (c == '#') {
            // A comment runs to the end of the line; the line break itself stays.
            pos_ = line_end(text_, pos_);
            continue;
        }
        if (syntax_ == Syntax::Commands && (is_line_break(c) || is_operator_character(c))) {
            return read_operator();
        }
        const Token token = read_word(word);
        if (token == Token::Word && !word.built && is_backtick_comment(word.text)) {
            continue;
        }
        return token;
    }
}

Token CommandLineReader::read_operator()
{
    const char c = text_[pos_];
    const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (is_line_break(c)) {
        pos_ += (c == '\r' && following == '\n') ? 2 : 1;
        return Token::LineBreak;
    }
    if (c == '<' || c == '>' || (c == '&' && following == '>')) {
        // The operator and whatever joins it (>>, 2>&1, &>): the words after it are its
        // target, which the command's reader passes over.
        while (pos_ < text_.size() && (text_[pos_] == '<' || text_[pos_] == '>' || text_[pos_] == '&')) {
            ++pos_;
        }
        return Token::Redirection;
    }
    pos_ += (following == c || (c == '|' && following == '&')) ? 2 : 1;
    return Token::CommandEnd;
}

bool CommandLineReader::read_single_quoted(Word& word)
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
    for (std::size_t i = pos_ + 1; i < close;) {
        if (text_[i] == '$') {
            word.literal_dollars.push_back(buffer_.size());
        }
        const utf8::Decoded d = utf8::decode(text_, i);
        buffer_.append(d.valid ? text_.substr(i, d.length) : replacement_character);
        i += d.length;
    }
    pos_ = close + 1;
    return true;
}

bool CommandLineReader::read_double_quoted(Word& word)
{
    // A quote closes unless an odd run of backslashes stands right before it. Once a search
    // has failed, every later one fails too: a later opening quote sees the same quotes
    // with the same backslashes before them, as no run of backslashes reaches past a quote.
    if (pos_ >= double_quote_unclosed_from_) {
        return false;
    }
    std::size_t close = pos_ + 1;
    for (;; ++close) {
        close = text_.find('"', close);
        if (close == std::string_view::npos) {
            double_quote_unclosed_from_ = pos_;
            return false;
        }
        std::size_t backslashes = 0;
        while (text_[close - backslashes - 1] == '\\') { // stops at the opening quote
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            break;
        }
    }
    // Copies the runs between escapes whole; a run with an invalid byte goes through
    // append_valid_utf8().
    const std::string_view quoted = text_.substr(0, close); // the search stops at the quote
    std::size_t run = pos_ + 1;
    for (std::size_t i = quoted.find('\\', run); i != std::string_view::npos; i = quoted.find('\\', i)) {
        const char escaped = text_[i + 1];
        if (escaped == '"' || escaped == '\\' || escaped == '$') {
            append_valid_utf8(buffer_, text_.substr(run, i - run));
            if (escaped == '$') {
                word.literal_dollars.push_back(buffer_.size());
            }
            buffer_.push_back(escaped);
            run = i + 2;
            i += 2;
        } else {
            ++i;
        }
    }
    append_valid_utf8(buffer_, text_.substr(run, close - run));
    pos_ = close + 1;
    return true;
}

Token CommandLineReader::read_word(Word& word)
{
    word.literal_dollars.clear();
    const std::size_t start = pos_;
    bool built = false;
    // From the first quote, escape or invalid byte on, the word is built in buffer_.
    const auto build = [&] {
        if (!built) {
            buffer_.assign(text_.substr(start, pos_ - start));
            built = true;
        }
    };

    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (at_white_space()) {
            break;
        }
        if (syntax_ == Syntax::Commands && is_operator_character(c)) {
            // A word of digits right before '<' or '>' names the stream to redirect (2>).
            const std::string_view so_far = text_.substr(start, pos_ - start);
            if ((c == '<' || c == '>') && !built && !so_far.empty() &&
                std::ranges::all_of(so_far, [](char d) { return d >= '0' && d <= '9'; })) {
                return read_operator();
            }
            break;
        }
        if (c == '\'' || c == '"') {
            const bool was_built = built;
            build();
            if (c == '\'' ? read_single_quoted(word) : read_double_quoted(word)) {
                continue;
            }
            built = was_built; // no closing partner: an ordinary character
            if (built) {
                buffer_.push_back(c);
            }
            ++pos_;
            continue;
        }
        if (c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '$') {
            // \$ passes a '$' on as it stands.
            build();
            word.literal_dollars.push_back(buffer_.size());
            buffer_.push_back('$');
            pos_ += 2;
            continue;
        }
        if (c == '\\' && pos_ + 1 < text_.size()) {
            // A backslash escapes a following white-space character or quote mark.
            const utf8::Decoded d = utf8::decode(text_, pos_ + 1);
            const bool escapes =
                d.valid && (d.code_point == '\'' || d.code_point == '"' || is_white_space(d.code_point) ||
                            (syntax_ == Syntax::Commands && is_operator_character(text_[pos_ + 1])));
            if (escapes) {
                build();
                buffer_.append(text_.substr(pos_ + 1, d.length));
                pos_ += 1 + d.length;
                continue;
            }
        }
        if (static_cast<unsigned char>(c) < 0x80U) {
            if (built) {
                buffer_.push_back(c);
            }
            ++pos_;
            continue;
        }
        const utf8::Decoded d = utf8::decode(text_, pos_);
        if (!d.valid) {
            build();
            buffer_.append(replacement_character);
        } else if (built) {
            buffer_.append(text_.substr(pos_, d.length));
        }
        pos_ += d.length;
    }
    word.text = built ? std::string_view(buffer_) : text_.substr(start, pos_ - start);
    word.built = built;
    return Token::Word;
}

} // namespace conversion
