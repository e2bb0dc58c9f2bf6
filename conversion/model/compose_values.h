#pragma once

#include "reading/word.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace conversion {

// Variables that the text itself sets (NAME=VALUE alone, or after export), by name, with
// their values in the form Compose must read.
using ShellVariables = std::unordered_map<std::string, std::string>;

// The text to write in the compose file for a value of the command, so that Compose, once
// it has filled in variables, hands the container what the shell would have handed
// docker:
//  - a variable the shell would have filled in ($NAME, ${NAME}, ${NAME:-default}) stays,
//    for Compose fills it in from the environment the same way;
//  - PowerShell's $env:NAME and ${env:NAME} become ${NAME};
//  - $(pwd) and `pwd` become ${PWD}, the folder the shell runs docker-compose in, and a
//    '~' the shell would expand becomes ${HOME};
//  - every other '$' (from single quotes, or one that starts no variable) is written "$$",
//    which Compose reads as one '$'. Other command substitutions are left as their text;
//    the option that holds one is left out of the file before it gets here.
//  - a variable that an earlier command of the text set (VERSION=1.25, cmd's set TAG=3.9,
//    PowerShell's $port = 8080) is written as its value, for the shell filled it in from
//    there and Compose would not know it; so is cmd's %NAME% of such a variable;
//  - a positional parameter with a default (${1:-latest}) is written as its default.
std::string compose_value(const Word& value, const ShellVariables* variables = nullptr);

// Whether compose_value() can change the text: it holds a '$', a '%', a substitution or a
// '~' that the shell would expand.
bool needs_compose_rewrite(const Word& value);

// A mount's source (or a volume HOST:CONTAINER) that starts with the current directory,
// as shells write it ($(pwd), `pwd`, $PWD, ${PWD}, $pwd, ${pwd}, %cd%), with "." in its
// place: Compose reads a relative source from the compose file's folder. Any other value
// is returned as it is. The result's text lives in `builder`.
Word with_current_directory_as_dot(const Word& source, WordBuilder& builder);

// The source of a volume (HOST:CONTAINER[:OPTIONS]), or an empty view for a volume of
// one part. A Windows drive (C:\data:/data) belongs to the source.
std::string_view volume_source(std::string_view volume);

// Whether a volume's source names a volume, as opposed to a path on the host, and a name
// Compose accepts: [a-zA-Z0-9][a-zA-Z0-9_.-]*.
bool is_volume_name(std::string_view source);

} // namespace conversion
