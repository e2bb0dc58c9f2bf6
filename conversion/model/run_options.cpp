#include "model/run_options.h"

#include "model/option_fields.h"
#include "model/option_handlers.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

using enum Carry;
using enum Engine;
constexpr ScalarType text = ScalarType::Text;
constexpr ScalarType integer = ScalarType::Integer;
constexpr ScalarType number = ScalarType::Number;

// An option with a shape of its own, read by `handle`; `ordinary` when the ordinary file
// carries it too.
constexpr RunOption own(std::string_view name, char letter, bool takes_value, Engine known_by, ServiceKey key,
                        OptionHandler handle, bool ordinary = false)
{
    return {name, letter, takes_value, known_by, Own, key, text, handle, ordinary};
}

// The keys that several options go to. A key's place is its rank among the service's keys
// in the file: the first five are those of the ordinary file. Places go in tens, so that a
// new key fits between two.
constexpr ServiceKey volumes{"volumes", 30};
constexpr ServiceKey logging{"logging", 50};
constexpr ServiceKey networks{"networks", 330};
constexpr ServiceKey dns_opt{"dns_opt", 380};
constexpr ServiceKey blkio_config{"blkio_config", 710};
constexpr ServiceKey healthcheck{"healthcheck", 720};

// The keys that the writer takes from the container itself, not from one option: its
// image, the command after it, and the mode of --network host, none, container:NAME, ...
constexpr auto container_keys = std::to_array<ServiceKey>({
    {"image", 10},
    {"command", 120},
    {"network_mode", 320},
});

