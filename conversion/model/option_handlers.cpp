#include "model/option_handlers.h"

#include "ascii.h"
#include "model/compose_values.h"
#include "model/container_builder.h"

#include <algorithm>
#include <array>

namespace conversion::handlers {

namespace {

// The fields of a comma-separated option value (--mount, --gpus, --network name=...). A
// field in double quotes may hold commas: --gpus '"device=0,1"'.
std::vector<Word> comma_fields(const Word& value)
{
    std::vector<Word> fields;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= value.text.size(); ++i) {
        if (i < value.text.size() && value.text[i] == '"') {
            quoted = !quoted;
        } else if (i == value.text.size() || (value.text[i] == ',' && !quoted)) {
            Word field = value.part(start, i - start);
            if (field.text.size() >= 2 && field.text.front() == '"' && field.text.back() == '"') {
                field = field.part(1, field.text.size() - 2);
            }
            if (!field.text.empty()) {
                fields.push_back(std::move(field));
            }
            start = i + 1;
        }
    }
    return fields;
}

// A field KEY=VALUE of such a value: the key, and the value when there is an '='.
std::pair<std::string_view, std::optional<Word>> split_field(const Word& field)
{
    const std::size_t equals = field.text.find('=');
    if (equals == std::string_view::npos) {
        return {field.text, std::nullopt};
    }
    return {field.text.substr(0, equals), field.part(equals + 1)};
}

// A key of the command's own (--mount KEY=...) as the closing comment may show it: a
// character other than a letter, a digit, '.', '_' or '-' could end the comment's line,
// and becomes '?'.
std::string plain_text(std::string_view key)
{
    std::string plain(key);
    for (char& c : plain) {
        c = ascii::is_alnum(c) || c == '.' || c == '_' || c == '-' ? c : '?';
    }
    return plain;
}

// PATH:VALUE of the block I/O options, or nothing (and the option named) without a ':'.
void add_device_limit(ContainerBuilder& builder, std::vector<DeviceLimit>& limits, std::string_view option,
                      const Word& value)
{
    const std::size_t colon = value.text.rfind(':');
    if (colon == std::string_view::npos) {
        builder.note("--" + std::string(option));
        return;
    }
    limits.push_back({builder.kept(value.part(0, colon)), builder.kept(value.part(colon + 1))});
}

} // namespace

// -p 8080:80, or docker's long form published=8080,target=80,protocol=udp, which docker
// turns into 8080:80/udp itself.
void publish(ContainerBuilder& builder, const Word* value)
{
    if (value->text.find('=') == std::string_view::npos) {
        builder.container().ports.add(builder.kept(*value));
        return;
    }
    std::string published;
    std::string target;
    std::string protocol;
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        const std::string kept = field_value ? std::string(builder.kept(*field_value)) : std::string();
        if (key == "published") {
            published = kept;
        } else if (key == "target") {
            target = kept;
        } else if (key == "protocol") {
            protocol = kept;
        } else {
            builder.note("--publish " + plain_text(key));
        }
    }
    if (target.empty()) {
        builder.note("--publish " + plain_text(value->text));
        return; // docker refuses a long form without a target
    }
    std::string port = published.empty() ? target : published + ":" + target;
    if (!protocol.empty()) {
        port.append("/").append(protocol);
    }
    builder.container().ports.add(builder.keep(std::move(port)));
}

void volume(ContainerBuilder& builder, const Word* value)
{
    // HOST:CONTAINER with the current directory as the host's start becomes ./...; a volume
    // of one part is a path in the container, and $(pwd) there stays the folder's path.
    WordBuilder storage;
    Word written = volume_source(value->text).empty() ? *value : with_current_directory_as_dot(*value, storage);
    written.home_tildes.clear(); // Compose expands a source's ~ itself
    builder.add_volume(builder.kept(written));
}

void restart(ContainerBuilder& builder, const Word* value)
{
    builder.container().restart = builder.kept(*value);
}

void log_driver(ContainerBuilder& builder, const Word* value)
{
    builder.container().logging.driver = builder.kept(*value);
}

