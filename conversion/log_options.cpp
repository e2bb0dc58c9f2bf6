#include "log_options.h"

namespace conversion {

void LogOptions::set(std::string_view key, std::string_view value)
{
    const std::size_t position =
        index_.find_or_add(key, entries_.size(), [this](std::size_t i) { return entries_[i].first; });
    if (position == entries_.size()) {
        entries_.emplace_back(key, value);
    } else {
        entries_[position].second = value;
    }
}

} // namespace conversion
