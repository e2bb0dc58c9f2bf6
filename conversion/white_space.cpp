/*
 * Trims and flattens UTF-8 text by whole characters, so that no multi-byte character is cut.
 * Trimming decodes forward from the start, then backward from the end through white_space_before,
 * and stops on each side at the first character that is invalid or not white space. is_white_space
 * decides for both trimming and on_one_line.
 */
#include "white_space.h"

#include "utf8.h"

namespace conversion {

bool is_white_space(char32_t c) noexcept
{
    if (c <= 0x20) {
        // The controls U+000E to U+001B are left out; the second test takes in the space as well
        // as U+001C to U+001F.
        return (c >= 0x09 && c <= 0x0D) || c >= 0x1C;
    }
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

// The length of the white-space character that ends at text[end - 1], or 0.
std::size_t white_space_before(std::string_view text, std::size_t end) noexcept
{
    // Step back over continuation bytes to the start of the last character.
    std::size_t start = end - 1;
    // No character is longer than four bytes, so a long run of stray continuation bytes is not
    // walked to its start.
    while (start > 0 && end - start < 4 && utf8::is_continuation(text[start])) {
        --start;
    }
    const utf8::Decoded d = utf8::decode(text, start);
    // The character must reach exactly to end. In C2 A0 80 the no-break space decodes with length
    // 2, but three bytes were stepped over, so the stray 80 stays and trimming stops.
    return d.valid && d.length == end - start && is_white_space(d.code_point) ? d.length : 0;
}

} // namespace

std::string_view trim_white_space(std::string_view utf8_text) noexcept
{
    std::size_t begin = 0;
    while (begin < utf8_text.size()) {
        const utf8::Decoded d = utf8::decode(utf8_text, begin);
        if (!d.valid || !is_white_space(d.code_point)) {
            break;
        }
        begin += d.length;
    }
    std::size_t end = utf8_text.size();
    while (end > begin) {
        const std::size_t length = white_space_before(utf8_text, end);
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return utf8_text.substr(begin, end - begin);
}

void trim_white_space_in_place(std::string& utf8_text)
{
    // The view points into utf8_text, so its offset is taken before the string changes, and the
    // tail is cut first, while that offset still holds.
    const std::string_view trimmed = trim_white_space(std::string_view(utf8_text));
    const auto begin = static_cast<std::size_t>(trimmed.data() - utf8_text.data());
    utf8_text.resize(begin + trimmed.size());
    utf8_text.erase(0, begin);
}

std::string on_one_line(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded d = utf8::decode(text, pos);
        const char32_t c = d.code_point;
        if (!d.valid) {
            // An invalid byte has length 1, so each one gets its own replacement.
            utf8::append(line, utf8::replacement_character);
        } else if (c < 0x20U || c == 0x7FU || (c >= 0x80U && c < 0xA0U) || is_white_space(c)) {
            line.push_back(' ');
        } else {
            line.append(text, pos, d.length);
        }
        pos += d.length;
    }
    return line;
}

} // namespace conversion
