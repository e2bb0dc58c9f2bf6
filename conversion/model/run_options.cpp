/*
 * Describes each option of docker run and podman run as one row of a table fixed at compile time,
 * and finds a row by long name or by short letter. A row either says by itself how the option
 * reaches the compose file, through a key and a scalar type, or, when made by `own`, points to the
 * handler that reads it. Long names are found by binary search, which depends on the table's
 * order; letters go through a second table of pointers, filled on the first short lookup. Both
 * lookups lead to the same rows, so -e and --env yield the same pointer, which stays valid for the
 * whole run.
 */
#include "model/run_options.h"

#include "model/option_handlers.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

using enum Carry;
// `using enum Carry` makes `Text` mean the Carry value in this scope, so the scalar types get
// names of their own here. This one is needed only in `own`, where the type has to be spelled out
// to reach the fields behind it; a table row that names no type gets ScalarType::Text from the
// default in RunOption.
constexpr ScalarType text = ScalarType::Text;
constexpr ScalarType integer = ScalarType::Integer;
// Marks quantities that need not be plain integers, such as cpus (1.5) or mem_limit (512m), while
// `integer` is kept for rows such as cpu_count and oom_score_adj.
constexpr ScalarType number = ScalarType::Number;

// An option with a shape of its own, read by `handle`; `ordinary` when the ordinary file
// carries it too.
constexpr RunOption own(std::string_view name, char letter, bool takes_value, OptionHandler handle,
                        bool ordinary = false)
{
    // The values are matched to RunOption's fields by position, so a field added or moved before
    // `ordinary` must be followed here and in the rows below. The key stays empty because the
    // handler decides what to write. For example, own("publish", 'p', true, handlers::publish,
    // true) becomes {"publish", 'p', true, Own, "", ScalarType::Text, handlers::publish, true};
    // without the last argument `ordinary` is false, as for "env".
    return {name, letter, takes_value, Own, {}, text, handle, ordinary};
}