void log_option(ContainerBuilder& builder, const Word* value)
{
    // Split at the first '=' only: a value may hold more (splunk-url=https://h/?a=b).
    if (const std::size_t equals = value->text.find('='); equals != std::string_view::npos) {
        builder.container().logging.options.set(builder.kept_key(value->text.substr(0, equals), *value),
                                                builder.kept(value->part(equals + 1)));
    }
}

void name(ContainerBuilder& builder, const Word* value)
{
    builder.container().name = builder.kept(*value);
    builder.container().name_as_typed = builder.kept_key(value->text, *value);
}

void environment(ContainerBuilder& builder, const Word* value)
{
    OrderedMap& environment = builder.container().environment;
    const std::size_t equals = value->text.find('=');
    if (equals == std::string_view::npos) {
        // -e NAME passes NAME on from docker's environment, which the text may have set.
        const std::string* given = builder.passed_on(std::string(value->text));
        environment.set(builder.kept_key(value->text, *value),
                        given == nullptr ? std::optional<Text>() : builder.keep(*given));
    } else {
        environment.set(builder.kept_key(value->text.substr(0, equals), *value), builder.kept(value->part(equals + 1)));
    }
}

// A file that starts with the current directory ($(pwd)/app.env) is ./app.env: Compose
// reads it from the compose file's folder, with or without PWD in its environment.
void env_file(ContainerBuilder& builder, const Word* value)
{
    WordBuilder storage;
    builder.setting("env_file", Carry::List).list.add(builder.kept(with_current_directory_as_dot(*value, storage)));
}

void entrypoint(ContainerBuilder& builder, const Word* value)
{
    builder.container().entrypoint = builder.kept(*value);
}

// NAME:IP, as the daemon and Compose read it. Newer docker clients also take NAME=IP, and
// an IPv6 address in brackets (NAME:[::1]); both become NAME:IP.
void add_host(ContainerBuilder& builder, const Word* value)
{
    const std::string_view text = value->text;
    const std::size_t equals = text.find('=');
    const std::size_t colon = text.find(':');
    const std::size_t split =
        equals != std::string_view::npos && (colon == std::string_view::npos || equals < colon) ? equals : colon;
    if (split == std::string_view::npos) {
        builder.setting("extra_hosts", Carry::List).list.add(builder.kept(*value));
        return;
    }
    Word address = value->part(split + 1);
    if (address.text.size() >= 2 && address.text.front() == '[' && address.text.back() == ']') {
        address = address.part(1, address.text.size() - 2);
    }
    const std::string host(builder.kept(value->part(0, split)));
    builder.setting("extra_hosts", Carry::List).list.add(builder.keep(host + ":" + std::string(builder.kept(address))));
}

// Compose has no value for unlimited swap: its loader refuses memswap_limit: -1.
void memory_swap(ContainerBuilder& builder, const Word* value)
{
    if (value->text == "-1") {
        builder.note("--memory-swap -1");
        return;
    }
    builder.setting("memswap_limit", Carry::Text, ScalarType::Number).text = builder.kept(*value);
}

void network(ContainerBuilder& builder, const Word* value)
{
    Container& container = builder.container();
    const std::string_view text = value->text;
    // docker's modes, and podman's own (pasta, slirp4netns, ns:PATH, private).
    constexpr std::array<std::string_view, 6> modes = {"host", "none", "bridge", "pasta", "slirp4netns", "private"};
    constexpr std::array<std::string_view, 4> mode_prefixes = {"container:", "ns:", "pasta:", "slirp4netns:"};
    if (std::ranges::find(modes, text) != modes.end() ||
        std::ranges::any_of(mode_prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); })) {
        container.network_mode = builder.kept(*value);
        return;
    }
    if (text == "default") {
        container.network_mode = "bridge";
        return;
    }
    NetworkAttachment network;
    if (text.find('=') == std::string_view::npos) {
        network.name = builder.kept(*value);
    } else {
        // docker's long form: name=NET,alias=A,ip=...,ip6=...,link-local-ip=...; a first
        // field without '=' is taken for the name.
        for (const Word& field : comma_fields(*value)) {
            const auto [key, field_value] = split_field(field);
            if (!field_value) {
                if (network.name.empty()) {
                    network.name = builder.kept(field);
                }
                continue;
            }
            if (key == "name") {
                network.name = builder.kept(*field_value);
            } else if (key == "alias") {
                network.aliases.add(builder.kept(*field_value));
            } else if (key == "ip") {
                network.ipv4_address = builder.kept(*field_value);
            } else if (key == "ip6") {
                network.ipv6_address = builder.kept(*field_value);
            } else if (key == "link-local-ip") {
                network.link_local_ips.add(builder.kept(*field_value));
            } else {
                builder.note("--network " + plain_text(key));
            }
        }
    }
    if (network.name.empty()) {
        return;
    }
    // A network given again adds what the later option says of it.
    const auto joined = std::ranges::find(container.networks, network.name, &NetworkAttachment::name);
    if (joined == container.networks.end()) {
        container.networks.push_back(std::move(network));
        return;
    }
    for (const Text alias : network.aliases.items()) {
        joined->aliases.add(alias);
    }
    for (const Text ip : network.link_local_ips.items()) {
        joined->link_local_ips.add(ip);
    }
    if (!network.ipv4_address.empty()) {
        joined->ipv4_address = network.ipv4_address;
    }
    if (!network.ipv6_address.empty()) {
        joined->ipv6_address = network.ipv6_address;
    }
}

