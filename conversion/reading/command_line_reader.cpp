#include "reading/command_line_reader.h"

#include "ascii.h"
#include "reading/brace_expansion.h"
#include "reading/command_words.h"
#include "reading/expansions.h"
#include "utf8.h"
#include "white_space.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// A word gives at most this many words by brace expansion, and a word with more braces
// than this is not expanded: bash would, but no command a person pastes needs it.
constexpr std::size_t most_expanded_words = 1024;
constexpr std::size_t most_braces = 256;

bool is_line_break(char c)
{
    return c == '\n' || c == '\r';
}

// The ASCII characters of the program's white-space set.
bool is_ascii_white_space(unsigned char byte)
{
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F);
}

// Characters that end a word unless quoted or escaped.
bool is_operator_character(char c)
{
    return c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')';
}

// Characters that a backslash outside quotes passes on as they stand.
bool is_escapable(char c)
{
    return c == '\'' || c == '"' || c == '$' || c == '`' || c == '{' || c == '}' || c == ',' ||
           is_operator_character(c);
}

// Printable ASCII that means nothing to the shell inside a word: read_word() copies runs
// of it as they stand, without looking at each character for quotes, escapes and the like.
// A table by byte, as every byte of the text is looked up.
constexpr auto plain_characters = [] {
    std::array<bool, 256> plain{};
    for (int c = '!'; c < 0x7F; ++c) {
        plain[static_cast<std::size_t>(c)] = true;
    }
    for (const char c : std::string_view("'\"\\$`{,};&|<>()~")) {
        plain[static_cast<unsigned char>(c)] = false;
    }
    return plain;
}();

bool is_plain(char c)
{
    return plain_characters[static_cast<unsigned char>(c)];
}

// What a placeholder with blanks may not hold: the characters that make shell syntax.
bool is_forbidden_in_placeholder(char c)
{
    return c == '\'' || c == '"' || c == '\\' || c == '$' || c == '`' || c == '<' || c == ';' || c == '&' || c == '|';
}

// Where the line that holds text[from] ends: at its line break, or at the end of the text.
std::size_t line_end(std::string_view text, std::size_t from)
{
    while (from < text.size() && !is_line_break(text[from])) {
        ++from;
    }
    return from;
}

// README examples mark optional lines with a word such as `#optional`, which is dropped.
bool is_backtick_comment(std::string_view word)
{
    return word.size() >= 3 && word.starts_with("`#") && word.ends_with('`');
}

// What bash's $'...' makes of the one-letter escapes that stand for one character, or 0.
char simple_escape(char letter)
{
    constexpr std::string_view letters = "abeEfnrtv\\'\"?";
    constexpr std::string_view meant = "\a\b\x1B\x1B\f\n\r\t\v\\'\"?";
    const std::size_t at = letters.find(letter);
    return at == std::string_view::npos ? '\0' : meant[at];
}

// Reads up to `most` digits of the given base (8 or 16) at quoted[i], moving i past them:
// their value and how many there were.
std::pair<std::uint32_t, std::size_t> escape_digits(std::string_view quoted, std::size_t& i, int base, std::size_t most)
{
    std::uint32_t value = 0;
    std::size_t count = 0;
    while (count < most && i < quoted.size()) {
        const int digit =
            base == 8 ? (ascii::is_octal_digit(quoted[i]) ? quoted[i] - '0' : -1) : ascii::hex_value(quoted[i]);
        if (digit < 0) {
            break;
        }
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        ++count;
        ++i;
    }
    return {value, count};
}

// \xHH, \uHHHH and \UHHHHHHHH, whose letter has just been read: a byte, or a code point in
// UTF-8 (U+FFFD for one that is not a character). Without digits the escape stays as written.
void append_hex_escape(std::string& out, char letter, std::string_view quoted, std::size_t& i)
{
    const auto [value, count] = escape_digits(quoted, i, 16, letter == 'x' ? 2 : (letter == 'u' ? 4 : 8));
    if (count == 0) {
        out.push_back('\\');
        out.push_back(letter);
    } else if (letter == 'x') {
        out.push_back(static_cast<char>(value));
    } else {
        const bool valid = value <= 0x10FFFFU && (value < 0xD800U || value > 0xDFFFU);
        utf8::append(out, valid ? static_cast<char32_t>(value) : utf8::replacement_character);
    }
}