// Every option of `docker run --help`, with the hidden aliases net, net-alias and
// dns-opt, and podman run's own options (from its reference), which docker does not know.
// Options that take a value consume it whether or not the conversion uses it, so that a
// value is never mistaken for the image. A new option is one line here. Kept sorted by
// name, so that a duplicate or a missing name is easy to see.
constexpr auto options = std::to_array<RunOption>({
    own("add-host", '\0', true, handlers::add_host),
    {"annotation", '\0', true, Map, "annotations"},
    {"arch", '\0', true, NotCarried}, // podman
    {"attach", 'a', true, NotCarried},
    {"authfile", '\0', true, NotCarried}, // podman
    own("blkio-weight", '\0', true, handlers::blkio_weight),
    own("blkio-weight-device", '\0', true, handlers::blkio_weight_device),
    {"cap-add", '\0', true, List, "cap_add"},
    {"cap-drop", '\0', true, List, "cap_drop"},
    {"cert-dir", '\0', true, NotCarried},    // podman
    {"cgroup-conf", '\0', true, NotCarried}, // podman
    {"cgroup-parent", '\0', true, Text, "cgroup_parent"},
    {"cgroupns", '\0', true, Text, "cgroup"},
    {"cgroups", '\0', true, NotCarried},    // podman
    {"chrootdirs", '\0', true, NotCarried}, // podman
    {"cidfile", '\0', true, NotCarried},
    {"conmon-pidfile", '\0', true, NotCarried}, // podman
    {"cpu-count", '\0', true, Text, "cpu_count", integer},
    {"cpu-percent", '\0', true, Text, "cpu_percent", integer},
    {"cpu-period", '\0', true, Text, "cpu_period", number},
    {"cpu-quota", '\0', true, Text, "cpu_quota", number},
    {"cpu-rt-period", '\0', true, Text, "cpu_rt_period", number},
    {"cpu-rt-runtime", '\0', true, Text, "cpu_rt_runtime", number},
    {"cpu-shares", 'c', true, Text, "cpu_shares", number},
    {"cpus", '\0', true, Text, "cpus", number},
    {"cpuset-cpus", '\0', true, Text, "cpuset"},
    {"cpuset-mems", '\0', true, NotCarried},
    {"creds", '\0', true, NotCarried},          // podman
    {"decryption-key", '\0', true, NotCarried}, // podman
    {"detach", 'd', false, NotNeeded},
    {"detach-keys", '\0', true, NotCarried},
    {"device", '\0', true, List, "devices"},
    {"device-cgroup-rule", '\0', true, List, "device_cgroup_rules"},
    own("device-read-bps", '\0', true, handlers::device_read_bps),
    own("device-read-iops", '\0', true, handlers::device_read_iops),
    own("device-write-bps", '\0', true, handlers::device_write_bps),
    own("device-write-iops", '\0', true, handlers::device_write_iops),
    {"disable-content-trust", '\0', false, NotCarried},
    {"dns", '\0', true, List, "dns"},
    {"dns-opt", '\0', true, List, "dns_opt"},
    {"dns-option", '\0', true, List, "dns_opt"},
    {"dns-search", '\0', true, List, "dns_search"},
    {"domainname", '\0', true, Text, "domainname"},
    own("entrypoint", '\0', true, handlers::entrypoint),
    own("env", 'e', true, handlers::environment),
    own("env-file", '\0', true, handlers::env_file),
    {"env-host", '\0', false, NotCarried}, // podman
    {"env-merge", '\0', true, NotCarried}, // podman
    {"expose", '\0', true, List, "expose"},
    {"gidmap", '\0', true, NotCarried}, // podman
    own("gpus", '\0', true, handlers::gpus),
    {"group-add", '\0', true, List, "group_add"},
    {"group-entry", '\0', true, NotCarried}, // podman
    own("health-cmd", '\0', true, handlers::health_command),
    own("health-interval", '\0', true, handlers::health_interval),
    {"health-log-destination", '\0', true, NotCarried}, // podman
    {"health-max-log-count", '\0', true, NotCarried},   // podman
    {"health-max-log-size", '\0', true, NotCarried},    // podman
    {"health-on-failure", '\0', true, NotCarried},      // podman
    own("health-retries", '\0', true, handlers::health_retries),
    own("health-start-interval", '\0', true, handlers::health_start_interval),
    own("health-start-period", '\0', true, handlers::health_start_period),
    {"health-startup-cmd", '\0', true, NotCarried},      // podman
    {"health-startup-interval", '\0', true, NotCarried}, // podman
    {"health-startup-retries", '\0', true, NotCarried},  // podman
    {"health-startup-success", '\0', true, NotCarried},  // podman
    {"health-startup-timeout", '\0', true, NotCarried},  // podman
    own("health-timeout", '\0', true, handlers::health_timeout),
    {"help", '\0', false, NotCarried},
    {"hostname", 'h', true, Text, "hostname"},
    {"hosts-file", '\0', true, NotCarried},   // podman
    {"hostuser", '\0', true, NotCarried},     // podman
    {"http-proxy", '\0', false, NotCarried},  // podman
    {"image-volume", '\0', true, NotCarried}, // podman
    {"init", '\0', false, Flag, "init"},
    {"init-path", '\0', true, NotCarried}, // podman
    {"interactive", 'i', false, Flag, "stdin_open"},
    {"io-maxbandwidth", '\0', true, NotCarried},
    {"io-maxiops", '\0', true, NotCarried},
    own("ip", '\0', true, handlers::ipv4_address),
    own("ip6", '\0', true, handlers::ipv6_address),
    {"ipc", '\0', true, Text, "ipc"},
    {"isolation", '\0', true, Text, "isolation"},
    {"kernel-memory", '\0', true, NotCarried},
    {"label", 'l', true, Map, "labels"},
    {"label-file", '\0', true, NotCarried},
    {"link", '\0', true, List, "links"},
    own("link-local-ip", '\0', true, handlers::link_local_ip),
    own("log-driver", '\0', true, handlers::log_driver, true),
    own("log-opt", '\0', true, handlers::log_option, true),
    {"mac-address", '\0', true, Text, "mac_address"},
    {"memory", 'm', true, Text, "mem_limit", number},
    {"memory-reservation", '\0', true, Text, "mem_reservation", number},
    own("memory-swap", '\0', true, handlers::memory_swap),
    {"memory-swappiness", '\0', true, Text, "mem_swappiness", integer},
    own("mount", '\0', true, handlers::mount),
    own("name", '\0', true, handlers::name),
    own("net", '\0', true, handlers::network),
    own("net-alias", '\0', true, handlers::network_alias),
    own("network", '\0', true, handlers::network),
    own("network-alias", '\0', true, handlers::network_alias),
    own("no-healthcheck", '\0', false, handlers::no_healthcheck),
    {"no-hostname", '\0', false, NotCarried}, // podman
    {"no-hosts", '\0', false, NotCarried},    // podman
    {"oom-kill-disable", '\0', false, Flag, "oom_kill_disable"},
    {"oom-score-adj", '\0', true, Text, "oom_score_adj", integer},
    {"os", '\0', true, NotCarried},           // podman
    {"passwd", '\0', false, NotCarried},      // podman
    {"passwd-entry", '\0', true, NotCarried}, // podman
    {"personality", '\0', true, NotCarried},  // podman
    {"pid", '\0', true, Text, "pid"},
    {"pidfile", '\0', true, NotCarried}, // podman
    {"pids-limit", '\0', true, Text, "pids_limit", number},
    {"platform", '\0', true, Text, "platform"},
    {"pod", '\0', true, NotCarried},          // podman
    {"pod-id-file", '\0', true, NotCarried},  // podman
    {"preserve-fd", '\0', true, NotCarried},  // podman
    {"preserve-fds", '\0', true, NotCarried}, // podman
    {"privileged", '\0', false, Flag, "privileged"},
    own("publish", 'p', true, handlers::publish, true),
    {"publish-all", 'P', false, NotCarried},
    {"pull", '\0', true, Text, "pull_policy"},
    {"quiet", 'q', false, NotCarried},
    {"rdt-class", '\0', true, NotCarried}, // podman
    {"read-only", '\0', false, Flag, "read_only"},
    {"read-only-tmpfs", '\0', false, NotCarried}, // podman
    {"replace", '\0', false, NotNeeded},          // podman: Compose replaces its containers anyway
    {"requires", '\0', true, NotCarried},         // podman
    own("restart", '\0', true, handlers::restart, true),
    {"retry", '\0', true, NotCarried},       // podman
    {"retry-delay", '\0', true, NotCarried}, // podman
    {"rm", '\0', false, NotNeeded},
    {"rmi", '\0', false, NotCarried},    // podman
    {"rootfs", '\0', false, NotCarried}, // podman
    {"runtime", '\0', true, Text, "runtime"},
    {"sdnotify", '\0', true, NotCarried},        // podman
    {"seccomp-policy", '\0', true, NotCarried},  // podman
    own("secret", '\0', true, handlers::secret), // podman
    {"security-opt", '\0', true, List, "security_opt"},
    {"shm-size", '\0', true, Text, "shm_size", number},
    {"shm-size-systemd", '\0', true, NotCarried}, // podman
    {"sig-proxy", '\0', false, NotCarried},
    {"stop-signal", '\0', true, Text, "stop_signal"},
    own("stop-timeout", '\0', true, handlers::stop_timeout),
    {"storage-opt", '\0', true, Map, "storage_opt"},
    {"subgidname", '\0', true, NotCarried}, // podman
    {"subuidname", '\0', true, NotCarried}, // podman
    {"sysctl", '\0', true, Map, "sysctls"},
    {"systemd", '\0', true, NotCarried},     // podman
    {"timeout", '\0', true, NotCarried},     // podman
    {"tls-verify", '\0', false, NotCarried}, // podman
    {"tmpfs", '\0', true, List, "tmpfs"},
    {"tty", 't', false, Flag, "tty"},
    {"tz", '\0', true, NotCarried},     // podman
    {"uidmap", '\0', true, NotCarried}, // podman
    own("ulimit", '\0', true, handlers::ulimit),
    {"umask", '\0', true, NotCarried},         // podman
    {"unsetenv", '\0', true, NotCarried},      // podman
    {"unsetenv-all", '\0', false, NotCarried}, // podman
    {"user", 'u', true, Text, "user"},
    {"userns", '\0', true, Text, "userns_mode"},
    {"uts", '\0', true, Text, "uts"},
    {"variant", '\0', true, NotCarried}, // podman
    own("volume", 'v', true, handlers::volume, true),
    {"volume-driver", '\0', true, NotCarried},
    {"volumes-from", '\0', true, List, "volumes_from"},
    {"workdir", 'w', true, Text, "working_dir"},
});

