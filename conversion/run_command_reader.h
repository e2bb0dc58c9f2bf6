#pragma once

#include "run_arguments.h"

#include <string>
#include <vector>

namespace conversion {

// The first docker run of a text, read the way docker itself reads it, for the ordinary
// conversion.
//  - Words up to and including the first "run" after "docker" or "podman" (any letter
//    case, "container" may stand between) are dropped: "sudo docker run", "docker
//    container run". Without them every word is an argument.
//  - Options come first; the image is the first word that is neither an option nor an
//    option's value, or the word after "--". What follows the image is the container's
//    command and is not read.
//  - Every spelling docker accepts: --publish 80:80, --publish=80:80, -p 80:80, -p80:80,
//    -p=80:80, and groups of short flags such as -dp 80:80 or -itv /a:/b.
class RunCommand
{
public:
    // Throws ConversionError(NoImage) when no word can be the image.
    explicit RunCommand(std::string text);

    [[nodiscard]] const RunParameters& parameters() const noexcept { return parameters_; }

private:
    TextKeeper texts_;
    RunParameters parameters_;
};

// Every docker run of a text with all its options, for the full conversion. Commands end
// where a shell would end them: at an unquoted line break, ; & && || or |, except that a
// line break before the image does not end a docker run (READMEs forget a backslash).
// A redirection ends the container's arguments. docker network create and docker volume
// create are read for what they create; every other command is passed over. A text
// without any docker or podman command is read as the arguments of a docker run.
class RunCommands
{
public:
    // Throws ConversionError(NoImage) when the text holds no command with an image.
    explicit RunCommands(std::string text);

    [[nodiscard]] const std::vector<ServiceParameters>& services() const noexcept { return services_; }
    [[nodiscard]] const std::vector<Created>& created_networks() const noexcept { return networks_; }
    [[nodiscard]] const std::vector<Created>& created_volumes() const noexcept { return volumes_; }

private:
    TextKeeper texts_;
    std::vector<ServiceParameters> services_;
    std::vector<Created> networks_;
    std::vector<Created> volumes_;
};

} // namespace conversion
