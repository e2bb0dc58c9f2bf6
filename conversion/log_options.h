#pragma once

#include "text_index.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace conversion {

// The --log-opt values of one command: a map that keeps its keys in the order each was
// first stored. Storing under a key that is present replaces the value in its first place.
// Look-ups are hashed, so a command with many keys stays linear. It holds views: the
// texts belong to whoever stores them (see RunCommand).
class LogOptions
{
public:
    using Entry = std::pair<std::string_view, std::string_view>;

    void set(std::string_view key, std::string_view value);

    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }

    friend bool operator==(const LogOptions& a, const LogOptions& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
    TextIndex index_; // key -> position in entries_
};

} // namespace conversion