// find_long_option searches by halves, so a row out of place could make existing options
// impossible to find; this stops the build instead. The order is by character code, in which '-'
// comes before digits and letters: "cpu-shares" stands before "cpus", and "ip6" between "ip" and
// "ipc". Two equal names side by side still pass the check, and the search would then reach only
// the first of them.
static_assert(std::ranges::is_sorted(options, {}, &RunOption::name));

} // namespace

// The span views the static table itself: nothing is copied, the caller owns nothing, and the rows
// can be kept by pointer as long as the program runs.
std::span<const RunOption> run_options()
{
    return options;
}

// Matches whole names only, with case, and accepts no abbreviations. The caller has to take off
// the dashes and any joined value first: "env=A" sorts between "env-merge" and "expose" and so
// finds nothing, while "env" finds its row.
const RunOption* find_long_option(std::string_view name)
{
    // Yields the first row whose name is not less than `name`, which is the wanted row only if the
    // names are equal. The projection compares the names alone, so no RunOption has to be made for
    // the search.
    const auto* found = std::ranges::lower_bound(options, name, {}, &RunOption::name);
    // The end has to be ruled out before the row is read: "zzz" sorts after "workdir", the last
    // name, and leaves no row to look at. The comparison then turns down near misses: "networks"
    // lands on "no-healthcheck" and gives nullptr.
    return found != options.end() && found->name == name ? found : nullptr;
}

