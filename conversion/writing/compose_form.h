#pragma once

#include "model/compose_values.h"
#include "reading/word.h"

#include <optional>
#include <string>

namespace conversion {

// The text to write in the compose file for a value of the command, so that Compose, once
// it has filled in variables, hands the container what the shell would have handed
// docker. A fold over the word's parts:
//  - a variable the shell would have filled in ($NAME, ${NAME}, ${NAME:-default}) stays,
//    for Compose fills it in from the environment the same way; a default is folded too;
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

// compose_value(), or nothing when the text stands as it is: the model's ValueForm.
std::optional<std::string> compose_form(const Word& value, const ShellVariables* variables);

} // namespace conversion
