#include "model/image_reference.h"

#include "ascii.h"
#include "messages.h"
#include "utf8.h"
#include "white_space.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace conversion {

namespace {

bool is_lower_alnum(char c)
{
    return ascii::is_digit(c) || (c >= 'a' && c <= 'z');
}

bool is_upper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool is_word_character(char c)
{
    return ascii::is_alnum(c) || c == '_';
}

bool is_lower_hex(char c)
{
    return ascii::is_digit(c) || (c >= 'a' && c <= 'f');
}

// Calls visit(part) for each part of text between the separator characters.
template <typename Visit> bool all_parts(std::string_view text, char separator, Visit visit)
{
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        if (!visit(text.substr(start, end - start))) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

// [a-z0-9]+ ( ("." | "_" | "__" | "-"+) [a-z0-9]+ )*
bool is_path_component(std::string_view text)
{
    std::size_t i = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < text.size() && is_lower_alnum(text[i])) {
            ++i;
        }
        if (i == start) {
            return false;
        }
        if (i == text.size()) {
            return true;
        }
        if (text[i] == '.') {
            ++i;
        } else if (text[i] == '_') {
            i += text.substr(i).starts_with("__") ? 2U : 1U;
        } else if (text[i] == '-') {
            while (i < text.size() && text[i] == '-') {
                ++i;
            }
        } else {
            return false;
        }
    }
}

// path-component ( "/" path-component )*
bool is_path(std::string_view text)
{
    return all_parts(text, '/', is_path_component);
}

// [a-zA-Z0-9] | [a-zA-Z0-9][a-zA-Z0-9-]*[a-zA-Z0-9]
bool is_domain_component(std::string_view text)
{
    return !text.empty() && ascii::is_alnum(text.front()) && ascii::is_alnum(text.back()) &&
           std::ranges::all_of(text, [](char c) { return ascii::is_alnum(c) || c == '-'; });
}

// A host name, an IPv4 address or "[" IPv6 "]", with an optional ":" port.
bool is_domain(std::string_view text)
{
    std::string_view port;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close == 1 ||
            !std::ranges::all_of(text.substr(1, close - 1),
                                 [](char c) { return ascii::hex_value(c) >= 0 || c == ':'; })) {
            return false;
        }
        port = text.substr(close + 1);
    } else {
        const std::size_t colon = text.find(':');
        if (!all_parts(text.substr(0, colon), '.', is_domain_component)) {
            return false;
        }
        port = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    return port.empty() || (port.front() == ':' && ascii::is_digits(port.substr(1)));
}

// [A-Za-z0-9_][A-Za-z0-9_.-]{0,127}
bool is_tag(std::string_view text)
{
    return !text.empty() && text.size() <= 128 && is_word_character(text.front()) &&
           std::ranges::all_of(text, [](char c) { return is_word_character(c) || c == '.' || c == '-'; });
}

// An algorithm docker knows, with the lower-case hex digits of its length:
// [A-Za-z][A-Za-z0-9]*([-_+.][A-Za-z][A-Za-z0-9]*)* ":" [0-9a-fA-F]{32,} by the grammar,
// and then sha256, sha384 or sha512 for the digest package.
bool is_digest(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view algorithm = text.substr(0, colon);
    const std::string_view encoded = text.substr(colon + 1);
    std::size_t length = 0;
    if (algorithm == "sha256") {
        length = 64;
    } else if (algorithm == "sha384") {
        length = 96;
    } else if (algorithm == "sha512") {
        length = 128;
    }
    return length != 0 && encoded.size() == length && std::ranges::all_of(encoded, is_lower_hex);
}

