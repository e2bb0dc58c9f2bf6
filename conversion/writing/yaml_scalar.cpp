#include "writing/yaml_scalar.h"

#include "ascii.h"
#include "utf8.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

using ascii::is_digit;

bool is_hex_digit_or_underscore(char c) noexcept
{
    return ascii::hex_value(c) >= 0 || c == '_';
}

// Text that some YAML loader reads as a number: the YAML 1.2 core schema's integers and
// floats, and YAML 1.1's forms with '_', binary and leading-zero octal, which loaders
// still in use accept.
bool looks_like_number(std::string_view text) noexcept
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    if (text.front() == '.') {
        for (const std::string_view special : {".inf", ".Inf", ".INF", ".nan", ".NaN", ".NAN"}) {
            if (text == special) {
                return true;
            }
        }
    }
    if (text.size() > 2 && text[0] == '0' && std::string_view("xXoObB").find(text[1]) != std::string_view::npos) {
        bool all_digits = true;
        for (const char c : text.substr(2)) {
            all_digits = all_digits && is_hex_digit_or_underscore(c);
        }
        if (all_digits) {
            return true;
        }
    }

    // [digits] [. digits] [e [sign] digits], digits allowing '_', at least one digit.
    std::size_t i = 0;
    bool has_digit = false;
    if (i < text.size() && !is_digit(text[i]) && text[i] != '.') {
        return false;
    }
    auto skip_digits = [&] {
        while (i < text.size() && (is_digit(text[i]) || text[i] == '_')) {
            has_digit = has_digit || is_digit(text[i]);
            ++i;
        }
    };
    skip_digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        skip_digits();
    }
    if (!has_digit) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponent = i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        if (i == exponent) {
            return false;
        }
    }
    return i == text.size();
}

// A date or timestamp: YYYY-M[M]-D[D] at the start.
bool looks_like_date(std::string_view text) noexcept
{
    std::size_t i = 0;
    auto digits = [&](std::size_t min, std::size_t max) {
        std::size_t n = 0;
        while (i < text.size() && n < max && is_digit(text[i])) {
            ++i;
            ++n;
        }
        return n >= min;
    };
    return digits(4, 4) && i < text.size() && text[i++] == '-' && digits(1, 2) && i < text.size() && text[i++] == '-' &&
           digits(1, 2);
}

bool is_plain_integer(std::string_view text) noexcept
{
    // Up to 18 digits, so that every loader reads it into a 64-bit integer unchanged.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    return std::ranges::all_of(text, is_digit);
}

bool is_reserved_word(std::string_view text) noexcept
{
    static constexpr auto words = std::to_array<std::string_view>(
        {"~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False", "FALSE", "<<", "="});
    return std::ranges::find(words, text) != words.end();
}

// Characters that must not appear raw in any scalar, or that some loaders take for line
// breaks (U+0085, U+2028, U+2029): only a double-quoted scalar with escapes can hold them.
bool needs_escape(char32_t c) noexcept
{
    if (c < 0x20 || c == 0x7F) {
        return true;
    }
    if (c >= 0x80 && c <= 0x9F) {
        return true;
    }
    return c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF;
}

// A signed decimal integer, such as an adjustment of -500.
bool is_plain_signed_integer(std::string_view text) noexcept
{
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    return is_plain_integer(text);
}

// A decimal fraction such as 1.5, without a sign or leading zeros.
bool is_plain_decimal(std::string_view text) noexcept
{
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || text.size() > 18) {
        return false;
    }
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(point + 1);
    return !whole.empty() && !fraction.empty() && (whole.size() == 1 || whole.front() != '0') &&
           std::ranges::all_of(whole, is_digit) && std::ranges::all_of(fraction, is_digit);
}

// Whether the value may be written as the number it is.
bool stays_a_number(std::string_view text, ScalarType type) noexcept
{
    switch (type) {
    case ScalarType::Text:
        return false;
    case ScalarType::TextOrInteger:
        return is_plain_integer(text);
    case ScalarType::Integer:
        return is_plain_signed_integer(text);
    case ScalarType::Number:
        return is_plain_integer(text) || is_plain_decimal(text);
    }
    return false;
}

// What one pass over a value finds that decides its quoting.
struct Scan
{
    bool needs_double_quotes = false; // a character that must be escaped, or '' (see below)
    bool indicator_inside = false;    // ": " or " #", which end a plain scalar early
};

