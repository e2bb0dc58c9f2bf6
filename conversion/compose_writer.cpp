/*
 * Builds the text of a compose file by appending to one string from top to bottom, so the order of
 * the calls is the order of the file. write_compose first maps container names to services, then
 * writes the services and last the top-level volumes and networks. A service gets its ordinary
 * keys, and those of the full conversion only when its `more` is set. The helpers take their
 * indentation as literal text and end with a line feed, except append_key, whose caller finishes
 * the line. Empty lists and maps leave out their heading too, since a bare "name:" reads as null
 * in YAML.
 */
#include "compose_writer.h"

#include "compose_values.h"
#include "yaml_scalar.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace conversion {

namespace {

// The keys of the full conversion, after the ordinary ones, in the order they are written.
constexpr auto more_keys = std::to_array<std::string_view>({
    "container_name",
    "hostname",
    "domainname",
    "platform",
    "pull_policy",
    "entrypoint",
    "command",
    "working_dir",
    "user",
    "group_add",
    "environment",
    "env_file",
    "labels",
    "annotations",
    "stdin_open",
    "tty",
    "init",
    "read_only",
    "privileged",
    "cap_add",
    "cap_drop",
    "security_opt",
    "devices",
    "device_cgroup_rules",
    "deploy",
    "network_mode",
    "networks",
    "mac_address",
    "extra_hosts",
    "dns",
    "dns_search",
    "dns_opt",
    "expose",
    "links",
    "external_links",
    "volumes_from",
    "tmpfs",
    "shm_size",
    "ipc",
    "pid",
    "uts",
    "userns_mode",
    "cgroup",
    "cgroup_parent",
    "runtime",
    "isolation",
    "sysctls",
    "ulimits",
    "storage_opt",
    "mem_limit",
    "mem_reservation",
    "memswap_limit",
    "mem_swappiness",
    "oom_kill_disable",
    "oom_score_adj",
    "pids_limit",
    "cpus",
    "cpu_shares",
    "cpu_period",
    "cpu_quota",
    "cpu_rt_period",
    "cpu_rt_runtime",
    "cpuset",
    "cpu_count",
    "cpu_percent",
    "blkio_config",
    "healthcheck",
    "stop_signal",
    "stop_grace_period",
});

// "<indent><key>:", as an implicit key where YAML allows it and in the explicit "? key"
// form where the key is too long for that.
void append_key(std::string& out, std::string_view indent, std::string_view key)
{
    // The length check below needs the key as it will stand in the file, with whatever quoting
    // yaml_scalar gives it, not the raw text.
    const std::string written_key = yaml_scalar(key, ScalarType::Text);
    out.append(indent);
    if (needs_explicit_key(written_key)) {
        // The indent is repeated after the line feed so that the ':' lands in the same column as
        // the '?', which YAML requires for the two to form one entry.
        out.append("? ").append(written_key).append("\n").append(indent);
    } else {
        out.append(written_key);
    }
    // Nothing follows the colon here: the caller adds a space and a scalar, or a line feed before
    // a nested block.
    out.push_back(':');
}

// "<indent><name>: <value>", for a key of the program's own.
void append_value(std::string& out, std::string_view indent, std::string_view name, std::string_view value,
                  ScalarType type = ScalarType::Text)
{
    // The name is written as it stands, without quoting, so it must be a plain YAML key. The
    // indent may end in "- ", which makes this the first key of a list entry.
    out.append(indent).append(name).append(": ");
    append_yaml_scalar(out, value, type);
    out.push_back('\n');
}

// "<indent>  - <item>" for each item.
void append_items(std::string& out, std::string_view indent, const std::vector<Text>& items, ScalarType type)
{
    for (const Text item : items) {
        // Items sit two columns deeper than the key they belong to, so callers pass the key's
        // indent, not the items' own.
        out.append(indent).append("  - ");
        append_yaml_scalar(out, item, type);
        out.push_back('\n');
    }
}

void append_list(std::string& out, std::string_view indent, std::string_view name, const std::vector<Text>& items,
                 ScalarType type = ScalarType::Text)
{
    if (items.empty()) {
        return;
    }
    out.append(indent).append(name).append(":\n");
    append_items(out, indent, items, type);
}

// A mapping of the command's KEY=VALUE pairs; a key without a value is written empty
// (null), which Compose fills from the environment for `environment`.
void append_map(std::string& out, std::string_view indent, std::string_view name, const OrderedMap& map,
                ScalarType type)
{
    if (map.empty()) {
        return;
    }
    out.append(indent).append(name).append(":\n");
    const std::string inner = std::string(indent) + "  ";
    for (const auto& [key, value] : map.entries()) {
        append_key(out, inner, key);
        // A value that is present but empty still goes through the scalar writer; only a missing
        // one leaves the bare "KEY:". The two must stay apart, because null has its own meaning
        // for `environment`.
        if (value) {
            out.push_back(' ');
            append_yaml_scalar(out, *value, type);
        }
        out.push_back('\n');
    }
}

// A --mount as an entry of the service's volumes.
void append_mount(std::string& out, const Mount& mount)
{
    // The dash and its space take two columns, so the eight spaces used for the following keys
    // line them up with "type". Changing one indent without the other breaks the entry.
    append_value(out, "      - ", "type", mount.type);
    if (!mount.source.empty()) {
        append_value(out, "        ", "source", mount.source);
    }
    if (!mount.target.empty()) {
        append_value(out, "        ", "target", mount.target);
    }
    if (mount.read_only) {
        out.append("        read_only: true\n");
    }
    if (!mount.consistency.empty()) {
        append_value(out, "        ", "consistency", mount.consistency);
    }
    if (!mount.bind_propagation.empty()) {
        out.append("        bind:\n");
        append_value(out, "          ", "propagation", mount.bind_propagation);
    }
    if (mount.volume_nocopy) {
        out.append("        volume:\n          nocopy: true\n");
    }
    // The heading is written once if either field is set, so a mount with only a size gets
    // "tmpfs:" with "size" under it, and one with neither gets no empty block.
    if (!mount.tmpfs_size.empty() || !mount.tmpfs_mode.empty()) {
        out.append("        tmpfs:\n");
        if (!mount.tmpfs_size.empty()) {
            append_value(out, "          ", "size", mount.tmpfs_size, ScalarType::TextOrInteger);
        }
        if (!mount.tmpfs_mode.empty()) {
            append_value(out, "          ", "mode", mount.tmpfs_mode, ScalarType::Integer);
        }
    }
}

// The parts of the file that the ordinary conversion writes for a service.
void append_ordinary_keys(std::string& out, const RunParameters& run, const MoreParameters* more)
{
    out.append("    image: ");
    append_yaml_scalar(out, run.image, ScalarType::Text);
    out.push_back('\n');

    // A port can be a lone number such as 80 or a mapping such as 8080:80, hence the type that
    // admits both.
    append_list(out, "    ", "ports", run.ports.items(), ScalarType::TextOrInteger);
    if (more != nullptr && !more->mounts.empty()) {
        // --mount volumes follow the -v ones, in Compose's long form.
        out.append("    volumes:\n");
        // Both kinds of volume share one heading, because a YAML mapping may not hold the key
        // "volumes" twice. append_items is used instead of append_list as the heading must be
        // there even when only mounts exist.
        append_items(out, "    ", run.volumes.items(), ScalarType::Text);
        for (const Mount& mount : more->mounts) {
            append_mount(out, mount);
        }
    } else {
        append_list(out, "    ", "volumes", run.volumes.items());
    }

    if (!run.restart.empty()) {
        append_value(out, "    ", "restart", run.restart);
    }
    // Options may be given without a driver and the other way round; the block opens for either,
    // and append_map leaves out "options" when there are none.
    if (!run.log_driver.empty() || !run.log_options.empty()) {
        out.append("    logging:\n");
        if (!run.log_driver.empty()) {
            append_value(out, "      ", "driver", run.log_driver);
        }
        append_map(out, "      ", "options", run.log_options, ScalarType::TextOrInteger);
    }
}

// Names of containers that services of the file get, to their services: --link,
// --volumes-from and --network container:NAME then refer to the service.
using ContainerServices = std::unordered_map<Text, std::string_view>;

// Gives an empty view for a container that no service of the file is named after. Callers take
// empty to mean "outside the file", so service names must not be empty.
std::string_view service_of(const ContainerServices& containers, Text container)
{
    const auto found = containers.find(container);
    return found == containers.end() ? std::string_view() : found->second;
}

// --link NAME[:ALIAS]: a link to another service of the file keeps the name the
// container knew it by; any other is a container started outside the file.
void append_links(std::string& out, const std::vector<Text>& links, const ContainerServices& containers)
{
    // These vectors own the joined texts, which exist nowhere else; the views handed to
    // append_list point into them.
    std::vector<std::string> to_services;
    std::vector<std::string> to_containers;
    for (const Text link : links) {
        const std::size_t colon = link.find(':');
        // Without a colon, find gives npos and substr takes the whole link, so "db" and
        // "db:database" both yield the container "db".
        const Text container = link.substr(0, colon);
        const std::string_view service = service_of(containers, container);
        if (service.empty()) {
            to_containers.emplace_back(link);
        } else {
            // With container db written as service postgres, "db:database" becomes
            // "postgres:database", and a plain "db" becomes "postgres:db", so the old host name
            // still resolves.
            const Text alias = colon == std::string_view::npos ? container : link.substr(colon + 1);
            to_services.push_back(std::string(service) + ":" + std::string(alias));
        }
    }
    const auto append_strings = [&](std::string_view name, const std::vector<std::string>& items) {
        // The views are taken only once the vector is complete: a later push_back could move the
        // strings and leave the views dangling.
        const std::vector<Text> views(items.begin(), items.end());
        append_list(out, "    ", name, views);
    };
    append_strings("links", to_services);
    append_strings("external_links", to_containers);
}

// --volumes-from CONTAINER[:MODE]: a service of the file, or container:CONTAINER.
void append_volumes_from(std::string& out, const std::vector<Text>& sources, const ContainerServices& containers)
{
    std::vector<std::string> items;
    for (const Text source : sources) {
        const std::size_t colon = source.find(':');
        const std::string_view service = service_of(containers, source.substr(0, colon));
        // The mode keeps its leading colon so it can be appended directly. If container data is
        // service store, "data:ro" becomes "store:ro"; if it is unknown, the result is
        // "container:data:ro".
        const Text mode = colon == std::string_view::npos ? Text() : source.substr(colon);
        items.push_back(service.empty() ? "container:" + std::string(source)
                                        : std::string(service) + std::string(mode));
    }
    const std::vector<Text> views(items.begin(), items.end());
    append_list(out, "    ", "volumes_from", views);
}

void append_networks(std::string& out, const std::vector<NetworkAttachment>& networks)
{
    if (networks.empty()) {
        return;
    }
    out.append("    networks:\n");
    for (const NetworkAttachment& network : networks) {
        append_key(out, "      ", network.name);
        // This test must cover every field written below. If one were left out, " {}" could be
        // followed by nested keys, which is not valid YAML.
        const bool plain = network.aliases.empty() && network.ipv4_address.empty() && network.ipv6_address.empty() &&
                           network.link_local_ips.empty();
        out.append(plain ? " {}\n" : "\n");
        append_list(out, "        ", "aliases", network.aliases.items());
        if (!network.ipv4_address.empty()) {
            append_value(out, "        ", "ipv4_address", network.ipv4_address);
        }
        if (!network.ipv6_address.empty()) {
            append_value(out, "        ", "ipv6_address", network.ipv6_address);
        }
        append_list(out, "        ", "link_local_ips", network.link_local_ips.items());
    }
}

void append_gpus(std::string& out, const GpuRequest& gpus)
{
    out.append("    deploy:\n      resources:\n        reservations:\n          devices:\n");
    // The dash puts "capabilities" in column 14, so the fourteen-space indent of the calls below
    // makes driver, count and device_ids its siblings and places the capability items two columns
    // deeper.
    out.append("            - capabilities:\n");
    append_items(out, "              ", gpus.capabilities.items(), ScalarType::Text);
    if (!gpus.driver.empty()) {
        append_value(out, "              ", "driver", gpus.driver);
    }
    if (!gpus.count.empty()) {
        append_value(out, "              ", "count", gpus.count, ScalarType::Integer);
    }
    append_list(out, "              ", "device_ids", gpus.device_ids.items());
}

void append_ulimits(std::string& out, const MoreParameters& more)
{
    if (more.ulimits.empty()) {
        return;
    }
    out.append("    ulimits:\n");
    for (const auto& [name, limits] : more.ulimits) {
        append_key(out, "      ", name);
        // An empty second limit means that one number serves for both: 1024 alone gives "nofile:
        // 1024", while 1024 with 2048 gives a nested soft and hard.
        if (limits.second.empty()) {
            out.push_back(' ');
            append_yaml_scalar(out, limits.first, ScalarType::Integer);
            out.push_back('\n');
        } else {
            out.push_back('\n');
            append_value(out, "        ", "soft", limits.first, ScalarType::Integer);
            append_value(out, "        ", "hard", limits.second, ScalarType::Integer);
        }
    }
}

void append_block_io(std::string& out, const BlockIo& io)
{
    // The emptiness test guards the heading for all the parts below, so a field added to this
    // block must count in BlockIo::empty() as well.
    if (io.empty()) {
        return;
    }
    out.append("    blkio_config:\n");
    if (!io.weight.empty()) {
        append_value(out, "      ", "weight", io.weight, ScalarType::Integer);
    }
    // Writes one list of path and value pairs. The value's key and type vary: weights and
    // operation counts are integers, while a byte rate may carry a unit such as 1mb.
    const auto devices = [&](std::string_view name, const std::vector<DeviceLimit>& limits, std::string_view value_key,
                             ScalarType type) {
        if (limits.empty()) {
            return;
        }
        out.append("      ").append(name).append(":\n");
        for (const DeviceLimit& limit : limits) {
            append_value(out, "        - ", "path", limit.path);
            append_value(out, "          ", value_key, limit.value, type);
        }
    };
    devices("weight_device", io.weight_device, "weight", ScalarType::Integer);
    devices("device_read_bps", io.device_read_bps, "rate", ScalarType::TextOrInteger);
    devices("device_read_iops", io.device_read_iops, "rate", ScalarType::Integer);
    devices("device_write_bps", io.device_write_bps, "rate", ScalarType::TextOrInteger);
    devices("device_write_iops", io.device_write_iops, "rate", ScalarType::Integer);
}

void append_healthcheck(std::string& out, const Healthcheck& health)
{
    // Disabling wins over the other health options: none of them is written beside it.
    if (health.disable) {
        out.append("    healthcheck:\n      disable: true\n");
        return;
    }
    // Decides whether the heading is needed, so a new health field has to be added here too, or it
    // would be lost when given alone. Timings without a command still open the block.
    const bool any = health.command || !health.interval.empty() || !health.timeout.empty() || !health.retries.empty() ||
                     !health.start_period.empty() || !health.start_interval.empty();
    if (!any) {
        return;
    }
    out.append("    healthcheck:\n");
    if (health.command) {
        // docker runs --health-cmd with the container's shell.
        out.append("      test:\n        - CMD-SHELL\n        - ");
        append_yaml_scalar(out, *health.command, ScalarType::Text);
        out.push_back('\n');
    }
    const std::array<std::pair<std::string_view, Text>, 4> durations = {{
        {"interval", health.interval},
        {"timeout", health.timeout},
        {"start_period", health.start_period},
        {"start_interval", health.start_interval},
    }};
    for (const auto& [name, value] : durations) {
        if (!value.empty()) {
            append_value(out, "      ", name, value);
        }
        // Places retries right after timeout. The test looks at the name, not the value, so
        // retries of 3 without a timeout is still written on that turn of the loop.
        if (name == "timeout" && !health.retries.empty()) {
            append_value(out, "      ", "retries", health.retries, ScalarType::Integer);
        }
    }
}

void append_setting(std::string& out, std::string_view key, const Setting& setting)
{
    // `carry` tells which field of the setting holds its value; the others are not looked at. A
    // kind without a case here writes nothing.
    switch (setting.carry) {
    case Carry::Text:
        append_value(out, "    ", key, setting.text, setting.type);
        break;
    case Carry::Flag:
        // A false flag leaves the key out instead of writing "false".
        if (setting.flag) {
            out.append("    ").append(key).append(": true\n");
        }
        break;
    case Carry::List:
        append_list(out, "    ", key, setting.list.items());
        break;
    case Carry::Map:
        append_map(out, "    ", key, setting.map, ScalarType::TextOrInteger);
        break;
    default:
        break;
    }
}

// The full conversion's keys, in the order of more_keys, and the comment that names what
// Compose cannot express.
void append_more_keys(std::string& out, const MoreParameters& more, const ContainerServices& containers)
{
    for (const std::string_view key : more_keys) {
        // This may be end(), so a branch that reads the setting tests it first. Branches that also
        // test for a value fall through when it is absent: "deploy" without gpus is written from
        // the settings, if it is there. Branches that test the key alone, such as "command", never
        // read a setting of that name. A setting whose key is not in more_keys is not written.
        const auto setting = more.settings.find(key);
        if (key == "entrypoint" && more.entrypoint) {
            // Written as a list of one item because Compose splits a plain string into words,
            // while docker takes --entrypoint as a single executable.
            append_list(out, "    ", key, {*more.entrypoint});
        } else if (key == "command") {
            append_list(out, "    ", key, more.command);
        } else if (key == "environment") {
            append_map(out, "    ", key, more.environment, ScalarType::TextOrInteger);
        } else if (key == "deploy" && more.gpus) {
            append_gpus(out, *more.gpus);
        } else if (key == "network_mode" && !more.network_mode.empty()) {
            const Text mode = more.network_mode;
            // Ten is the length of "container:". With --name web on service frontend,
            // "container:web" becomes "service:frontend"; an unknown container, or a mode such as
            // host, is kept as given.
            const std::string_view service =
                mode.starts_with("container:") ? service_of(containers, mode.substr(10)) : std::string_view();
            append_value(out, "    ", key, service.empty() ? std::string(mode) : "service:" + std::string(service));
        } else if (key == "networks") {
            append_networks(out, more.networks);
        } else if (key == "links" && setting != more.settings.end()) {
            append_links(out, setting->second.list.items(), containers);
        } else if (key == "volumes_from" && setting != more.settings.end()) {
            append_volumes_from(out, setting->second.list.items(), containers);
        } else if (key == "ulimits") {
            append_ulimits(out, more);
        } else if (key == "blkio_config") {
            append_block_io(out, more.block_io);
        } else if (key == "healthcheck") {
            append_healthcheck(out, more.healthcheck);
        } else if (key == "stop_grace_period" && !more.stop_grace_period.empty()) {
            append_value(out, "    ", key, more.stop_grace_period);
        } else if (setting != more.settings.end()) {
            append_setting(out, key, setting->second);
        }
    }
    if (!more.not_carried.empty()) {
        out.append("    # Не са пренесени, защото Compose няма такава настройка:");
        for (std::size_t i = 0; i < more.not_carried.size(); ++i) {
            out.append(i == 0 ? " " : ", ").append(more.not_carried[i]);
        }
        out.push_back('\n');
    }
}

// The named volumes of the services, in order of first use, after those the text creates.
std::vector<Created> declared_volumes(const ComposeProject& project)
{
    std::vector<Created> volumes = project.created_volumes;
    // Seeded with the created volumes, so that a service using one does not add it a second time,
    // without its driver.
    std::unordered_set<Text> declared;
    for (const Created& volume : volumes) {
        declared.insert(volume.name);
    }
    const auto add = [&](Text name) {
        // The name test comes first, so "./data" and the empty source of a one-part volume never
        // enter the set. insert reports true only for a new name, so a volume used by two services
        // is added once.
        if (is_volume_name(name) && declared.insert(name).second) {
            volumes.push_back({name, {}});
        }
    };
    for (const ComposeService& service : project.services) {
        // `run` is followed without a test, so it must be set for every service, unlike `more`.
        for (const Text volume : service.run->volumes.items()) {
            add(volume_source(volume));
        }
        if (service.more != nullptr) {
            for (const Mount& mount : service.more->mounts) {
                // A bind source is a host path even when it is spelled like a volume name, so only
                // mounts of type "volume" are declared.
                if (mount.type == "volume") {
                    add(mount.source);
                }
            }
        }
    }
    return volumes;
}

void append_declarations(std::string& out, std::string_view heading, const std::vector<Created>& created,
                         const std::vector<Text>& external)
{
    if (created.empty() && external.empty()) {
        return;
    }
    out.append("\n").append(heading).append(":\n");
    for (const Created& item : created) {
        append_key(out, "  ", item.name);
        out.push_back('\n');
        // Without an explicit name Compose would put the project's name in front, and "data" in
        // project shop would become "shop_data", not the volume or network that docker knows.
        append_value(out, "    ", "name", item.name);
        if (!item.driver.empty()) {
            append_value(out, "    ", "driver", item.driver);
        }
    }
    for (const Text name : external) {
        append_key(out, "  ", name);
        out.push_back('\n');
        append_value(out, "    ", "name", name);
        // docker run needs the network to exist already; Compose must not make its own.
        out.append("    external: true\n");
    }
}

// The networks the services join that the text does not create.
std::vector<Text> external_networks(const ComposeProject& project)
{
    std::unordered_set<Text> created;
    for (const Created& network : project.created_networks) {
        created.insert(network.name);
    }
    // Several services can join the same network, but its key may appear only once in the section.
    UniqueList external;
    for (const ComposeService& service : project.services) {
        if (service.more == nullptr) {
            continue;
        }
        for (const NetworkAttachment& network : service.more->networks) {
            // Created networks are declared from their own list; repeating them here would give
            // the section the same key twice.
            if (!created.contains(network.name)) {
                external.add(network.name);
            }
        }
    }
    return external.items();
}

} // namespace

