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
//  - Compose's "$$" read as "$" gives back every word of the command, as a shell split it;
//  - every notice is one line of valid UTF-8, and no notice is part of the file, unless the
//    input itself holds the notice's text (a value may be any text);
//  - both conversions read the text alike: the ordinary one succeeds exactly when the full
//    reading has a first run whose image gives names, and the full file's first service
//    then has the same image, ports, -v volumes, restart and logging.

#include "conversion_error.h"
#include "converter.h"
#include "loaded_compose.h"
#include "model/project_reader.h"
#include "reading/command_line_reader.h"
#include "reading/line_continuations.h"
#include "utf8.h"
#include "white_space.h"
#include "writing/compose_form.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// Whether the text holds ${ and a digit: a positional parameter such as ${1:-latest}, which
// is written as its default.
bool holds_positional_parameter(std::string_view text)
{
    for (std::size_t i = text.find("${"); i != std::string_view::npos; i = text.find("${", i + 1)) {
        if (i + 2 < text.size() && text[i + 2] >= '0' && text[i + 2] <= '9') {
            return true;
        }
    }
    return false;
}

// Every word comes back from its Compose form, except where PowerShell's $env:NAME, the
// current directory's $(pwd), the home folder's ~ and a positional parameter's default are
// rewritten.
void check_compose_values(std::string text)
{
    conversion::remove_line_continuations(text);
    conversion::CommandLineReader reader(text);
    conversion::Word word;
    for (auto token = reader.next(word); token != conversion::Token::End; token = reader.next(word)) {
        if (token != conversion::Token::Word) {
            continue;
        }
        require(conversion::utf8::find_invalid(word.text) == std::string_view::npos, "a word is valid UTF-8",
                word.text);
        std::string lower(word.text);
        for (char& c : lower) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        const bool rewritten =
            holds_positional_parameter(word.text) || word.has_home_tilde() ||
            std::ranges::any_of(word.substitutions(), [](const auto& s) { return s.current_directory; });
        if (lower.find("env:") == std::string::npos && !rewritten) {
            require(as_compose_reads_it(conversion::compose_value(word)) == word.text,
                    "a value's Compose form reads back as the word", word.text);
        }
    }
}

