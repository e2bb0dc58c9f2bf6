#include "log_options.h"

#include "first_occurrences.h"

namespace conversion {

LogOptions::LogOptions(std::vector<Entry> in_command_order) : entries_(std::move(in_command_order))
{
    keep_first_occurrences(
        entries_, [](const Entry& entry) { return entry.first; },
        [](Entry& kept, const Entry& later) { kept.second = later.second; });
}

} // namespace conversion
