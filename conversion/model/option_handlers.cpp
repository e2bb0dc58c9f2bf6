#include "model/option_handlers.h"

#include "ascii.h"
#include "model/compose_values.h"
#include "model/container_builder.h"
#include "model/option_fields.h"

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
    // The index runs one past the text, so that the last field is stored by the same branch as a
    // field that ends at a comma. For a=1,b=2 the fields are cut at i = 3 and at i = 7, the
    // length.
    for (std::size_t i = 0; i <= value.text.size(); ++i) {
        if (i < value.text.size() && value.text[i] == '"') {
            quoted = !quoted;
        } else if (i == value.text.size() || (value.text[i] == ',' && !quoted)) {
            Word field = value.part(start, i - start);
            // Only quotes around the whole field are removed: "device=0,1" becomes device=0,1, but
            // device="0,1" keeps its quotes. The length test keeps a field that is a single quote
            // from giving a length below zero.
            if (field.text.size() >= 2 && field.text.front() == '"' && field.text.back() == '"') {
                field = field.part(1, field.text.size() - 2);
            }
            // Empty fields, as from a,,b or a comma at the end, are dropped, so split_field is not
            // called on an empty word.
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
    // Only the first '=' splits: volume-opt=type=nfs gives volume-opt and type=nfs, which mount
    // splits again. KEY= gives an empty value and KEY none, and callers rely on the difference.
    // The key is a view into the field's text and must not outlive it.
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
        // The length stays the same, as one character replaces one: "my key#1" is shown as
        // my?key?1.
        c = ascii::is_alnum(c) || c == '.' || c == '_' || c == '-' ? c : '?';
    }
    return plain;
}

// How a field KEY=VALUE of a comma-separated value is kept in its record.
enum class Keep : unsigned char {
    Text,  // the value, in `text`
    Path,  // a source path, in `text`: $(pwd) becomes ., and Compose expands ~ itself
    Octal, // docker's octal mode, in `text` as Compose's decimal
    Flag,  // true unless the value is false, in `flag`
    Item,  // one item more of `list`
    Items, // the value's comma-separated items, each one more of `list`
    Pair,  // the value's KEY=VALUE, one entry more of `map`
};

// A field of a --mount, --gpus, --secret, --network or -p value, and where it goes.
template <typename Record> struct Field
{
    std::string_view key;
    Keep keep = Keep::Text;
    Text Record::*text = nullptr;
    bool Record::*flag = nullptr;
    UniqueList Record::*list = nullptr;
    OrderedMap Record::*map = nullptr;
};

// Keeps a field in `record` by the row of its key. False when no row has the key, or the
// value is not one its row can keep.
template <typename Record>
bool keep_field(ContainerBuilder& builder, Record& record, std::span<const Field<Record>> fields, std::string_view key,
                const std::optional<Word>& value)
{
    const auto row = std::ranges::find(fields, key, &Field<Record>::key);
    if (row == fields.end()) {
        return false;
    }
    const Word given = value.value_or(Word{});
    switch (row->keep) {
    case Keep::Text:
        record.*row->text = builder.kept(given);
        return true;
    case Keep::Path: {
        WordBuilder storage;
        Word source = with_current_directory_as_dot(given, storage);
        source.forget_home_tildes();
        record.*row->text = builder.kept(source);
        return true;
    }
    case Keep::Octal:
        if (given.text.empty() || !std::ranges::all_of(given.text, ascii::is_octal_digit) || given.text.size() > 6) {
            return false;
        }
        record.*row->text = builder.keep(std::to_string(std::stoul(std::string(given.text), nullptr, 8)));
        return true;
    case Keep::Flag:
        record.*row->flag = !is_false(value ? &given : nullptr);
        return true;
    case Keep::Item:
        (record.*row->list).add(builder.kept(given));
        return true;
    case Keep::Items:
        for (const Word& item : comma_fields(given)) {
            (record.*row->list).add(builder.kept(item));
        }
        return true;
    case Keep::Pair: {
        const std::size_t equals = given.text.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        (record.*row->map)
            .set(builder.kept_key(given.text.substr(0, equals), given), builder.kept(given.part(equals + 1)));
        return true;
    }
    }
    return false;
}

// docker's long form of -p.
struct PortFields
{
    Text published;
    Text target;
    Text protocol;
};

constexpr auto port_fields = std::to_array<Field<PortFields>>({
    {"published", Keep::Text, &PortFields::published},
    {"target", Keep::Text, &PortFields::target},
    {"protocol", Keep::Text, &PortFields::protocol},
});

