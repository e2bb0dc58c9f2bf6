#include "converter.h"

#include "compose_writer.h"
#include "conversion_error.h"
#include "run_command_reader.h"
#include "utf8.h"
#include "white_space.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace conversion {

namespace {

// The name part of an image reference: everything before the first ':'. A registry
// with a port (registry:5000/app) is cut there too, and yields the registry's host.
std::string_view name_part(std::string_view image)
{
    return image.substr(0, image.find(':'));
}

bool is_ascii_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_service_name_character(char c)
{
    return is_ascii_alnum(c) || c == '.' || c == '_' || c == '-';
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

// Compose service names: [a-zA-Z0-9._-]+
std::string service_name_from(std::string_view text)
{
    return map_characters(text, is_service_name_character);
}

// The names of the services of a full conversion: each from its image, and where two
// would be the same, the later one takes its container's name, or else the first free
// name with a suffix -2, -3, and so on.
std::vector<std::string> service_names(const std::vector<ServiceParameters>& services)
{
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> next_suffix; // by the name a suffix is added to
    for (const ServiceParameters& service : services) {
        std::string name = generate_service_name(service.run.image);
        if (name.empty()) {
            throw ConversionError(ConversionError::Reason::NoName);
        }
        if (taken.contains(name)) {
            const auto container = service.more.settings.find("container_name");
            std::string from_container =
                container == service.more.settings.end() ? std::string() : service_name_from(container->second.text);
            if (!from_container.empty() && !taken.contains(from_container)) {
                name = std::move(from_container);
            } else {
                int& suffix = next_suffix.try_emplace(name, 2).first->second;
                std::string numbered = name + "-" + std::to_string(suffix++);
                while (taken.contains(numbered)) {
                    numbered = name + "-" + std::to_string(suffix++);
                }
                name = std::move(numbered);
            }
        }
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

std::string convert_all_options(std::string docker_run)
{
    const RunCommands commands(std::move(docker_run));
    const std::vector<ServiceParameters>& services = commands.services();
    ComposeProject project;
    project.name = generate_project_name(services.front().run.image);
    if (project.name.empty()) {
        throw ConversionError(ConversionError::Reason::NoName);
    }
    std::vector<std::string> names = service_names(services);
    for (std::size_t i = 0; i < services.size(); ++i) {
        project.services.push_back({std::move(names[i]), &services[i].run, &services[i].more});
    }
    project.created_networks = commands.created_networks();
    project.created_volumes = commands.created_volumes();
    return write_compose(project);
}

} // namespace

std::string generate_service_name(std::string_view image)
{
    return service_name_from(name_part(image));
}

std::string generate_project_name(std::string_view image)
{
    // Compose project names: ^[a-z0-9][a-z0-9_-]*$
    std::string name =
        map_characters(name_part(image), [](char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; });
    std::ranges::transform(name, name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    name.erase(0, name.find_first_not_of("-_"));
    return name;
}

std::string parse_docker_run(std::string docker_run, ConversionOptions options)
{
    if (options.all_options) {
        return convert_all_options(std::move(docker_run));
    }
    const RunCommand command(std::move(docker_run));
    const RunParameters& params = command.parameters();
    const std::string service_name = generate_service_name(params.image);
    const std::string project_name = generate_project_name(params.image);
    if (service_name.empty() || project_name.empty()) {
        throw ConversionError(ConversionError::Reason::NoName);
    }
    return write_compose(params, service_name, project_name);
}

Conversion convert(std::string text, ConversionOptions options)
{
    trim_white_space_in_place(text);
    Conversion result;
    if (!options.all_options) {
        // The other docker runs of the text, which the ordinary file leaves out.
        try {
            const RunCommands commands(text);
            if (const std::size_t others = commands.services().size() - 1; others > 0) {
                result.notices.push_back("Текстът съдържа още " + std::to_string(others) +
                                         " команди docker run. Отметнете „Всички опции“, за да ги пренесете.");
            }
        } catch (const ConversionError&) {
        }
    }
    result.compose = parse_docker_run(std::move(text), options);
    return result;
}

} // namespace conversion
