/*
 * Cuts words into parts and joins parts into new words while the marks stay with their characters.
 * Marks are offsets into the text, so part subtracts the start of the cut and append adds the
 * length built so far. Both keep the ascending order that the binary searches in part depend on.
 */
#include "reading/word.h"

#include <algorithm>

namespace conversion {

Word Word::part(std::size_t pos, std::size_t count) const
{
    Word result;
    result.text = text.substr(pos, count);
    result.built = built;
    // Taken from the cut text, as count may be npos or reach past the end. A pos equal to the size
    // gives an empty part, a larger one makes substr throw.
    const std::size_t end = pos + result.text.size();
    // The offsets are in ascending order: the part's are one run of them.
    const auto first = std::ranges::lower_bound(literal_dollars, pos);
    const auto last = std::ranges::lower_bound(first, literal_dollars.end(), end);
    for (auto offset = first; offset != last; ++offset) {
        result.literal_dollars.push_back(*offset - pos);
    }
    const auto first_tilde = std::ranges::lower_bound(home_tildes, pos);
    for (auto offset = first_tilde; offset != home_tildes.end() && *offset < end; ++offset) {
        result.home_tildes.push_back(*offset - pos);
    }
    // Substitutions are in ascending order of offset too.
    const auto first_substitution = std::ranges::lower_bound(substitutions, pos, {}, &Substitution::offset);
    for (auto substitution = first_substitution; substitution != substitutions.end() && substitution->offset < end;
         ++substitution) {
        // A substitution that the cut splits is left out, as its length would run past the part.
        if (substitution->offset + substitution->length <= end) {
            result.substitutions.push_back(
                {substitution->offset - pos, substitution->length, substitution->current_directory});
        }
    }
    return result;
}

bool Word::computed_by_shell() const noexcept
{
    return std::ranges::any_of(substitutions, [](const Substitution& s) { return !s.current_directory; });
}

void WordBuilder::append(const Word& part)
{
    // Measured before the text is appended: with "ab" built, a mark at 1 moves to 3.
    const std::size_t shift = text_.size();
    for (const std::size_t offset : part.literal_dollars) {
        literal_dollars_.push_back(shift + offset);
    }
    for (const std::size_t offset : part.home_tildes) {
        home_tildes_.push_back(shift + offset);
    }
    for (const Substitution& substitution : part.substitutions) {
        substitutions_.push_back({shift + substitution.offset, substitution.length, substitution.current_directory});
    }
    text_.append(part.text);
}

void WordBuilder::append_text(std::string_view text)
{
    text_.append(text);
}

Word WordBuilder::word() const
{
    // The marks are copied, the text is only a view of text_.
    return Word{text_, literal_dollars_, substitutions_, home_tildes_, true};
}

} // namespace conversion