constexpr auto mount_fields = std::to_array<Field<LongMount>>({
    {"type", Keep::Text, &LongMount::type},
    {"source", Keep::Path, &LongMount::source},
    {"src", Keep::Path, &LongMount::source},
    {"target", Keep::Text, &LongMount::target},
    {"destination", Keep::Text, &LongMount::target},
    {"dst", Keep::Text, &LongMount::target},
    {.key = "readonly", .keep = Keep::Flag, .flag = &LongMount::read_only},
    {.key = "ro", .keep = Keep::Flag, .flag = &LongMount::read_only},
    {"consistency", Keep::Text, &LongMount::consistency},
    {"bind-propagation", Keep::Text, &LongMount::bind_propagation},
    {.key = "volume-nocopy", .keep = Keep::Flag, .flag = &LongMount::volume_nocopy},
    {"volume-driver", Keep::Text, &LongMount::volume_driver},
    {.key = "volume-opt", .keep = Keep::Pair, .map = &LongMount::volume_options},
    {.key = "volume-label", .keep = Keep::Pair, .map = &LongMount::volume_labels},
    {"tmpfs-size", Keep::Text, &LongMount::tmpfs_size},
    {"tmpfs-mode", Keep::Octal, &LongMount::tmpfs_mode},
});

constexpr auto gpu_fields = std::to_array<Field<GpuRequest>>({
    {"count", Keep::Text, &GpuRequest::count},
    {"driver", Keep::Text, &GpuRequest::driver},
    {.key = "device", .keep = Keep::Items, .list = &GpuRequest::device_ids},
    {.key = "capabilities", .keep = Keep::Items, .list = &GpuRequest::capabilities},
});

constexpr auto secret_fields = std::to_array<Field<SecretUse>>({
    {"source", Keep::Text, &SecretUse::source},
    {"src", Keep::Text, &SecretUse::source},
    {"target", Keep::Text, &SecretUse::target},
    {"uid", Keep::Text, &SecretUse::uid},
    {"gid", Keep::Text, &SecretUse::gid},
    {"mode", Keep::Text, &SecretUse::mode},
});

// The fields of --network's long form; --ip, --ip6 and --link-local-ip fill the same by
// their own names, and --network-alias the alias.
constexpr auto network_fields = std::to_array<Field<NetworkAttachment>>({
    {"name", Keep::Text, &NetworkAttachment::name},
    {.key = "alias", .keep = Keep::Item, .list = &NetworkAttachment::aliases},
    {"ip", Keep::Text, &NetworkAttachment::ipv4_address},
    {"ip6", Keep::Text, &NetworkAttachment::ipv6_address},
    {.key = "link-local-ip", .keep = Keep::Item, .list = &NetworkAttachment::link_local_ips},
});

} // namespace

// -p 8080:80, or docker's long form published=8080,target=80,protocol=udp, which docker
// turns into 8080:80/udp itself.
void publish(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    if (value->text.find('=') == std::string_view::npos) {
        builder.add_port(builder.kept(*value));
        return;
    }
    PortFields fields;
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        if (!keep_field<PortFields>(builder, fields, port_fields, key, field_value)) {
            builder.note("--publish " + plain_text(key));
        }
    }
    if (fields.target.empty()) {
        builder.note("--publish " + plain_text(value->text));
        return; // docker refuses a long form without a target
    }
    std::string port(fields.published.empty() ? fields.target : fields.published);
    if (!fields.published.empty()) {
        port.append(":").append(fields.target);
    }
    if (!fields.protocol.empty()) {
        port.append("/").append(fields.protocol);
    }
    builder.add_port(builder.keep(std::move(port)));
}

void volume(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    // HOST:CONTAINER with the current directory as the host's start becomes ./...; a volume
    // of one part is a path in the container, and $(pwd) there stays the folder's path.
    WordBuilder storage;
    Word written = volume_source(value->text).empty() ? *value : with_current_directory_as_dot(*value, storage);
    written.forget_home_tildes(); // Compose expands a source's ~ itself
    builder.add_volume(builder.kept(written));
}

void restart(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().restart = builder.kept(*value);
}

void log_driver(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().logging.driver = builder.kept(*value);
}

void log_option(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    // Split at the first '=' only: a value may hold more (splunk-url=https://h/?a=b).
    if (const std::size_t equals = value->text.find('='); equals != std::string_view::npos) {
        builder.set_log_option(builder.kept_key(value->text.substr(0, equals), *value),
                               builder.kept(value->part(equals + 1)));
    }
}

void name(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().name = builder.kept(*value);
    builder.container().name_as_typed = builder.kept_key(value->text, *value);
}

void environment(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    const std::size_t equals = value->text.find('=');
    if (equals == std::string_view::npos) {
        // -e NAME passes NAME on from docker's environment, which the text may have set.
        const std::string* given = builder.passed_on(std::string(value->text));
        builder.set_variable(builder.kept_key(value->text, *value),
                             given == nullptr ? std::optional<Text>() : builder.keep(*given));
    } else {
        builder.set_variable(builder.kept_key(value->text.substr(0, equals), *value),
                             builder.kept(value->part(equals + 1)));
    }
}

// A file that starts with the current directory ($(pwd)/app.env) is ./app.env: Compose
// reads it from the compose file's folder, with or without PWD in its environment.
void env_file(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    WordBuilder storage;
    builder.setting(option.key.name, Carry::List)
        .list.add(builder.kept(with_current_directory_as_dot(*value, storage)));
}

void entrypoint(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().entrypoint = builder.kept(*value);
}

