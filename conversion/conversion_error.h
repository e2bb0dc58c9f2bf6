#pragma once

#include <stdexcept>
#include <string_view>

namespace conversion {

// The only exception a conversion throws. Its what() is a complete Bulgarian sentence
// for the user; reason() lets callers and tests tell the cases apart without parsing it.
class ConversionError : public std::runtime_error
{
public:
    enum class Reason {
        NoImage, // nothing in the command can be the image
        NoName,  // the image's name part gives no valid service or project name
        NoRun,   // the text holds docker commands, but no docker run
    };

    // `command` names what the text holds instead of a run, for NoRun: "docker pull".
    explicit ConversionError(Reason reason, std::string_view command = {});

    [[nodiscard]] Reason reason() const noexcept { return reason_; }

private:
    Reason reason_;
};

} // namespace conversion
