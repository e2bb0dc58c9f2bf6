#include "text_store.h"

#include <algorithm>

namespace conversion {

namespace {

// Blocks double from the store's own up to 64 KiB: most commands keep a few short texts,
// and a block of 64 KiB is allocated and freed past malloc's per-thread cache, which cost
// a 1 KB command about 3 % of its conversion. A store that has come to a block of that
// size is keeping the texts of a big command, and takes the rest in blocks of huge pages:
// malloc's memory for them would be fresh at every conversion, and fault in 4 KiB at a
// time.
constexpr std::size_t largest_small_block_size = std::size_t{64} << 10;
constexpr std::size_t large_block_size = std::size_t{2} << 20;

std::size_t next_block_size(std::size_t last) noexcept
{
    return last < largest_small_block_size ? std::min(2 * last, largest_small_block_size) : large_block_size;
}

} // namespace

std::string_view TextStore::keep(std::string_view text)
{
    if (text.empty()) {
        return {};
    }
    if (blocks_.empty() && text.size() <= inline_size - first_used_) {
        char* const start = first_block_.data() + first_used_;
        std::copy(text.begin(), text.end(), start);
        first_used_ += text.size();
        return {start, text.size()};
    }
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        // A new block when the last one cannot take the text, as large as the text when
        // that is larger; the rest of the last block stays unused.
        const std::size_t size = next_block_size(blocks_.empty() ? inline_size : blocks_.back().capacity());
        LargeVector<char> block;
        block.reserve(std::max(size, text.size()));
        blocks_.push_back(std::move(block));
    }
    LargeVector<char>& block = blocks_.back();
    const std::size_t start = block.size();
    block.append(text.data(), text.size());
    return {block.data() + start, text.size()};
}

} // namespace conversion