// NAME:IP, as the daemon and Compose read it. Newer docker clients also take NAME=IP, and
// an IPv6 address in brackets (NAME:[::1]); both become NAME:IP.
void add_host(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    const std::string_view text = value->text;
    const std::size_t equals = text.find('=');
    const std::size_t colon = text.find(':');
    const std::size_t split =
        equals != std::string_view::npos && (colon == std::string_view::npos || equals < colon) ? equals : colon;
    if (split == std::string_view::npos) {
        builder.setting(option.key.name, Carry::List).list.add(builder.kept(*value));
        return;
    }
    Word address = value->part(split + 1);
    if (address.text.size() >= 2 && address.text.front() == '[' && address.text.back() == ']') {
        address = address.part(1, address.text.size() - 2);
    }
    const std::string host(builder.kept(value->part(0, split)));
    builder.setting(option.key.name, Carry::List)
        .list.add(builder.keep(host + ":" + std::string(builder.kept(address))));
}

// Compose has no value for unlimited swap: its loader refuses memswap_limit: -1.
void memory_swap(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    if (value->text == "-1") {
        builder.note("--memory-swap -1");
        return;
    }
    builder.setting(option.key.name, Carry::Text, ScalarType::Number).text = builder.kept(*value);
}

void network(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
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
            } else if (!keep_field<NetworkAttachment>(builder, network, network_fields, key, field_value)) {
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
    } else {
        joined->add_details(network);
    }
}

// --network-alias (--net-alias), --ip, --ip6 and --link-local-ip: the fields of the long
// form of the same names.
void network_detail(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    const std::string_view key = option.name.ends_with("alias") ? "alias" : option.name;
    keep_field<NetworkAttachment>(builder, builder.pending_network, network_fields, key, *value);
}

void mount(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    auto mount = std::make_unique<LongMount>();
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        if (!keep_field<LongMount>(builder, *mount, mount_fields, key, field_value)) {
            builder.note("--mount " + plain_text(key));
        }
    }
    builder.add_mount(std::move(mount));
}

void gpus(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    GpuRequest gpus;
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        if (!field_value) {
            gpus.count = builder.kept(field); // "all" or a number
        } else if (!keep_field<GpuRequest>(builder, gpus, gpu_fields, key, field_value)) {
            builder.note("--gpus " + plain_text(key));
        }
    }
    // docker asks for the "gpu" capability besides any that are given.
    gpus.capabilities.add("gpu");
    builder.container().gpus = std::move(gpus);
}

// --ulimit NAME=SOFT[:HARD]; a single value is both limits, as in Compose.
void ulimit(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    const std::size_t equals = value->text.find('=');
    if (equals == std::string_view::npos) {
        builder.note(option_name(option));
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

void health_command(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().healthcheck.command = builder.kept(*value);
}

// --health-interval, --health-timeout and the other fields of health_fields.
void health_field(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    const auto* row = std::ranges::find(health_fields, option.name, &HealthField::option);
    if (row == health_fields.end()) {
        builder.note(option_name(option)); // an option without its row of health_fields
        return;
    }
    builder.container().healthcheck.*row->field = builder.kept(*value);
}

void no_healthcheck(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().healthcheck.disable = !is_false(value);
}

// docker counts --stop-timeout in seconds; Compose wants a duration.
void stop_timeout(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().stop_grace_period =
        ascii::is_digits(value->text) ? builder.keep(std::string(value->text) + "s") : builder.kept(*value);
}

void blkio_weight(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    builder.container().block_io.weight = builder.kept(*value);
}

// PATH:VALUE of the block I/O options of device_limit_fields, or nothing (and the option
// named) without a ':'.
void device_limit(ContainerBuilder& builder, const RunOption& option, const Word* value)
{
    const std::size_t colon = value->text.rfind(':');
    if (colon == std::string_view::npos) {
        builder.note("--" + std::string(option.name));
        return;
    }
    const auto* row = std::ranges::find(device_limit_fields, option.name, &DeviceLimitField::option);
    if (row == device_limit_fields.end()) {
        builder.note(option_name(option)); // an option without its row of device_limit_fields
        return;
    }
    (builder.container().block_io.*row->limits)
        .push_back({builder.kept(value->part(0, colon)), builder.kept(value->part(colon + 1))});
}

// podman's --secret NAME[,target=...,uid=...,gid=...,mode=...]: a secret of podman's store,
// which Compose declares as external. A secret put in an environment variable
// (type=env) has no Compose form.
void secret(ContainerBuilder& builder, const RunOption& /*option*/, const Word* value)
{
    SecretUse secret;
    for (const Word& field : comma_fields(*value)) {
        const auto [key, field_value] = split_field(field);
        if (!field_value) {
            secret.source = builder.kept(field);
        } else if (key == "type" && field_value->text == "mount") {
            continue;
        } else if (!keep_field<SecretUse>(builder, secret, secret_fields, key, field_value)) {
            builder.note("--secret " + plain_text(key));
            return;
        }
    }
    if (!secret.source.empty()) {
        builder.container().secrets.push_back(secret);
    }
}

} // namespace conversion::handlers