void network_alias(ContainerBuilder& builder, const Word* value)
{
    builder.pending_aliases.add(builder.kept(*value));
}

void ipv4_address(ContainerBuilder& builder, const Word* value)
{
    builder.pending_ipv4 = builder.kept(*value);
}

void ipv6_address(ContainerBuilder& builder, const Word* value)
{
    builder.pending_ipv6 = builder.kept(*value);
}

void link_local_ip(ContainerBuilder& builder, const Word* value)
{
    builder.pending_link_local_ips.add(builder.kept(*value));
}

void mount(ContainerBuilder& builder, const Word* value)
{
    auto mount = std::make_unique<LongMount>();
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        const Word given = field_value.value_or(Word{});
        if (key == "type") {
            mount->type = builder.kept(given);
        } else if (key == "source" || key == "src") {
            WordBuilder storage;
            Word source = with_current_directory_as_dot(given, storage);
            source.home_tildes.clear(); // Compose expands a source's ~ itself
            mount->source = builder.kept(source);
        } else if (key == "target" || key == "destination" || key == "dst") {
            mount->target = builder.kept(given);
        } else if (key == "readonly" || key == "ro") {
            mount->read_only = !is_false(field_value ? &given : nullptr);
        } else if (key == "consistency") {
            mount->consistency = builder.kept(given);
        } else if (key == "bind-propagation") {
            mount->bind_propagation = builder.kept(given);
        } else if (key == "volume-nocopy") {
            mount->volume_nocopy = !is_false(field_value ? &given : nullptr);
        } else if (key == "volume-driver") {
            mount->volume_driver = builder.kept(given);
        } else if ((key == "volume-opt" || key == "volume-label") && given.text.find('=') != std::string_view::npos) {
            const std::size_t equals = given.text.find('=');
            OrderedMap& map = key == "volume-opt" ? mount->volume_options : mount->volume_labels;
            map.set(builder.kept_key(given.text.substr(0, equals), given), builder.kept(given.part(equals + 1)));
        } else if (key == "tmpfs-size") {
            mount->tmpfs_size = builder.kept(given);
        } else if (key == "tmpfs-mode" && !given.text.empty() &&
                   std::ranges::all_of(given.text, ascii::is_octal_digit) && given.text.size() <= 6) {
            mount->tmpfs_mode = std::to_string(std::stoul(std::string(given.text), nullptr, 8));
        } else {
            builder.note("--mount " + plain_text(key));
        }
    }
    builder.container().mounts.push_back({std::nullopt, std::move(mount)});
}

void gpus(ContainerBuilder& builder, const Word* value)
{
    GpuRequest gpus;
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        if (!field_value) {
            gpus.count = builder.kept(field); // "all" or a number
            continue;
        }
        if (key == "count") {
            gpus.count = builder.kept(*field_value);
        } else if (key == "driver") {
            gpus.driver = builder.kept(*field_value);
        } else if (key == "device" || key == "capabilities") {
            UniqueList& list = key == "device" ? gpus.device_ids : gpus.capabilities;
            for (const Word& item : comma_fields(*field_value)) {
                list.add(builder.kept(item));
            }
        } else {
            builder.note("--gpus " + plain_text(key));
        }
    }
    // docker asks for the "gpu" capability besides any that are given.
    gpus.capabilities.add("gpu");
    builder.container().gpus = std::move(gpus);
}