// Every option of `docker run --help`, with the hidden aliases net, net-alias and
// dns-opt, and every option of podman run's reference; each row says which of the two
// knows it. Options that take a value consume it whether or not the conversion uses it, so
// that a value is never mistaken for the image. A new option is one line here, with its
// key and the key's place in the file. Kept sorted by name, so that a duplicate or a
// missing name is easy to see.
constexpr auto options = std::to_array<RunOption>({
    own("add-host", '\0', true, Both, {"extra_hosts", 350}, handlers::add_host),
    {"annotation", '\0', true, Both, Map, {"annotations", 200}},
    {"arch", '\0', true, Podman, NotCarried},
    {"attach", 'a', true, Both, NotCarried},
    {"authfile", '\0', true, Podman, NotCarried},
    own("blkio-weight", '\0', true, Both, blkio_config, handlers::blkio_weight),
    own("blkio-weight-device", '\0', true, Both, blkio_config, handlers::device_limit),
    {"cap-add", '\0', true, Both, List, {"cap_add", 260}},
    {"cap-drop", '\0', true, Both, List, {"cap_drop", 270}},
    {"cert-dir", '\0', true, Podman, NotCarried},
    {"cgroup-conf", '\0', true, Podman, NotCarried},
    {"cgroup-parent", '\0', true, Both, Text, {"cgroup_parent", 490}},
    {"cgroupns", '\0', true, Both, Text, {"cgroup", 480}},
    {"cgroups", '\0', true, Podman, NotCarried},
    {"chrootdirs", '\0', true, Podman, NotCarried},
    {"cidfile", '\0', true, Both, NotCarried},
    {"conmon-pidfile", '\0', true, Podman, NotCarried},
    {"cpu-count", '\0', true, Docker, Text, {"cpu_count", 690}, integer},
    {"cpu-percent", '\0', true, Docker, Text, {"cpu_percent", 700}, integer},
    {"cpu-period", '\0', true, Both, Text, {"cpu_period", 640}, number},
    {"cpu-quota", '\0', true, Both, Text, {"cpu_quota", 650}, number},
    {"cpu-rt-period", '\0', true, Both, Text, {"cpu_rt_period", 660}, number},
    {"cpu-rt-runtime", '\0', true, Both, Text, {"cpu_rt_runtime", 670}, number},
    {"cpu-shares", 'c', true, Both, Text, {"cpu_shares", 630}, number},
    {"cpus", '\0', true, Both, Text, {"cpus", 620}, number},
    {"cpuset-cpus", '\0', true, Both, Text, {"cpuset", 680}},
    {"cpuset-mems", '\0', true, Both, NotCarried},
    {"creds", '\0', true, Podman, NotCarried},
    {"decryption-key", '\0', true, Podman, NotCarried},
    {"detach", 'd', false, Both, NotNeeded},
    {"detach-keys", '\0', true, Both, NotCarried},
    {"device", '\0', true, Both, List, {"devices", 290}},
    {"device-cgroup-rule", '\0', true, Both, List, {"device_cgroup_rules", 300}},
    own("device-read-bps", '\0', true, Both, blkio_config, handlers::device_limit),
    own("device-read-iops", '\0', true, Both, blkio_config, handlers::device_limit),
    own("device-write-bps", '\0', true, Both, blkio_config, handlers::device_limit),
    own("device-write-iops", '\0', true, Both, blkio_config, handlers::device_limit),
    {"disable-content-trust", '\0', false, Both, NotCarried},
    {"dns", '\0', true, Both, List, {"dns", 360}},
    {"dns-opt", '\0', true, Docker, List, dns_opt},
    {"dns-option", '\0', true, Both, List, dns_opt},
    {"dns-search", '\0', true, Both, List, {"dns_search", 370}},
    {"domainname", '\0', true, Docker, Text, {"domainname", 80}},
    own("entrypoint", '\0', true, Both, {"entrypoint", 110}, handlers::entrypoint),
    own("env", 'e', true, Both, {"environment", 160}, handlers::environment),
    own("env-file", '\0', true, Both, {"env_file", 170}, handlers::env_file),
    {"env-host", '\0', false, Podman, NotCarried},
    {"env-merge", '\0', true, Podman, NotCarried},
    {"expose", '\0', true, Both, List, {"expose", 390}},
    {"gidmap", '\0', true, Podman, NotCarried},
    own("gpus", '\0', true, Both, {"deploy", 310}, handlers::gpus),
    {"group-add", '\0', true, Both, List, {"group_add", 150}},
    {"group-entry", '\0', true, Podman, NotCarried},
    own("health-cmd", '\0', true, Both, healthcheck, handlers::health_command),
    own("health-interval", '\0', true, Both, healthcheck, handlers::health_field),
    {"health-log-destination", '\0', true, Podman, NotCarried},
    {"health-max-log-count", '\0', true, Podman, NotCarried},
    {"health-max-log-size", '\0', true, Podman, NotCarried},
    {"health-on-failure", '\0', true, Podman, NotCarried},
    own("health-retries", '\0', true, Both, healthcheck, handlers::health_field),
    own("health-start-interval", '\0', true, Docker, healthcheck, handlers::health_field),
    own("health-start-period", '\0', true, Both, healthcheck, handlers::health_field),
    {"health-startup-cmd", '\0', true, Podman, NotCarried},
    {"health-startup-interval", '\0', true, Podman, NotCarried},
    {"health-startup-retries", '\0', true, Podman, NotCarried},
    {"health-startup-success", '\0', true, Podman, NotCarried},
    {"health-startup-timeout", '\0', true, Podman, NotCarried},
    own("health-timeout", '\0', true, Both, healthcheck, handlers::health_field),
    {"help", '\0', false, Both, NotCarried},
    {"hostname", 'h', true, Both, Text, {"hostname", 70}},
    {"hosts-file", '\0', true, Podman, NotCarried},
    {"hostuser", '\0', true, Podman, NotCarried},
    {"http-proxy", '\0', false, Podman, NotCarried},
    {"image-volume", '\0', true, Podman, NotCarried},
    {"init", '\0', false, Both, Flag, {"init", 230}},
    {"init-path", '\0', true, Podman, NotCarried},
    {"interactive", 'i', false, Both, Flag, {"stdin_open", 210}},
    {"io-maxbandwidth", '\0', true, Docker, NotCarried},
    {"io-maxiops", '\0', true, Docker, NotCarried},
    own("ip", '\0', true, Both, networks, handlers::network_detail),
    own("ip6", '\0', true, Both, networks, handlers::network_detail),
    {"ipc", '\0', true, Both, Text, {"ipc", 440}},
    {"isolation", '\0', true, Docker, Text, {"isolation", 510}},
    {"kernel-memory", '\0', true, Docker, NotCarried},
    {"label", 'l', true, Both, Map, {"labels", 190}},
    {"label-file", '\0', true, Both, NotCarried},
    {"link", '\0', true, Docker, List, {"links", 400}},
    own("link-local-ip", '\0', true, Both, networks, handlers::network_detail),
    own("log-driver", '\0', true, Both, logging, handlers::log_driver, true),
    own("log-opt", '\0', true, Both, logging, handlers::log_option, true),
    {"mac-address", '\0', true, Both, Text, {"mac_address", 340}},
    {"memory", 'm', true, Both, Text, {"mem_limit", 550}, number},
    {"memory-reservation", '\0', true, Both, Text, {"mem_reservation", 560}, number},
    own("memory-swap", '\0', true, Both, {"memswap_limit", 570}, handlers::memory_swap),
    {"memory-swappiness", '\0', true, Both, Text, {"mem_swappiness", 580}, integer},
    own("mount", '\0', true, Both, volumes, handlers::mount),
    own("name", '\0', true, Both, {"container_name", 60}, handlers::name),
    own("net", '\0', true, Docker, networks, handlers::network),
    own("net-alias", '\0', true, Docker, networks, handlers::network_detail),
    own("network", '\0', true, Both, networks, handlers::network),
    own("network-alias", '\0', true, Both, networks, handlers::network_detail),
    own("no-healthcheck", '\0', false, Both, healthcheck, handlers::no_healthcheck),
    {"no-hostname", '\0', false, Podman, NotCarried},
    {"no-hosts", '\0', false, Podman, NotCarried},
    {"oom-kill-disable", '\0', false, Both, Flag, {"oom_kill_disable", 590}},
    {"oom-score-adj", '\0', true, Both, Text, {"oom_score_adj", 600}, integer},
    {"os", '\0', true, Podman, NotCarried},
    {"passwd", '\0', false, Podman, NotCarried},
    {"passwd-entry", '\0', true, Podman, NotCarried},
    {"personality", '\0', true, Podman, NotCarried},
    {"pid", '\0', true, Both, Text, {"pid", 450}},
    {"pidfile", '\0', true, Podman, NotCarried},
    {"pids-limit", '\0', true, Both, Text, {"pids_limit", 610}, number},
    {"platform", '\0', true, Both, Text, {"platform", 90}},
    {"pod", '\0', true, Podman, NotCarried},
    {"pod-id-file", '\0', true, Podman, NotCarried},
    {"preserve-fd", '\0', true, Podman, NotCarried},
    {"preserve-fds", '\0', true, Podman, NotCarried},
    {"privileged", '\0', false, Both, Flag, {"privileged", 250}},
    own("publish", 'p', true, Both, {"ports", 20}, handlers::publish, true),
    {"publish-all", 'P', false, Both, NotCarried},
    {"pull", '\0', true, Both, Text, {"pull_policy", 100}},
    {"quiet", 'q', false, Both, NotCarried},
    {"rdt-class", '\0', true, Podman, NotCarried},
    {"read-only", '\0', false, Both, Flag, {"read_only", 240}},
    {"read-only-tmpfs", '\0', false, Podman, NotCarried},
    {"replace", '\0', false, Podman, NotNeeded}, // Compose replaces its containers anyway
    {"requires", '\0', true, Podman, NotCarried},
    own("restart", '\0', true, Both, {"restart", 40}, handlers::restart, true),
    {"retry", '\0', true, Podman, NotCarried},
    {"retry-delay", '\0', true, Podman, NotCarried},
    {"rm", '\0', false, Both, NotNeeded},
    {"rmi", '\0', false, Podman, NotCarried},
    {"rootfs", '\0', false, Podman, NotCarried},
    {"runtime", '\0', true, Docker, Text, {"runtime", 500}},
    {"sdnotify", '\0', true, Podman, NotCarried},
    {"seccomp-policy", '\0', true, Podman, NotCarried},
    own("secret", '\0', true, Podman, {"secrets", 180}, handlers::secret),
    {"security-opt", '\0', true, Both, List, {"security_opt", 280}},
    {"shm-size", '\0', true, Both, Text, {"shm_size", 430}, number},
    {"shm-size-systemd", '\0', true, Podman, NotCarried},
    {"sig-proxy", '\0', false, Both, NotCarried},
    {"stop-signal", '\0', true, Both, Text, {"stop_signal", 730}},
    own("stop-timeout", '\0', true, Both, {"stop_grace_period", 740}, handlers::stop_timeout),
    {"storage-opt", '\0', true, Docker, Map, {"storage_opt", 540}},
    {"subgidname", '\0', true, Podman, NotCarried},
    {"subuidname", '\0', true, Podman, NotCarried},
    {"sysctl", '\0', true, Both, Map, {"sysctls", 520}},
    {"systemd", '\0', true, Podman, NotCarried},
    {"timeout", '\0', true, Podman, NotCarried},
    {"tls-verify", '\0', false, Podman, NotCarried},
    {"tmpfs", '\0', true, Both, List, {"tmpfs", 420}},
    {"tty", 't', false, Both, Flag, {"tty", 220}},
    {"tz", '\0', true, Podman, NotCarried},
    {"uidmap", '\0', true, Podman, NotCarried},
    own("ulimit", '\0', true, Both, {"ulimits", 530}, handlers::ulimit),
    {"umask", '\0', true, Podman, NotCarried},
    {"unsetenv", '\0', true, Podman, NotCarried},
    {"unsetenv-all", '\0', false, Podman, NotCarried},
    {"user", 'u', true, Both, Text, {"user", 140}},
    {"userns", '\0', true, Both, Text, {"userns_mode", 470}},
    {"uts", '\0', true, Both, Text, {"uts", 460}},
    {"variant", '\0', true, Podman, NotCarried},
    own("volume", 'v', true, Both, volumes, handlers::volume, true),
    {"volume-driver", '\0', true, Docker, NotCarried},
    {"volumes-from", '\0', true, Both, List, {"volumes_from", 410}},
    {"workdir", 'w', true, Both, Text, {"working_dir", 130}},
});

