#pragma once

#include <string_view>

namespace conversion {

// docker run's option table: which options take a value. Every other option is a flag.
// The values of these options are consumed whether or not the conversion uses them, so
// that a value is never mistaken for the image.
bool long_option_takes_value(std::string_view name) noexcept; // name without the leading "--"
bool short_option_takes_value(char letter) noexcept;

} // namespace conversion
