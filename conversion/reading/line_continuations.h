#pragma once

#include <string>
#include <string_view>

namespace conversion {

// Removes every line continuation from text, in place: a '\' (POSIX shells), '`'
// (PowerShell) or '^' (cmd) that ends a line or the text, with any spaces or tabs after
// it and the line break (LF, CRLF or CR). The lines are joined directly. A backtick
// continues a line only after a blank or at the line's start, as PowerShell users write
// it, so that a command substitution `pwd` may end a line. A mark that stands alone before
// blanks and a '#' comment also continues the line, and the comment goes with it:
// READMEs write "-v /a:/config \ # or: -v cfg:/config \". Quotes do not protect a
// continuation: pasted commands break lines inside quoted values too. A line that is a
// comment is never continued.
void remove_line_continuations(std::string& text);

// Whether remove_line_continuations() joins this line, given without its line break, with
// the next.
bool continues_on_next_line(std::string_view line);

} // namespace conversion
