#pragma once

#include "run_parameters.h"
#include "text_store.h"

#include <string>

namespace conversion {

// A docker run command line read into RunParameters, the way docker itself reads it.
//  - Words up to and including the first "run" after "docker" or "podman" (any letter
//    case, "container" may stand between) are dropped: "sudo docker run", "docker
//    container run". Without them every word is an argument.
//  - Options come first; the image is the first word that is neither an option nor an
//    option's value, or the word after "--". What follows the image is the container's
//    command and is not read.
//  - Every spelling docker accepts: --publish 80:80, --publish=80:80, -p 80:80, -p80:80,
//    -p=80:80, and groups of short flags such as -dp 80:80 or -itv /a:/b.
//
// The parameters' texts are views into the command text, which is kept here with its line
// continuations removed, or into the store of texts that quotes or escapes produced. A
// RunCommand can be neither copied nor moved, so the views stay valid for its whole life.
class RunCommand
{
public:
    // Throws ConversionError(NoImage) when no word can be the image.
    explicit RunCommand(std::string text);

    RunCommand(const RunCommand&) = delete;
    RunCommand& operator=(const RunCommand&) = delete;
    RunCommand(RunCommand&&) = delete;
    RunCommand& operator=(RunCommand&&) = delete;
    ~RunCommand() = default;

    [[nodiscard]] const RunParameters& parameters() const noexcept { return parameters_; }

private:
    std::string text_;
    TextStore built_words_;
    RunParameters parameters_;
};

} // namespace conversion
