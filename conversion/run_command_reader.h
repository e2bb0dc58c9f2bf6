#pragma once

#include "run_parameters.h"

#include <string>

namespace conversion {

// Reads a docker run command line into RunParameters, the way docker itself reads it.
//  - Words up to and including the first "run" after "docker" or "podman" (any letter
//    case, "container" may stand between) are dropped: "sudo docker run", "docker
//    container run". Without them every word is an argument.
//  - Options come first; the image is the first word that is neither an option nor an
//    option's value, or the word after "--". What follows the image is the container's
//    command and is not read.
//  - Every spelling docker accepts: --publish 80:80, --publish=80:80, -p 80:80, -p80:80,
//    -p=80:80, and groups of short flags such as -dp 80:80 or -itv /a:/b.
// The text is edited in place (line continuations are removed), hence taken by value.
// Throws ConversionError(NoImage) when no word can be the image.
RunParameters read_run_command(std::string text);

} // namespace conversion
