#include "writing/compose_writer.h"

#include "messages.h"
#include "model/compose_values.h"
#include "model/option_fields.h"
#include "white_space.h"
#include "writing/block_emitter.h"
#include "writing/compose_names.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace conversion {

namespace {

// A value written only when there is one.
void value_if_given(BlockEmitter& out, std::string_view key, Text value, ScalarType type = ScalarType::Text)
{
    if (!value.empty()) {
        out.value(key, value, type);
    }
}

void flag_if_set(BlockEmitter& out, std::string_view key, bool set)
{
    if (set) {
        out.literal(key, "true");
    }
}

// The items under `key`, when there are any.
template <typename Items>
void list(BlockEmitter& out, std::string_view key, const Items& items, ScalarType type = ScalarType::Text)
{
    if (items.empty()) {
        return;
    }
    out.begin(key);
    for (const auto& item : items) {
        out.item(item, type);
    }
    out.end();
}

// A mapping of the command's KEY=VALUE pairs; a key without a value is written empty
// (null), which Compose fills from the environment for `environment`.
void map(BlockEmitter& out, std::string_view key, const OrderedMap& pairs, ScalarType type)
{
    if (pairs.empty()) {
        return;
    }
    out.begin(key);
    for (const auto& [entry, value] : pairs.entries()) {
        if (value) {
            out.value(entry, *value, type);
        } else {
            out.null(entry);
        }
    }
    out.end();
}

// A comment line of the program's own: the text stays on its line whatever it holds.
void comment(BlockEmitter& out, std::string_view heading, const std::vector<std::string>& items)
{
    std::string text(heading);
    for (std::size_t i = 0; i < items.size(); ++i) {
        text.append(i == 0 ? " " : ", ").append(on_one_line(items[i]));
    }
    out.comment(text);
}

// What a service's keys are written from: its container, and the names the file gives
// to what it refers to.
struct ServiceContext
{
    // The context only borrows: the container and both maps must outlive it. write_compose builds
    // one for each service and drops it after that service's keys are written.
    const Container& container;
    // Containers that services of the file run, by their --name, to those services:
    // --link, --volumes-from and --network container:NAME then refer to the service.
    const std::unordered_map<Text, std::string_view>& services_by_container;
    // The key of each network in the file, by the network's name.
    const std::unordered_map<Text, std::string>& network_keys;