// Decodes the inside of $'...' as bash does. The bytes that \x and octal escapes give may
// not be UTF-8; the caller replaces those. Bash ends the text at a NUL byte.
std::string decode_ansi_c(std::string_view quoted)
{
    std::string out;
    for (std::size_t i = 0; i < quoted.size();) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            out.push_back(quoted[i++]);
            continue;
        }
        const char letter = quoted[i + 1];
        i += 2;
        if (const char simple = simple_escape(letter); simple != '\0') {
            out.push_back(simple);
        } else if (letter == 'c') {
            // \cX, a control character; at the very end it stays as written.
            if (i < quoted.size()) {
                out.push_back(static_cast<char>(quoted[i++] & 0x1F));
            } else {
                out.append("\\c");
            }
        } else if (letter == 'x' || letter == 'u' || letter == 'U') {
            append_hex_escape(out, letter, quoted, i);
        } else if (ascii::is_octal_digit(letter)) {
            --i;
            out.push_back(static_cast<char>(escape_digits(quoted, i, 8, 3).first & 0xFFU));
        } else {
            out.push_back('\\');
            out.push_back(letter);
        }
    }
    // A NUL byte ends the text, as it ends a C string in bash.
    out.resize(std::min(out.size(), out.find('\0')));
    return out;
}

// After a '$': $1, $@ and $*, the script's own arguments.
bool is_positional_parameter(char c)
{
    return ascii::is_digit(c) || c == '@' || c == '*';
}

} // namespace

bool starts_placeholder(std::string_view after_open)
{
    if (after_open.empty()) {
        return false;
    }
    const char first = after_open.front();
    if (static_cast<unsigned char>(first) < 0x80U) {
        return ascii::is_alnum(first) || first == '_' || first == '/';
    }
    const utf8::Decoded d = utf8::decode(after_open, 0);
    return d.valid && !is_white_space(d.code_point);
}

bool is_placeholder(std::string_view text)
{
    return text.size() >= 3 && text.front() == '<' && starts_placeholder(text.substr(1)) &&
           text.find('>') == text.size() - 1 && text.find('<', 1) == std::string_view::npos &&
           text[text.size() - 2] != ' ';
}

CommandLineReader::CommandLineReader(std::string_view text) : text_(text), expansion_budget_(text.size() + 65536)
{
    if (text_.starts_with(byte_order_mark)) {
        pos_ = byte_order_mark.size();
    }
}

bool CommandLineReader::at_white_space() const
{
    if (const auto byte = static_cast<unsigned char>(text_[pos_]); byte < 0x80U) {
        return is_ascii_white_space(byte);
    }
    const utf8::Decoded d = utf8::decode(text_, pos_);
    return d.valid && is_white_space(d.code_point);
}

void CommandLineReader::skip_white_space()
{
    while (pos_ < text_.size() && !is_line_break(text_[pos_]) && at_white_space()) {
        pos_ += utf8::decode(text_, pos_).length;
    }
}

Token CommandLineReader::next(Word& word)
{
    if (next_expanded(word)) {
        return Token::Word;
    }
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
        const bool process_substitution = (c == '<' || c == '>') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '(';
        if (is_line_break(c) ||
            (is_operator_character(c) && !process_substitution && (c != '<' || placeholder_length(pos_) == 0))) {
            return read_operator();
        }
        const Token token = read_word(word);
        if (token != Token::Word) {
            return token;
        }
        if (!word.built && is_backtick_comment(word.text)) {
            continue;
        }
        if (here_document_awaits_delimiter_) {
            here_document_awaits_delimiter_ = false;
            here_document_pending_ = true;
            here_document_delimiter_ = word.text;
        }
        if (braces_.empty() || braces_.size() > most_braces) {
            return Token::Word;
        }
        std::optional<std::vector<WordBuilder>> expanded =
            expand_braces(word, braces_, most_expanded_words, expansion_budget_);
        if (!expanded) {
            return Token::Word;
        }
        for (const WordBuilder& one : *expanded) {
            expansion_budget_ -= one.text().size();
        }
        expanded_ = std::move(*expanded);
        if (expanded_.empty()) {
            continue; // every word it gave was empty: bash drops them all
        }
        next_expanded_ = 0;
        next_expanded(word);
        return Token::Word;
    }
}

