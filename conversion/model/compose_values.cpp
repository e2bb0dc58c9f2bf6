#include "model/compose_values.h"

#include "ascii.h"

#include <algorithm>
#include <array>
#include <optional>

namespace conversion {

namespace {

std::size_t name_length(std::string_view text)
{
    return ascii::shell_name_length(text);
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
    // Of ${NAME:-WORD} and the like: where WORD starts after the '$', and its length.
    std::size_t operand = 0;
    std::size_t operand_length = 0;
    // ${1:-WORD}: the positional parameter is written as WORD alone.
    bool default_only = false;
};

// The length of the positional parameter's number at the start of text, as in ${1:-x}.
std::size_t digits_length(std::string_view text)
{
    return static_cast<std::size_t>(std::ranges::find_if_not(text, ascii::is_digit) - text.begin());
}

// The variable that the text after an unquoted '$' names, if Compose can fill it in, or
// its value when the text set it. `close` is where the '}' that closes a '{' at the start
// of `rest` stands in it, or npos.
std::optional<Variable> variable_after_dollar(std::string_view rest, std::size_t close, const ShellVariables* variables)
{
    const auto set_by_text = [&](std::string_view name) -> const std::string* {
        if (variables == nullptr) {
            return nullptr;
        }
        const auto found = variables->find(std::string(name));
        return found == variables->end() ? nullptr : &found->second;
    };
    if (ascii::starts_with_ignoring_case(rest, "env:")) {
        // PowerShell's $env:NAME
        if (const std::size_t name = name_length(rest.substr(4)); name > 0) {
            if (const std::string* value = set_by_text(rest.substr(4, name))) {
                return Variable{*value, 4 + name};
            }
            return Variable{"${" + std::string(rest.substr(4, name)) + "}", 4 + name};
        }
    }
    if (const std::size_t name = name_length(rest); name > 0) {
        if (const std::string* value = set_by_text(rest.substr(0, name))) {
            return Variable{*value, name};
        }
        return Variable{"$" + std::string(rest.substr(0, name)), name};
    }
    if (!rest.starts_with('{') || close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view inside = rest.substr(1, close - 1);
    if (ascii::starts_with_ignoring_case(inside, "env:") && inside.size() > 4 &&
        name_length(inside.substr(4)) == inside.size() - 4) {
        if (const std::string* value = set_by_text(inside.substr(4))) {
            return Variable{*value, close + 1};
        }
        return Variable{"${" + std::string(inside.substr(4)) + "}", close + 1}; // ${env:NAME}
    }
    if (const std::size_t digits = digits_length(inside); digits > 0) {
        // A positional parameter with a default, ${1:-latest}: a script run without
        // arguments gets the default. The reader marks one without a default as the shell's.
        const std::string_view operation = inside.substr(digits);
        const std::size_t operator_length = operation.starts_with(":-") ? 2 : (operation.starts_with('-') ? 1 : 0);
        if (operator_length > 0) {
            const std::size_t operand = 1 + digits + operator_length;
            return Variable{{}, close + 1, operand, close - operand, true};
        }
    }
    if (compose_reads_braced(inside)) {
        const std::size_t name = name_length(inside);
        const std::string_view operation = inside.substr(name);
        const std::string* value = set_by_text(inside.substr(0, name));
        if (value != nullptr && (operation.empty() || operation.starts_with(":-") || operation.starts_with('-'))) {
            return Variable{*value, close + 1};
        }
        const std::size_t operator_length = operation.starts_with(':') ? 2 : (operation.empty() ? 0 : 1);
        const std::size_t operand = 1 + name + operator_length;
        return Variable{"$" + std::string(rest.substr(0, close + 1)), close + 1, operand, close - operand};
    }
    return std::nullopt;
}

// Where each '{' of a text is closed, counting nested braces, as bash and Compose match
// them in ${A:-${B}}: the pairs in the order of their '{'. Made in one pass.
class BracePairs
{
public:
    explicit BracePairs(std::string_view text)
    {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '{') {
                open.push_back(pairs_.size());
                pairs_.emplace_back(i, std::string_view::npos);
            } else if (text[i] == '}' && !open.empty()) {
                pairs_[open.back()].second = i;
                open.pop_back();
            }
        }
    }

