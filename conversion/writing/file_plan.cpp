#include "writing/file_plan.h"

#include "conversion_error.h"
#include "model/compose_values.h"
#include "reading/command_line_reader.h"
#include "writing/compose_names.h"

#include <algorithm>
#include <unordered_set>

namespace conversion {

namespace {

using For = CommandText::For;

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

// A service of the full file: every key, and its closing comment names what Compose has
// no key for and what the shell computes.
PlannedService full_service(std::string name, const Container& container)
{
    PlannedService service{std::move(name), &container, service_keys(), {}, true};
    for (const std::string& what : container.not_carried) {
        service.left_out.push_back({LeftOutReason::NoComposeKey, nullptr, what});
    }
    for (const ComputedValue& value : container.computed) {
        service.left_out.push_back({LeftOutReason::ComputedByShell, value.option, value.written});
    }
    return service;
}

// The service of the ordinary file: the image, ports, -v volumes, restart policy and
// logging of the first run. Its other options and the command after the image are left
// out; of the values the shell computes, those of what it writes (the others are left out
// anyway).
PlannedService ordinary_service(const Container& container)
{
    std::string name = generate_service_name(container.image_as_typed);
    if (name.empty()) {
        throw ConversionError(ConversionError::Reason::NoName);
    }
    PlannedService service{std::move(name), &container, ordinary_keys(), {}, false};
    for (const OptionUse& use : container.options_used) {
        const bool carried = use.option != nullptr && (use.option->ordinary || use.option->carry == Carry::NotNeeded);
        if (!carried) {
            service.left_out.push_back(
                {LeftOutReason::OnlyInFullFile, use.option, use.written, static_cast<std::size_t>(use.count)});
        }
    }
    if (!container.command.empty() || container.command_computed) {
        service.left_out.push_back({LeftOutReason::OnlyInFullFile, nullptr, {}});
    }
    for (const ComputedValue& value : container.computed) {
        if (value.option == nullptr || value.option->ordinary) {
            service.left_out.push_back({LeftOutReason::ComputedByShell, value.option, value.written});
        }
    }
    return service;
}

// Whether the service writes this key.
bool writes(const PlannedService& service, std::string_view key)
{
    return std::ranges::find(service.keys, key, &ServiceKey::name) != service.keys.end();
}

// Texts in the order they came, each once.
class Once
{
public:
    explicit Once(std::vector<Text>& items) : items_(items) {}
    void add(Text item)
    {
        if (seen_.insert(item).second) {
            items_.push_back(item);
        }
    }

private:
    std::vector<Text>& items_;
    std::unordered_set<Text> seen_;
};

// The volumes the text creates, then the named volumes of the services, in order of first
// use; and the sources relative to the file's folder.
void plan_volumes(const Project& project, bool creates, FilePlan& plan)
{
    std::unordered_set<Text> declared;
    if (creates) {
        for (const Created& volume : project.volumes) {
            plan.volumes.push_back({volume.name, &volume, nullptr});
            declared.insert(volume.name);
        }
    }
    Once relative(plan.relative_sources);
    for (const PlannedService& service : plan.services) {
        for (const Mount& mount : service.container->mounts) {
            const Text source = mount_source(mount);
            const bool named = mount.short_form || mount.long_form->type == "volume";
            if (named && is_volume_name(source) && declared.insert(source).second) {
                plan.volumes.push_back({source, nullptr, mount.long_form.get()});
            }
            if (source.starts_with('.')) {
                relative.add(source);
            }
        }
    }
}

// The networks the services join that the text does not create: docker run needs them to
// exist already, so Compose must not make its own. podman's secrets and the env files.
void plan_what_must_exist(FilePlan& plan)
{
    std::unordered_set<Text> created;
    for (const Created& network : plan.created_networks) {
        created.insert(network.name);
    }
    Once external(plan.external_networks);
    Once env_files(plan.env_files);
    std::unordered_set<std::string> secrets;
    for (const PlannedService& service : plan.services) {
        const Container& container = *service.container;
        if (writes(service, "networks")) {
            for (const NetworkAttachment& network : container.networks) {
                if (!created.contains(network.name)) {
                    external.add(network.name);
                }
            }
        }
        if (const auto found = container.settings.find("env_file");
            found != container.settings.end() && writes(service, "env_file")) {
            std::ranges::for_each(found->second.list.items(), [&env_files](Text file) { env_files.add(file); });
        }
        if (writes(service, "secrets")) {
            for (const SecretUse& secret : container.secrets) {
                std::string key = compose_key_from(secret.source);
                if (secrets.insert(key).second) {
                    plan.secrets.push_back({std::move(key), secret.source});
                }
            }
        }
    }
}

} // namespace

std::span<const ServiceKey> ordinary_keys()
{
    static const std::size_t count = [] {
        const std::span<const ServiceKey> keys = service_keys();
        const auto ordinary = [](const ServiceKey& key) {
            return key.name == "image" || std::ranges::any_of(run_options(), [&key](const RunOption& option) {
                       return option.ordinary && option.key.name == key.name;
                   });
        };
        return static_cast<std::size_t>(std::ranges::find_if_not(keys, ordinary) - keys.begin());
    }();
    return service_keys().first(count);
}

Text mount_source(const Mount& mount)
{
    return mount.short_form ? volume_source(*mount.short_form) : mount.long_form->source;
}

FilePlan plan_file(const Project& project, For use)
{
    FilePlan plan;
    plan.name = generate_project_name(project.containers.front().image_as_typed);
    if (plan.name.empty()) {
        throw ConversionError(ConversionError::Reason::NoName);
    }
    const bool full = use == For::FullFile;
    if (full) {
        std::vector<std::string> names = service_names(project.containers);
        for (std::size_t i = 0; i < project.containers.size(); ++i) {
            plan.services.push_back(full_service(std::move(names[i]), project.containers[i]));
        }
        plan.created_networks = project.networks;
        for (const std::string& command : project.passed_over) {
            plan.left_out.push_back({LeftOutReason::NotAContainer, nullptr, command});
        }
    } else {
        plan.services.push_back(ordinary_service(project.containers.front()));
        if (project.runs > 1) {
            plan.left_out.push_back({LeftOutReason::LaterRun, nullptr, {}, project.runs - 1});
        }
    }
    plan_volumes(project, full, plan);
    plan_what_must_exist(plan);
    return plan;
}

} // namespace conversion
