#pragma once

#include <cstddef>
#include <string_view>

namespace conversion {

// Finders for the runs of bytes that make up most of a command line and of the values
// written from it, used by the word reader, the continuation remover and the YAML writer. Each looks at sixteen bytes
// at a time where the processor has SSE2 (every x86-64) and at one byte at a time elsewhere; both give the same answer.
// Each returns the position of the first byte at or after `pos` that ends the run, or text.size().

// The end of a run of word bytes that need no attention: ASCII other than the white-space
// characters (0x09-0x0D, 0x1C-0x20) and the quote and escape characters ' " \.
std::size_t plain_word_run_end(std::string_view text, std::size_t pos) noexcept;

// The end of a run of ASCII white space (0x09-0x0D, 0x1C-0x20).
std::size_t ascii_white_space_run_end(std::string_view text, std::size_t pos) noexcept;

// The end of a run of bytes that cannot change how a YAML value is quoted: ASCII other
// than control characters, DEL, and ' : space #.
std::size_t yaml_plain_run_end(std::string_view text, std::size_t pos) noexcept;

// The first line feed or carriage return.
std::size_t find_line_break(std::string_view text, std::size_t pos) noexcept;

} // namespace conversion
