#include "compose_cli.h"

#include "outcome.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

namespace cli {

namespace {

constexpr std::string_view program_name = "compose-converter-cli";

// What the command line asks for.
struct Request
{
    bool instructions = false;
    bool all_options = false;
    bool quiet = false;
};

std::string help_text();
std::string version_text();

// One option of the command line. It either turns on a switch of the request, or answers
// at once with a text for standard output, and the run ends there whatever follows.
struct Option
{
    std::string_view short_name; // empty when there is none
    std::string_view long_name;
    bool Request::*turns_on;
    std::string (*answer)();
    std::string_view help;
};

// Every option, in the order --help lists them; the parsing and the help both read it.
constexpr auto options = std::to_array<Option>({
    {"", "--instructions", &Request::instructions, nullptr,
     "write the setup instructions, with the compose file embedded"},
    {"", "--all-options", &Request::all_options, nullptr,
     "carry over every option Compose can express, and one service per docker run"},
    {"", "--quiet", &Request::quiet, nullptr, "leave out the notices on standard error"},
    {"-h", "--help", nullptr, help_text, "show this help and exit"},
    {"", "--version", nullptr, version_text, "show the version and exit"},
});

// "  -h, --help" or "      --quiet": the names as the help's first column shows them.
std::string names_of(const Option& option)
{
    return (option.short_name.empty() ? std::string("      ") : "  " + std::string(option.short_name) + ", ") +
           std::string(option.long_name);
}

// The usage line names the switches; the options stand in a column as wide as the longest
// names and two spaces.
std::string help_text()
{
    std::string text = "Usage: " + std::string(program_name);
    for (const Option& option : options) {
        if (option.turns_on != nullptr) {
            text += " [" + std::string(option.long_name) + "]";
        }
    }
    text += "\n"
            "\n"
            "Reads one docker run command line from standard input and writes the Docker Compose\n"
            "file for it to standard output, in UTF-8 with line feeds. Notices for the user (what\n"
            "the file leaves out, what must exist before it runs) go to standard error, one per\n"
            "line, each starting with \"Бележка: \".\n"
            "\n"
            "Options:\n";
    std::size_t column = 0;
    for (const Option& option : options) {
        column = std::max(column, names_of(option).size() + 2);
    }
    for (const Option& option : options) {
        std::string names = names_of(option);
        names.resize(column, ' ');
        text += names + std::string(option.help) + "\n";
    }
    text += "\n"
            "Exit status:\n"
            "  0  the compose file (or the instructions) went to standard output\n"
            "  1  the command could not be converted; the reason went to standard error\n"
            "  2  an unknown option, or input that is not valid UTF-8\n";
    return text;
}

std::string version_text()
{
    return std::string(program_name) + " " + CONVERTER_VERSION + "\n";
}

const Option* find_option(std::string_view arg)
{
    const auto* found = std::ranges::find_if(options, [arg](const Option& option) {
        return arg == option.long_name || (!option.short_name.empty() && arg == option.short_name);
    });
    return found == options.end() ? nullptr : found;
}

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
    Request request;
    for (const std::string_view arg : args) {
        const Option* option = find_option(arg);
        if (option == nullptr) {
            return arg.starts_with('-') ? usage_error(err, "unknown option '" + std::string(arg) + "'")
                                        : usage_error(err, "unexpected argument '" + std::string(arg) +
                                                               "'; the command line is read from standard input");
        }
        if (option->answer != nullptr) {
            out << option->answer();
            return 0;
        }
        request.*(option->turns_on) = true;
    }

    std::string input;
    try {
        input = read_all(in);
    } catch (...) {
        err << conversion::failure_description(std::current_exception()) << '\n';
        return 1;
    }
    if (const std::size_t invalid = conversion::utf8::find_invalid(input); invalid != std::string::npos) {
        err << program_name << ": standard input is not valid UTF-8 (byte " << invalid << ")\n";
        return 2;
    }
    // The file goes to standard output as it is written, so that a file of millions of
    // options is not held whole besides the text it came from.
    const conversion::Outcome outcome = conversion::conversion_outcome(
        std::move(input), {.all_options = request.all_options},
        request.instructions ? conversion::Instructions::Written : conversion::Instructions::LeftOut, out);
    out.flush();
    if (!outcome.converted) {
        err << outcome.failure << '\n';
        return 1;
    }
    if (!request.quiet) {
        for (const std::string& notice : outcome.notices) {
            err << "Бележка: " << notice << '\n';
        }
    }
    return 0;
}

} // namespace cli
