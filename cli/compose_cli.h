#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace cli {

// The headless converter: reads one docker run command line from `in` and writes the
// compose text (or, with --instructions, the setup instructions) to `out`, and the
// conversion's notices to `err`, one per line after "Бележка: " (--quiet leaves them out);
// --all-options asks the conversion for every option Compose can express, as the window's
// check box does. Streams are parameters so that tests can run it in-process. Returns the
// exit status:
//   0  converted, with or without notices;
//   1  the command could not be converted; the reason went to `err`;
//   2  a usage error or input that is not UTF-8; nothing went to `out`.
int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace cli