    [[nodiscard]] std::string_view service_of(Text container_name) const
    {
        // An empty result means that no service of the file runs the container. The writers test
        // for that and then refer to a container outside the file.
        const auto found = services_by_container.find(container_name);
        return found == services_by_container.end() ? std::string_view() : found->second;
    }
};

using KeyWriter = void (*)(BlockEmitter& out, std::string_view key, const ServiceContext& service);

void write_image(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    out.value(key, service.container.image);
}

void write_ports(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    list(out, key, service.container.ports.items(), ScalarType::TextOrInteger);
}

// A --mount as an entry of the service's volumes, in Compose's long form.
void write_long_mount(BlockEmitter& out, const LongMount& mount)
{
    out.begin_item();
    out.value("type", mount.type);
    value_if_given(out, "source", mount.source);
    value_if_given(out, "target", mount.target);
    flag_if_set(out, "read_only", mount.read_only);
    value_if_given(out, "consistency", mount.consistency);
    if (!mount.bind_propagation.empty()) {
        out.begin("bind");
        out.value("propagation", mount.bind_propagation);
        out.end();
    }
    if (mount.volume_nocopy) {
        out.begin("volume");
        out.literal("nocopy", "true");
        out.end();
    }
    if (!mount.tmpfs_size.empty() || !mount.tmpfs_mode.empty()) {
        out.begin("tmpfs");
        value_if_given(out, "size", mount.tmpfs_size, ScalarType::TextOrInteger);
        value_if_given(out, "mode", mount.tmpfs_mode, ScalarType::Integer);
        out.end();
    }
    out.end();
}

void write_volumes(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const std::vector<Mount>& mounts = service.container.mounts;
    if (mounts.empty()) {
        return;
    }
    out.begin(key);
    for (const Mount& mount : mounts) {
        if (mount.short_form) {
            out.item(*mount.short_form);
        } else {
            write_long_mount(out, *mount.long_form);
        }
    }
    out.end();
}

void write_restart(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    value_if_given(out, key, service.container.restart);
}

void write_logging(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const Logging& logging = service.container.logging;
    if (logging.driver.empty() && logging.options.empty()) {
        return;
    }
    out.begin(key);
    value_if_given(out, "driver", logging.driver);
    map(out, "options", logging.options, ScalarType::TextOrInteger);
    out.end();
}

void write_container_name(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    value_if_given(out, key, service.container.name);
}

void write_entrypoint(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    if (service.container.entrypoint) {
        list(out, key, std::array{*service.container.entrypoint});
    }
}

void write_command(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    list(out, key, service.container.command);
}

void write_environment(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    map(out, key, service.container.environment, ScalarType::TextOrInteger);
}

void write_secrets(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const std::vector<SecretUse>& secrets = service.container.secrets;
    if (secrets.empty()) {
        return;
    }
    out.begin(key);
    for (const SecretUse& secret : secrets) {
        out.begin_item();
        out.value("source", compose_key_from(secret.source));
        value_if_given(out, "target", secret.target);
        value_if_given(out, "uid", secret.uid);
        value_if_given(out, "gid", secret.gid);
        value_if_given(out, "mode", secret.mode, ScalarType::Integer);
        out.end();
    }
    out.end();
}

// --gpus as a device reservation.
void write_deploy(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    if (!service.container.gpus) {
        return;
    }
    const GpuRequest& gpus = *service.container.gpus;
    out.begin(key);
    out.begin("resources");
    out.begin("reservations");
    out.begin("devices");
    out.begin_item();
    list(out, "capabilities", gpus.capabilities.items());
    value_if_given(out, "driver", gpus.driver);
    value_if_given(out, "count", gpus.count, ScalarType::Integer);
    list(out, "device_ids", gpus.device_ids.items());
    out.end(); // the item
    out.end(); // devices
    out.end(); // reservations
    out.end(); // resources
    out.end();
}

void write_network_mode(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const Text mode = service.container.network_mode;
    if (mode.empty()) {
        return;
    }
    const std::string_view other = mode.starts_with("container:") ? service.service_of(mode.substr(10)) : "";
    out.value(key, other.empty() ? std::string(mode) : "service:" + std::string(other));
}

void write_networks(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const std::vector<NetworkAttachment>& networks = service.container.networks;
    if (networks.empty()) {
        return;
    }
    out.begin(key);
    for (const NetworkAttachment& network : networks) {
        const std::string& network_key = service.network_keys.at(network.name);
        if (!network.has_details()) {
            out.literal(network_key, "{}");
            continue;
        }
        out.begin(network_key);
        list(out, "aliases", network.aliases.items());
        value_if_given(out, "ipv4_address", network.ipv4_address);
        value_if_given(out, "ipv6_address", network.ipv6_address);
        list(out, "link_local_ips", network.link_local_ips.items());
        out.end();
    }
    out.end();
}

// --link NAME[:ALIAS]: a link to another service of the file keeps the name the
// container knew it by; any other is a container started outside the file.
void write_links(BlockEmitter& out, std::string_view key, const ServiceContext& service)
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
    list(out, key, to_services);
    list(out, "external_links", to_containers);
}

// --volumes-from CONTAINER[:MODE]: a service of the file, or container:CONTAINER.
void write_volumes_from(BlockEmitter& out, std::string_view key, const ServiceContext& service)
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
    list(out, key, items);
}

void write_ulimits(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    if (service.container.ulimits.empty()) {
        return;
    }
    out.begin(key);
    for (const Ulimit& limit : service.container.ulimits) {
        if (limit.hard.empty()) {
            out.value(limit.name, limit.soft, ScalarType::Integer);
        } else {
            out.begin(limit.name);
            out.value("soft", limit.soft, ScalarType::Integer);
            out.value("hard", limit.hard, ScalarType::Integer);
            out.end();
        }
    }
    out.end();
}

