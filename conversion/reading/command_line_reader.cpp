#include "reading/command_line_reader.h"

#include "ascii.h"
#include "reading/brace_expansion.h"
#include "reading/command_words.h"
#include "utf8.h"
#include "white_space.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

constexpr std::size_t npos = std::string_view::npos;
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

// $(pwd) and `pwd`, with blanks allowed around the command.
bool is_current_directory(std::string_view substitution)
{
    std::string_view inside = substitution.starts_with('`') ? substitution.substr(1, substitution.size() - 2)
                                                            : substitution.substr(2, substitution.size() - 3);
    while (!inside.empty() && (inside.front() == ' ' || inside.front() == '\t')) {
        inside.remove_prefix(1);
    }
    while (!inside.empty() && (inside.back() == ' ' || inside.back() == '\t')) {
        inside.remove_suffix(1);
    }
    return inside == "pwd";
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
        const char e = quoted[i + 1];
        i += 2;
        // Reads up to `most` digits of the given base after the escape letter.
        const auto digits = [&](int base, std::size_t most) {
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
            return std::pair{value, count};
        };
        switch (e) {
        case 'a':
            out.push_back('\a');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'e':
        case 'E':
            out.push_back('\x1B');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'v':
            out.push_back('\v');
            break;
        case '\\':
        case '\'':
        case '"':
        case '?':
            out.push_back(e);
            break;
        case 'c':
            if (i < quoted.size()) {
                out.push_back(static_cast<char>(quoted[i++] & 0x1F));
            } else {
                out.append("\\c");
            }
            break;
        case 'x':
        case 'u':
        case 'U': {
            const auto [value, count] = digits(16, e == 'x' ? 2 : (e == 'u' ? 4 : 8));
            if (count == 0) {
                out.push_back('\\');
                out.push_back(e);
            } else if (e == 'x') {
                out.push_back(static_cast<char>(value));
            } else {
                const bool valid = value <= 0x10FFFFU && (value < 0xD800U || value > 0xDFFFU);
                utf8::append(out, valid ? static_cast<char32_t>(value) : utf8::replacement_character);
            }
            break;
        }
        default:
            if (ascii::is_octal_digit(e)) {
                --i;
                out.push_back(static_cast<char>(digits(8, 3).first & 0xFFU));
            } else {
                out.push_back('\\');
                out.push_back(e);
            }
            break;
        }
    }
    // A NUL byte ends the text, as it ends a C string in bash.
    out.resize(std::min(out.size(), out.find('\0')));
    return out;
}