bool CommandLineReader::next_expanded(Word& word)
{
    if (next_expanded_ >= expanded_.size()) {
        expanded_.clear();
        next_expanded_ = 0;
        return false;
    }
    word = expanded_[next_expanded_++].word();
    return true;
}

Token CommandLineReader::read_operator()
{
    const char c = text_[pos_];
    const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (is_line_break(c)) {
        pos_ += (c == '\r' && following == '\n') ? 2 : 1;
        if (here_document_pending_) {
            skip_here_document();
        }
        return Token::LineBreak;
    }
    if (c == '<' || c == '>' || (c == '&' && following == '>')) {
        // The operator and whatever joins it (>>, 2>&1, &>, <<-): the word after it is its
        // target, which the command's reader passes over.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (text_[pos_] == '<' || text_[pos_] == '>' || text_[pos_] == '&')) {
            ++pos_;
        }
        const std::string_view op = text_.substr(start, pos_ - start);
        if (op == "<<") {
            here_document_awaits_delimiter_ = true;
            here_document_strips_tabs_ = pos_ < text_.size() && text_[pos_] == '-';
            pos_ += here_document_strips_tabs_ ? 1 : 0;
        }
        return Token::Redirection;
    }
    if (c == '(' || c == ')') {
        ++pos_;
        return Token::CommandEnd;
    }
    pos_ += (following == c || (c == '|' && following == '&')) ? 2 : 1;
    return Token::CommandEnd;
}

// Passes over the lines of a here-document, up to and including the line that holds only
// its delimiter (after leading tabs, for <<-).
void CommandLineReader::skip_here_document()
{
    here_document_pending_ = false;
    while (pos_ < text_.size()) {
        const std::size_t end = line_end(text_, pos_);
        std::string_view line = text_.substr(pos_, end - pos_);
        while (here_document_strips_tabs_ && line.starts_with('\t')) {
            line.remove_prefix(1);
        }
        pos_ = end;
        if (pos_ < text_.size()) {
            pos_ += text_.compare(pos_, 2, "\r\n") == 0 ? 2U : 1U;
        }
        if (line == here_document_delimiter_) {
            return;
        }
    }
}

// Appends the construct text_[start, end) to the word built in buffer_, as written, with
// its parts: the substitution, or the variable with its default. Where it holds invalid
// UTF-8, the U+FFFD that stand for those bytes move what follows, so the substitutions
// inside a ${...} are left out rather than put in the wrong places.
void CommandLineReader::append_construct(Word& word, std::size_t start, std::size_t end, bool substitution,
                                         bool double_quoted)
{
    const std::string_view written = text_.substr(start, end - start);
    const std::size_t offset = buffer_.size();
    utf8::append_valid(buffer_, written);
    if (substitution) {
        word.parts.push_back({.kind = PartKind::Substitution,
                              .offset = offset,
                              .length = buffer_.size() - offset,
                              .double_quoted = double_quoted,
                              .current_directory = is_current_directory(written)});
    } else {
        read_expansion_parts(buffer_, offset, buffer_.size(), buffer_.size() - offset == written.size(), double_quoted,
                             word.parts);
    }
}

// A part of the text just appended to buffer_ from `from` on, when there is any.
void CommandLineReader::mark_appended(Word& word, PartKind kind, std::size_t from, bool double_quoted)
{
    if (buffer_.size() > from) {
        word.parts.push_back(
            {.kind = kind, .offset = from, .length = buffer_.size() - from, .double_quoted = double_quoted});
    }
}

bool CommandLineReader::QuoteState::known_unclosed(Context context, std::size_t at)
{
    if (context != Context::Braces || braces_budget_ == 0) {
        return at >= unclosed_from_[static_cast<std::size_t>(context)];
    }
    // The reader asks in ascending order: what lies before `at` is no longer needed.
    while (braces_next_ < braces_never_closed_.size() && braces_never_closed_[braces_next_] < at) {
        ++braces_next_;
    }
    return braces_next_ < braces_never_closed_.size() && braces_never_closed_[braces_next_] == at;
}