// --ulimit NAME=SOFT[:HARD]; a single value is both limits, as in Compose.
void ulimit(ContainerBuilder& builder, const Word* value)
{
    const std::size_t equals = value->text.find('=');
    if (equals == std::string_view::npos) {
        builder.note(option_name(*find_long_option("ulimit")));
        return;
    }
    Ulimit limit{builder.kept_key(value->text.substr(0, equals), *value), {}, {}};
    const Word limits = value->part(equals + 1);
    const std::size_t colon = limits.text.find(':');
    limit.soft = builder.kept(limits.part(0, colon));
    if (colon != std::string_view::npos) {
        limit.hard = builder.kept(limits.part(colon + 1));
    }
    std::vector<Ulimit>& ulimits = builder.container().ulimits;
    const auto same = std::ranges::find(ulimits, limit.name, &Ulimit::name);
    if (same != ulimits.end()) {
        *same = limit;
    } else {
        ulimits.push_back(limit);
    }
}

void health_command(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.command = builder.kept(*value);
}

void health_interval(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.interval = builder.kept(*value);
}

void health_timeout(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.timeout = builder.kept(*value);
}

void health_retries(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.retries = builder.kept(*value);
}

void health_start_period(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.start_period = builder.kept(*value);
}

void health_start_interval(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.start_interval = builder.kept(*value);
}

void no_healthcheck(ContainerBuilder& builder, const Word* value)
{
    builder.container().healthcheck.disable = !is_false(value);
}

// docker counts --stop-timeout in seconds; Compose wants a duration.
void stop_timeout(ContainerBuilder& builder, const Word* value)
{
    builder.container().stop_grace_period =
        ascii::is_digits(value->text) ? builder.keep(std::string(value->text) + "s") : builder.kept(*value);
}

void blkio_weight(ContainerBuilder& builder, const Word* value)
{
    builder.container().block_io.weight = builder.kept(*value);
}

void blkio_weight_device(ContainerBuilder& builder, const Word* value)
{
    add_device_limit(builder, builder.container().block_io.weight_device, "blkio-weight-device", *value);
}

void device_read_bps(ContainerBuilder& builder, const Word* value)
{
    add_device_limit(builder, builder.container().block_io.device_read_bps, "device-read-bps", *value);
}

void device_read_iops(ContainerBuilder& builder, const Word* value)
{
    add_device_limit(builder, builder.container().block_io.device_read_iops, "device-read-iops", *value);
}

void device_write_bps(ContainerBuilder& builder, const Word* value)
{
    add_device_limit(builder, builder.container().block_io.device_write_bps, "device-write-bps", *value);
}

void device_write_iops(ContainerBuilder& builder, const Word* value)
{
    add_device_limit(builder, builder.container().block_io.device_write_iops, "device-write-iops", *value);
}

// podman's --secret NAME[,target=...,uid=...,gid=...,mode=...]: a secret of podman's store,
// which Compose declares as external. A secret put in an environment variable
// (type=env) has no Compose form.
void secret(ContainerBuilder& builder, const Word* value)
{
    SecretUse secret;
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        if (!field_value) {
            secret.source = builder.kept(field);
        } else if (key == "source" || key == "src") {
            secret.source = builder.kept(*field_value);
        } else if (key == "target") {
            secret.target = builder.kept(*field_value);
        } else if (key == "uid" || key == "gid" || key == "mode") {
            (key == "uid" ? secret.uid : key == "gid" ? secret.gid : secret.mode) = builder.kept(*field_value);
        } else if (key == "type" && field_value->text == "mount") {
            continue;
        } else {
            builder.note("--secret " + plain_text(key));
            return;
        }
    }
    if (!secret.source.empty()) {
        builder.container().secrets.push_back(secret);
    }
}

} // namespace conversion::handlers
