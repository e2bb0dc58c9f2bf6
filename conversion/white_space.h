#pragma once

#include <string>
#include <string_view>

namespace conversion {

// The characters that trimming and word splitting treat as white space: the ASCII
// controls U+0009..U+000D and U+001C..U+001F, the space, and the Unicode separators.
bool is_white_space(char32_t c) noexcept;

// utf8 without white space at either end. Invalid UTF-8 is never white space.
std::string_view trim_white_space(std::string_view utf8) noexcept;

// The same, in place.
void trim_white_space_in_place(std::string& utf8);

// text on one line, as a comment or a message shows the user's text: every control
// character and every white-space character, line breaks among them, becomes a space, and
// invalid UTF-8 becomes U+FFFD.
std::string on_one_line(std::string_view text);

} // namespace conversion