std::string write_compose(const ComposeProject& project)
{
    // Filled before any service is written, because a service may refer to a container that comes
    // later in the file. The keys and values are views into the project, which outlives the map.
    ContainerServices containers;
    for (const ComposeService& service : project.services) {
        if (service.more != nullptr) {
            if (const auto name = service.more->settings.find("container_name"); name != service.more->settings.end()) {
                // emplace keeps the first entry, so if two services carry the same container name,
                // references go to the earlier one.
                containers.emplace(name->second.text, service.name);
            }
        }
    }

    std::string out = "version: '3.8'\n\nname: ";
    append_yaml_scalar(out, project.name, ScalarType::Text);
    out.append("\n\nservices:\n");
    for (std::size_t i = 0; i < project.services.size(); ++i) {
        const ComposeService& service = project.services[i];
        if (i > 0) {
            out.push_back('\n');
        }
        append_key(out, "  ", service.name);
        out.push_back('\n');
        append_ordinary_keys(out, *service.run, service.more);
        if (service.more != nullptr) {
            append_more_keys(out, *service.more, containers);
        }
    }
    // Volumes are never marked external, since docker run creates a missing named volume just as
    // Compose does.
    append_declarations(out, "volumes", declared_volumes(project), {});
    append_declarations(out, "networks", project.created_networks, external_networks(project));
    return out;
}

std::string write_compose(const RunParameters& params, std::string_view service_name, std::string_view project_name)
{
    // The project only borrows params, for the length of this call. With `more` null, the result
    // has the ordinary keys and, for named volumes, the volumes section, but no networks.
    ComposeProject project{std::string(project_name), {{std::string(service_name), &params, nullptr}}, {}, {}};
    return write_compose(project);
}

} // namespace conversion
