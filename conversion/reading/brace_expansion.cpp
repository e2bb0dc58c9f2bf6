#include "reading/brace_expansion.h"

#include "ascii.h"

#include <algorithm>
#include <optional>
#include <string>

namespace conversion {

namespace {

// A piece of an expanded word: a part of the original word, or a text that a sequence
// expression made (its index in Expansion::made).
struct Piece
{
    std::size_t begin;
    std::size_t end;
    std::size_t made = std::string::npos;
};

using Pieces = std::vector<Piece>;

// A sequence expression's texts: {1..5}, {05..1..2}, {a..e}. Nothing when the body is not
// one, or it would give more than limit texts.
std::optional<std::vector<std::string>> sequence(std::string_view body, std::size_t limit)
{
    const std::size_t dots = body.find("..");
    if (dots == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view first = body.substr(0, dots);
    std::string_view last = body.substr(dots + 2);
    std::string_view step_text;
    if (const std::size_t more = last.find(".."); more != std::string_view::npos) {
        step_text = last.substr(more + 2);
        last = last.substr(0, more);
    }
    // Numbers of at most nine digits, so that no arithmetic here overflows.
    const auto number = [](std::string_view text) -> std::optional<long long> {
        const bool negative = text.starts_with('-');
        const std::string_view digits = negative || text.starts_with('+') ? text.substr(1) : text;
        if (!ascii::is_digits(digits) || digits.size() > 9) {
            return std::nullopt;
        }
        const long long value = std::stoll(std::string(digits));
        return negative ? -value : value;
    };
    long long step = 1;
    if (!step_text.empty()) {
        const std::optional<long long> given = number(step_text);
        if (!given) {
            return std::nullopt;
        }
        step = *given == 0 ? 1 : (*given < 0 ? -*given : *given);
    }
    const bool letters =
        first.size() == 1 && last.size() == 1 && ascii::is_letter(first[0]) && ascii::is_letter(last[0]);
    const std::optional<long long> from = letters ? first[0] : number(first);
    const std::optional<long long> to = letters ? last[0] : number(last);
    if (!from || !to) {
        return std::nullopt;
    }
    const long long span = *to >= *from ? *to - *from : *from - *to;
    if (static_cast<unsigned long long>(span / step) + 1 > limit) {
        return std::nullopt;
    }
    // A number written with a leading zero pads every number to the widest one given.
    const auto padded = [](std::string_view text) {
        const std::string_view digits = text.starts_with('-') || text.starts_with('+') ? text.substr(1) : text;
        return digits.size() > 1 && digits.front() == '0';
    };
    const std::size_t width = !letters && (padded(first) || padded(last)) ? std::max(first.size(), last.size()) : 0;
    std::vector<std::string> texts;
    const long long direction = *to >= *from ? step : -step;
    for (long long value = *from; direction > 0 ? value <= *to : value >= *to; value += direction) {
        if (letters) {
            texts.emplace_back(1, static_cast<char>(value));
            continue;
        }
        std::string text = std::to_string(value < 0 ? -value : value);
        const std::size_t sign = value < 0 ? 1 : 0;
        if (text.size() + sign < width) {
            text.insert(0, width - text.size() - sign, '0');
        }
        texts.push_back(value < 0 ? "-" + text : text);
    }
    return texts;
}

class Expansion
{
public:
    Expansion(const Word& word, std::span<const std::size_t> braces, std::size_t limit)
        : word_(word), braces_(braces), limit_(limit)
    {}

    // The expansions of word.text[begin, end), or nothing when they would be too many. Groups
    // nest, so this recurses, as deep as the word's braces nest: the reader expands no word
    // of more than a few hundred.
    // NOLINTNEXTLINE(misc-no-recursion)
    std::optional<std::vector<Pieces>> expand(std::size_t begin, std::size_t end)
    {
        // The first '{' whose group expands: bash passes over a '{' without a partner, and
        // a group with neither a ',' nor a sequence in it, such as {} or {a}.
        const auto first = std::ranges::lower_bound(braces_, begin);
        for (auto open = first; open != braces_.end() && *open < end; ++open) {
            if (word_.text[*open] != '{') {
                continue;
            }
            std::vector<std::size_t> commas;
            int depth = 0;
            for (auto mark = open + 1; mark != braces_.end() && *mark < end; ++mark) {
                const char c = word_.text[*mark];
                if (c == '{') {
                    ++depth;
                } else if (c == ',' && depth == 0) {
                    commas.push_back(*mark);
                } else if (c == '}' && depth-- == 0) {
                    std::optional<std::vector<Pieces>> alternatives = group(*open, commas, *mark);
                    if (!alternatives) {
                        break; // not a group that expands; look at the next '{'
                    }
                    return combine(*open, *alternatives, *mark, begin, end);
                }
            }
        }
        return std::vector<Pieces>{{Piece{begin, end}}};
    }

    [[nodiscard]] bool too_many() const noexcept { return too_many_; }
    [[nodiscard]] const std::vector<std::string>& made() const noexcept { return made_; }

private:
    // The alternatives of the group between open and close, each expanded, or nothing when
    // the group does not expand.
    // NOLINTNEXTLINE(misc-no-recursion)
    std::optional<std::vector<Pieces>> group(std::size_t open, const std::vector<std::size_t>& commas,
                                             std::size_t close)
    {
        std::vector<Pieces> alternatives;
        if (commas.empty()) {
            std::optional<std::vector<std::string>> texts =
                sequence(word_.text.substr(open + 1, close - open - 1), limit_);
            if (!texts) {
                return std::nullopt;
            }
            for (std::string& text : *texts) {
                made_.push_back(std::move(text));
                alternatives.push_back({Piece{0, 0, made_.size() - 1}});
            }
            return alternatives;
        }
        std::size_t start = open + 1;
        for (std::size_t i = 0; i <= commas.size(); ++i) {
            const std::size_t stop = i < commas.size() ? commas[i] : close;
            std::optional<std::vector<Pieces>> expanded = expand(start, stop);
            if (!expanded || !add(alternatives, std::move(*expanded))) {
                return fail();
            }
            start = stop + 1;
        }
        return alternatives;
    }

    // Text before the group, each alternative, and each expansion of the text after it.
    // NOLINTNEXTLINE(misc-no-recursion)
    std::optional<std::vector<Pieces>> combine(std::size_t open, const std::vector<Pieces>& alternatives,
                                               std::size_t close, std::size_t begin, std::size_t end)
    {
        std::optional<std::vector<Pieces>> after = expand(close + 1, end);
        if (!after || alternatives.size() * after->size() > limit_) {
            return fail();
        }
        std::vector<Pieces> results;
        for (const Pieces& alternative : alternatives) {
            for (const Pieces& rest : *after) {
                Pieces pieces{Piece{begin, open}};
                pieces.insert(pieces.end(), alternative.begin(), alternative.end());
                pieces.insert(pieces.end(), rest.begin(), rest.end());
                results.push_back(std::move(pieces));
            }
        }
        return results;
    }

    bool add(std::vector<Pieces>& to, std::vector<Pieces> more) const
    {
        if (to.size() + more.size() > limit_) {
            return false;
        }
        std::ranges::move(more, std::back_inserter(to));
        return true;
    }

    std::nullopt_t fail()
    {
        too_many_ = true;
        return std::nullopt;
    }

    const Word& word_;
    std::span<const std::size_t> braces_;
    std::size_t limit_;
    std::vector<std::string> made_;
    bool too_many_ = false;
};

} // namespace

std::optional<std::vector<WordBuilder>> expand_braces(const Word& word, std::span<const std::size_t> braces,
                                                      std::size_t limit, std::size_t max_bytes)
{
    Expansion expansion(word, braces, limit);
    const std::optional<std::vector<Pieces>> expanded = expansion.expand(0, word.text.size());
    if (!expanded || expansion.too_many() || (expanded->size() == 1 && expanded->front().size() == 1)) {
        return std::nullopt;
    }
    // The words' size is known before any is made: a few braces before a long text would
    // otherwise copy that text a thousand times.
    const auto length = [&](const Piece& piece) {
        return piece.made != std::string::npos ? expansion.made()[piece.made].size() : piece.end - piece.begin;
    };
    std::size_t bytes = 0;
    for (const Pieces& pieces : *expanded) {
        for (const Piece& piece : pieces) {
            bytes += length(piece);
        }
        if (bytes > max_bytes) {
            return std::nullopt;
        }
    }
    std::vector<WordBuilder> words;
    for (const Pieces& pieces : *expanded) {
        WordBuilder builder;
        for (const Piece& piece : pieces) {
            if (piece.made != std::string::npos) {
                builder.append_text(expansion.made()[piece.made]);
            } else {
                builder.append(word.part(piece.begin, piece.end - piece.begin));
            }
        }
        if (!builder.text().empty()) {
            words.push_back(std::move(builder));
        }
    }
    return words;
}

} // namespace conversion