void write_block_io(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const BlockIo& io = service.container.block_io;
    if (io.empty()) {
        return;
    }
    out.begin(key);
    value_if_given(out, "weight", io.weight, ScalarType::Integer);
    for (const DeviceLimitField& field : device_limit_fields) {
        const std::vector<DeviceLimit>& limits = io.*field.limits;
        if (limits.empty()) {
            continue;
        }
        out.begin(field.key);
        for (const DeviceLimit& limit : limits) {
            out.begin_item();
            out.value("path", limit.path);
            out.value(field.value_key, limit.value, field.type);
            out.end();
        }
        out.end();
    }
    out.end();
}

void write_healthcheck(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const Healthcheck& health = service.container.healthcheck;
    if (health.empty()) {
        return;
    }
    out.begin(key);
    if (health.disable) {
        out.literal("disable", "true");
    } else {
        if (health.command) {
            // docker runs --health-cmd with the container's shell.
            list(out, "test", std::array{Text("CMD-SHELL"), *health.command});
        }
        for (const HealthField& field : health_fields) {
            value_if_given(out, field.key, health.*field.field, field.type);
        }
    }
    out.end();
}

void write_stop_grace_period(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    value_if_given(out, key, service.container.stop_grace_period);
}

// A key that takes an option's values as they are (Carry::Text, Flag, List and Map).
void write_setting(BlockEmitter& out, std::string_view key, const ServiceContext& service)
{
    const auto found = service.container.settings.find(key);
    if (found == service.container.settings.end()) {
        return;
    }
    const Setting& setting = found->second;
    switch (setting.carry) {
    case Carry::Text:
        out.value(key, setting.text, setting.type);
        break;
    case Carry::Flag:
        flag_if_set(out, key, setting.flag);
        break;
    case Carry::List:
        list(out, key, setting.list.items());
        break;
    case Carry::Map:
        map(out, key, setting.map, ScalarType::TextOrInteger);
        break;
    default:
        break;
    }
}

// The keys whose values have a shape of their own, and their writers. Every other key of
// service_keys() (run_options.h), which gives the order, is an option's plain key.
constexpr auto own_writers = std::to_array<std::pair<std::string_view, KeyWriter>>({
    {"image", write_image},
    {"ports", write_ports},
    {"volumes", write_volumes},
    {"restart", write_restart},
    {"logging", write_logging},
    {"container_name", write_container_name},
    {"entrypoint", write_entrypoint},
    {"command", write_command},
    {"environment", write_environment},
    {"secrets", write_secrets},
    {"deploy", write_deploy},
    {"network_mode", write_network_mode},
    {"networks", write_networks},
    {"links", write_links}, // and external_links
    {"volumes_from", write_volumes_from},
    {"ulimits", write_ulimits},
    {"blkio_config", write_block_io},
    {"healthcheck", write_healthcheck},
    {"stop_grace_period", write_stop_grace_period},
});

// The writer of each key of service_keys(), in its order.
const std::vector<KeyWriter>& key_writers()
{
    static const std::vector<KeyWriter> writers = [] {
        std::vector<KeyWriter> found;
        for (const ServiceKey& key : service_keys()) {
            const auto* own = std::ranges::find(own_writers, key.name, &std::pair<std::string_view, KeyWriter>::first);
            found.push_back(own == own_writers.end() ? write_setting : own->second);
        }
        return found;
    }();
    return writers;
}

// The closing comments of a service: what Compose cannot express, and what the shell
// computes, so that nothing is left out without a word.
void write_service_comments(BlockEmitter& out, const PlannedService& service)
{
    if (!service.commented) {
        return;
    }
    std::vector<std::string> no_key;
    std::vector<std::string> computed;
    for (const LeftOut& left_out : service.left_out) {
        if (left_out.reason == LeftOutReason::NoComposeKey) {
            no_key.emplace_back(left_out.written);
        } else if (left_out.reason == LeftOutReason::ComputedByShell) {
            computed.emplace_back(left_out.written);
        }
    }
    if (!no_key.empty()) {
        comment(out, messages::no_compose_key_heading, no_key);
    }
    if (!computed.empty()) {
        comment(out, messages::computed_heading, computed);
    }
}

