#pragma once

// The ASCII character tests that docker's and Compose's grammars are written in. Every
// character outside ASCII fails them, whatever the locale.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace conversion::ascii {

constexpr bool is_letter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_digit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

constexpr bool is_octal_digit(char c) noexcept
{
    return c >= '0' && c <= '7';
}

// The value of a hexadecimal digit, or -1.
constexpr int hex_value(char c) noexcept
{
    if (is_digit(c)) {
        return c - '0';
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

constexpr bool is_alnum(char c) noexcept
{
    return is_letter(c) || is_digit(c);
}

// The length of the shell variable name ([A-Za-z_][A-Za-z0-9_]*) at the start of text, or 0.
constexpr std::size_t shell_name_length(std::string_view text) noexcept
{
    if (text.empty() || is_digit(text.front())) {
        return 0;
    }
    std::size_t length = 1;
    while (length < text.size() && (is_alnum(text[length]) || text[length] == '_')) {
        ++length;
    }
    return is_letter(text.front()) || text.front() == '_' ? length : 0;
}

// Whether text is one shell variable name and nothing else.
constexpr bool is_shell_name(std::string_view text) noexcept
{
    return !text.empty() && shell_name_length(text) == text.size();
}

constexpr char to_lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool is_digits(std::string_view text) noexcept
{
    return !text.empty() && std::ranges::all_of(text, is_digit);
}

// Whether text equals lower_text (which is in lower case) in any letter case.
constexpr bool equals_ignoring_case(std::string_view text, std::string_view lower_text) noexcept
{
    return std::ranges::equal(text, lower_text, [](char a, char b) { return to_lower(a) == b; });
}

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) noexcept
{
    return text.size() >= lower_prefix.size() &&
           equals_ignoring_case(text.substr(0, lower_prefix.size()), lower_prefix);
}

} // namespace conversion::ascii
