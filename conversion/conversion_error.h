#pragma once

#include <stdexcept>
#include <string>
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

    // The failure of a text that is something else than docker commands (a web address, a
    // Compose file, ...): its description is `pasted`, the sentence that names what it is.
    [[nodiscard]] static ConversionError naming_paste(Reason reason, const std::string& pasted);

    [[nodiscard]] Reason reason() const noexcept { return reason_; }

private:
    struct Described
    {};
    ConversionError(Reason reason, const std::string& description, Described /*unused*/);

    Reason reason_;
};

} // namespace conversion
