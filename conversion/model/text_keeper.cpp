/*
 * Hands out views that outlive the reading: into the command text where a value stands there
 * unchanged, otherwise into a stored copy.
 */
#include "model/text_keeper.h"

#include "model/compose_values.h"

namespace conversion {

TextKeeper::TextKeeper(std::string text) : text_(std::move(text)) {}

Text TextKeeper::keep(std::string text)
{
    return made_.emplace_back(std::move(text));
}

Text TextKeeper::keep(const Word& value)
{
    if (needs_compose_rewrite(value)) {
        return keep(compose_value(value, variables_.empty() ? nullptr : &variables_));
    }
    // A `built` text is copied, since its view need not point into the command text.
    return value.built ? keep(std::string(value.text)) : value.text;
}

Text TextKeeper::keep_as_written(std::string_view key, const Word& word)
{
    return word.built ? keep(std::string(key)) : key;
}

} // namespace conversion
