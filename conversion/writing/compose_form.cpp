#include "writing/compose_form.h"

#include "ascii.h"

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
        for (std::size_t i = 0; i < parts.size(); i += 1 + parts[i].inner) {
            const WordPart& part = parts[i];
            if (part.kind != PartKind::Variable && part.kind != PartKind::Substitution &&
                part.kind != PartKind::HomeTilde) {
                continue; // quoted text and placeholders are written as plain text is
            }
            plain(text_.substr(at, part.offset - at), out);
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
        }
        plain(text_.substr(at, to - at), out);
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
        const std::string_view name = text_.substr(part.name_offset, part.name_length);
        const std::string* value = part.form == VariableForm::Positional ? nullptr : set_by_text(name);
        const std::string_view op = part.operation;
        if (value != nullptr && (op.empty() || op == ":-" || op == "-")) {
            out.append(*value);
        } else if (part.form == VariableForm::Short) {
            out.append("$").append(name);
        } else if (part.form == VariableForm::PowerShell) {
            out.append("${").append(name).append("}");
        } else if (part.default_unread) {
            escaped(text_.substr(part.offset, part.length), out); // Compose reads it as no variable
        } else if (part.form == VariableForm::Positional) {
            fold(parts.subspan(1), part.default_offset, part.default_offset + part.default_length, out);
        } else if (part.default_length == 0) {
            out.append(text_.substr(part.offset, part.length));
        } else {
            out.append(text_.substr(part.offset, part.default_offset - part.offset));
            fold(parts.subspan(1), part.default_offset, part.default_offset + part.default_length, out);
            out.push_back('}');
        }
    }

    // Text whose '$' signs start nothing, each written "$$"; cmd's %NAME% of a variable the
    // text set is its value.
    void plain(std::string_view text, std::string& out) const
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && variables_ != nullptr) {
                const std::size_t name = ascii::shell_name_length(text.substr(i + 1));
                if (name > 0 && i + 1 + name < text.size() && text[i + 1 + name] == '%') {
                    if (const std::string* value = set_by_text(text.substr(i + 1, name))) {
                        out.append(*value);
                        i += name + 1;
                        continue;
                    }
                }
            }
            out.append(text[i] == '$' ? "$$" : text.substr(i, 1));
        }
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
    return value.text.find_first_of("$%") != std::string_view::npos ||
           std::ranges::any_of(value.parts, [](const WordPart& p) {
               return p.kind == PartKind::Substitution || p.kind == PartKind::HomeTilde;
           });
}

} // namespace conversion
