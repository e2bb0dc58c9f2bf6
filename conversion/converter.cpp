#include "converter.h"

#include "compose_writer.h"
#include "conversion_error.h"
#include "run_command_reader.h"
#include "utf8.h"

namespace conversion {

namespace {

// The name part of an image reference: everything before the first ':'. A registry
// with a port (registry:5000/app) is cut there too, and yields the registry's host.
std::string_view name_part(std::string_view image) noexcept
{
    return image.substr(0, image.find(':'));
}

// Maps every code point of text through keep(c); a code point it refuses becomes '-'.
// Most image names are ASCII, mapped in place in a copy of the text; from the first other
// byte on, the rest is decoded.
template <typename Keep> std::string map_code_points(std::string_view text, Keep keep)
{
    std::string out(text);
    std::size_t pos = 0;
    for (; pos < out.size() && static_cast<unsigned char>(out[pos]) < 0x80U; ++pos) {
        if (!keep(out[pos])) {
            out[pos] = '-';
        }
    }
    if (pos == out.size()) {
        return out;
    }
    out.resize(pos);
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

bool is_ascii_alnum(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

std::string generate_service_name(std::string_view image)
{
    // Compose service names: [a-zA-Z0-9._-]+
    return map_code_points(name_part(image),
                           [](char c) { return is_ascii_alnum(c) || c == '.' || c == '_' || c == '-'; });
}

std::string generate_project_name(std::string_view image)
{
    // Compose project names: ^[a-z0-9][a-z0-9_-]*$
    std::string name =
        map_code_points(name_part(image), [](char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; });
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    name.erase(0, name.find_first_not_of("-_"));
    return name;
}

std::string parse_docker_run(std::string docker_run)
{
    const RunCommand command(std::move(docker_run));
    const RunParameters& params = command.parameters();
    const std::string service_name = generate_service_name(params.image);
    const std::string project_name = generate_project_name(params.image);
    if (service_name.empty() || project_name.empty()) {
        throw ConversionError(ConversionError::Reason::NoName);
    }
    return write_compose(params, service_name, project_name);
}

} // namespace conversion
