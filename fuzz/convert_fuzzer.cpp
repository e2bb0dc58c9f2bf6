// libFuzzer target for the whole conversion. It checks properties of every result, not
// only that nothing crashed:
//  - the conversion returns text or throws ConversionError with one of its own
//    descriptions; any other exception escapes and libFuzzer reports it;
//  - the text is valid UTF-8 and ends with a line feed;
//  - a conformant YAML 1.2 parser loads it into exactly the shape the converter writes;
//  - every value reads back as the text the command gave (or as that integer where a
//    number is allowed), and the names match Compose's patterns;
//  - every named volume is declared, with its own name;
//  - the instructions are the fixed opening, the compose text and the fixed closing;
//  - the full conversion returns text or a ConversionError too; its text loads, each
//    service's environment reads back as the reader collected it, and its only comments
//    are the program's own;
//  - Compose's "$$" read as "$" gives back every word of the command, as a shell split it.

#include "command_line_reader.h"
#include "compose_values.h"
#include "conversion_error.h"
#include "converter.h"
#include "loaded_compose.h"
#include "run_command_reader.h"
#include "utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void violated(const char* property, std::string_view detail = {})
{
    std::fprintf(stderr, "property violated: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void require(bool holds, const char* property, std::string_view detail = {})
{
    if (!holds) {
        violated(property, detail);
    }
}

bool is_service_name(std::string_view name)
{
    return !name.empty() &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
               std::string_view::npos;
}

bool is_project_name(std::string_view name)
{
    return !name.empty() &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string_view::npos &&
           name.front() != '_' && name.front() != '-';
}

void require_text(const testing_support::Scalar& s, std::string_view expected, const char* what)
{
    require(s.text == expected, what, s.text);
    require(s.is_string(), what, "reads as a non-string");
}

void require_text_or_integer(const testing_support::Scalar& s, std::string_view expected, const char* what)
{
    require(s.text == expected, what, s.text);
    require(s.is_string() || s.is_integer(), what, "reads as a non-string, non-integer");
}

void check_instructions(const std::string& compose)
{
    static const std::string empty = conversion::generate_instructions("");
    static const std::size_t opening_length = empty.find("\n\n\n\n") + 2; // the opening ends with two of them
    const std::string instructions = conversion::generate_instructions(compose);
    require(instructions.size() == empty.size() + compose.size() &&
                instructions.compare(0, opening_length, empty, 0, opening_length) == 0 &&
                instructions.compare(opening_length, compose.size(), compose) == 0 &&
                instructions.compare(opening_length + compose.size(), std::string::npos, empty, opening_length) == 0,
            "instructions are opening + compose + closing");
}

// What Compose reads for a value once "$$" stands for "$" and it fills in no variable.
std::string as_compose_reads_it(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        text.push_back(value[i]);
        if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '$') {
            ++i;
        }
    }
    return text;
}

