#include "writing/compose_names.h"

#include "ascii.h"
#include "utf8.h"

#include <algorithm>

namespace conversion {

namespace {

// The name part of an image reference: everything before the first ':'. A registry
// with a port (registry:5000/app) is cut there too, and yields the registry's host.
std::string_view name_part(std::string_view image)
{
    return image.substr(0, image.find(':'));
}

// Maps every character of text through keep(c); a character it refuses, and every
// character outside ASCII, becomes one '-'.
template <typename Keep> std::string map_characters(std::string_view text, Keep keep)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80U) {
            out.push_back(keep(c) ? c : '-');
            ++pos;
        } else {
            out.push_back('-');
            pos += utf8::decode(text, pos).length;
        }
    }
    return out;
}

} // namespace

std::string compose_key_from(std::string_view text)
{
    return map_characters(text, [](char c) { return ascii::is_alnum(c) || c == '.' || c == '_' || c == '-'; });
}

std::string generate_service_name(std::string_view image)
{
    return compose_key_from(name_part(image));
}

std::string generate_project_name(std::string_view image)
{
    // Compose project names: ^[a-z0-9][a-z0-9_-]*$
    std::string name =
        map_characters(name_part(image), [](char c) { return ascii::is_alnum(c) || c == '_' || c == '-'; });
    std::ranges::transform(name, name.begin(), ascii::to_lower);
    name.erase(0, name.find_first_not_of("-_"));
    return name;
}

std::string UniqueNames::claim(const std::string& name)
{
    if (taken_.insert(name).second) {
        return name;
    }
    // Each name remembers where its suffixes stand, so that many runs of one image do not
    // try every suffix again.
    int& suffix = next_suffix_.try_emplace(name, 2).first->second;
    std::string numbered = name + "-" + std::to_string(suffix++);
    while (!taken_.insert(numbered).second) {
        numbered = name + "-" + std::to_string(suffix++);
    }
    return numbered;
}

} // namespace conversion