// The end of the variable, substitution or placeholder that starts at text[i], or i when
// none starts there: ${...}, $NAME, $1, $(...), `...`, %NAME% and <placeholder>.
std::size_t hole_end(std::string_view text, std::size_t i)
{
    const auto closing = [&](char open, char close) {
        int depth = 0;
        for (std::size_t j = i + 1; j < text.size(); ++j) {
            depth += text[j] == open ? 1 : (text[j] == close ? -1 : 0);
            if (depth == 0) {
                return j + 1;
            }
        }
        return text.size();
    };
    const auto name_end = [&](std::size_t from) {
        while (from < text.size() && is_word_character(text[from])) {
            ++from;
        }
        return from;
    };
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (text[i]) {
    case '$':
        if (next == '{') {
            return closing('{', '}');
        }
        if (next == '(') {
            return closing('(', ')');
        }
        return is_word_character(next) ? name_end(i + 1) : i;
    case '`': {
        const std::size_t close = text.find('`', i + 1);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    case '%': {
        const std::size_t end = name_end(i + 1);
        return end > i + 1 && end < text.size() && text[end] == '%' ? end + 1 : i;
    }
    case '<': {
        const bool starts = is_word_character(next) || next == '/' || static_cast<unsigned char>(next) >= 0x80U;
        const std::size_t close = text.find_first_of("<>", i + 1);
        return starts && close != std::string_view::npos && text[close] == '>' && text[close - 1] != ' ' ? close + 1
                                                                                                         : i;
    }
    default:
        return i;
    }
}

// The image as the grammar reads it: each hole is "0", which fits wherever a letter, a
// digit or a port may stand, and "$$" is one '$'. `holes` holds where the holes are.
struct Checked
{
    std::string text;
    std::vector<std::size_t> holes;
    std::vector<std::pair<std::size_t, std::size_t>> spans; // of the holes in the image

    explicit Checked(std::string_view image)
    {
        for (std::size_t i = 0; i < image.size();) {
            if (image.substr(i).starts_with("$$")) {
                text.push_back('$');
                i += 2;
                continue;
            }
            const std::size_t end = hole_end(image, i);
            if (end > i) {
                holes.push_back(text.size());
                spans.emplace_back(i, end);
                text.push_back('0');
                i = end;
            } else {
                text.push_back(image[i++]);
            }
        }
    }

    [[nodiscard]] bool hole_within(std::size_t from, std::size_t to) const
    {
        return std::ranges::any_of(holes, [&](std::size_t at) { return at >= from && at < to; });
    }
};

// The code point at text[pos], for a message: as it is, or as U+XXXX when it shows no
// mark of its own.
std::string character_at(std::string_view text, std::size_t pos)
{
    const utf8::Decoded d = utf8::decode(text, pos);
    const std::string_view character = text.substr(pos, d.length);
    if (on_one_line(character) == character) {
        return std::string(character);
    }
    const char32_t c = d.code_point;
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string code = "U+";
    for (int shift = c > 0xFFFFU ? 20 : 12; shift >= 0; shift -= 4) {
        code.push_back(digits[(c >> static_cast<unsigned>(shift)) & 0xFU]);
    }
    return code;
}

bool is_reference_character(char c)
{
    return ascii::is_alnum(c) || std::string_view("._-/:@+[]").find(c) != std::string_view::npos;
}

// The faults the text shows as a whole: nothing, a blank, a scheme such as https://.
std::optional<ReferenceCheck> whole_text_fault(std::string_view text)
{
    if (text.empty()) {
        return ReferenceCheck{ReferenceFault::Empty, {}};
    }
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded d = utf8::decode(text, pos);
        if (d.valid && is_white_space(d.code_point)) {
            return ReferenceCheck{ReferenceFault::Blank, {}};
        }
        pos += d.length;
    }
    if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos && scheme > 0 &&
                                                     ascii::is_letter(text.front()) &&
                                                     std::ranges::all_of(text.substr(0, scheme), ascii::is_alnum)) {
        return ReferenceCheck{ReferenceFault::Scheme, std::string(text.substr(0, scheme + 3))};
    }
    return std::nullopt;
}

// A reference cut into the pieces docker reads: [registry/]path[:tag][@digest].
struct ReferenceParts
{
    bool has_registry = false;
    std::string_view remote; // the path after the registry, up to its first ':'
    std::size_t at = std::string_view::npos;
    bool has_tag = false;
    std::string_view name; // up to the tag or digest
    std::string_view tag;
};

ReferenceParts parts_of(std::string_view text)
{
    ReferenceParts parts;
    // docker takes the first part for the registry only when it is localhost, holds a
    // '.' or ':', or has capitals; the path after it must be lower case.
    const std::size_t slash = text.find('/');
    const std::string_view first = text.substr(0, slash);
    parts.has_registry = slash != std::string_view::npos &&
                         (first == "localhost" || first.find_first_of(".:") != std::string_view::npos ||
                          std::ranges::any_of(first, is_upper));
    const std::string_view after_registry = parts.has_registry ? text.substr(slash + 1) : text;
    parts.remote = after_registry.substr(0, after_registry.find(':'));

    parts.at = text.find('@');
    const std::string_view name_and_tag = text.substr(0, parts.at);
    const std::size_t colon = name_and_tag.rfind(':');
    const std::size_t last_slash = name_and_tag.rfind('/');
    parts.has_tag = colon != std::string_view::npos && (last_slash == std::string_view::npos || colon > last_slash);
    parts.name = parts.has_tag ? name_and_tag.substr(0, colon) : name_and_tag;
    parts.tag = parts.has_tag ? name_and_tag.substr(colon + 1) : std::string_view();
    return parts;
}

