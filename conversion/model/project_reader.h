#pragma once

#include "model/container.h"
#include "model/text_keeper.h"

#include <string>

namespace conversion {

// A pasted text read into the model, with the texts the model's views point into.
//  - The text is split into commands where a shell would end one: at an unquoted line
//    break, ; & && || | ( or ), except that a line break before a docker run has its image
//    does not end it (READMEs forget a backslash). A redirection ends a container's
//    arguments.
//  - Each docker run or docker create (also "container run", podman, a path such as
//    /usr/bin/docker, and words before it such as sudo) becomes a Container; docker
//    network create and docker volume create become what they create; every other command
//    is passed over, by name.
//  - A text without any docker or podman word is read as the arguments of one docker run:
//    its first command.
class CommandText
{
public:
    // What the conversion writes of the text, and so what the reading keeps.
    enum class For : unsigned char {
        FullFile,     // every run, with every option
        OrdinaryFile, // the first run's image, ports, -v volumes, restart and logging; its
                      // other options and the later runs only counted, for the notices
    };

    // Throws ConversionError: NoImage when no run has an image (or the text holds no
    // command at all), NoRun when it holds docker commands but no run.
    // `form` writes each value in the form Compose must read (compose_form()).
    explicit CommandText(std::string text, ValueForm form, For use = For::FullFile);
    CommandText(const CommandText&) = delete;
    CommandText& operator=(const CommandText&) = delete;
    CommandText(CommandText&&) = delete;
    CommandText& operator=(CommandText&&) = delete;
    ~CommandText() = default;

    [[nodiscard]] const Project& project() const noexcept { return project_; }
    [[nodiscard]] Project& project() noexcept { return project_; }
    [[nodiscard]] TextKeeper& texts() noexcept { return texts_; }

private:
    TextKeeper texts_;
    Project project_;
};

} // namespace conversion
