/*
 * Rewrites words taken from a shell command for use in Compose, where a '$' that stands for itself
 * is written "$$". Variables keep their meaning or are put in Compose's notation, and every other
 * '$' is doubled. The volume functions turn a leading current-directory form into a dot, cut off
 * the part before the separating colon and tell a volume name from a path. The code relies on the
 * offsets in literal_dollars being ascending and counted from the start of the word's text.
 */
#include "compose_values.h"

#include <algorithm>
#include <array>
#include <optional>

namespace conversion {

namespace {

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_name_character(char c)
{
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '_';
}

// The length of the variable name at the start of text, or 0.
std::size_t name_length(std::string_view text)
{
    // A digit can't come first, so "5X" gives 0 while "X5-a" gives 2.
    if (text.empty() || !(is_ascii_letter(text.front()) || text.front() == '_')) {
        return 0;
    }
    return static_cast<std::size_t>(std::ranges::find_if_not(text, is_name_character) - text.begin());
}

// Only text is folded to lower case, so a capital in lower_prefix would never match.
bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix)
{
    if (text.size() < lower_prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lower_prefix[i]) {
            return false;
        }
    }
    return true;
}

// Whether the inside of ${...} is a form Compose fills in: a name, alone or followed by
// one of the operators for a default, an error or an alternative value.
bool compose_reads_braced(std::string_view inside)
{
    const std::size_t name = name_length(inside);
    if (name == 0) {
        return false;
    }
    const std::string_view rest = inside.substr(name);
    constexpr std::array<std::string_view, 6> operators = {":-", "-", ":?", "?", ":+", "+"};
    // What follows the operator isn't checked: "A:-x" passes, while "A%x" doesn't.
    return rest.empty() || std::ranges::any_of(operators, [&](std::string_view op) { return rest.starts_with(op); });
}

bool is_literal(const Word& value, std::size_t offset)
{
    return std::ranges::binary_search(value.literal_dollars, offset);
}

// A variable that Compose fills in, as it is to be written, and the length of the text
// after the '$' that it replaces.
struct Variable
{
    std::string written;
    std::size_t length;
};

// The variable that the text after an unquoted '$' names, if Compose can fill it in.
std::optional<Variable> variable_after_dollar(std::string_view rest)
{
    // Tried before the plain name, which would stop at the colon and read "$env:HOME" as the
    // variable env. Here it gives "${HOME}" with length 8.
    if (starts_with_ignoring_case(rest, "env:")) {
        // PowerShell's $env:NAME
        if (const std::size_t name = name_length(rest.substr(4)); name > 0) {
            return Variable{"${" + std::string(rest.substr(4, name)) + "}", 4 + name};
        }
    }
    if (const std::size_t name = name_length(rest); name > 0) {
        return Variable{"$" + std::string(rest.substr(0, name)), name};
    }
    // The first '}' ends the form even when braces nest: "${A:-${B}}" is taken up to the inner
    // brace, and the caller copies the last one as ordinary text, so the whole comes out
    // unchanged.
    const std::size_t close = rest.find('}');
    if (!rest.starts_with('{') || close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view inside = rest.substr(1, close - 1);
    if (starts_with_ignoring_case(inside, "env:") && inside.size() > 4 &&
        name_length(inside.substr(4)) == inside.size() - 4) {
        return Variable{"${" + std::string(inside.substr(4)) + "}", close + 1}; // ${env:NAME}
    }
    if (compose_reads_braced(inside)) {
        return Variable{"$" + std::string(rest.substr(0, close + 1)), close + 1};
    }
    return std::nullopt;
}

} // namespace

bool needs_compose_rewrite(const Word& value)
{
    // Literal '$' signs count too, since they have to be doubled.
    return value.text.find('$') != std::string_view::npos;
}

// "cost$5-$HOME" becomes "cost$$5-$HOME": no name can start with 5, so the first '$' is doubled
// and the second stays a variable.
std::string compose_value(const Word& value)
{
    const std::string_view text = value.text;
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t dollar = text.find('$', i);
        // With no '$' left the count is huge, and substr() cuts it to the rest of the text.
        out.append(text.substr(i, dollar - i));
        if (dollar == std::string_view::npos) {
            break;
        }
        i = dollar + 1;
        if (!is_literal(value, dollar)) {
            if (const std::optional<Variable> variable = variable_after_dollar(text.substr(i))) {
                out.append(variable->written);
                i += variable->length;
                continue;
            }
        }
        out.append("$$");
    }
    return out;
}

// The result may point into storage, which must then outlive it and stay unchanged; a word without
// such a form comes back as it was.
Word with_current_directory_as_dot(const Word& volume, std::string& storage)
{
    const std::string_view text = volume.text;
    constexpr std::array<std::string_view, 6> shell_forms = {"$(pwd)", "`pwd`", "$PWD", "${PWD}", "$pwd", "${pwd}"};
    std::size_t length = 0;
    for (const std::string_view form : shell_forms) {
        // A quoted or escaped '$' is no shell expansion, so '$PWD' in single quotes stays as it
        // is.
        if (text.starts_with(form) && (form.front() != '$' || !is_literal(volume, 0))) {
            length = form.size();
        }
    }
    if (starts_with_ignoring_case(text, "%cd%")) {
        length = 4;
    }
    // The form must be a whole path component: "$PWD/a" becomes "./a", but "$PWDX" is left alone.
    // Comparing the sizes first keeps text[length] in bounds.
    const bool ends_there =
        length == text.size() || (length > 0 && std::string_view("/\\:").find(text[length]) != std::string_view::npos);
    if (length == 0 || !ends_there) {
        return volume;
    }
    storage = "." + std::string(text.substr(length));
    Word result = volume.part(length);
    result.text = storage;
    result.built = true;
    // part() counts from the end of the form, and the dot moves everything by one: in "$(pwd)/$A"
    // a literal '$' at 7 becomes 1, then 2 in "./$A".
    for (std::size_t& offset : result.literal_dollars) {
        ++offset;
    }
    return result;
}

// Returns a view into volume, empty if there is no separating colon. "C:\data:/data" gives
// "C:\data", as the search starts after the drive's colon.
std::string_view volume_source(std::string_view volume)
{
    std::size_t from = 0;
    if (volume.size() >= 3 && is_ascii_letter(volume[0]) && volume[1] == ':' &&
        (volume[2] == '\\' || volume[2] == '/')) {
        from = 2; // a Windows drive letter
    }
    const std::size_t colon = volume.find(':', from);
    return colon == std::string_view::npos ? std::string_view() : volume.substr(0, colon);
}

bool is_volume_name(std::string_view source)
{
    if (source.empty() || !(is_ascii_letter(source.front()) || is_ascii_digit(source.front()))) {
        return false; // a path (/, ., ~, \\), a variable, or nothing
    }
    if (source.size() >= 2 && source[1] == ':') {
        return false; // a Windows drive
    }
    return std::ranges::all_of(source, [](char c) { return is_name_character(c) || c == '.' || c == '-'; });
}

} // namespace conversion