std::size_t CommandLineReader::QuoteState::braces_limit(std::size_t at, std::size_t text_size) const
{
    return braces_budget_ == 0 ? 0 : at + std::min(text_size - at, braces_budget_);
}

void CommandLineReader::QuoteState::braces_unclosed(std::size_t at, std::size_t limit, std::size_t text_size,
                                                    const std::vector<std::size_t>& never_closed)
{
    unclosed_from_[static_cast<std::size_t>(Context::Braces)] =
        std::min(unclosed_from_[static_cast<std::size_t>(Context::Braces)], at);
    braces_budget_ = limit < text_size ? 0 : braces_budget_ - std::min(braces_budget_, limit - at);
    std::vector<std::size_t> merged;
    std::merge(braces_never_closed_.begin() + static_cast<std::ptrdiff_t>(braces_next_), braces_never_closed_.end(),
               never_closed.begin(), never_closed.end(), std::back_inserter(merged));
    braces_never_closed_ = std::move(merged);
    braces_next_ = 0;
}

// Where the construct at pos_ ends, or npos when it does not close.
std::size_t CommandLineReader::construct_end_at_pos(Context construct)
{
    if (quotes_.known_unclosed(construct, pos_)) {
        return npos;
    }
    if (construct != Context::Braces) {
        const std::size_t end = construct_end(text_, pos_, construct);
        if (end == npos) {
            quotes_.mark_unclosed(construct, pos_);
        }
        return end;
    }
    const std::size_t limit = quotes_.braces_limit(pos_, text_.size());
    std::vector<std::size_t> never_closed;
    const std::size_t end = limit == 0 ? npos : construct_end(text_, pos_, construct, limit, &never_closed);
    if (end == npos && limit > 0) {
        quotes_.braces_unclosed(pos_, limit, text_.size(), never_closed);
    }
    return end;
}

bool CommandLineReader::read_single_quoted(Word& word)
{
    if (quotes_.known_unclosed(Context::SingleQuote, pos_)) {
        return false;
    }
    const std::size_t close = text_.find('\'', pos_ + 1);
    if (close == npos) {
        quotes_.mark_unclosed(Context::SingleQuote, pos_);
        return false;
    }
    const std::string_view quoted = text_.substr(pos_ + 1, close - pos_ - 1);
    const std::size_t first = buffer_.size();
    utf8::append_valid(buffer_, quoted);
    mark_appended(word, PartKind::SingleQuoted, first, false);
    pos_ = close + 1;
    return true;
}

bool CommandLineReader::read_double_quoted(Word& word)
{
    if (quotes_.known_unclosed(Context::DoubleQuote, pos_)) {
        return false;
    }
    const std::size_t end = construct_end(text_, pos_, Context::DoubleQuote);
    if (end == npos) {
        quotes_.mark_unclosed(Context::DoubleQuote, pos_);
        return false;
    }
    // Copies the runs between escapes and substitutions whole.
    const std::size_t close = end - 1;
    std::size_t run = pos_ + 1;
    for (std::size_t i = run; i < close;) {
        const char c = text_[i];
        const char following = text_[i + 1]; // the closing quote at the latest
        if (c == '\\') {
            if (following == '"' || following == '\\' || following == '$' || following == '`') {
                utf8::append_valid(buffer_, text_.substr(run, i - run));
                buffer_.push_back(following);
                if (following == '$') {
                    mark_appended(word, PartKind::SingleQuoted, buffer_.size() - 1, true);
                }
                run = i + 2;
            }
            i += 2;
            continue;
        }
        if (c == '$' && is_positional_parameter(following)) {
            utf8::append_valid(buffer_, text_.substr(run, i - run));
            buffer_.append(text_.substr(i, 2));
            mark_appended(word, PartKind::Substitution, buffer_.size() - 2, true);
            i += 2;
            run = i;
            continue;
        }
        const bool substitution = (c == '$' && following == '(') || c == '`';
        if (substitution || (c == '$' && following == '{')) {
            const std::size_t after = construct_end(
                text_, i, c == '`' ? Context::Backtick : (substitution ? Context::Parenthesis : Context::Braces),
                close);
            if (after == npos) {
                ++i; // cannot happen: the quote's own walk closed it before the quote
                continue;
            }
            utf8::append_valid(buffer_, text_.substr(run, i - run));
            append_construct(word, i, after, substitution || is_positional_without_default(text_.substr(i, after - i)),
                             true);
            i = after;
            run = i;
            continue;
        }
        ++i;
    }
    utf8::append_valid(buffer_, text_.substr(run, close - run));
    pos_ = end;
    return true;
}

