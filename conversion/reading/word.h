#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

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
// fills in variables and substitutions: those stay in the text as written.
struct Word
{
    // The word's text, valid until the reader reads the next one: it points into the
    // command text, or into the reader's own buffer when quotes or escapes changed it.
    std::string_view text;
    // Offsets in text, in ascending order, of each '$' that came from single quotes or was
    // escaped (\$): the shell passes those on as they stand, where any other '$' would have
    // started a variable.
    std::vector<std::size_t> literal_dollars;
    // The command substitutions in text, in ascending order.
    std::vector<Substitution> substitutions;
    // Offsets in text, in ascending order, of each '~' that the shell would turn into the
    // home folder: unquoted, at the start of the word or after the '=' or a ':' of a word
    // that looks like an assignment (X=~/d), and followed by '/', ':' or the word's end.
    std::vector<std::size_t> home_tildes;
    // Whether text lies in the reader's buffer rather than in the command text.
    bool built = false;

    // The part text.substr(pos, count), with the offsets of its literal '$' signs and of the
    // substitutions that lie wholly inside it.
    [[nodiscard]] Word part(std::size_t pos, std::size_t count = std::string_view::npos) const;

    // Whether a substitution other than the current directory's gives part of the text.
    [[nodiscard]] bool computed_by_shell() const noexcept;
};

// Builds a word from parts of other words, keeping their marks: for brace expansion, and
// for the volume whose current directory is written ".".
class WordBuilder
{
public:
    void append(const Word& part);
    void append_text(std::string_view text); // text without marks
    // The word, valid while the builder's text is neither changed nor destroyed.
    [[nodiscard]] Word word() const;
    [[nodiscard]] const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
    std::vector<std::size_t> literal_dollars_;
    std::vector<Substitution> substitutions_;
    std::vector<std::size_t> home_tildes_;
};

} // namespace conversion