static_assert(std::ranges::is_sorted(options, {}, &RunOption::name));

// The plain rows name their key; those Compose has no key for name none.
static_assert(std::ranges::all_of(options, [](const RunOption& option) {
    const bool has_key = !option.key.name.empty() && option.key.place > 0;
    return option.carry == NotNeeded || option.carry == NotCarried ? option.key.name.empty() : has_key;
}));

// Each row of the field tables names an option of the table that goes to the record's key.
constexpr bool names_option(std::string_view name, std::string_view key)
{
    const auto* found = std::ranges::lower_bound(options, name, {}, &RunOption::name);
    return found != options.end() && found->name == name && found->carry == Own && found->key.name == key;
}
static_assert(std::ranges::all_of(health_fields,
                                  [](const HealthField& field) { return names_option(field.option, "healthcheck"); }));
static_assert(std::ranges::all_of(device_limit_fields, [](const DeviceLimitField& field) {
    return names_option(field.option, "blkio_config");
}));

// Every key once, sorted by place: the keys of the options and those of the container.
struct KeyOrder
{
    std::array<ServiceKey, options.size() + container_keys.size()> keys{};
    std::size_t count = 0;
};

constexpr KeyOrder key_order = [] {
    KeyOrder order;
    const auto add = [&order](const ServiceKey& key) {
        const auto* end = order.keys.begin() + order.count;
        if (!key.name.empty() && std::ranges::find(order.keys.begin(), end, key.name, &ServiceKey::name) == end) {
            order.keys[order.count++] = key;
        }
    };
    std::ranges::for_each(container_keys, add);
    std::ranges::for_each(options, add, &RunOption::key);
    std::ranges::sort(order.keys.begin(), order.keys.begin() + order.count, {}, &ServiceKey::place);
    return order;
}();