// The key under which the file declares a network or volume: its name where Compose
// accepts that as a key; otherwise one made from it, and the name goes under `name:`.
class DeclarationKeys
{
public:
    explicit DeclarationKeys(std::string_view fallback) : fallback_(fallback) {}

    // The first call for a name fixes its key and later calls return the same one, so services and
    // declarations agree. The order of first calls matters: whichever name comes first gets the
    // key without a suffix.
    const std::string& key_of(Text name)
    {
        const auto found = keys_.find(name);
        if (found != keys_.end()) {
            return found->second;
        }
        std::string key = compose_key_from(name);
        // Only a key that had to be changed loses its outer dashes. A name made of accepted
        // characters is its own key, even with a dash at either end.
        if (key != name) {
            // $NET gives NET rather than -NET.
            key.erase(0, key.find_first_not_of('-'));
            while (!key.empty() && key.back() == '-') {
                key.pop_back();
            }
        }
        if (key.empty()) {
            // A name such as $$ becomes "--" and is then trimmed to nothing, so it takes the
            // fallback, for example network. A second name of that kind gets network-2.
            key = fallback_;
        }
        // Different names can give the same key: "my net" and "my/net" both become my-net. claim
        // then turns the later one into my-net-2, so that neither declaration replaces the other.
        return keys_.emplace(name, taken_.claim(key)).first->second;
    }

    [[nodiscard]] const std::unordered_map<Text, std::string>& keys() const noexcept { return keys_; }

private:
    std::string_view fallback_; // the key of a name that gives no other
    std::unordered_map<Text, std::string> keys_;
    UniqueNames taken_;
};

// Begins the entry `key` of a top-level section (volumes, networks, secrets), and the
// section itself before its first entry; end_section() closes it.
void begin_entry(BlockEmitter& out, std::string_view section, bool& begun, std::string_view key)
{
    if (!begun) {
        out.blank_line();
        out.begin(section);
        begun = true;
    }
    out.begin(key);
}

void end_section(BlockEmitter& out, bool begun)
{
    if (begun) {
        out.end();
    }
}

void write_created(BlockEmitter& out, const Created& created)
{
    value_if_given(out, "driver", created.driver);
    map(out, "driver_opts", created.options, ScalarType::Text);
}

void write_volume_declarations(BlockEmitter& out, const FilePlan& plan)
{
    bool begun = false;
    DeclarationKeys keys("volume");
    for (const VolumeDeclaration& volume : plan.volumes) {
        begin_entry(out, "volumes", begun, keys.key_of(volume.name));
        out.value("name", volume.name);
        if (volume.created != nullptr) {
            write_created(out, *volume.created);
            map(out, "labels", volume.created->labels, ScalarType::Text);
            if (!volume.created->not_carried.empty()) {
                comment(out, messages::no_compose_key_heading, volume.created->not_carried);
            }
        } else if (volume.mount != nullptr) {
            value_if_given(out, "driver", volume.mount->volume_driver);
            map(out, "driver_opts", volume.mount->volume_options, ScalarType::Text);
            map(out, "labels", volume.mount->volume_labels, ScalarType::Text);
        }
        out.end();
    }
    end_section(out, begun);
}

void write_ipam(BlockEmitter& out, const Created& network)
{
    if (network.ipam_driver.empty() && network.ipam_pools.empty()) {
        return;
    }
    out.begin("ipam");
    value_if_given(out, "driver", network.ipam_driver);
    if (!network.ipam_pools.empty()) {
        out.begin("config");
        for (const IpamPool& pool : network.ipam_pools) {
            out.begin_item();
            value_if_given(out, "subnet", pool.subnet);
            value_if_given(out, "ip_range", pool.ip_range);
            value_if_given(out, "gateway", pool.gateway);
            if (!pool.aux_addresses.empty()) {
                out.begin("aux_addresses");
                for (const auto& [host, address] : pool.aux_addresses.entries()) {
                    out.value(host, address.value_or(Text()));
                }
                out.end();
            }
            out.end();
        }
        out.end();
    }
    out.end();
}