// $'...': pos_ stands at the '$'.
bool CommandLineReader::read_ansi_c_quoted(Word& word)
{
    if (quotes_.known_unclosed(Context::AnsiC, pos_)) {
        return false;
    }
    std::size_t close = pos_ + 2;
    while (close < text_.size() && text_[close] != '\'') {
        close += text_[close] == '\\' ? 2U : 1U;
    }
    if (close >= text_.size()) {
        quotes_.mark_unclosed(Context::AnsiC, pos_);
        return false;
    }
    const std::size_t first = buffer_.size();
    utf8::append_valid(buffer_, decode_ansi_c(text_.substr(pos_ + 2, close - pos_ - 2)));
    // Bash does not look for variables in the decoded text: each '$' is literal.
    mark_appended(word, PartKind::SingleQuoted, first, false);
    pos_ = close + 1;
    return true;
}

// The length of the <placeholder> that starts at text_[at], a '<', or 0 when that '<' is
// a redirection.
std::size_t CommandLineReader::placeholder_length(std::size_t at)
{
    if (at + 1 >= text_.size()) {
        return 0;
    }
    if (!starts_placeholder(text_.substr(at + 1))) {
        return 0;
    }
    if (placeholder_from_ == npos || at < placeholder_from_ || at >= placeholder_close_) {
        // Looks along the line for its first '>', once for every '<' before that '>'.
        placeholder_from_ = at;
        placeholder_last_blank_ = npos;
        placeholder_last_forbidden_ = npos;
        std::size_t i = at + 1;
        while (i < text_.size() && !is_line_break(text_[i]) && text_[i] != '>') {
            const auto byte = static_cast<unsigned char>(text_[i]);
            if (byte < 0x80U) {
                if (is_ascii_white_space(byte)) {
                    placeholder_last_blank_ = i;
                } else if (is_forbidden_in_placeholder(text_[i])) {
                    placeholder_last_forbidden_ = i;
                }
                ++i;
                continue;
            }
            const utf8::Decoded d = utf8::decode(text_, i);
            if (d.valid && is_white_space(d.code_point)) {
                placeholder_last_blank_ = i;
            }
            i += d.length;
        }
        placeholder_close_ = i;
    }
    const std::size_t close = placeholder_close_;
    if (close >= text_.size() || text_[close] != '>') {
        return 0;
    }
    // A path such as </path/to/media> holds no blank: "</dev/null 2>" stays two redirections.
    const bool has_blank = placeholder_last_blank_ != npos && placeholder_last_blank_ > at;
    if (has_blank && (text_[at + 1] == '/' || placeholder_last_blank_ + 1 == close ||
                      (placeholder_last_forbidden_ != npos && placeholder_last_forbidden_ > at))) {
        return 0;
    }
    return close - at + 1;
}

Token CommandLineReader::read_word(Word& word)
{
    word.parts.clear();
    braces_.clear();
    word_start_ = pos_;
    built_ = false;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (is_plain(c)) {
            append_plain_run();
            continue;
        }
        if (at_white_space()) {
            break;
        }
        if (c == '<' && read_placeholder(word, 0)) {
            continue;
        }
        const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (is_operator_character(c) && !((c == '<' || c == '>') && following == '(')) {
            // A word of digits right before '<' or '>' names the stream to redirect (2>).
            const std::string_view so_far = text_.substr(word_start_, pos_ - word_start_);
            if ((c == '<' || c == '>') && !built_ && ascii::is_digits(so_far)) {
                return read_operator();
            }
            break;
        }
        if (!read_quoted(word) && !read_expansion(word) && !read_backslash(word)) {
            read_character(word);
        }
    }
    return finish_word(word);
}

