#pragma once

#include "reading/word.h"

#include <string>
#include <string_view>

namespace conversion {

// The words that name the programs a text runs: docker, podman, nerdctl and finch (the
// engines, which all take docker's commands), and docker-compose and podman-compose. A word may be a path or a Windows
// program, in any letter case: /usr/bin/docker, docker.exe, C:\Program Files\Docker\docker.exe.
enum class Program { Other, Engine, Compose };

Program program_of(std::string_view word);

// The program's name for messages: "docker", "podman", "nerdctl", "docker-compose".
std::string program_name(std::string_view word);

// Whether an option of the engine itself, given before the subcommand (docker -H
// HOST run), takes the next word as its value.
bool global_option_takes_value(std::string_view option);

// Commands inside $(...) are read this many levels deep.
constexpr int deepest_inner_commands = 3;

// The commands of a $(...), `...`, <(...) or >(...) of the word that may hold a docker
// command; empty for a positional parameter and for $((...)), which is arithmetic.
std::string_view inner_commands(const Word& word, const Substitution& substitution);

// Whether any word of the text, as bash splits it, names one of these programs, also inside
// a $(...), up to deepest_inner_commands levels: without one, the text is read as the
// arguments of a docker run.
bool names_a_program(std::string_view text, int depth = 0);

// Whether a word is an assignment to bash: NAME=VALUE, with a valid name.
bool is_assignment(std::string_view word);

// The word as a message may show it: only letters, digits, '.', '_' and '-', and not too
// long; empty otherwise.
std::string shown_command_word(std::string_view word);

} // namespace conversion
