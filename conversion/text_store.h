#pragma once

#include "large_memory.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace conversion {

// Keeps copies of texts for as long as the store lives, packed into large blocks, and
// hands out views of them that stay valid while it does. One allocation serves many small
// texts, so keeping a hundred thousand values costs no allocation each.
class TextStore
{
public:
    std::string_view keep(std::string_view text);

private:
    // Each block's capacity is fixed when it is made; appending within that capacity never
    // moves the characters already there.
    std::vector<LargeVector<char>> blocks_;
};

} // namespace conversion
