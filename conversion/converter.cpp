#include "converter.h"

#include "conversion_error.h"
#include "model/project_reader.h"
#include "notices.h"
#include "reading/command_line_reader.h"
#include "white_space.h"
#include "writing/compose_form.h"
#include "writing/compose_writer.h"

namespace conversion {

namespace {

// The names of the services of a full conversion: each from its container's --name (its
// value where the text set the variable it names, as in NAME=web ... --name $NAME), or else
// (also for a placeholder such as --name <container-name>) from its image; where two would
// be the same, the later one takes the first free name with a suffix -2, -3, and so on.
std::vector<std::string> service_names(const std::vector<Container>& containers)
{
    std::vector<std::string> names;
    UniqueNames taken;
    for (const Container& container : containers) {
        const Text typed = container.name.find('$') == Text::npos ? container.name : container.name_as_typed;
        std::string name = is_placeholder(typed) ? "" : compose_key_from(typed);
        if (name.empty()) {
            name = generate_service_name(container.image_as_typed);
        }
        if (name.empty()) {
            throw ConversionError(ConversionError::Reason::NoName);
        }
        names.push_back(taken.claim(name));
    }
    return names;
}

// What the ordinary file takes of a container: its image, ports, -v volumes, restart
// policy and logging.
Container ordinary_part(Container& container)
{
    Container ordinary;
    ordinary.image = container.image;
    ordinary.image_as_typed = container.image_as_typed;
    ordinary.ports = std::move(container.ports);
    ordinary.mounts = std::move(container.mounts);
    std::erase_if(ordinary.mounts, [](const Mount& mount) { return !mount.short_form; });
    ordinary.restart = container.restart;
    ordinary.logging = std::move(container.logging);
    return ordinary;
}

} // namespace

Conversion convert(std::string text, ConversionOptions options)
{
    trim_white_space_in_place(text);
    CommandText read(std::move(text), compose_form);
    Project& project = read.project();

    ComposeFile file;
    file.name = generate_project_name(project.containers.front().image_as_typed);
    if (file.name.empty()) {
        throw ConversionError(ConversionError::Reason::NoName);
    }
    Conversion result;
    if (options.all_options) {
        std::vector<std::string> names = service_names(project.containers);
        for (std::size_t i = 0; i < project.containers.size(); ++i) {
            file.services.push_back({std::move(names[i]), &project.containers[i]});
        }
        file.created_networks = project.networks;
        file.created_volumes = project.volumes;
        result.compose = write_compose(file);
        result.notices = gather_notices(project, file, result.compose, true);
    } else {
        const Container ordinary = ordinary_part(project.containers.front());
        std::string name = generate_service_name(ordinary.image_as_typed);
        if (name.empty()) {
            throw ConversionError(ConversionError::Reason::NoName);
        }
        file.services.push_back({std::move(name), &ordinary});
        result.compose = write_compose(file);
        result.notices = gather_notices(project, file, result.compose, false);
    }
    return result;
}

std::string parse_docker_run(std::string docker_run, ConversionOptions options)
{
    return convert(std::move(docker_run), options).compose;
}

} // namespace conversion
