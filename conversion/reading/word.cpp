/*
 * Cuts, queries and joins shell words, each a text view plus a flat list of parts located by
 * offsets into it. Cutting and joining must shift those offsets along with the text. The queries
 * scan the flat list, so a piece nested in a variable's default is found like any other. A cut
 * still views the original characters, while a builder owns its text and hands out views of it.
 */
#include "reading/word.h"

#include <algorithm>

namespace conversion {

Word Word::part(std::size_t pos, std::size_t count) const
{
    Word result;
    result.text = text.substr(pos, count);
    result.built = built;
    // Taken from the clipped text, so a count of npos cannot overflow; a pos past the text's end
    // has already thrown in substr.
    const std::size_t end = pos + result.text.size();
    // A part wholly inside comes along with its default; a single-quoted part cut by an end
    // keeps what lies inside; any other cut part becomes plain text, but a cut variable's
    // default may still hold parts that lie inside.
    for (std::size_t i = 0; i < parts.size();) {
        const WordPart& part = parts[i];
        if (part.offset >= pos && part.end() <= end) {
            for (std::size_t j = i; j <= i + part.inner; ++j) {
                WordPart moved = parts[j];
                moved.offset -= pos;
                result.parts.push_back(moved);
            }
            // Steps over the nested parts just copied, which would otherwise be added twice.
            i += 1 + part.inner;
            continue;
        }
        if (part.kind == PartKind::SingleQuoted && part.offset < end && part.end() > pos) {
            // Quotes covering 2 to 8, cut by part(4, 2), give offset 0 and length 2.
            const std::size_t from = std::max(part.offset, pos);
            result.parts.push_back(
                {.kind = PartKind::SingleQuoted, .offset = from - pos, .length = std::min(part.end(), end) - from});
        }
        ++i;
    }
    return result;
}

std::vector<Substitution> Word::substitutions() const
{
    std::vector<Substitution> found;
    for (const WordPart& part : parts) {
        if (part.kind == PartKind::Substitution) {
            found.push_back({part.offset, part.length, part.current_directory});
        }
    }
    return found;
}

bool Word::computed_by_shell() const noexcept
{
    return std::ranges::any_of(
        parts, [](const WordPart& p) { return p.kind == PartKind::Substitution && !p.current_directory; });
}

bool Word::literal_dollar_at(std::size_t offset) const noexcept
{
    // The bounds test comes first, so an offset past the end gives false.
    return offset < text.size() && text[offset] == '$' && std::ranges::any_of(parts, [&](const WordPart& p) {
               return p.kind == PartKind::SingleQuoted && p.offset <= offset && offset < p.end();
           });
}

bool Word::has_literal_dollar() const noexcept
{
    return std::ranges::any_of(parts, [&](const WordPart& p) {
        return p.kind == PartKind::SingleQuoted && text.substr(p.offset, p.length).find('$') != std::string_view::npos;
    });
}

bool Word::has_home_tilde() const noexcept
{
    return std::ranges::any_of(parts, [](const WordPart& p) { return p.kind == PartKind::HomeTilde; });
}

void Word::forget_home_tildes() noexcept
{
    std::erase_if(parts, [](const WordPart& p) { return p.kind == PartKind::HomeTilde; });
}

void WordBuilder::append(const Word& part)
{
    // Measured before the text grows: after "ab", a part at offset 0 moves to 2.
    const std::size_t shift = text_.size();
    for (WordPart moved : part.parts) {
        moved.offset += shift;
        parts_.push_back(moved);
    }
    text_.append(part.text);
}

void WordBuilder::append_text(std::string_view text)
{
    text_.append(text);
}

Word WordBuilder::word() const
{
    return Word{text_, parts_, true};
}

} // namespace conversion
