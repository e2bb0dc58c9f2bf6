#include "text_store.h"

#include <algorithm>

namespace conversion {

namespace {

constexpr std::size_t block_size = std::size_t{64} << 10;

} // namespace

std::string_view TextStore::keep(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        // A new block when the last one cannot take the text, as large as the text when
        // that is larger; the rest of the last block stays unused.
        std::string block;
        block.reserve(std::max(block_size, text.size()));
        blocks_.push_back(std::move(block));
    }
    std::string& block = blocks_.back();
    const std::size_t start = block.size();
    block.append(text);
    return std::string_view(block).substr(start);
}

} // namespace conversion
