// libFuzzer target for the whole conversion. It checks properties of every result, not
// only that nothing crashed:
//  - the conversion returns text or throws ConversionError with one of its own
//    descriptions; any other exception escapes and libFuzzer reports it;
//  - the text is valid UTF-8 and ends with a line feed;
//  - a conformant YAML 1.2 parser loads it into exactly the shape the converter writes;
//  - every value reads back as the text the command gave (or as that integer where a
//    number is allowed), and the names match Compose's patterns;
//  - the instructions are the fixed opening, the compose text and the fixed closing;
//  - skipping a word without building it leaves the words after it as they were.

#include "command_line_reader.h"
#include "conversion_error.h"
#include "converter.h"
#include "loaded_compose.h"
#include "run_command_reader.h"
#include "utf8.h"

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

} // namespace

// Reads every word, then again skipping every second one: the words read the second time
// must be those of the first.
void check_skipping(std::string text)
{
    conversion::remove_line_continuations(text);
    std::vector<std::string> all;
    {
        conversion::CommandLineReader reader(text);
        std::string_view word;
        while (reader.next(word)) {
            all.emplace_back(word);
        }
    }
    conversion::CommandLineReader reader(text);
    std::string_view word;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i % 2 == 0) {
            require(reader.skip(), "skip finds the word next found");
        } else {
            require(reader.next(word) && word == all[i], "the word after a skipped one is unchanged", all[i]);
        }
    }
    require(!reader.next(word), "skipping does not add words");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    check_skipping(input);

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

    require(c.ports.size() == params.ports.size(), "port count");
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        require_text_or_integer(c.ports[i], params.ports[i], "port");
    }
    require(c.volumes.size() == params.volumes.size(), "volume count");
    for (std::size_t i = 0; i < c.volumes.size(); ++i) {
        require_text(c.volumes[i], params.volumes[i], "volume");
    }
    require(c.restart.has_value() == !params.restart.empty(), "restart present exactly when given");
    if (c.restart) {
        require_text(*c.restart, params.restart, "restart");
    }
    const auto& options = params.log_options.entries();
    require(c.log_options.size() == options.size(), "log option count");
    for (std::size_t i = 0; i < options.size(); ++i) {
        require_text(c.log_options[i].first, options[i].first, "log option key");
        require_text_or_integer(c.log_options[i].second, options[i].second, "log option value");
    }

    check_instructions(compose);
    return 0;
}
