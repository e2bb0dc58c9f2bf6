#include "log_options.h"

namespace conversion {

void LogOptions::set(std::string key, std::string value)
{
    const std::size_t position = index_.find_or_add(
        key, entries_.size(), [this](std::size_t i) -> const std::string& { return entries_[i].first; });
    if (position == entries_.size()) {
        entries_.emplace_back(std::move(key), std::move(value));
    } else {
        entries_[position].second = std::move(value);
    }
}

} // namespace conversion