constexpr std::span<const ServiceKey> ordered_keys{key_order.keys.data(), key_order.count};

// A key has one place, and a place one key: two rows of one key agree on its place.
static_assert(std::ranges::adjacent_find(ordered_keys, {}, &ServiceKey::place) == ordered_keys.end());
static_assert(std::ranges::all_of(options, [](const RunOption& option) {
    return option.key.name.empty() || std::ranges::any_of(ordered_keys, [&option](const ServiceKey& key) {
               return key.name == option.key.name && key.place == option.key.place;
           });
}));

} // namespace

std::span<const RunOption> run_options()
{
    return options;
}

const RunOption* find_long_option(std::string_view name)
{
    const auto* found = std::ranges::lower_bound(options, name, {}, &RunOption::name);
    return found != options.end() && found->name == name ? found : nullptr;
}

std::span<const ServiceKey> service_keys()
{
    return ordered_keys;
}

const RunOption* find_short_option(char letter)
{
    // Every letter of every short option comes here: a table by letter, made once.
    static const std::array<const RunOption*, 128> by_letter = [] {
        std::array<const RunOption*, 128> table{};
        for (const RunOption& option : options) {
            if (option.letter != '\0') {
                table[static_cast<unsigned char>(option.letter)] = &option;
            }
        }
        return table;
    }();
    const auto index = static_cast<unsigned char>(letter);
    return index < by_letter.size() ? by_letter[index] : nullptr;
}

} // namespace conversion
