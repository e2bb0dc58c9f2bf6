#pragma once

#include "large_memory.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace conversion {

// Keeps copies of texts for as long as the store lives, packed into large blocks, and
// hands out views of them that stay valid while it does. One allocation serves many small
// texts, so keeping a hundred thousand values costs no allocation each, and the first
// block is part of the store itself, so the few texts of an ordinary command cost none.
// A store can be neither copied nor moved: its views point into it.
// NOLINTBEGIN(cppcoreguidelines-pro-type-member-init): the first block is written only
// as far as it is used, and a conversion makes a store that most never use.
class TextStore
{
public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    TextStore(TextStore&&) = delete;
    TextStore& operator=(TextStore&&) = delete;
    ~TextStore() = default;

    std::string_view keep(std::string_view text);

private:
    static constexpr std::size_t inline_size = 512;

    std::array<char, inline_size> first_block_; // written up to first_used_
    std::size_t first_used_ = 0;
    // The blocks after the first. Each one's capacity is fixed when it is made; appending
    // within that capacity never moves the characters already there.
    std::vector<LargeVector<char>> blocks_;
};
// NOLINTEND(cppcoreguidelines-pro-type-member-init)

} // namespace conversion
