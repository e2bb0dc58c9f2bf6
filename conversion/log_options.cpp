#include "log_options.h"

namespace conversion {

void LogOptions::set(std::string key, std::string value)
{
    const auto [it, inserted] = position_.try_emplace(key, entries_.size());
    if (inserted) {
        entries_.emplace_back(std::move(key), std::move(value));
    } else {
        entries_[it->second].second = std::move(value);
    }
}

} // namespace conversion
