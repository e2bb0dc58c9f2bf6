#include "writing/compose_form.h"

#include "ascii.h"
#include "reading/expansions.h"

#include <algorithm>
#include <span>

namespace conversion {

namespace {

class Fold
{
public:
    Fold(const Word& word, const ShellVariables* variables) : text_(word.text), variables_(variables) {}

    // The parts of text[from, to), the pieces between them plain text.
    // NOLINTNEXTLINE(misc-no-recursion): as deep as the reader read defaults, a few levels
    void fold(std::span<const WordPart> parts, std::size_t from, std::size_t to, std::string& out) const
    {
        std::size_t at = from;
        std::size_t run = 0; // the first part of the text since `at`: single-quoted text and placeholders
        for (std::size_t i = 0; i < parts.size(); i += 1 + parts[i].inner) {
            const WordPart& part = parts[i];
            if (part.kind != PartKind::Variable && part.kind != PartKind::Substitution &&
                part.kind != PartKind::HomeTilde) {
                continue;
            }
            plain(at, part.offset, parts.subspan(run, i - run), out);
            const std::string_view written = text_.substr(part.offset, part.length);
            if (part.kind == PartKind::HomeTilde) {
                out.append("${HOME}"); // the shell's home folder, which Compose has as HOME
            } else if (part.kind == PartKind::Substitution) {
                // As text, for Compose cannot run it; but the current directory is ${PWD}.
                if (part.current_directory) {
                    out.append("${PWD}");
                } else {
                    escaped(written, out);
                }
            } else {
                variable(parts.subspan(i, 1 + part.inner), out);
            }
            at = part.end();
            run = i + 1 + part.inner;
        }
        plain(at, to, parts.subspan(run), out);
    }

private:
    // The value an earlier command of the text gave a variable, or nothing.
    [[nodiscard]] const std::string* set_by_text(std::string_view name) const
    {
        if (variables_ == nullptr) {
            return nullptr;
        }
        const auto found = variables_->find(std::string(name));
        return found == variables_->end() ? nullptr : &found->second;
    }

    // NOLINTNEXTLINE(misc-no-recursion)
    void variable(std::span<const WordPart> parts, std::string& out) const
    {
        const WordPart& part = parts.front();
        const std::string_view name = part.name(text_);
        const std::string* value = part.form == VariableForm::Positional ? nullptr : set_by_text(name);
        const std::string_view op = part.operation(text_);
        if (value != nullptr && (op.empty() || op == ":-" || op == "-")) {
            out.append(*value);
        } else if (part.form == VariableForm::PowerShell) {
            out.append("${").append(name).append("}");
        } else if (part.default_unread) {
            escaped(text_.substr(part.offset, part.length), out); // Compose reads it as no variable
        } else if (part.form == VariableForm::Positional) {
            fold(parts.subspan(1), part.default_offset(), part.default_offset() + part.default_length(), out);
        } else if (part.default_length() == 0) {
            out.append(text_.substr(part.offset, part.length));
        } else {
            out.append(text_.substr(part.offset, part.default_offset() - part.offset));
            fold(parts.subspan(1), part.default_offset(), part.default_offset() + part.default_length(), out);
            out.push_back('}');
        }
    }

    // The text[from, to) between the variables, substitutions and tildes, with the `quoted`
    // parts that lie in it: its short variables ($NAME, PowerShell's $env:NAME, as ${NAME})
    // stay, every other '$' is written "$$", and cmd's %NAME% of a variable the text set is
    // its value.
    void plain(std::size_t from, std::size_t to, std::span<const WordPart> quoted, std::string& out) const
    {
        std::size_t next_quoted = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (const std::string* value = cmd_variable(i, to)) {
                out.append(*value);
                i += ascii::shell_name_length(text_.substr(i + 1)) + 1;
                continue;
            }
            if (text_[i] != '$') {
                out.push_back(text_[i]);
                continue;
            }
            while (next_quoted < quoted.size() && quoted[next_quoted].end() <= i) {
                ++next_quoted;
            }
            const bool literal = next_quoted < quoted.size() && quoted[next_quoted].kind == PartKind::SingleQuoted &&
                                 quoted[next_quoted].offset <= i;
            const std::size_t length = literal ? 0 : short_variable_length(text_.substr(0, to), i);
            if (length == 0) {
                out.append("$$");
                continue;
            }
            // A name holds no ':', so one there is PowerShell's $env:NAME.
            const bool powershell = length > 5 && text_[i + 4] == ':';
            const std::string_view name = text_.substr(i + (powershell ? 5 : 1), length - (powershell ? 5 : 1));
            if (const std::string* value = set_by_text(name)) {
                out.append(*value);
            } else {
                out.append(powershell ? "${" : "$").append(name).append(powershell ? "}" : "");
            }
            i += length - 1;
        }
    }

    // The value of the variable that cmd's %NAME% at text[at] names, if the text set it.
    [[nodiscard]] const std::string* cmd_variable(std::size_t at, std::size_t to) const
    {
        if (text_[at] != '%' || variables_ == nullptr) {
            return nullptr;
        }
        const std::size_t name = ascii::shell_name_length(text_.substr(at + 1, to - at - 1));
        const bool closed = name > 0 && at + 1 + name < to && text_[at + 1 + name] == '%';
        return closed ? set_by_text(text_.substr(at + 1, name)) : nullptr;
    }

    static void escaped(std::string_view text, std::string& out)
    {
        for (const char c : text) {
            out.append(c == '$' ? "$$" : std::string_view(&c, 1));
        }
    }

    std::string_view text_;
    const ShellVariables* variables_;
};

} // namespace

std::string compose_value(const Word& value, const ShellVariables* variables)
{
    std::string out;
    out.reserve(value.text.size() + 8);
    Fold(value, variables).fold(value.parts, 0, value.text.size(), out);
    return out;
}

std::optional<std::string> compose_form(const Word& value, const ShellVariables* variables)
{
    if (!needs_compose_rewrite(value)) {
        return std::nullopt;
    }
    return compose_value(value, variables);
}

bool needs_compose_rewrite(const Word& value)
{
    // A plain loop: find_first_of() looks each character up in the set with memchr.
    return std::ranges::any_of(value.text, [](char c) { return c == '$' || c == '%'; }) ||
           std::ranges::any_of(value.parts, [](const WordPart& p) {
               return p.kind == PartKind::Substitution || p.kind == PartKind::HomeTilde;
           });
}

} // namespace conversion
