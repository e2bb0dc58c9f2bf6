/*
 * Decodes, checks and encodes UTF-8 one character at a time, with no state kept between calls.
 * decode holds the rules for what is well formed. find_invalid walks a text with it, and
 * append_valid copies the stretches that find_invalid accepts and has append encode a replacement
 * character for each byte it stops at.
 */
#include "utf8.h"

namespace conversion::utf8 {

Decoded decode(std::string_view text, std::size_t pos) noexcept
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80U) {
        return {lead, 1, true};
    }

    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes. C0 80 would decode to 0, below 0x80, and is
    // refused as overlong.
    char32_t minimum = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
        minimum = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
        minimum = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        value = lead & 0x07U;
        minimum = 0x10000;
    } else {
        // A continuation byte with no lead before it, or F8 to FF, which start no character.
        return {replacement_character, 1, false};
    }

    // pos is below the size, so the subtraction cannot wrap; testing here keeps the loop below
    // inside the text.
    if (text.size() - pos < length) {
        return {replacement_character, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(static_cast<char>(byte))) {
            return {replacement_character, 1, false};
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        value = (value << 6U) | (byte & 0x3FU);
    }
    // The lead byte alone does not settle the range: F4 90 80 80 comes to 0x110000 and is caught
    // only here.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {replacement_character, 1, false};
    }
    return {value, length, true};
}

std::size_t find_invalid(std::string_view text) noexcept
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80U) {
            ++pos; // ASCII is always valid
            continue;
        }
        const Decoded d = decode(text, pos);
        if (!d.valid) {
            return pos;
        }
        pos += d.length;
    }
    return std::string_view::npos;
}

void append(std::string& out, char32_t code_point)
{
    const auto c = static_cast<std::uint32_t>(code_point);
    if (c < 0x80U) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800U) {
        out.push_back(static_cast<char>(0xC0U | (c >> 6U)));
        out.push_back(static_cast<char>(0x80U | (c & 0x3FU)));
    } else if (c < 0x10000U) {
        out.push_back(static_cast<char>(0xE0U | (c >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((c >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (c & 0x3FU)));
    } else {
        out.push_back(static_cast<char>(0xF0U | (c >> 18U)));
        out.push_back(static_cast<char>(0x80U | ((c >> 12U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | ((c >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (c & 0x3FU)));
    }
}

void append_valid(std::string& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The offset counts from pos. For 'a', FF, 'b' it is 1: 'a' is copied, FF replaced, and
        // the next search starts at 'b'.
        const std::size_t invalid = find_invalid(text.substr(pos));
        if (invalid == std::string_view::npos) {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, invalid));
        append(out, replacement_character);
        pos += invalid + 1;
    }
}

} // namespace conversion::utf8