// From the first quote, escape or invalid byte on, the word is built in buffer_.
void CommandLineReader::build()
{
    if (!built_) {
        buffer_.assign(text_.substr(word_start_, pos_ - word_start_));
        built_ = true;
    }
}

// Characters that mean nothing to the shell, copied as they stand.
void CommandLineReader::append_plain_run()
{
    const std::size_t run = pos_;
    while (pos_ < text_.size() && is_plain(text_[pos_])) {
        ++pos_;
    }
    if (built_) {
        buffer_.append(text_.substr(run, pos_ - run));
    }
}

// A <placeholder> at text_[pos_ + skip], with the `skip` characters before it: text, not a
// redirection.
bool CommandLineReader::read_placeholder(Word& word, std::size_t skip)
{
    const std::size_t length = placeholder_length(pos_ + skip);
    if (length == 0) {
        return false;
    }
    const std::string_view kept = text_.substr(pos_, skip + length);
    if (!built_ && utf8::find_invalid(kept) != npos) {
        build();
    }
    if (built_) {
        const std::size_t offset = buffer_.size() + skip;
        utf8::append_valid(buffer_, kept);
        mark_appended(word, PartKind::Placeholder, offset, false);
    } else {
        word.parts.push_back({.kind = PartKind::Placeholder, .offset = pos_ + skip - word_start_, .length = length});
    }
    pos_ += kept.size();
    return true;
}

// '...', "...", $'...' and $"...". A quote mark without a closing partner is an ordinary
// character, and so is the '$' before it.
bool CommandLineReader::read_quoted(Word& word)
{
    const char c = text_[pos_];
    const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (c == '\'' || c == '"') {
        build();
        if (!(c == '\'' ? read_single_quoted(word) : read_double_quoted(word))) {
            buffer_.push_back(c);
            ++pos_;
        }
        return true;
    }
    if (c != '$' || (following != '\'' && following != '"')) {
        return false;
    }
    build();
    bool read = false;
    if (following == '\'') {
        read = read_ansi_c_quoted(word);
    } else {
        ++pos_; // $"..." is read as "..."
        read = read_double_quoted(word);
        pos_ -= read ? 0 : 1;
    }
    if (!read) {
        buffer_.push_back('$');
        ++pos_;
    }
    return true;
}

// $1, $@ and $* (the script's arguments, which only its caller knows), $(...), ${...},
// `...`, and the process substitutions <(...) and >(...), which the shell also runs and
// hands over as a path. False for one that does not close, which is then an ordinary
// character.
bool CommandLineReader::read_expansion(Word& word)
{
    const char c = text_[pos_];
    const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    const std::size_t offset = built_ ? buffer_.size() : pos_ - word_start_;
    if (c == '$' && is_positional_parameter(following)) {
        word.parts.push_back({.kind = PartKind::Substitution, .offset = offset, .length = 2});
        if (built_) {
            buffer_.append(text_.substr(pos_, 2));
        }
        pos_ += 2;
        return true;
    }
    if (!((c == '$' && (following == '(' || following == '{')) || c == '`' ||
          ((c == '<' || c == '>') && following == '('))) {
        return false;
    }
    const Context construct =
        c == '`' ? Context::Backtick : (following == '(' ? Context::Parenthesis : Context::Braces);
    const std::size_t end = construct_end_at_pos(construct);
    if (end == npos) {
        return false;
    }
    const std::string_view written = text_.substr(pos_, end - pos_);
    if (!built_ && utf8::find_invalid(written) != npos) {
        build();
    }
    const bool substitution = construct != Context::Braces || is_positional_without_default(written);
    if (built_) {
        append_construct(word, pos_, end, substitution, false);
    } else if (substitution) {
        word.parts.push_back({.kind = PartKind::Substitution,
                              .offset = offset,
                              .length = written.size(),
                              .current_directory = is_current_directory(written)});
    } else {
        read_expansion_parts(text_.substr(word_start_), offset, offset + written.size(), true, false, word.parts);
    }
    pos_ = end;
    return true;
}

