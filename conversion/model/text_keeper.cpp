/*
 * Gives the words of a command a lasting text: a view into text_ where the value stands there
 * unchanged, otherwise a copy owned by made_.
 */
#include "model/text_keeper.h"

#include "model/compose_values.h"

namespace conversion {

TextKeeper::TextKeeper(std::string text, ValueForm form) : text_(std::move(text)), form_(form) {}

Text TextKeeper::keep(std::string text)
{
    return made_.emplace_back(std::move(text));
}

Text TextKeeper::keep(const Word& value)
{
    if (std::optional<std::string> form = form_(value, variables_.empty() ? nullptr : &variables_)) {
        // ${NAME} and the like are often their own Compose form: the command text holds it.
        if (!value.built && *form == value.text) {
            return value.text;
        }
        return keep(std::move(*form));
    }
    // Without a form the value is kept as it is; a built word's text is not part of text_, so it
    // needs a copy that outlives the word.
    return value.built ? keep(std::string(value.text)) : value.text;
}

std::string TextKeeper::written(const Word& value, const ShellVariables* variables) const
{
    std::optional<std::string> form = form_(value, variables);
    return form ? std::move(*form) : std::string(value.text);
}

Text TextKeeper::keep_as_written(std::string_view key, const Word& word)
{
    return word.built ? keep(std::string(key)) : key;
}

} // namespace conversion
