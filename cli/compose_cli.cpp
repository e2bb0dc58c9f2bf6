/*
 * Turns option arguments and an input stream into output, messages and an exit status. The options
 * are settled first; only then is the whole input read into memory, checked as UTF-8 and moved
 * into the conversion, so a help request or a bad option ends the run without touching the input.
 * Apart from the help and version texts, nothing goes to `out` until the conversion has returned
 * its result.
 */
#include "compose_cli.h"

#include "conversion_error.h"
#include "converter.h"
#include "utf8.h"

#include <array>
#include <istream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace cli {

namespace {

constexpr std::string_view program_name = "compose-converter-cli";

constexpr std::string_view usage_text =
    "Usage: compose-converter-cli [--instructions] [--all-options] [--quiet]\n"
    "\n"
    "Reads one docker run command line from standard input and writes the Docker Compose\n"
    "file for it to standard output, in UTF-8 with line feeds. Notices for the user (what\n"
    "the file leaves out, what must exist before it runs) go to standard error, one per\n"
    "line, each starting with \"Бележка: \".\n"
    "\n"
    "Options:\n"
    "      --instructions  write the setup instructions, with the compose file embedded\n"
    "      --all-options   carry over every option Compose can express, and one service per docker run\n"
    "      --quiet         leave out the notices on standard error\n"
    "  -h, --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the compose file (or the instructions) went to standard output\n"
    "  1  the command could not be converted; the reason went to standard error\n"
    "  2  an unknown option, or input that is not valid UTF-8\n";

// The rest of the stream. A file tells how much is left, and the text gets that much
// room at once rather than growing (and being copied) as it is read; a pipe cannot tell.
std::string read_all(std::istream& in)
{
    std::string text;
    const std::istream::pos_type start = in.tellg();
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::streamoff left = in.tellg() - start;
        in.seekg(start);
        if (left > 0) {
            text.reserve(static_cast<std::size_t>(left));
        }
    }
    // A failed seek sets failbit, and with it still set the first read would take nothing.
    in.clear();
    std::array<char, 1 << 16> buffer{};
    // The last, partial read fails the stream yet still delivers bytes, hence the gcount() test:
    // 70,000 bytes arrive as 65,536 and then 4,464 with failbit set.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

int usage_error(std::ostream& err, std::string_view message)
{
    err << program_name << ": " << message << "\nTry '" << program_name << " --help' for more information.\n";
    return 2;
}

} // namespace

int run(std::span<const std::string_view> args, std::istream& in, std::ostream& out, std::ostream& err)
{
    bool instructions = false;
    bool quiet = false;
    conversion::ConversionOptions options;
    // The first argument that settles the outcome wins: "--help --bogus" returns 0, "--bogus
    // --help" returns 2. `args` must not include the program's own name, which would count as an
    // unexpected argument.
    for (const std::string_view arg : args) {
        if (arg == "--instructions") {
            instructions = true;
        } else if (arg == "--all-options") {
            options.all_options = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "-h" || arg == "--help") {
            out << usage_text;
            return 0;
        } else if (arg == "--version") {
            out << program_name << ' ' << CONVERTER_VERSION << '\n';
            return 0;
        } else if (arg.starts_with('-')) {
            return usage_error(err, "unknown option '" + std::string(arg) + "'");
        } else {
            return usage_error(err, "unexpected argument '" + std::string(arg) +
                                        "'; the command line is read from standard input");
        }
    }

    // Reading sits inside the try too, since a huge input can exhaust memory while its text grows.
    try {
        std::string input = read_all(in);
        // Compared with npos because 0 is a real position: the very first byte may be the invalid
        // one.
        if (const std::size_t invalid = conversion::utf8::find_invalid(input); invalid != std::string::npos) {
            err << program_name << ": standard input is not valid UTF-8 (byte " << invalid << ")\n";
            return 2;
        }
        const conversion::Conversion result = conversion::convert(std::move(input), options);
        if (instructions) {
            out << conversion::generate_instructions(result.compose);
        } else {
            out << result.compose;
        }
        // Flushed before the notices, so that on a shared terminal the result comes ahead of them.
        out.flush();
        if (!quiet) {
            for (const std::string& notice : result.notices) {
                err << "Бележка: " << notice << '\n';
            }
        }
        return 0;
    } catch (const conversion::ConversionError& e) {
        err << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        err << program_name << ": not enough memory to convert this command\n";
        return 1;
    } catch (const std::length_error&) {
        // Standard strings throw this when asked to grow past max_size(), however much memory is
        // free.
        err << program_name << ": the command is too large to convert\n";
        return 1;
    }
}

} // namespace cli
