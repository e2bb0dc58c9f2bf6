#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// What a piece of a word is to the shell.
enum class PartKind : std::uint8_t {
    Plain,        // text as typed, unquoted or between double quotes, with its short variables ($NAME)
    SingleQuoted, // text the shell passes on as it stands: '...', $'...' decoded, an escaped \$
    Variable,     // ${NAME}, ${env:NAME}, ${NAME:-default} and the like
    Substitution, // $(...), `...`, $((...)), <(...), >(...), or a positional parameter ($1, ${2}, "$@")
    HomeTilde,    // a '~' the shell turns into the home folder
    Placeholder,  // <name>, which the user is to fill in
};

// How a ${...} variable is written.
enum class VariableForm : std::uint8_t {
    Braced,     // ${NAME}, or with an operator: ${NAME:-default}, ${NAME:?error}, ${NAME:+other}
    PowerShell, // ${env:NAME}
    Positional, // ${1:-default}: the script's argument, or its default
};

// One piece of a word's text that means something to the shell (mvdan/sh calls these
// WordParts). Word::parts lists them in order; the text between them is plain. A
// variable's default is parts of its own, which come right after the variable. A short
// variable ($NAME, PowerShell's $env:NAME) is plain text, for its name is all it holds and
// a word may hold millions: short_variable_length() (expansions.h) finds one.
struct WordPart
{
    PartKind kind = PartKind::Plain;
    // A variable: its form, where its name starts after its '$' (2 in ${NAME}, 6 in
    // ${env:NAME}), and the length of its operator (":-", "-", ":?", "?", ":+", "+", or none).
    VariableForm form = VariableForm::Braced;
    std::uint8_t name_start = 0;
    std::uint8_t operation_length = 0;
    std::uint32_t name_length = 0;
    std::size_t offset = 0; // in Word::text
    std::size_t length = 0;
    // A variable: the parts after this one that make its default, nested ones included.
    std::uint32_t inner = 0;
    bool double_quoted : 1 = false;
    bool current_directory : 1 = false; // a substitution: $(pwd) or `pwd`, which Compose has as ${PWD}
    // A default nested too deep to be read into parts: the variable is text as it stands,
    // unless the text set it.
    bool default_unread : 1 = false;

    [[nodiscard]] std::size_t end() const noexcept { return offset + length; }
    [[nodiscard]] std::size_t name_offset() const noexcept { return offset + name_start; }
    [[nodiscard]] std::size_t default_offset() const noexcept { return name_offset() + name_length + operation_length; }
    // A variable's default (or error text), up to its closing '}'.
    [[nodiscard]] std::size_t default_length() const noexcept
    {
        return kind == PartKind::Variable ? end() - 1 - default_offset() : 0;
    }
    [[nodiscard]] std::string_view name(std::string_view text) const { return text.substr(name_offset(), name_length); }
    [[nodiscard]] std::string_view operation(std::string_view text) const
    {
        return text.substr(name_offset() + name_length, operation_length);
    }
};

// A command substitution inside a word: $(…), `…` or $((…)). The shell runs it and puts
// its output in the word's place, which no Compose file can do, except for the current
// directory ($(pwd), `pwd`), which Compose has as ${PWD}. A positional parameter ($1,
// ${2}, "$@") is one too: the script's caller gives its value.
struct Substitution
{
    std::size_t offset; // in the word's text, where the '$' or '`' stands
    std::size_t length; // up to and including the closing ')' or '`'
    bool current_directory;
};

// One word of a command line, as a shell would hand it to the program, before the shell
// fills in variables and substitutions: those stay in the text as written, and the parts
// say what each piece is.
struct Word
{
    // The word's text, valid until the reader reads the next one: it points into the
    // command text, or into the reader's own buffer when quotes or escapes changed it.
    std::string_view text;
    // The pieces of text that are not plain, in order: a word of plain text has none.
    std::vector<WordPart> parts;
    // Whether text lies in the reader's buffer rather than in the command text.
    bool built = false;

    // The part text.substr(pos, count), with its parts: those wholly inside it as they are,
    // those cut by its ends as plain text.
    [[nodiscard]] Word part(std::size_t pos, std::size_t count = std::string_view::npos) const;

    // The command substitutions in text, those inside variables' defaults included, in
    // ascending order.
    [[nodiscard]] std::vector<Substitution> substitutions() const;
    // Whether a substitution other than the current directory's gives part of the text.
    [[nodiscard]] bool computed_by_shell() const noexcept;
    // Whether the '$' at text[offset] came from single quotes or was escaped: the shell
    // passes it on as it stands.
    [[nodiscard]] bool literal_dollar_at(std::size_t offset) const noexcept;
    [[nodiscard]] bool has_literal_dollar() const noexcept;
    [[nodiscard]] bool has_home_tilde() const noexcept;
    // The home folder's '~' becomes an ordinary character: Compose expands a source's ~ itself.
    void forget_home_tildes() noexcept;
};

// Builds a word from parts of other words, keeping their parts: for brace expansion, and
// for the volume whose current directory is written ".".
class WordBuilder
{
public:
    void append(const Word& part);
    void append_text(std::string_view text); // plain text
    // The word, valid while the builder's text is neither changed nor destroyed.
    [[nodiscard]] Word word() const;
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
    std::vector<WordPart> parts_;
};

} // namespace conversion