// Whether ${...} names a positional parameter ($1, $@, $*) without a default: only the
// script's caller knows its value. ${1:-latest} has a default, which compose_value() writes.
bool is_positional_without_default(std::string_view braced)
{
    const std::string_view inside = braced.substr(2, braced.size() - 3);
    std::size_t name = 0;
    if (!inside.empty() && (inside.front() == '@' || inside.front() == '*')) {
        name = 1;
    } else {
        while (name < inside.size() && ascii::is_digit(inside[name])) {
            ++name;
        }
    }
    const std::string_view operation = inside.substr(name);
    return name > 0 && !operation.starts_with(":-") && !operation.starts_with('-');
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
           text.find('>') == text.size() - 1 && text.find('<', 1) == std::string_view::npos;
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

// Where the construct that starts at text_[start] ends (the offset after its closing mark),
// or npos when it does not close. Parentheses and braces nest, and quotes, escapes and
// further constructs inside them are honoured, so that $(echo ")") is one piece. Works
// with a stack rather than recursion, so that deep nesting cannot exhaust the call stack.
std::size_t CommandLineReader::construct_end(std::size_t start, Construct construct, std::size_t limit) const
{
    std::vector<Construct> open{construct};
    std::size_t i = start + (construct == Construct::Parenthesis || construct == Construct::Braces ? 2 : 1);
    limit = std::min(limit, text_.size());
    while (i < limit) {
        const char c = text_[i];
        const char following = i + 1 < text_.size() ? text_[i + 1] : '\0';
        const Construct inside = open.back();
        const auto close = [&] {
            open.pop_back();
            ++i;
            return open.empty();
        };
        if (c == '\\') {
            i += 2;
            continue;
        }
        if (inside == Construct::Backtick) {
            if (c == '`' && close()) {
                return i;
            }
            i += c == '`' ? 0 : 1;
            continue;
        }
        if (inside == Construct::DoubleQuote && c == '"') {
            if (close()) {
                return i;
            }
            continue;
        }
        if (c == '$' && (following == '(' || following == '{')) {
            open.push_back(following == '(' ? Construct::Parenthesis : Construct::Braces);
            i += 2;
            continue;
        }
        if (c == '`') {
            open.push_back(Construct::Backtick);
            ++i;
            continue;
        }
        if (inside == Construct::DoubleQuote) {
            ++i;
            continue;
        }
        // Inside $(...) or ${...}: shell text with quotes of its own.
        if (c == '\'') {
            const std::size_t quote = text_.find('\'', i + 1);
            if (quote == npos || quote >= limit) {
                return npos;
            }
            i = quote + 1;
        } else if (c == '"') {
            open.push_back(Construct::DoubleQuote);
            ++i;
        } else if ((inside == Construct::Parenthesis && c == '(') || (inside == Construct::Braces && c == '{')) {
            open.push_back(inside);
            ++i;
        } else if ((inside == Construct::Parenthesis && c == ')') || (inside == Construct::Braces && c == '}')) {
            if (close()) {
                return i;
            }
        } else {
            ++i;
        }
    }
    return npos;
}

// Records the command substitutions inside the ${...} at text_[start, end), which stands at
// `offset` in the word: a default such as ${DATA:-$(pwd)/data} runs them too.
void CommandLineReader::record_substitutions_inside(Word& word, std::size_t start, std::size_t end,
                                                    std::size_t offset) const
{
    // The same walk as construct_end() made over this text: quotes and escapes are passed
    // over, and every substitution closes before `end`.
    for (std::size_t i = start + 2; i + 1 < end;) {
        const char c = text_[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '\'') {
            const std::size_t quote = text_.find('\'', i + 1);
            if (quote == npos || quote >= end) {
                return;
            }
            i = quote + 1;
        } else if ((c == '$' && text_[i + 1] == '(') || c == '`') {
            const std::size_t after = construct_end(i, c == '`' ? Construct::Backtick : Construct::Parenthesis, end);
            if (after == npos) {
                return;
            }
            const std::string_view written = text_.substr(i, after - i);
            word.substitutions.push_back({offset + (i - start), written.size(), is_current_directory(written)});
            i = after;
        } else {
            ++i;
        }
    }
}

// Appends the construct text_[start, end) to the word built in buffer_, as written, and
// marks its substitutions: the construct itself, or those inside a ${...}. Where it holds
// invalid UTF-8, the U+FFFD that stand for those bytes move what follows, so the marks
// inside a ${...} are left out rather than put in the wrong places.
void CommandLineReader::append_construct(Word& word, std::size_t start, std::size_t end, bool substitution)
{
    const std::string_view written = text_.substr(start, end - start);
    const std::size_t offset = buffer_.size();
    utf8::append_valid(buffer_, written);
    if (substitution) {
        word.substitutions.push_back({offset, buffer_.size() - offset, is_current_directory(written)});
    } else if (buffer_.size() - offset == written.size()) {
        record_substitutions_inside(word, start, end, offset);
    }
}

// Where the construct at pos_ ends, or npos when it does not close.
std::size_t CommandLineReader::construct_end_at_pos(Construct construct)
{
    std::size_t& unclosed_from =
        construct == Construct::Backtick
            ? backtick_unclosed_from_
            : (construct == Construct::Parenthesis ? parenthesis_unclosed_from_ : braces_unclosed_from_);
    if (pos_ >= unclosed_from) {
        return npos;
    }
    const std::size_t end = construct_end(pos_, construct);
    if (end == npos) {
        // A later opening mark sees the same text, so it would not close either.
        unclosed_from = pos_;
    }
    return end;
}

bool CommandLineReader::read_single_quoted(Word& word)
{
    if (pos_ >= single_quote_unclosed_from_) {
        return false;
    }
    const std::size_t close = text_.find('\'', pos_ + 1);
    if (close == npos) {
        // No quote follows this one, so none that comes later has a partner either.
        single_quote_unclosed_from_ = pos_;
        return false;
    }
    const std::string_view quoted = text_.substr(pos_ + 1, close - pos_ - 1);
    const std::size_t first = buffer_.size();
    utf8::append_valid(buffer_, quoted);
    for (std::size_t i = buffer_.find('$', first); i != npos; i = buffer_.find('$', i + 1)) {
        word.literal_dollars.push_back(i);
    }
    pos_ = close + 1;
    return true;
}

bool CommandLineReader::read_double_quoted(Word& word)
{
    if (pos_ >= double_quote_unclosed_from_) {
        return false;
    }
    const std::size_t end = construct_end(pos_, Construct::DoubleQuote);
    if (end == npos) {
        double_quote_unclosed_from_ = pos_;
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
                if (following == '$') {
                    word.literal_dollars.push_back(buffer_.size());
                }
                buffer_.push_back(following);
                run = i + 2;
            }
            i += 2;
            continue;
        }
        if (c == '$' && is_positional_parameter(following)) {
            utf8::append_valid(buffer_, text_.substr(run, i - run));
            word.substitutions.push_back({buffer_.size(), 2, false});
            buffer_.append(text_.substr(i, 2));
            i += 2;
            run = i;
            continue;
        }
        const bool substitution = (c == '$' && following == '(') || c == '`';
        if (substitution || (c == '$' && following == '{')) {
            const std::size_t after = construct_end(
                i, c == '`' ? Construct::Backtick : (substitution ? Construct::Parenthesis : Construct::Braces), close);
            if (after == npos) {
                ++i; // cannot happen: the quote's own walk closed it before the quote
                continue;
            }
            utf8::append_valid(buffer_, text_.substr(run, i - run));
            append_construct(word, i, after, substitution || is_positional_without_default(text_.substr(i, after - i)));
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
    if (pos_ >= ansi_c_quote_unclosed_from_) {
        return false;
    }
    std::size_t close = pos_ + 2;
    while (close < text_.size() && text_[close] != '\'') {
        close += text_[close] == '\\' ? 2U : 1U;
    }
    if (close >= text_.size()) {
        ansi_c_quote_unclosed_from_ = pos_;
        return false;
    }
    const std::size_t first = buffer_.size();
    utf8::append_valid(buffer_, decode_ansi_c(text_.substr(pos_ + 2, close - pos_ - 2)));
    // Bash does not look for variables in the decoded text: each '$' is literal.
    for (std::size_t i = buffer_.find('$', first); i != npos; i = buffer_.find('$', i + 1)) {
        word.literal_dollars.push_back(i);
    }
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
    word.literal_dollars.clear();
    word.substitutions.clear();
    word.home_tildes.clear();
    braces_.clear();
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
        if (is_plain(c)) {
            const std::size_t run = pos_;
            while (pos_ < text_.size() && is_plain(text_[pos_])) {
                ++pos_;
            }
            if (built) {
                buffer_.append(text_.substr(run, pos_ - run));
            }
            continue;
        }
        const char following = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
        if (at_white_space()) {
            break;
        }
        if (c == '<') {
            if (const std::size_t length = placeholder_length(pos_); length > 0) {
                if (built) {
                    utf8::append_valid(buffer_, text_.substr(pos_, length));
                    pos_ += length;
                } else if (utf8::find_invalid(text_.substr(pos_, length)) != npos) {
                    build();
                    utf8::append_valid(buffer_, text_.substr(pos_, length));
                    pos_ += length;
                } else {
                    pos_ += length;
                }
                continue;
            }
        }
        if (is_operator_character(c) && !((c == '<' || c == '>') && following == '(')) {
            // A word of digits right before '<' or '>' names the stream to redirect (2>).
            const std::string_view so_far = text_.substr(start, pos_ - start);
            if ((c == '<' || c == '>') && !built && ascii::is_digits(so_far)) {
                return read_operator();
            }
            break;
        }
        if (c == '\'' || c == '"') {
            build();
            if (c == '\'' ? read_single_quoted(word) : read_double_quoted(word)) {
                continue;
            }
            buffer_.push_back(c); // no closing partner: an ordinary character
            ++pos_;
            continue;
        }
        if (c == '$' && (following == '\'' || following == '"')) {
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
                buffer_.push_back('$'); // no closing partner: the '$' is an ordinary character
                ++pos_;
            }
            continue;
        }
        if (c == '$' && is_positional_parameter(following)) {
            // $1, $@, $*: the script's arguments, which only its caller knows.
            word.substitutions.push_back({built ? buffer_.size() : pos_ - start, 2, false});
            if (built) {
                buffer_.append(text_.substr(pos_, 2));
            }
            pos_ += 2;
            continue;
        }
        // $(...), ${...}, `...`, and the process substitutions <(...) and >(...), which the
        // shell also runs and hands over as a path.
        if ((c == '$' && (following == '(' || following == '{')) || c == '`' ||
            ((c == '<' || c == '>') && following == '(')) {
            const Construct construct =
                c == '`' ? Construct::Backtick : (following == '(' ? Construct::Parenthesis : Construct::Braces);
            if (const std::size_t end = construct_end_at_pos(construct); end != npos) {
                const std::string_view written = text_.substr(pos_, end - pos_);
                if (!built && utf8::find_invalid(written) != npos) {
                    build();
                }
                const bool substitution = construct != Construct::Braces || is_positional_without_default(written);
                if (built) {
                    append_construct(word, pos_, end, substitution);
                } else if (substitution) {
                    word.substitutions.push_back({pos_ - start, written.size(), is_current_directory(written)});
                } else {
                    record_substitutions_inside(word, pos_, end, pos_ - start);
                }
                pos_ = end;
                continue;
            }
        }
        if (c == '\\' && following == '$') {
            // \$ passes a '$' on as it stands.
            build();
            word.literal_dollars.push_back(buffer_.size());
            buffer_.push_back('$');
            pos_ += 2;
            continue;
        }
        if (c == '\\' && following == '\\') {
            // Two backslashes stay two, so that \\server\share survives, and the second
            // escapes nothing after it.
            if (built) {
                buffer_.append("\\\\");
            }
            pos_ += 2;
            continue;
        }
        if (c == '\\' && following == '<') {
            // A placeholder after a backslash, as in C:\Users\<username>\.ssh, is part of a
            // Windows path: the backslash stays, and so does the placeholder.
            if (const std::size_t length = placeholder_length(pos_ + 1); length > 0) {
                const std::string_view kept = text_.substr(pos_, 1 + length);
                if (!built && utf8::find_invalid(kept) != npos) {
                    build();
                }
                if (built) {
                    utf8::append_valid(buffer_, kept);
                }
                pos_ += kept.size();
                continue;
            }
        }
        if (c == '\\' && pos_ + 1 < text_.size()) {
            // A backslash escapes a following white-space character, quote mark, operator
            // or brace.
            const utf8::Decoded d = utf8::decode(text_, pos_ + 1);
            if (d.valid && (is_escapable(following) || is_white_space(d.code_point))) {
                build();
                buffer_.append(text_.substr(pos_ + 1, d.length));
                pos_ += 1 + d.length;
                continue;
            }
        }
        if (c == '{' || c == ',' || c == '}') {
            braces_.push_back(built ? buffer_.size() : pos_ - start);
        }
        if (c == '~') {
            const std::string_view so_far = built ? std::string_view(buffer_) : text_.substr(start, pos_ - start);
            const bool prefix_ends =
                following == '/' || following == ':' || pos_ + 1 == text_.size() ||
                (static_cast<unsigned char>(following) < 0x80U &&
                 (is_operator_character(following) || is_ascii_white_space(static_cast<unsigned char>(following))));
            // In an assignment, bash expands a '~' after its first '=' or after any ':'.
            const bool after_separator =
                (so_far.ends_with('=') && so_far.find('=') + 1 == so_far.size()) || so_far.ends_with(':');
            if (prefix_ends && (so_far.empty() || (after_separator && is_assignment(so_far)))) {
                word.home_tildes.push_back(so_far.size());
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
            utf8::append(buffer_, utf8::replacement_character);
        } else if (built) {
            buffer_.append(text_.substr(pos_, d.length));
        }
        pos_ += d.length;
    }
    // A word that is one quoted part, which nothing inside changed, is the text between its
    // quotes: a value that stays a view into the command text needs no copy of its own.
    if (built && pos_ - start >= 2 && (text_[start] == '\'' || text_[start] == '"') &&
        text_[pos_ - 1] == text_[start] && text_.substr(start + 1, pos_ - start - 2) == buffer_) {
        word.text = text_.substr(start + 1, pos_ - start - 2);
        word.built = false;
        return Token::Word;
    }
    word.text = built ? std::string_view(buffer_) : text_.substr(start, pos_ - start);
    word.built = built;
    return Token::Word;
}

} // namespace conversion
