#include "writing/compose_writer.h"

#include "model/compose_values.h"
#include "white_space.h"
#include "writing/compose_names.h"
#include "writing/yaml_scalar.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace conversion {

namespace {

// "<indent><key>:", as an implicit key where YAML allows it and in the explicit "? key"
// form where the key is too long for that.
void append_key(std::string& out, std::string_view indent, std::string_view key)
{
    const std::string written_key = yaml_scalar(key, ScalarType::Text);
    out.append(indent);
    if (needs_explicit_key(written_key)) {
        out.append("? ").append(written_key).append("\n").append(indent);
    } else {
        out.append(written_key);
    }
    out.push_back(':');
}

// "<indent><name>: <value>", for a key of the program's own.
void append_value(std::string& out, std::string_view indent, std::string_view name, std::string_view value,
                  ScalarType type = ScalarType::Text)
{
    out.append(indent).append(name).append(": ");
    append_yaml_scalar(out, value, type);
    out.push_back('\n');
}

// "<indent>  - <item>" for each item.
void append_items(std::string& out, std::string_view indent, const std::vector<Text>& items, ScalarType type)
{
    for (const Text item : items) {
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
        if (value) {
            out.push_back(' ');
            append_yaml_scalar(out, *value, type);
        }
        out.push_back('\n');
    }
}

// A comment line of the program's own: the text stays on its line whatever it holds.
void append_comment(std::string& out, std::string_view indent, std::string_view heading,
                    const std::vector<std::string>& items)
{
    out.append(indent).append("# ").append(heading);
    for (std::size_t i = 0; i < items.size(); ++i) {
        out.append(i == 0 ? " " : ", ").append(on_one_line(items[i]));
    }
    out.push_back('\n');
}

// What a service's keys are written from: its container, and the names the file gives
// to what it refers to.
struct ServiceContext
{
    const Container& container;
    // Containers that services of the file run, by their --name, to those services:
    // --link, --volumes-from and --network container:NAME then refer to the service.
    const std::unordered_map<Text, std::string_view>& services_by_container;
    // The key of each network in the file, by the network's name.
    const std::unordered_map<Text, std::string>& network_keys;

