#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace conversion::utf8 {

inline constexpr char32_t replacement_character = U'\uFFFD';

struct Decoded
{
    char32_t code_point; // U+FFFD when the bytes are not a well-formed sequence
    std::size_t length;  // bytes consumed, at least 1
    bool valid;
};

// Whether a byte continues a character that an earlier byte started (10xxxxxx).
constexpr bool is_continuation(char byte) noexcept
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// Decodes the code point that starts at text[pos] (pos < text.size()). Overlong forms,
// surrogates, values past U+10FFFF and cut-off sequences are invalid and consume one byte,
// so a caller that substitutes U+FFFD per invalid byte never loses its place.
Decoded decode(std::string_view text, std::size_t pos) noexcept;

// The offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t find_invalid(std::string_view text) noexcept;

void append(std::string& out, char32_t code_point);

// Appends text, with U+FFFD for every byte that is not part of well-formed UTF-8.
void append_valid(std::string& out, std::string_view text);

} // namespace conversion::utf8