Scan scan(std::string_view text) noexcept
{
    Scan found;
    char previous = '\0';
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 1;
        char c = text[pos];
        if (static_cast<unsigned char>(c) >= 0x80U) {
            const utf8::Decoded d = utf8::decode(text, pos);
            if (!d.valid || needs_escape(d.code_point)) {
                found.needs_double_quotes = true;
                return found;
            }
            length = d.length;
            c = 'x'; // any character without a meaning here
        } else if (needs_escape(static_cast<unsigned char>(c))) {
            found.needs_double_quotes = true;
            return found;
        }
        // Two apostrophes in a row would be four in a single-quoted scalar, which
        // libfyaml 0.7 misreads ('a''''b' loads as a'''); double quotes hold them raw.
        if (c == '\'' && previous == '\'') {
            found.needs_double_quotes = true;
            return found;
        }
        if ((c == ' ' && previous == ':') || (c == '#' && previous == ' ')) {
            found.indicator_inside = true;
        }
        previous = c;
        pos += length;
    }
    return found;
}

bool can_be_plain(std::string_view text, ScalarType type, const Scan& found) noexcept
{
    if (text.empty() || found.indicator_inside) {
        return false;
    }
    if (stays_a_number(text, type)) {
        return true;
    }
    if (is_reserved_word(text) || looks_like_number(text) || looks_like_date(text)) {
        return false;
    }
    // Characters that cannot start a plain scalar, whatever follows them.
    constexpr std::string_view indicators = "#&*!|>'\"%@`,[]{} ";
    const char first = text.front();
    if (indicators.find(first) != std::string_view::npos) {
        return false;
    }
    if ((first == '-' || first == '?' || first == ':') && (text.size() == 1 || text[1] == ' ')) {
        return false;
    }
    return text.back() != ':' && text.back() != ' ';
}

void append_single_quoted(std::string& out, std::string_view text)
{
    out.push_back('\'');
    std::size_t run = 0;
    for (std::size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'', run)) {
        out.append(text.substr(run, quote + 1 - run));
        out.push_back('\'');
        run = quote + 1;
    }
    out.append(text.substr(run));
    out.push_back('\'');
}

void append_hex_escape(std::string& out, char prefix, char32_t c, int digits)
{
    static constexpr std::string_view hex = "0123456789ABCDEF";
    out.push_back('\\');
    out.push_back(prefix);
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(hex[(c >> static_cast<unsigned>(shift)) & 0xFU]);
    }
}

void append_double_quoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    std::size_t pos = 0;
    while (pos < text.size()) {
        const utf8::Decoded d = utf8::decode(text, pos);
        const char32_t c = d.code_point;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case 0x00:
            out.append("\\0");
            break;
        case 0x07:
            out.append("\\a");
            break;
        case 0x08:
            out.append("\\b");
            break;
        case 0x09:
            out.append("\\t");
            break;
        case 0x0A:
            out.append("\\n");
            break;
        case 0x0B:
            out.append("\\v");
            break;
        case 0x0C:
            out.append("\\f");
            break;
        case 0x0D:
            out.append("\\r");
            break;
        case 0x1B:
            out.append("\\e");
            break;
        case 0x85:
            out.append("\\N");
            break;
        case 0x2028:
            out.append("\\L");
            break;
        case 0x2029:
            out.append("\\P");
            break;
        default:
            if (!d.valid) {
                append_hex_escape(out, 'u', utf8::replacement_character, 4);
            } else if (c < 0x100 && needs_escape(c)) {
                append_hex_escape(out, 'x', c, 2);
            } else if (needs_escape(c)) {
                append_hex_escape(out, 'u', c, 4);
            } else {
                out.append(text.substr(pos, d.length));
            }
        }
        pos += d.length;
    }
    out.push_back('"');
}

} // namespace

void append_yaml_scalar(std::string& out, std::string_view value, ScalarType type)
{
    const Scan found = scan(value);
    if (found.needs_double_quotes) {
        append_double_quoted(out, value);
    } else if (can_be_plain(value, type, found)) {
        out.append(value);
    } else {
        append_single_quoted(out, value);
    }
}

std::string yaml_scalar(std::string_view value, ScalarType type)
{
    std::string out;
    append_yaml_scalar(out, value, type);
    return out;
}

bool needs_explicit_key(std::string_view written_key) noexcept
{
    // The ':' after an implicit key must come within 1024 characters of the key's start;
    // loaders count slightly differently, so keep well clear of the edge.
    constexpr std::size_t limit = 1000;
    if (written_key.size() <= limit) {
        return false; // never more characters than bytes
    }
    std::size_t characters = 0;
    for (const char c : written_key) {
        characters += utf8::is_continuation(c) ? 0U : 1U;
    }
    return characters > limit;
}

} // namespace conversion
