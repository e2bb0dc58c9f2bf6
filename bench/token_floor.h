#pragma once

// The floor for the conversion's throughput: the least work any reading of a command
// has to do, one pass that splits the text into tokens at the program's white space.
// It allocates nothing; it counts the tokens and the bytes in them so that the pass
// cannot be optimised away.

#include <cstddef>
#include <string_view>

namespace bench {

struct TokenCount
{
    std::size_t tokens = 0;
    std::size_t bytes = 0;
};

TokenCount split_at_white_space(std::string_view utf8) noexcept;

} // namespace bench
