#pragma once

#include "large_memory.h"
#include "log_options.h"

#include <string_view>
#include <vector>

namespace conversion {

// What the reading pass takes from a run command and the writing pass puts in the file.
// Its texts are views: RunCommand owns what they point into.
struct RunParameters
{
    std::string_view image;                // the image reference, as written
    LargeVector<std::string_view> ports;   // -p / --publish values, one per distinct text, first place kept
    LargeVector<std::string_view> volumes; // -v / --volume values, one per distinct text, first place kept
    std::string_view restart;              // the last --restart value
    LogOptions log_options;                // --log-opt key=value pairs

    friend bool operator==(const RunParameters&, const RunParameters&) = default;
};

} // namespace conversion