// A backslash outside quotes: \$ passes a '$' on as it stands; \\ stays two backslashes,
// so that \\server\share survives; a placeholder after one, as in C:\Users\<username>\.ssh,
// is part of a Windows path and keeps it; before white space, a quote mark, an operator or
// a brace it makes that character part of the word. False for any other backslash, which
// stays.
bool CommandLineReader::read_backslash(Word& word)
{
    if (text_[pos_] != '\\' || pos_ + 1 >= text_.size()) {
        return false;
    }
    const char following = text_[pos_ + 1];
    if (following == '$') {
        build();
        buffer_.push_back('$');
        mark_appended(word, PartKind::SingleQuoted, buffer_.size() - 1, false);
        pos_ += 2;
        return true;
    }
    if (following == '\\') {
        if (built_) {
            buffer_.append("\\\\");
        }
        pos_ += 2;
        return true;
    }
    if (following == '<' && read_placeholder(word, 1)) {
        return true;
    }
    const utf8::Decoded d = utf8::decode(text_, pos_ + 1);
    if (!d.valid || !(is_escapable(following) || is_white_space(d.code_point))) {
        return false;
    }
    build();
    buffer_.append(text_.substr(pos_ + 1, d.length));
    pos_ += 1 + d.length;
    return true;
}

// Whether the '~' at pos_, after the word's text so far, is one the shell turns into the
// home folder: at the start of the word, or after the first '=' or a ':' of an assignment,
// and followed by '/', ':' or the word's end.
bool CommandLineReader::tilde_is_home(std::string_view so_far) const
{
    const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    const bool prefix_ends =
        following == '/' || following == ':' || pos_ + 1 == text_.size() ||
        (static_cast<unsigned char>(following) < 0x80U &&
         (is_operator_character(following) || is_ascii_white_space(static_cast<unsigned char>(following))));
    const bool after_separator =
        (so_far.ends_with('=') && so_far.find('=') + 1 == so_far.size()) || so_far.ends_with(':');
    return prefix_ends && (so_far.empty() || (after_separator && is_assignment(so_far)));
}

// Any other character: the braces of a brace expansion and a '~' are marked, an invalid
// byte becomes U+FFFD.
void CommandLineReader::read_character(Word& word)
{
    const char c = text_[pos_];
    if (c == '{' || c == ',' || c == '}') {
        braces_.push_back(built_ ? buffer_.size() : pos_ - word_start_);
    }
    if (c == '~') {
        const std::string_view so_far =
            built_ ? std::string_view(buffer_) : text_.substr(word_start_, pos_ - word_start_);
        if (tilde_is_home(so_far)) {
            word.parts.push_back({.kind = PartKind::HomeTilde, .offset = so_far.size(), .length = 1});
        }
    }
    if (static_cast<unsigned char>(c) < 0x80U) {
        if (built_) {
            buffer_.push_back(c);
        }
        ++pos_;
        return;
    }
    const utf8::Decoded d = utf8::decode(text_, pos_);
    if (!d.valid) {
        build();
        utf8::append(buffer_, utf8::replacement_character);
    } else if (built_) {
        buffer_.append(text_.substr(pos_, d.length));
    }
    pos_ += d.length;
}

Token CommandLineReader::finish_word(Word& word)
{
    const std::size_t start = word_start_;
    // A word that is one quoted part, which nothing inside changed, is the text between its
    // quotes: a value that stays a view into the command text needs no copy of its own.
    if (built_ && pos_ - start >= 2 && (text_[start] == '\'' || text_[start] == '"') &&
        text_[pos_ - 1] == text_[start] && text_.substr(start + 1, pos_ - start - 2) == buffer_) {
        word.text = text_.substr(start + 1, pos_ - start - 2);
        word.built = false;
        return Token::Word;
    }
    word.text = built_ ? std::string_view(buffer_) : text_.substr(start, pos_ - start);
    word.built = built_;
    return Token::Word;
}

} // namespace conversion
