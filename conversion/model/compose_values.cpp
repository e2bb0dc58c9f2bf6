/*
 * Works on the source part of a volume: replaces a leading current directory with a dot, cuts the
 * source off the whole value, and tells a volume name from a path.
 */
#include "model/compose_values.h"

#include "ascii.h"

#include <algorithm>

namespace conversion {

Word with_current_directory_as_dot(const Word& source, WordBuilder& builder)
{
    const std::string_view text = source.text;
    std::size_t length = 0;
    const auto first = std::ranges::find(source.parts, PartKind::Substitution, &WordPart::kind);
    if (first != source.parts.end() && first->offset == 0) {
        if (first->current_directory) {
            length = first->length; // $(pwd), `pwd`
        }
    } else if (!source.literal_dollar_at(0)) {
        for (const std::string_view form : {"$PWD", "${PWD}", "$pwd", "${pwd}"}) {
            if (text.starts_with(form)) {
                length = form.size();
            }
        }
    }
    if (ascii::starts_with_ignoring_case(text, "%cd%")) {
        length = 4;
    }
    // The form must end at a separator or at the end of the text: $PWD/data gives length 4 and
    // becomes ./data, while $PWDATA is another variable and comes back unchanged.
    const bool ends_there =
        length == text.size() || (length > 0 && std::string_view("/\\:").find(text[length]) != std::string_view::npos);
    if (length == 0 || !ends_there) {
        return source;
    }
    builder.append_text(".");
    builder.append(source.part(length));
    return builder.word();
}

std::string_view volume_source(std::string_view volume)
{
    std::size_t from = 0;
    if (volume.size() >= 3 && ascii::is_letter(volume[0]) && volume[1] == ':' &&
        (volume[2] == '\\' || volume[2] == '/')) {
        from = 2; // a Windows drive letter
    }
    // C:\data:/app is searched from index 2, so the colon at 7 ends the source C:\data; from 0 it
    // would be only C. Without a colon the result is empty.
    const std::size_t colon = volume.find(':', from);
    return colon == std::string_view::npos ? std::string_view() : volume.substr(0, colon);
}

bool is_volume_name(std::string_view source)
{
    if (source.empty() || !ascii::is_alnum(source.front())) {
        return false; // a path (/, ., ~, \\), a variable, or nothing
    }
    if (source.size() >= 2 && source[1] == ':') {
        return false; // a Windows drive
    }
    // my_data-1 passes; data/sub fails at the slash.
    return std::ranges::all_of(source, [](char c) { return ascii::is_alnum(c) || c == '_' || c == '.' || c == '-'; });
}

} // namespace conversion