// The checks of the name, its tag and digest, once the text is known to hold only the
// characters a reference may.
ReferenceCheck check_name(const Checked& checked, const ReferenceParts& parts)
{
    const std::string_view text = checked.text;
    const std::string_view name = parts.name;
    if (name.empty()) {
        return {ReferenceFault::Empty, {}};
    }
    const bool has_registry = parts.has_registry;
    const std::size_t name_slash = name.find('/');
    const std::string_view registry = has_registry ? name.substr(0, name_slash) : std::string_view();
    const std::string_view path = has_registry ? name.substr(name_slash + 1) : name;
    const auto valid_name = [&](std::string_view whole, std::string_view in_path) {
        return is_path(whole) || (has_registry && is_domain(registry) && is_path(in_path));
    };
    if (!valid_name(name, path)) {
        std::string lower(name);
        std::ranges::transform(lower, lower.begin(), ascii::to_lower);
        if (valid_name(lower, std::string_view(lower).substr(has_registry ? name_slash + 1 : 0))) {
            return {ReferenceFault::Capitals, std::string(parts.remote)};
        }
        if (path.find(':') != std::string_view::npos) {
            return {ReferenceFault::Colon, {}};
        }
        if (has_registry && !is_domain(registry) && is_path(path)) {
            return {ReferenceFault::Domain, on_one_line(registry)};
        }
        return {ReferenceFault::Separators, {}};
    }
    if (parts.has_tag && !is_tag(parts.tag)) {
        return {ReferenceFault::Tag, std::string(parts.tag)};
    }
    if (parts.at != std::string_view::npos && !checked.hole_within(parts.at, text.size()) &&
        !is_digest(text.substr(parts.at + 1))) {
        return {ReferenceFault::Digest, {}};
    }
    // docker's own path of a short name is library/NAME.
    constexpr std::string_view official = "library/";
    const std::size_t path_length = has_registry && is_domain(registry)        ? path.size()
                                    : name.find('/') == std::string_view::npos ? official.size() + name.size()
                                                                               : name.size();
    if (path_length > 255) {
        return {ReferenceFault::TooLong, {}};
    }
    return {};
}

ReferenceCheck check(const Checked& checked)
{
    const std::string_view text = checked.text;
    if (std::optional<ReferenceCheck> fault = whole_text_fault(text)) {
        return *fault;
    }
    // An image id: 64 hex digits, or a digest alone.
    if ((text.size() == 64 && std::ranges::all_of(text, is_lower_hex)) || is_digest(text)) {
        return {};
    }
    const ReferenceParts parts = parts_of(text);
    if (std::ranges::any_of(parts.remote, is_upper)) {
        return {ReferenceFault::Capitals, std::string(parts.remote)};
    }
    if (parts.has_tag && parts.tag.empty()) {
        return {ReferenceFault::TrailingColon, {}};
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_reference_character(text[i])) {
            return {ReferenceFault::Character, character_at(text, i)};
        }
    }
    return check_name(checked, parts);
}

// The image with the letters outside its holes in lower case, up to its tag or digest.
std::string in_lower_case(std::string_view image, const Checked& checked)
{
    std::string lower(image);
    const std::size_t last_slash = lower.rfind('/');
    std::size_t span = 0;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (span < checked.spans.size() && i == checked.spans[span].first) {
            i = checked.spans[span++].second - 1;
            continue;
        }
        if (lower[i] == '@' || (lower[i] == ':' && (last_slash == std::string::npos || i > last_slash))) {
            break;
        }
        lower[i] = ascii::to_lower(lower[i]);
    }
    return lower;
}

// The image as it was probably meant, where one edit mends it plainly; empty otherwise.
std::string mended(std::string_view image, const ReferenceCheck& found, const Checked& checked)
{
    std::string mend;
    switch (found.fault) {
    case ReferenceFault::Capitals:
        mend = in_lower_case(image, checked);
        break;
    case ReferenceFault::Scheme:
        if (const std::size_t scheme = image.find("://"); scheme != std::string_view::npos) {
            mend = image.substr(scheme + 3);
        }
        break;
    case ReferenceFault::TrailingColon:
        if (image.ends_with(':')) {
            mend = image.substr(0, image.size() - 1);
        }
        break;
    default:
        break;
    }
    return !mend.empty() && check_image_reference(mend).fault == ReferenceFault::None ? mend : std::string();
}

} // namespace

ReferenceCheck check_image_reference(std::string_view image)
{
    return check(Checked(image));
}

std::string refused_image_notice(std::string_view image, std::string_view as_typed)
{
    const ReferenceCheck found = check(Checked(image));
    if (found.fault == ReferenceFault::None) {
        return {};
    }
    return messages::refused_image(as_typed, found, mended(as_typed, found, Checked(as_typed)));
}

} // namespace conversion
