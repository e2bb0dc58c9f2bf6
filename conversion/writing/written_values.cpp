#include "writing/written_values.h"

#include "ascii.h"
#include "reading/command_line_reader.h"

#include <algorithm>

namespace conversion {

void WrittenValues::scan(std::string_view text)
{
    if (text.find('<') != std::string_view::npos) {
        scan_placeholders(text);
    }
    if (text.find('$') != std::string_view::npos) {
        scan_variables(text);
    }
}

void WrittenValues::scan_placeholders(std::string_view text)
{
    // Every '<' before the same '>' shares it: the search for it is made once. A placeholder
    // holds no further '<', so it ends before the next one.
    std::size_t close = 0;
    std::size_t next = text.find('<');
    while (next != std::string_view::npos) {
        const std::size_t open = next;
        next = text.find('<', open + 1);
        if (close <= open) {
            close = text.find('>', open);
        }
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view candidate = text.substr(open, close - open + 1);
        if (is_placeholder(candidate) && placeholders_seen_.insert(std::string(candidate)).second) {
            placeholders_.emplace_back(candidate);
        }
    }
}

namespace {

// The default of ${NAME:-default} or ${NAME-default}, given what follows the name up to
// its '}' (a default may hold ${...} of its own). A notice shows a short default only, so
// the search for the '}' stops soon.
std::optional<std::string> default_of(std::string_view braced, std::size_t name_end)
{
    constexpr std::size_t longest_shown = 200;
    const std::size_t stop = std::min(braced.size(), longest_shown);
    std::size_t close = 1;
    for (int depth = 1; close < stop; ++close) {
        depth += braced[close] == '{' ? 1 : (braced[close] == '}' ? -1 : 0);
        if (depth == 0) {
            break;
        }
    }
    const std::string_view operation =
        close < stop ? braced.substr(1 + name_end, close - 1 - name_end) : std::string_view();
    if (operation.starts_with(":-") || operation.starts_with('-')) {
        return std::string(operation.substr(operation.find('-') + 1));
    }
    return std::nullopt;
}

} // namespace

void WrittenValues::scan_variables(std::string_view text)
{
    for (std::size_t i = text.find('$'); i != std::string_view::npos; i = text.find('$', i)) {
        const std::string_view rest = text.substr(i + 1);
        if (rest.starts_with('$')) {
            i += 2; // "$$" is a literal '$'
            continue;
        }
        const bool braced = rest.starts_with('{');
        const std::string_view name_from = braced ? rest.substr(1) : rest;
        const std::size_t name_end = ascii::shell_name_length(name_from);
        std::string name(name_from.substr(0, name_end));
        ++i;
        if (name.empty() || !variables_seen_.insert(name).second) {
            continue;
        }
        variables_.push_back({std::move(name), braced ? default_of(rest, name_end) : std::nullopt});
    }
}

} // namespace conversion
