#include "text_store.h"

#include <algorithm>

namespace conversion {

namespace {

// Blocks start small and double up to the largest size: most commands keep a few short
// texts, and a block of the largest size is allocated and freed past malloc's per-thread
// cache, which cost a 1 KB command about 3 % of its conversion.
constexpr std::size_t first_block_size = 512;
constexpr std::size_t largest_block_size = std::size_t{64} << 10;

} // namespace

std::string_view TextStore::keep(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        // A new block when the last one cannot take the text, as large as the text when
        // that is larger; the rest of the last block stays unused.
        const std::size_t size =
            blocks_.empty() ? first_block_size : std::min(2 * blocks_.back().capacity(), largest_block_size);
        std::string block;
        block.reserve(std::max(size, text.size()));
        blocks_.push_back(std::move(block));
    }
    std::string& block = blocks_.back();
    const std::size_t start = block.size();
    block.append(text);
    return std::string_view(block).substr(start);
}

} // namespace conversion