void write_network_declaration(BlockEmitter& out, const Created& network)
{
    write_created(out, network);
    write_ipam(out, network);
    flag_if_set(out, "internal", network.internal);
    flag_if_set(out, "enable_ipv6", network.enable_ipv6);
    flag_if_set(out, "attachable", network.attachable);
    map(out, "labels", network.labels, ScalarType::Text);
    if (!network.not_carried.empty()) {
        comment(out, messages::no_compose_key_heading, network.not_carried);
    }
}

// The networks the text creates, then those the services join that it does not create,
// which the file names as external.
void write_network_declarations(BlockEmitter& out, const FilePlan& plan, DeclarationKeys& keys)
{
    bool begun = false;
    for (const Created& network : plan.created_networks) {
        begin_entry(out, "networks", begun, keys.key_of(network.name));
        out.value("name", network.name);
        write_network_declaration(out, network);
        out.end();
    }
    for (const Text network : plan.external_networks) {
        begin_entry(out, "networks", begun, keys.key_of(network));
        out.value("name", network);
        out.literal("external", "true");
        out.end();
    }
    end_section(out, begun);
}

// podman's secrets live in its own store: the file refers to them as external.
void write_secret_declarations(BlockEmitter& out, const FilePlan& plan)
{
    bool begun = false;
    for (const SecretDeclaration& secret : plan.secrets) {
        begin_entry(out, "secrets", begun, secret.key);
        out.value("name", secret.name);
        out.literal("external", "true");
        out.end();
    }
    end_section(out, begun);
}

// About the length of the file's longest parts, the lists a command may give by the
// million, so that such a file is written into one buffer rather than copied at each
// doubling of its text. Each value takes at most a line of its own besides its text.
std::size_t expected_size(const FilePlan& plan)
{
    constexpr std::size_t per_value = 16; // indent, "- " or ": ", quotes, line feed
    std::size_t size = 4096;
    const auto add = [&size](Text text) { size += text.size() + per_value; };
    for (const PlannedService& service : plan.services) {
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

WrittenFile write_compose(const FilePlan& plan, const BlockEmitter::Sink* sink)
{
    std::unordered_map<Text, std::string_view> services_by_container;
    for (const PlannedService& service : plan.services) {
        if (!service.container->name.empty()) {
            services_by_container.emplace(service.container->name, service.name);
        }
    }
    // Every network gets its key before the services refer to it.
    DeclarationKeys network_keys("network");
    for (const Created& network : plan.created_networks) {
        network_keys.key_of(network.name);
    }
    for (const Text network : plan.external_networks) {
        network_keys.key_of(network);
    }

    BlockEmitter out(sink);
    if (sink == nullptr) {
        out.reserve(expected_size(plan));
    }
    out.literal("version", "'3.8'");
    out.blank_line();
    out.value("name", plan.name);
    out.blank_line();
    out.begin("services");
    for (std::size_t i = 0; i < plan.services.size(); ++i) {
        const PlannedService& service = plan.services[i];
        if (i > 0) {
            out.blank_line();
        }
        out.begin(service.name);
        const ServiceContext context{*service.container, services_by_container, network_keys.keys()};
        for (const ServiceKey& key : service.keys) {
            key_writers()[static_cast<std::size_t>(&key - service_keys().data())](out, key.name, context);
        }
        write_service_comments(out, service);
        out.end();
    }
    out.end();
    write_volume_declarations(out, plan);
    write_network_declarations(out, plan, network_keys);
    write_secret_declarations(out, plan);
    return {out.take(), out.take_values()};
}

} // namespace conversion