// Upper and lower case are different options: 'p' (112) leads to "publish" and 'P' (80) to
// "publish-all". A letter without a row, such as 'x', gives nullptr.
const RunOption* find_short_option(char letter)
{
    // Every letter of every short option comes here: a table by letter, made once.
    static const std::array<const RunOption*, 128> by_letter = [] {
        // The braces set every slot to nullptr, which is what a letter without an option must
        // return.
        std::array<const RunOption*, 128> table{};
        // The loop variable has to be a reference, because its address is stored below; the
        // address of a copy would dangle once the loop moved on.
        for (const RunOption& option : options) {
            // Rows without a short name must be passed over. Otherwise each would write to slot 0,
            // and looking up '\0' would return the last of them, "volumes-from", instead of
            // nullptr.
            if (option.letter != '\0') {
                // There is no range check on this write, so a letter in the table must be ASCII,
                // below 128. Each letter may belong to one row only, since a later row would
                // silently replace an earlier one.
                table[static_cast<unsigned char>(option.letter)] = &option;
            }
        }
        return table;
    }();
    // Plain char may be signed, so a byte above 127 could be negative. The cast makes it a number
    // from 128 to 255: 0xC3, which can start a UTF-8 letter, becomes 195.
    const auto index = static_cast<unsigned char>(letter);
    // Anything past the 128 slots is answered with nullptr, like an unknown letter, and is never
    // used as an index.
    return index < by_letter.size() ? by_letter[index] : nullptr;
}

} // namespace conversion
