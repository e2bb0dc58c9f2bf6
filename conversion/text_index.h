#pragma once

#include "large_memory.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace conversion {

// Finds a text among the entries of a list without storing the texts a second time: an
// open-addressing table of positions in the list, each with its text's hash. It holds no
// pointer into the list, so a list and its index can be copied and moved together.
class TextIndex
{
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The position of the entry whose text equals `text`; when there is none, records
    // `new_position` for it and returns that. `text_at(position)` gives an entry's text.
    template <typename TextAt> std::size_t find_or_add(std::string_view text, std::size_t new_position, TextAt text_at)
    {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::size_t hash = std::hash<std::string_view>{}(text);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        for (; slots_[i].position != npos; i = (i + 1) & mask) {
            if (slots_[i].hash == hash && text_at(slots_[i].position) == text) {
                return slots_[i].position;
            }
        }
        slots_[i] = {hash, new_position};
        ++count_;
        return new_position;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        std::size_t position = npos;
    };

    void grow();

    std::vector<Slot, LargeAllocator<Slot>> slots_; // a power of two in size, at most half full
    std::size_t count_ = 0;
};

} // namespace conversion
