#pragma once

#include "reading/word.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace conversion {

// The quotes and constructs that a word's text can open: '...', "...", $'...', $(...)
// (with <(...) and >(...)), `...` and ${...}.
enum class Context : std::uint8_t { SingleQuote, DoubleQuote, AnsiC, Parenthesis, Backtick, Braces };

// Where the construct (Parenthesis, Backtick, Braces or DoubleQuote) that starts at
// text[start] ends: the offset after its closing mark, or npos when it does not close
// before `limit`. Parentheses and braces nest, and quotes, escapes and further constructs
// inside them are honoured, so that $(echo ")") is one piece. Works with a stack rather
// than recursion, so that deep nesting cannot exhaust the call stack.
// When it does not close, `never_closed` (if given) gets where each ${ that the walk met
// and that never closed stands: a walk from there would not close either.
std::size_t construct_end(std::string_view text, std::size_t start, Context construct,
                          std::size_t limit = std::string_view::npos, std::vector<std::size_t>* never_closed = nullptr);

// Whether a substitution is $(pwd) or `pwd`, with blanks allowed around the command.
bool is_current_directory(std::string_view substitution);

// Whether ${...} names a positional parameter ($1, $@, $*) without a default: only the
// script's caller knows its value, so the shell computes it.
bool is_positional_without_default(std::string_view braced);

// The length of $NAME or PowerShell's $env:NAME at text[at] (a '$'), or 0.
std::size_t short_variable_length(std::string_view text, std::size_t at);

// The parts of the expansion at text[at], a '$' that the shell expands, up to `end` at
// the most: a variable with its default's parts, or, for a ${...} that no Compose form
// has (${#A}, ${A/x/y}), the variables and substitutions inside it. Substitutions are
// marked only when `mark_substitutions` holds. Returns where the expansion ends.
std::size_t read_expansion_parts(std::string_view text, std::size_t at, std::size_t end, bool mark_substitutions,
                                 bool double_quoted, std::vector<WordPart>& parts);

} // namespace conversion