// Every word, read in both syntaxes, comes back from its Compose form, except where
// PowerShell's $env:NAME is rewritten.
void check_compose_values(std::string text)
{
    conversion::remove_line_continuations(text);
    for (const auto syntax :
         {conversion::CommandLineReader::Syntax::Words, conversion::CommandLineReader::Syntax::Commands}) {
        conversion::CommandLineReader reader(text, syntax);
        conversion::Word word;
        for (auto token = reader.next(word); token != conversion::Token::End; token = reader.next(word)) {
            if (token != conversion::Token::Word) {
                continue;
            }
            std::string lower(word.text);
            for (char& c : lower) {
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
            if (lower.find("env:") == std::string::npos) {
                require(as_compose_reads_it(conversion::compose_value(word)) == word.text,
                        "a value's Compose form reads back as the word", word.text);
            }
        }
    }
}

void check_full_conversion(const std::string& input)
{
    std::string compose;
    try {
        compose = conversion::parse_docker_run(input, {.all_options = true});
    } catch (const conversion::ConversionError&) {
        return;
    }
    require(conversion::utf8::find_invalid(compose) == std::string::npos, "full output is valid UTF-8");
    require(!compose.empty() && compose.back() == '\n', "full output ends with a line feed");
    const auto loaded = testing_support::load_environments(compose);
    require(loaded.services.has_value(), "full output loads", loaded.error + "\n" + compose);
    // The only comments are the program's own, one line each.
    for (std::size_t start = 0; start < compose.size();) {
        const std::size_t end = compose.find('\n', start);
        const std::string_view line = std::string_view(compose).substr(start, end - start);
        if (line.find_first_not_of(' ') != std::string_view::npos && line[line.find_first_not_of(' ')] == '#') {
            require(line.starts_with("    # Не са пренесени, защото Compose няма такава настройка: "),
                    "a comment line is the program's own", line);
        }
        start = end + 1;
    }

    const conversion::RunCommands commands(input);
    require(loaded.services->size() == commands.services().size(), "one service per command", compose);
    for (std::size_t i = 0; i < commands.services().size(); ++i) {
        const auto& given = commands.services()[i].more.environment.entries();
        const auto& read = (*loaded.services)[i];
        require(read.size() == given.size(), "variable count", compose);
        for (std::size_t j = 0; j < given.size(); ++j) {
            require(read[j].first == given[j].first, "variable name", read[j].first);
            require(read[j].second.has_value() == given[j].second.has_value(), "variable passed on", read[j].first);
            if (given[j].second) {
                require(*read[j].second == *given[j].second, "variable value", *read[j].second);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    check_compose_values(input);
    check_full_conversion(input);

    std::string compose;
    try {
        compose = conversion::parse_docker_run(input);
    } catch (const conversion::ConversionError& e) {
        const std::string_view description = e.what();
        require(description == conversion::ConversionError(conversion::ConversionError::Reason::NoImage).what() ||
                    description == conversion::ConversionError(conversion::ConversionError::Reason::NoName).what(),
                "failure carries one of the program's descriptions", description);
        return 0;
    }

    require(conversion::utf8::find_invalid(compose) == std::string::npos, "output is valid UTF-8");
    require(!compose.empty() && compose.back() == '\n', "output ends with a line feed");

    const conversion::RunCommand command(input);
    const conversion::RunParameters& params = command.parameters();
    const auto loaded = testing_support::load_compose(compose);
    require(loaded.compose.has_value(), "output loads as the converter's shape", loaded.error + "\n" + compose);
    const testing_support::LoadedCompose& c = *loaded.compose;

    require_text(c.version, "3.8", "version");
    require_text(c.name, conversion::generate_project_name(params.image), "project name");
    require(is_project_name(c.name.text), "project name matches Compose's pattern", c.name.text);
    require_text(c.service, conversion::generate_service_name(params.image), "service name");
    require(is_service_name(c.service.text), "service name matches Compose's pattern", c.service.text);
    require_text(c.image, params.image, "image");

    const auto& ports = params.ports.items();
    require(c.ports.size() == ports.size(), "port count");
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        require_text_or_integer(c.ports[i], ports[i], "port");
    }
    const auto& volumes = params.volumes.items();
    require(c.volumes.size() == volumes.size(), "volume count");
    std::vector<std::string_view> named;
    for (std::size_t i = 0; i < c.volumes.size(); ++i) {
        require_text(c.volumes[i], volumes[i], "volume");
        const std::string_view source = conversion::volume_source(volumes[i]);
        if (conversion::is_volume_name(source) && std::ranges::find(named, source) == named.end()) {
            named.push_back(source);
        }
    }
    require(c.declared_volumes.size() == named.size(), "every named volume is declared once", compose);
    for (std::size_t i = 0; i < named.size(); ++i) {
        require_text(c.declared_volumes[i].first, named[i], "declared volume");
        require_text(c.declared_volumes[i].second, named[i], "declared volume's name");
    }
    require(c.restart.has_value() == !params.restart.empty(), "restart present exactly when given");
    if (c.restart) {
        require_text(*c.restart, params.restart, "restart");
    }
    require(c.log_driver.has_value() == !params.log_driver.empty(), "log driver present exactly when given");
    if (c.log_driver) {
        require_text(*c.log_driver, params.log_driver, "log driver");
    }
    const auto& options = params.log_options.entries();
    require(c.log_options.size() == options.size(), "log option count");
    for (std::size_t i = 0; i < options.size(); ++i) {
        require_text(c.log_options[i].first, options[i].first, "log option key");
        require_text_or_integer(c.log_options[i].second, options[i].second.value_or(""), "log option value");
    }

    check_instructions(compose);
    return 0;
}