void check_notices(const conversion::Conversion& conversion, std::string_view input)
{
    // The input as the program reads it: every byte that is not well-formed UTF-8 is U+FFFD.
    std::string readable;
    conversion::utf8::append_valid(readable, input);
    for (const std::string& notice : conversion.notices) {
        require(conversion::utf8::find_invalid(notice) == std::string::npos, "a notice is valid UTF-8", notice);
        require(!notice.empty(), "a notice says something");
        for (const std::string_view line_break : {"\n", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
            require(notice.find(line_break) == std::string::npos, "a notice is one line", notice);
        }
        // A value may hold a notice's words: the input's own, with each '$' written "$$"
        // in the file and so in the notice that names it, and U+FFFD for a byte that is not
        // UTF-8.
        std::string unescaped = notice;
        for (std::size_t at = unescaped.find("$$"); at != std::string::npos; at = unescaped.find("$$", at + 1)) {
            unescaped.erase(at, 1);
        }
        require(conversion.compose.find(notice) == std::string::npos || readable.find(notice) != std::string::npos ||
                    readable.find(unescaped) != std::string::npos,
                "a notice is not part of the file", notice);
    }
}

bool is_own_description(std::string_view description)
{
    using conversion::ConversionError;
    return description == ConversionError(ConversionError::Reason::NoImage).what() ||
           description == ConversionError(ConversionError::Reason::NoName).what() ||
           (description.starts_with("Текстът съдържа „") &&
            description.find("“, но не и docker run.") != std::string_view::npos) ||
           description.starts_with("Текстът е ") || description.starts_with("Текстът вече е файл Compose");
}

// Returns the full conversion's text, or nothing when it fails.
std::string check_full_conversion(const std::string& input)
{
    std::string compose;
    try {
        conversion::Conversion result = conversion::convert(input, {.all_options = true});
        check_notices(result, input);
        compose = std::move(result.compose);
    } catch (const conversion::ConversionError& e) {
        require(is_own_description(e.what()), "the full conversion's failure is one of the program's", e.what());
        return {};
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
            require(line.starts_with("    # Не са пренесени, защото "), "a comment line is the program's own", line);
        }
        start = end + 1;
    }

    const conversion::CommandText text(std::string(conversion::trim_white_space(input)), conversion::compose_form);
    const auto& containers = text.project().containers;
    require(loaded.services->size() == containers.size(), "one service per command", compose);
    for (std::size_t i = 0; i < containers.size(); ++i) {
        const auto& given = containers[i].environment.entries();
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
    return compose;
}

// The image, ports, -v volumes, restart and logging of two loaded files are the same.
void require_same_ordinary_keys(const testing_support::LoadedCompose& a, const testing_support::LoadedCompose& b,
                                std::string_view files)
{
    const auto same = [](const testing_support::Scalar& x, const testing_support::Scalar& y) {
        return x.text == y.text && x.plain == y.plain;
    };
    const auto same_list = [&](const std::vector<testing_support::Scalar>& x,
                               const std::vector<testing_support::Scalar>& y) {
        return std::ranges::equal(x, y, same);
    };
    require(same(a.image, b.image) && same_list(a.ports, b.ports) && same_list(a.volumes, b.volumes),
            "both modes write the same image, ports and volumes", files);
    require(a.restart.has_value() == b.restart.has_value() && (!a.restart || same(*a.restart, *b.restart)),
            "both modes write the same restart policy", files);
    require(a.log_driver.has_value() == b.log_driver.has_value() &&
                (!a.log_driver || same(*a.log_driver, *b.log_driver)),
            "both modes write the same log driver", files);
    require(std::ranges::equal(
                a.log_options, b.log_options,
                [&](const auto& x, const auto& y) { return same(x.first, y.first) && same(x.second, y.second); }),
            "both modes write the same log options", files);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    check_compose_values(input);
    const std::string full = check_full_conversion(input);

    // The reading both conversions share (of the trimmed text, as convert() reads it), and
    // whether its first run gives names.
    std::optional<conversion::CommandText> text;
    try {
        text.emplace(std::string(conversion::trim_white_space(input)), conversion::compose_form);
    } catch (const conversion::ConversionError&) {
    }
    const conversion::Container* first = text ? &text->project().containers.front() : nullptr;
    const bool first_run_has_names = first != nullptr &&
                                     !conversion::generate_service_name(first->image_as_typed).empty() &&
                                     !conversion::generate_project_name(first->image_as_typed).empty();

    std::string compose;
    try {
        conversion::Conversion result = conversion::convert(input);
        check_notices(result, input);
        compose = std::move(result.compose);
    } catch (const conversion::ConversionError& e) {
        require(is_own_description(e.what()), "failure carries one of the program's descriptions", e.what());
        require(!first_run_has_names, "the ordinary conversion fails only when the full reading has no first run");
        return 0;
    }
    require(first_run_has_names, "the ordinary conversion succeeds only when the full reading has a first run");

    require(conversion::utf8::find_invalid(compose) == std::string::npos, "output is valid UTF-8");
    require(!compose.empty() && compose.back() == '\n', "output ends with a line feed");

    const auto loaded = testing_support::load_compose(compose);
    require(loaded.compose.has_value(), "output loads as the converter's shape", loaded.error + "\n" + compose);
    const testing_support::LoadedCompose& c = *loaded.compose;

    require_text(c.version, "3.8", "version");
    require_text(c.name, conversion::generate_project_name(first->image_as_typed), "project name");
    require(is_project_name(c.name.text), "project name matches Compose's pattern", c.name.text);
    require_text(c.service, conversion::generate_service_name(first->image_as_typed), "service name");
    require(is_service_name(c.service.text), "service name matches Compose's pattern", c.service.text);
    require_text(c.image, first->image, "image");

    const auto& ports = first->ports.items();
    require(c.ports.size() == ports.size(), "port count");
    for (std::size_t i = 0; i < c.ports.size(); ++i) {
        require_text_or_integer(c.ports[i], ports[i], "port");
    }
    std::vector<std::string_view> volumes;
    for (const conversion::Mount& mount : first->mounts) {
        if (mount.short_form) {
            volumes.push_back(*mount.short_form);
        }
    }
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
    require(c.restart.has_value() == !first->restart.empty(), "restart present exactly when given");
    if (c.restart) {
        require_text(*c.restart, first->restart, "restart");
    }
    const conversion::Logging& logging = first->logging;
    require(c.log_driver.has_value() == !logging.driver.empty(), "log driver present exactly when given");
    if (c.log_driver) {
        require_text(*c.log_driver, logging.driver, "log driver");
    }
    const auto& options = logging.options.entries();
    require(c.log_options.size() == options.size(), "log option count");
    for (std::size_t i = 0; i < options.size(); ++i) {
        require_text(c.log_options[i].first, options[i].first, "log option key");
        require_text_or_integer(c.log_options[i].second, options[i].second.value_or(""), "log option value");
    }

    // The full conversion fails where a later run's image gives no name; otherwise its first
    // service carries what the ordinary file does.
    if (!full.empty()) {
        const auto first_service = testing_support::load_first_service(full);
        require(first_service.compose.has_value(), "the full file's first service loads", first_service.error);
        require_same_ordinary_keys(c, *first_service.compose, compose + "\n" + full);
    }

    check_instructions(compose);
    return 0;
}
