#pragma once

#include "first_occurrences.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace conversion {

// The --log-opt values of one command: a map that keeps its keys in the order each was
// first given. A key given again keeps its first place and takes the later value. It holds
// views: the texts belong to whoever made it (see RunCommand).
class LogOptions
{
public:
    using Entry = std::pair<std::string_view, std::string_view>;

    struct KeyOf
    {
        std::string_view operator()(const Entry& entry) const noexcept { return entry.first; }
    };
    struct TakeLaterValue
    {
        void operator()(Entry& kept, const Entry& later) const noexcept { kept.second = later.second; }
    };
    // Gathers the pairs in the order the command gives them.
    using Collector = FirstOccurrences<Entry, KeyOf, TakeLaterValue>;

    LogOptions() = default;
    explicit LogOptions(Collector collected) : entries_(std::move(collected).take()) {}
    // The pairs in the order the command gave them.
    explicit LogOptions(const std::vector<Entry>& in_command_order);

    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] const LargeVector<Entry>& entries() const noexcept { return entries_; }

    friend bool operator==(const LogOptions& a, const LogOptions& b) { return a.entries_ == b.entries_; }

private:
    LargeVector<Entry> entries_;
};

} // namespace conversion
