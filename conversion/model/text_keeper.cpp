#include "model/text_keeper.h"

#include "model/compose_values.h"

#include <algorithm>

namespace conversion {

TextKeeper::TextKeeper(std::string text) : text_(std::move(text)) {}

Text TextKeeper::keep(std::string_view text)
{
    if (made_.empty() || made_.back().capacity() - made_.back().size() < text.size()) {
        made_.emplace_back().reserve(std::max(block_size, text.size()));
    }
    std::vector<char>& block = made_.back();
    const std::size_t start = block.size();
    block.insert(block.end(), text.begin(), text.end());
    return {block.data() + start, text.size()};
}

Text TextKeeper::keep(const Word& value)
{
    if (needs_compose_rewrite(value)) {
        return keep(compose_value(value, variables_.empty() ? nullptr : &variables_));
    }
    return value.built ? keep(value.text) : value.text;
}

Text TextKeeper::keep_as_written(std::string_view key, const Word& word)
{
    return word.built ? keep(key) : key;
}

} // namespace conversion