    [[nodiscard]] std::string_view service_of(Text container_name) const
    {
        const auto found = services_by_container.find(container_name);
        return found == services_by_container.end() ? std::string_view() : found->second;
    }
};

using KeyWriter = void (*)(std::string& out, std::string_view key, const ServiceContext& service);

void write_image(std::string& out, std::string_view key, const ServiceContext& service)
{
    append_value(out, "    ", key, service.container.image);
}

void write_ports(std::string& out, std::string_view key, const ServiceContext& service)
{
    append_list(out, "    ", key, service.container.ports.items(), ScalarType::TextOrInteger);
}

// A --mount as an entry of the service's volumes, in Compose's long form.
void append_long_mount(std::string& out, const LongMount& mount)
{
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

void write_volumes(std::string& out, std::string_view key, const ServiceContext& service)
{
    const std::vector<Mount>& mounts = service.container.mounts;
    if (mounts.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    for (const Mount& mount : mounts) {
        if (mount.short_form) {
            out.append("      - ");
            append_yaml_scalar(out, *mount.short_form, ScalarType::Text);
            out.push_back('\n');
        } else {
            append_long_mount(out, *mount.long_form);
        }
    }
}

void write_restart(std::string& out, std::string_view key, const ServiceContext& service)
{
    if (!service.container.restart.empty()) {
        append_value(out, "    ", key, service.container.restart);
    }
}

void write_logging(std::string& out, std::string_view key, const ServiceContext& service)
{
    const Logging& logging = service.container.logging;
    if (logging.driver.empty() && logging.options.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    if (!logging.driver.empty()) {
        append_value(out, "      ", "driver", logging.driver);
    }
    append_map(out, "      ", "options", logging.options, ScalarType::TextOrInteger);
}

void write_container_name(std::string& out, std::string_view key, const ServiceContext& service)
{
    if (!service.container.name.empty()) {
        append_value(out, "    ", key, service.container.name);
    }
}

void write_entrypoint(std::string& out, std::string_view key, const ServiceContext& service)
{
    if (service.container.entrypoint) {
        append_list(out, "    ", key, {*service.container.entrypoint});
    }
}

void write_command(std::string& out, std::string_view key, const ServiceContext& service)
{
    append_list(out, "    ", key, service.container.command);
}

void write_environment(std::string& out, std::string_view key, const ServiceContext& service)
{
    append_map(out, "    ", key, service.container.environment, ScalarType::TextOrInteger);
}

void write_secrets(std::string& out, std::string_view key, const ServiceContext& service)
{
    const std::vector<SecretUse>& secrets = service.container.secrets;
    if (secrets.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    for (const SecretUse& secret : secrets) {
        append_value(out, "      - ", "source", compose_key_from(secret.source));
        const std::array<std::pair<std::string_view, Text>, 4> fields = {
            {{"target", secret.target}, {"uid", secret.uid}, {"gid", secret.gid}, {"mode", secret.mode}}};
        for (const auto& [name, value] : fields) {
            if (!value.empty()) {
                append_value(out, "        ", name, value, name == "mode" ? ScalarType::Integer : ScalarType::Text);
            }
        }
    }
}

// --gpus as a device reservation.
void write_deploy(std::string& out, std::string_view key, const ServiceContext& service)
{
    if (!service.container.gpus) {
        return;
    }
    const GpuRequest& gpus = *service.container.gpus;
    out.append("    ").append(key).append(":\n      resources:\n        reservations:\n          devices:\n");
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

void write_network_mode(std::string& out, std::string_view key, const ServiceContext& service)
{
    const Text mode = service.container.network_mode;
    if (mode.empty()) {
        return;
    }
    const std::string_view other = mode.starts_with("container:") ? service.service_of(mode.substr(10)) : "";
    append_value(out, "    ", key, other.empty() ? std::string(mode) : "service:" + std::string(other));
}

void write_networks(std::string& out, std::string_view key, const ServiceContext& service)
{
    const std::vector<NetworkAttachment>& networks = service.container.networks;
    if (networks.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    for (const NetworkAttachment& network : networks) {
        append_key(out, "      ", service.network_keys.at(network.name));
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

// --link NAME[:ALIAS]: a link to another service of the file keeps the name the
// container knew it by; any other is a container started outside the file.
void write_links(std::string& out, std::string_view key, const ServiceContext& service)
{
    const auto setting = service.container.settings.find(key);
    if (setting == service.container.settings.end()) {
        return;
    }
    std::vector<std::string> to_services;
    std::vector<std::string> to_containers;
    for (const Text link : setting->second.list.items()) {
        const std::size_t colon = link.find(':');
        const Text container = link.substr(0, colon);
        const std::string_view other = service.service_of(container);
        if (other.empty()) {
            to_containers.emplace_back(link);
        } else {
            const Text alias = colon == std::string_view::npos ? container : link.substr(colon + 1);
            to_services.push_back(std::string(other) + ":" + std::string(alias));
        }
    }
    append_list(out, "    ", key, {to_services.begin(), to_services.end()});
    append_list(out, "    ", "external_links", {to_containers.begin(), to_containers.end()});
}

// --volumes-from CONTAINER[:MODE]: a service of the file, or container:CONTAINER.
void write_volumes_from(std::string& out, std::string_view key, const ServiceContext& service)
{
    const auto setting = service.container.settings.find(key);
    if (setting == service.container.settings.end()) {
        return;
    }
    std::vector<std::string> items;
    for (const Text source : setting->second.list.items()) {
        const std::size_t colon = source.find(':');
        const std::string_view other = service.service_of(source.substr(0, colon));
        const Text mode = colon == std::string_view::npos ? Text() : source.substr(colon);
        items.push_back(other.empty() ? "container:" + std::string(source) : std::string(other) + std::string(mode));
    }
    append_list(out, "    ", key, {items.begin(), items.end()});
}

void write_ulimits(std::string& out, std::string_view key, const ServiceContext& service)
{
    if (service.container.ulimits.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    for (const Ulimit& limit : service.container.ulimits) {
        append_key(out, "      ", limit.name);
        if (limit.hard.empty()) {
            out.push_back(' ');
            append_yaml_scalar(out, limit.soft, ScalarType::Integer);
            out.push_back('\n');
        } else {
            out.push_back('\n');
            append_value(out, "        ", "soft", limit.soft, ScalarType::Integer);
            append_value(out, "        ", "hard", limit.hard, ScalarType::Integer);
        }
    }
}

void write_block_io(std::string& out, std::string_view key, const ServiceContext& service)
{
    const BlockIo& io = service.container.block_io;
    if (io.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    if (!io.weight.empty()) {
        append_value(out, "      ", "weight", io.weight, ScalarType::Integer);
    }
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

void write_healthcheck(std::string& out, std::string_view key, const ServiceContext& service)
{
    const Healthcheck& health = service.container.healthcheck;
    if (health.empty()) {
        return;
    }
    out.append("    ").append(key).append(":\n");
    if (health.disable) {
        out.append("      disable: true\n");
        return;
    }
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
        if (name == "timeout" && !health.retries.empty()) {
            append_value(out, "      ", "retries", health.retries, ScalarType::Integer);
        }
    }
}

void write_stop_grace_period(std::string& out, std::string_view key, const ServiceContext& service)
{
    if (!service.container.stop_grace_period.empty()) {
        append_value(out, "    ", key, service.container.stop_grace_period);
    }
}

// A key that takes an option's values as they are (Carry::Text, Flag, List and Map).
void write_setting(std::string& out, std::string_view key, const ServiceContext& service)
{
    const auto found = service.container.settings.find(key);
    if (found == service.container.settings.end()) {
        return;
    }
    const Setting& setting = found->second;
    switch (setting.carry) {
    case Carry::Text:
        append_value(out, "    ", key, setting.text, setting.type);
        break;
    case Carry::Flag:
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

// A service's keys, in the order they are written. The first five are those of the
// ordinary file.
struct ServiceKey
{
    std::string_view key;
    KeyWriter write;
};

constexpr auto service_keys = std::to_array<ServiceKey>({
    {"image", write_image},
    {"ports", write_ports},
    {"volumes", write_volumes},
    {"restart", write_restart},
    {"logging", write_logging},
    {"container_name", write_container_name},
    {"hostname", write_setting},
    {"domainname", write_setting},
    {"platform", write_setting},
    {"pull_policy", write_setting},
    {"entrypoint", write_entrypoint},
    {"command", write_command},
    {"working_dir", write_setting},
    {"user", write_setting},
    {"group_add", write_setting},
    {"environment", write_environment},
    {"env_file", write_setting},
    {"secrets", write_secrets},
    {"labels", write_setting},
    {"annotations", write_setting},
    {"stdin_open", write_setting},
    {"tty", write_setting},
    {"init", write_setting},
    {"read_only", write_setting},
    {"privileged", write_setting},
    {"cap_add", write_setting},
    {"cap_drop", write_setting},
    {"security_opt", write_setting},
    {"devices", write_setting},
    {"device_cgroup_rules", write_setting},
    {"deploy", write_deploy},
    {"network_mode", write_network_mode},
    {"networks", write_networks},
    {"mac_address", write_setting},
    {"extra_hosts", write_setting},
    {"dns", write_setting},
    {"dns_search", write_setting},
    {"dns_opt", write_setting},
    {"expose", write_setting},
    {"links", write_links}, // and external_links
    {"volumes_from", write_volumes_from},
    {"tmpfs", write_setting},
    {"shm_size", write_setting},
    {"ipc", write_setting},
    {"pid", write_setting},
    {"uts", write_setting},
    {"userns_mode", write_setting},
    {"cgroup", write_setting},
    {"cgroup_parent", write_setting},
    {"runtime", write_setting},
    {"isolation", write_setting},
    {"sysctls", write_setting},
    {"ulimits", write_ulimits},
    {"storage_opt", write_setting},
    {"mem_limit", write_setting},
    {"mem_reservation", write_setting},
    {"memswap_limit", write_setting},
    {"mem_swappiness", write_setting},
    {"oom_kill_disable", write_setting},
    {"oom_score_adj", write_setting},
    {"pids_limit", write_setting},
    {"cpus", write_setting},
    {"cpu_shares", write_setting},
    {"cpu_period", write_setting},
    {"cpu_quota", write_setting},
    {"cpu_rt_period", write_setting},
    {"cpu_rt_runtime", write_setting},
    {"cpuset", write_setting},
    {"cpu_count", write_setting},
    {"cpu_percent", write_setting},
    {"blkio_config", write_block_io},
    {"healthcheck", write_healthcheck},
    {"stop_signal", write_setting},
    {"stop_grace_period", write_stop_grace_period},
});

// The closing comments of a service: what Compose cannot express, and what the shell
// computes, so that nothing is left out without a word.
void append_service_comments(std::string& out, const Container& container)
{
    if (!container.not_carried.empty()) {
        append_comment(out, "    ", "Не са пренесени, защото Compose няма такава настройка:", container.not_carried);
    }
    if (!container.computed.empty()) {
        std::vector<std::string> written;
        for (const ComputedValue& value : container.computed) {
            written.push_back(value.written);
        }
        append_comment(out, "    ",
                       "Не са пренесени, защото стойността им се изчислява от обвивката (попълнете я):", written);
    }
}

// A named volume to declare, with what --mount or docker volume create says of it.
struct VolumeDeclaration
{
    Text name;
    const Created* created = nullptr;
    const LongMount* mount = nullptr;
};

// The volumes the text creates, then the named volumes of the services, in order of
// first use.
std::vector<VolumeDeclaration> declared_volumes(const ComposeFile& file)
{
    std::vector<VolumeDeclaration> volumes;
    std::unordered_set<Text> declared;
    for (const Created& volume : file.created_volumes) {
        volumes.push_back({volume.name, &volume, nullptr});
        declared.insert(volume.name);
    }
    for (const ComposeService& service : file.services) {
        for (const Mount& mount : service.container->mounts) {
            const Text source = mount.short_form ? volume_source(*mount.short_form) : mount.long_form->source;
            const bool named = mount.short_form || mount.long_form->type == "volume";
            if (named && is_volume_name(source) && declared.insert(source).second) {
                volumes.push_back({source, nullptr, mount.long_form.get()});
            }
        }
    }
    return volumes;
}

// The key under which the file declares a network or volume: its name where Compose
// accepts that as a key; otherwise one made from it, and the name goes under `name:`.
class DeclarationKeys
{
public:
    explicit DeclarationKeys(std::string_view fallback) : fallback_(fallback) {}

    const std::string& key_of(Text name)
    {
        const auto found = keys_.find(name);
        if (found != keys_.end()) {
            return found->second;
        }
        std::string key = compose_key_from(name);
        if (key != name) {
            // $NET gives NET rather than -NET.
            key.erase(0, key.find_first_not_of('-'));
            while (!key.empty() && key.back() == '-') {
                key.pop_back();
            }
        }
        if (key.empty()) {
            key = fallback_;
        }
        return keys_.emplace(name, taken_.claim(key)).first->second;
    }

    [[nodiscard]] const std::unordered_map<Text, std::string>& keys() const noexcept { return keys_; }

private:
    std::string_view fallback_; // the key of a name that gives no other
    std::unordered_map<Text, std::string> keys_;
    UniqueNames taken_;
};

void append_declaration_heading(std::string& out, std::string_view heading, bool& written)
{
    if (!written) {
        out.append("\n").append(heading).append(":\n");
        written = true;
    }
}

void append_created(std::string& out, const Created& created)
{
    if (!created.driver.empty()) {
        append_value(out, "    ", "driver", created.driver);
    }
    append_map(out, "    ", "driver_opts", created.options, ScalarType::Text);
}

void append_volume_declarations(std::string& out, const ComposeFile& file)
{
    bool written = false;
    DeclarationKeys keys("volume");
    for (const VolumeDeclaration& volume : declared_volumes(file)) {
        append_declaration_heading(out, "volumes", written);
        append_key(out, "  ", keys.key_of(volume.name));
        out.push_back('\n');
        append_value(out, "    ", "name", volume.name);
        if (volume.created != nullptr) {
            append_created(out, *volume.created);
            append_map(out, "    ", "labels", volume.created->labels, ScalarType::Text);
            if (!volume.created->not_carried.empty()) {
                append_comment(out, "    ",
                               "Не са пренесени, защото Compose няма такава настройка:", volume.created->not_carried);
            }
        } else if (volume.mount != nullptr) {
            if (!volume.mount->volume_driver.empty()) {
                append_value(out, "    ", "driver", volume.mount->volume_driver);
            }
            append_map(out, "    ", "driver_opts", volume.mount->volume_options, ScalarType::Text);
            append_map(out, "    ", "labels", volume.mount->volume_labels, ScalarType::Text);
        }
    }
}

void append_network_declaration(std::string& out, const Created& network)
{
    append_created(out, network);
    if (!network.ipam_driver.empty() || !network.ipam_pools.empty()) {
        out.append("    ipam:\n");
        if (!network.ipam_driver.empty()) {
            append_value(out, "      ", "driver", network.ipam_driver);
        }
        if (!network.ipam_pools.empty()) {
            out.append("      config:\n");
        }
        for (const IpamPool& pool : network.ipam_pools) {
            bool first = true;
            const auto indent = [&first] { return std::exchange(first, false) ? "        - " : "          "; };
            const std::array<std::pair<std::string_view, Text>, 3> fields = {
                {{"subnet", pool.subnet}, {"ip_range", pool.ip_range}, {"gateway", pool.gateway}}};
            for (const auto& [name, value] : fields) {
                if (!value.empty()) {
                    append_value(out, indent(), name, value);
                }
            }
            if (!pool.aux_addresses.empty()) {
                const std::string heading = std::string(indent()) + "aux_addresses:\n";
                out.append(heading);
                for (const auto& [host, address] : pool.aux_addresses.entries()) {
                    append_key(out, "            ", host);
                    out.push_back(' ');
                    append_yaml_scalar(out, address.value_or(Text()), ScalarType::Text);
                    out.push_back('\n');
                }
            }
        }
    }
    const std::array<std::pair<std::string_view, bool>, 3> flags = {
        {{"internal", network.internal}, {"enable_ipv6", network.enable_ipv6}, {"attachable", network.attachable}}};
    for (const auto& [name, set] : flags) {
        if (set) {
            out.append("    ").append(name).append(": true\n");
        }
    }
    append_map(out, "    ", "labels", network.labels, ScalarType::Text);
    if (!network.not_carried.empty()) {
        append_comment(out, "    ", "Не са пренесени, защото Compose няма такава настройка:", network.not_carried);
    }
}

// The networks the text creates, then those the services join that it does not create:
// docker run needs them to exist already, so Compose must not make its own.
void append_network_declarations(std::string& out, const ComposeFile& file, DeclarationKeys& keys)
{
    bool written = false;
    std::unordered_set<Text> created;
    for (const Created& network : file.created_networks) {
        append_declaration_heading(out, "networks", written);
        append_key(out, "  ", keys.key_of(network.name));
        out.push_back('\n');
        append_value(out, "    ", "name", network.name);
        append_network_declaration(out, network);
        created.insert(network.name);
    }
    std::unordered_set<Text> external;
    for (const ComposeService& service : file.services) {
        for (const NetworkAttachment& network : service.container->networks) {
            if (!created.contains(network.name) && external.insert(network.name).second) {
                append_declaration_heading(out, "networks", written);
                append_key(out, "  ", keys.key_of(network.name));
                out.push_back('\n');
                append_value(out, "    ", "name", network.name);
                out.append("    external: true\n");
            }
        }
    }
}

// podman's secrets live in its own store: the file refers to them as external.
void append_secret_declarations(std::string& out, const ComposeFile& file)
{
    bool written = false;
    std::unordered_set<std::string> declared;
    for (const ComposeService& service : file.services) {
        for (const SecretUse& secret : service.container->secrets) {
            std::string key = compose_key_from(secret.source);
            if (declared.insert(key).second) {
                append_declaration_heading(out, "secrets", written);
                append_key(out, "  ", key);
                out.push_back('\n');
                append_value(out, "    ", "name", secret.source);
                out.append("    external: true\n");
            }
        }
    }
}

// About the length of the file's longest parts, the lists a command may give by the
// million, so that such a file is written into one buffer rather than copied at each
// doubling of its text. Each value takes at most a line of its own besides its text.
std::size_t expected_size(const ComposeFile& file)
{
    constexpr std::size_t per_value = 16; // indent, "- " or ": ", quotes, line feed
    std::size_t size = 4096;
    const auto add = [&size](Text text) { size += text.size() + per_value; };
    for (const ComposeService& service : file.services) {
        const Container& container = *service.container;
        std::ranges::for_each(container.ports.items(), add);
        std::ranges::for_each(container.command, add);
        for (const Mount& mount : container.mounts) {
            add(mount.short_form.value_or(Text()));
        }
        for (const OrderedMap* map : {&container.logging.options, &container.environment}) {
            for (const auto& [key, value] : map->entries()) {
                add(key);
                add(value.value_or(Text()));
            }
        }
    }
    return size;
}

} // namespace

std::string write_compose(const ComposeFile& file)
{
    std::unordered_map<Text, std::string_view> services_by_container;
    for (const ComposeService& service : file.services) {
        if (!service.container->name.empty()) {
            services_by_container.emplace(service.container->name, service.name);
        }
    }
    // Every network gets its key before the services refer to it.
    DeclarationKeys network_keys("network");
    for (const Created& network : file.created_networks) {
        network_keys.key_of(network.name);
    }
    for (const ComposeService& service : file.services) {
        for (const NetworkAttachment& network : service.container->networks) {
            network_keys.key_of(network.name);
        }
    }

    std::string out;
    out.reserve(expected_size(file));
    out.append("version: '3.8'\n\nname: ");
    append_yaml_scalar(out, file.name, ScalarType::Text);
    out.append("\n\nservices:\n");
    for (std::size_t i = 0; i < file.services.size(); ++i) {
        const ComposeService& service = file.services[i];
        if (i > 0) {
            out.push_back('\n');
        }
        append_key(out, "  ", service.name);
        out.push_back('\n');
        const ServiceContext context{*service.container, services_by_container, network_keys.keys()};
        for (const auto& [key, write] : service_keys) {
            write(out, key, context);
        }
        append_service_comments(out, *service.container);
    }
    append_volume_declarations(out, file);
    append_network_declarations(out, file, network_keys);
    append_secret_declarations(out, file);
    return out;
}

} // namespace conversion
