#include "converter.h"

#include "conversion_error.h"
#include "model/image_reference.h"
#include "model/project_reader.h"
#include "notices.h"
#include "reading/command_line_reader.h"
#include "reading/command_words.h"
#include "reading/wrong_paste.h"
#include "white_space.h"
#include "writing/compose_form.h"
#include "writing/compose_writer.h"

#include <unordered_set>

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

// What the ordinary file writes of the run the reading kept for it: its image, ports, -v
// volumes, restart policy and logging. The command after the image and the values the
// shell computes stay behind, for the notices alone.
Container ordinary_part(Container& container)
{
    Container ordinary;
    ordinary.image = container.image;
    ordinary.image_as_typed = container.image_as_typed;
    ordinary.ports = std::move(container.ports);
    ordinary.mounts = std::move(container.mounts);
    ordinary.restart = container.restart;
    ordinary.logging = std::move(container.logging);
    return ordinary;
}

// The first notices: what the text is, when it is a wrong paste that names no docker,
// podman, nerdctl or finch; else each image of the file that docker would refuse.
void name_wrong_paste(const std::optional<WrongPaste>& wrong_paste, CommandText& read, const ComposeFile& file,
                      std::vector<std::string>& notices)
{
    constexpr std::size_t most_images_named = 20;
    std::vector<std::string> first;
    if (wrong_paste && !names_a_program(read.texts().text())) {
        first.push_back(wrong_paste_sentence(*wrong_paste));
    } else {
        std::unordered_set<std::string_view> checked;
        for (const ComposeService& service : file.services) {
            const Container& container = *service.container;
            if (first.size() < most_images_named && checked.insert(container.image).second) {
                if (std::string notice = refused_image_notice(container.image, container.image_as_typed);
                    !notice.empty()) {
                    first.push_back(std::move(notice));
                }
            }
        }
    }
    notices.insert(notices.begin(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
}

// The conversion of the trimmed text.
Conversion convert_trimmed(std::string text, ConversionOptions options, const std::optional<WrongPaste>& wrong_paste)
{
    CommandText read(std::move(text), compose_form,
                     options.all_options ? CommandText::For::FullFile : CommandText::For::OrdinaryFile);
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
        name_wrong_paste(wrong_paste, read, file, result.notices);
    } else {
        const Container ordinary = ordinary_part(project.containers.front());
        std::string name = generate_service_name(ordinary.image_as_typed);
        if (name.empty()) {
            throw ConversionError(ConversionError::Reason::NoName);
        }
        file.services.push_back({std::move(name), &ordinary});
        result.compose = write_compose(file);
        result.notices = gather_notices(project, file, result.compose, false);
        name_wrong_paste(wrong_paste, read, file, result.notices);
    }
    return result;
}

} // namespace

Conversion convert(std::string text, ConversionOptions options)
{
    trim_white_space_in_place(text);
    const std::optional<WrongPaste> wrong_paste = find_wrong_paste(text);
    try {
        return convert_trimmed(std::move(text), options, wrong_paste);
    } catch (const ConversionError& error) {
        // A wrong paste fails with the sentence that names it.
        if (!wrong_paste) {
            throw;
        }
        throw ConversionError::naming_paste(error.reason(), wrong_paste_sentence(*wrong_paste));
    }
}

std::string parse_docker_run(std::string docker_run, ConversionOptions options)
{
    return convert(std::move(docker_run), options).compose;
}

} // namespace conversion
