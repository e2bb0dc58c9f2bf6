#pragma once

#include "model/compose_values.h"
#include "model/container.h"
#include "reading/word.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace conversion {

// The command text and every text made while reading it; the model's views point into
// these, so their owner can be neither copied nor moved.
class TextKeeper
{
public:
    TextKeeper(std::string text, ValueForm form);
    TextKeeper(const TextKeeper&) = delete;
    TextKeeper& operator=(const TextKeeper&) = delete;
    TextKeeper(TextKeeper&&) = delete;
    TextKeeper& operator=(TextKeeper&&) = delete;
    ~TextKeeper() = default;

    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    // A copy of a text that outlives the reading.
    Text keep(std::string text);
    // A value of the command that outlives the reading, in the form Compose must read:
    // a view into the command text where that holds it as it is.
    Text keep(const Word& value);
    // A value in the form Compose must read, written with the given variables.
    [[nodiscard]] std::string written(const Word& value, const ShellVariables* variables) const;
    // A key (of a log option, a variable, a label) as written: Compose fills in no keys.
    Text keep_as_written(std::string_view key, const Word& word);

    // The variables the text has set so far, which values are written with.
    ShellVariables& variables() noexcept { return variables_; }
    // Those of them the text exported, which docker passes on (-e NAME).
    std::unordered_set<std::string>& exported() noexcept { return exported_; }

private:
    std::string text_;
    ValueForm form_;
    ShellVariables variables_;
    std::unordered_set<std::string> exported_;
    std::deque<std::string> made_; // a deque never moves what it holds
};

} // namespace conversion
