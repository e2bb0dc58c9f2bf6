#pragma once

#include "log_options.h"

#include <string>
#include <vector>

namespace conversion {

// What the reading pass takes from a run command and the writing pass puts in the file.
struct RunParameters
{
    std::string image;                // the image reference, as written
    std::vector<std::string> ports;   // -p / --publish values, one per distinct text, first place kept
    std::vector<std::string> volumes; // -v / --volume values, one per distinct text, first place kept
    std::string restart;              // the last --restart value
    LogOptions log_options;           // --log-opt key=value pairs

    friend bool operator==(const RunParameters&, const RunParameters&) = default;
};

} // namespace conversion