    // The '}' that closes the '{' at `at`, or npos.
    [[nodiscard]] std::size_t close_of(std::size_t at) const
    {
        const auto found = std::ranges::lower_bound(pairs_, at, {}, &std::pair<std::size_t, std::size_t>::first);
        return found != pairs_.end() && found->first == at ? found->second : std::string_view::npos;
    }

private:
    std::vector<std::pair<std::size_t, std::size_t>> pairs_;
};

// A default inside a default is written in its own Compose form this many levels deep; past
// that, as literal text.
constexpr int deepest_default = 8;

// NOLINTNEXTLINE(misc-no-recursion): as deep as the defaults nest, and no deeper than deepest_default
std::string compose_form(const Word& value, const ShellVariables* variables, int depth)
{
    const std::string_view text = value.text;
    std::string out;
    out.reserve(text.size() + 8);
    // Only a text with ${ needs its braces paired.
    const BracePairs braces(text.find("${") == std::string_view::npos ? std::string_view() : text);
    auto substitution = value.substitutions.begin();
    std::size_t i = 0;
    while (i < text.size()) {
        if (substitution != value.substitutions.end() && substitution->offset == i) {
            const std::string_view written = text.substr(i, substitution->length);
            if (substitution->current_directory) {
                out.append("${PWD}");
            } else {
                // As text: Compose cannot run it. Its '$' signs are Compose's to escape.
                for (const char c : written) {
                    out.append(c == '$' ? "$$" : std::string_view(&c, 1));
                }
            }
            i += written.size();
            ++substitution;
            continue;
        }
        const char c = text[i];
        ++i;
        if (c == '~' && std::ranges::binary_search(value.home_tildes, i - 1)) {
            out.append("${HOME}"); // the shell's home folder, which Compose has as HOME
            continue;
        }
        if (c == '%' && variables != nullptr) {
            // cmd's %NAME%, of a variable the text set (set NAME=value)
            const std::size_t name = name_length(text.substr(i));
            if (name > 0 && i + name < text.size() && text[i + name] == '%') {
                if (const auto found = variables->find(std::string(text.substr(i, name))); found != variables->end()) {
                    out.append(found->second);
                    i += name + 1;
                    continue;
                }
            }
        }
        if (c != '$') {
            out.push_back(c);
            continue;
        }
        if (!is_literal(value, i - 1)) {
            std::size_t close = std::string_view::npos;
            if (i < text.size() && text[i] == '{') {
                const std::size_t at = braces.close_of(i);
                close = at == std::string_view::npos ? at : at - i;
            }
            if (const std::optional<Variable> variable = variable_after_dollar(text.substr(i), close, variables)) {
                const std::size_t end = i + variable->length;
                if (variable->operand_length > 0 && depth < deepest_default) {
                    // A default such as ${DATA:-$(pwd)/data}: its word gets its own Compose form.
                    const Word operand = value.part(i + variable->operand, variable->operand_length);
                    if (variable->default_only) {
                        out.append(compose_form(operand, variables, depth + 1));
                    } else {
                        out.append(text.substr(i - 1, 1 + variable->operand))
                            .append(compose_form(operand, variables, depth + 1))
                            .push_back('}');
                    }
                } else if (variable->operand_length > 0) {
                    // Nested deeper than that: the text as it stands, which Compose then reads
                    // as no variable at all.
                    for (const char d : text.substr(i - 1, 1 + variable->length)) {
                        out.append(d == '$' ? "$$" : std::string_view(&d, 1));
                    }
                } else {
                    out.append(variable->written);
                }
                while (substitution != value.substitutions.end() && substitution->offset < end) {
                    ++substitution;
                }
                i = end;
                continue;
            }
        }
        out.append("$$");
    }
    return out;
}

} // namespace

bool needs_compose_rewrite(const Word& value)
{
    return value.text.find_first_of("$%") != std::string_view::npos || !value.substitutions.empty() ||
           !value.home_tildes.empty();
}

std::string compose_value(const Word& value, const ShellVariables* variables)
{
    return compose_form(value, variables, 0);
}

Word with_current_directory_as_dot(const Word& source, WordBuilder& builder)
{
    const std::string_view text = source.text;
    std::size_t length = 0;
    if (!source.substitutions.empty() && source.substitutions.front().offset == 0) {
        if (source.substitutions.front().current_directory) {
            length = source.substitutions.front().length; // $(pwd), `pwd`
        }
    } else if (!is_literal(source, 0)) {
        for (const std::string_view form : {"$PWD", "${PWD}", "$pwd", "${pwd}"}) {
            if (text.starts_with(form)) {
                length = form.size();
            }
        }
    }
    if (ascii::starts_with_ignoring_case(text, "%cd%")) {
        length = 4;
    }
    const bool ends_there =
        length == text.size() || (length > 0 && std::string_view("/\\:").find(text[length]) != std::string_view::npos);
    if (length == 0 || !ends_there) {
        return source;
    }
    builder.append_text(".");
    builder.append(source.part(length));
    return builder.word();
}

std::string_view volume_source(std::string_view volume)
{
    std::size_t from = 0;
    if (volume.size() >= 3 && ascii::is_letter(volume[0]) && volume[1] == ':' &&
        (volume[2] == '\\' || volume[2] == '/')) {
        from = 2; // a Windows drive letter
    }
    const std::size_t colon = volume.find(':', from);
    return colon == std::string_view::npos ? std::string_view() : volume.substr(0, colon);
}

bool is_volume_name(std::string_view source)
{
    if (source.empty() || !ascii::is_alnum(source.front())) {
        return false; // a path (/, ., ~, \\), a variable, or nothing
    }
    if (source.size() >= 2 && source[1] == ':') {
        return false; // a Windows drive
    }
    return std::ranges::all_of(source, [](char c) { return ascii::is_alnum(c) || c == '_' || c == '.' || c == '-'; });
}

} // namespace conversion
