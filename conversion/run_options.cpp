/*
 * Holds the table of docker run options and gives it out in full, by long name or by short letter.
 * A row tells the caller whether the option takes a value and where that value goes in the compose
 * file. The long lookup is a binary search and so depends on the order of the rows; the short
 * lookup goes through an index built from the same rows at its first call. Both return pointers
 * into the table, which is constant and lasts as long as the program, so a caller may keep them.
 */
#include "run_options.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

using enum Carry;
// Short names for the last column of the table. A row that leaves the column out gets
// ScalarType::Text from the default in RunOption.
constexpr ScalarType integer = ScalarType::Integer;
constexpr ScalarType number = ScalarType::Number;

// Every option of `docker run --help`, with the hidden aliases net, net-alias and dns-opt.
// Options that take a value consume it whether or not the conversion uses it, so that a
// value is never mistaken for the image. A new docker option is one line here. Kept
// sorted by name, so that a duplicate or a missing name is easy to see.
constexpr auto options = std::to_array<RunOption>({
    {"add-host", '\0', true, List, "extra_hosts"},
    {"annotation", '\0', true, Map, "annotations"},
    {"attach", 'a', true, NotCarried, ""},
    {"blkio-weight", '\0', true, Own, ""},
    {"blkio-weight-device", '\0', true, Own, ""},
    {"cap-add", '\0', true, List, "cap_add"},
    {"cap-drop", '\0', true, List, "cap_drop"},
    {"cgroup-parent", '\0', true, Text, "cgroup_parent"},
    {"cgroupns", '\0', true, Text, "cgroup"},
    {"cidfile", '\0', true, NotCarried, ""},
    {"cpu-count", '\0', true, Text, "cpu_count", integer},
    {"cpu-percent", '\0', true, Text, "cpu_percent", integer},
    {"cpu-period", '\0', true, Text, "cpu_period", number},
    {"cpu-quota", '\0', true, Text, "cpu_quota", number},
    {"cpu-rt-period", '\0', true, Text, "cpu_rt_period", number},
    {"cpu-rt-runtime", '\0', true, Text, "cpu_rt_runtime", number},
    {"cpu-shares", 'c', true, Text, "cpu_shares", number},
    {"cpus", '\0', true, Text, "cpus", number},
    {"cpuset-cpus", '\0', true, Text, "cpuset"},
    {"cpuset-mems", '\0', true, NotCarried, ""},
    {"detach", 'd', false, NotNeeded, ""},
    {"detach-keys", '\0', true, NotCarried, ""},
    {"device", '\0', true, List, "devices"},
    {"device-cgroup-rule", '\0', true, List, "device_cgroup_rules"},
    {"device-read-bps", '\0', true, Own, ""},
    {"device-read-iops", '\0', true, Own, ""},
    {"device-write-bps", '\0', true, Own, ""},
    {"device-write-iops", '\0', true, Own, ""},
    {"disable-content-trust", '\0', false, NotCarried, ""},
    {"dns", '\0', true, List, "dns"},
    {"dns-opt", '\0', true, List, "dns_opt"},
    {"dns-option", '\0', true, List, "dns_opt"},
    {"dns-search", '\0', true, List, "dns_search"},
    {"domainname", '\0', true, Text, "domainname"},
    {"entrypoint", '\0', true, Own, ""},
    {"env", 'e', true, Own, ""},
    {"env-file", '\0', true, List, "env_file"},
    {"expose", '\0', true, List, "expose"},
    {"gpus", '\0', true, Own, ""},
    {"group-add", '\0', true, List, "group_add"},
    {"health-cmd", '\0', true, Own, ""},
    {"health-interval", '\0', true, Own, ""},
    {"health-retries", '\0', true, Own, ""},
    {"health-start-interval", '\0', true, Own, ""},
    {"health-start-period", '\0', true, Own, ""},
    {"health-timeout", '\0', true, Own, ""},
    {"help", '\0', false, NotCarried, ""},
    {"hostname", 'h', true, Text, "hostname"},
    {"init", '\0', false, Flag, "init"},
    {"interactive", 'i', false, Flag, "stdin_open"},
    {"io-maxbandwidth", '\0', true, NotCarried, ""},
    {"io-maxiops", '\0', true, NotCarried, ""},
    {"ip", '\0', true, Own, ""},
    {"ip6", '\0', true, Own, ""},
    {"ipc", '\0', true, Text, "ipc"},
    {"isolation", '\0', true, Text, "isolation"},
    {"kernel-memory", '\0', true, NotCarried, ""},
    {"label", 'l', true, Map, "labels"},
    {"label-file", '\0', true, NotCarried, ""},
    {"link", '\0', true, List, "links"},
    {"link-local-ip", '\0', true, Own, ""},
    {"log-driver", '\0', true, Own, ""},
    {"log-opt", '\0', true, Own, ""},
    {"mac-address", '\0', true, Text, "mac_address"},
    {"memory", 'm', true, Text, "mem_limit", number},
    {"memory-reservation", '\0', true, Text, "mem_reservation", number},
    {"memory-swap", '\0', true, Text, "memswap_limit", number},
    {"memory-swappiness", '\0', true, Text, "mem_swappiness", integer},
    {"mount", '\0', true, Own, ""},
    {"name", '\0', true, Text, "container_name"},
    {"net", '\0', true, Own, ""},
    {"net-alias", '\0', true, Own, ""},
    {"network", '\0', true, Own, ""},
    {"network-alias", '\0', true, Own, ""},
    {"no-healthcheck", '\0', false, Own, ""},
    {"oom-kill-disable", '\0', false, Flag, "oom_kill_disable"},
    {"oom-score-adj", '\0', true, Text, "oom_score_adj", integer},
    {"pid", '\0', true, Text, "pid"},
    {"pids-limit", '\0', true, Text, "pids_limit", number},
    {"platform", '\0', true, Text, "platform"},
    {"privileged", '\0', false, Flag, "privileged"},
    {"publish", 'p', true, Own, ""},
    {"publish-all", 'P', false, NotCarried, ""},
    {"pull", '\0', true, Text, "pull_policy"},
    {"quiet", 'q', false, NotCarried, ""},
    {"read-only", '\0', false, Flag, "read_only"},
    {"restart", '\0', true, Own, ""},
    {"rm", '\0', false, NotNeeded, ""},
    {"runtime", '\0', true, Text, "runtime"},
    {"security-opt", '\0', true, List, "security_opt"},
    {"shm-size", '\0', true, Text, "shm_size", number},
    {"sig-proxy", '\0', false, NotCarried, ""},
    {"stop-signal", '\0', true, Text, "stop_signal"},
    {"stop-timeout", '\0', true, Own, ""},
    {"storage-opt", '\0', true, Map, "storage_opt"},
    {"sysctl", '\0', true, Map, "sysctls"},
    {"tmpfs", '\0', true, List, "tmpfs"},
    {"tty", 't', false, Flag, "tty"},
    {"ulimit", '\0', true, Own, ""},
    {"user", 'u', true, Text, "user"},
    {"userns", '\0', true, Text, "userns_mode"},
    {"uts", '\0', true, Text, "uts"},
    {"volume", 'v', true, Own, ""},
    {"volume-driver", '\0', true, NotCarried, ""},
    {"volumes-from", '\0', true, List, "volumes_from"},
    {"workdir", 'w', true, Text, "working_dir"},
});

// The binary search in find_long_option could miss names if a row were out of place, so a wrong
// order stops the build. The order goes by character code, where '-' comes before digits and
// letters: "cpu-shares" precedes "cpus", and "net-alias" precedes "network". Equal neighbours
// pass, so a name entered twice is not caught here.
static_assert(std::ranges::is_sorted(options, {}, &RunOption::name));

} // namespace

// The span views the table itself, without a copy, and lists the rows in name order.
std::span<const RunOption> run_options()
{
    return options;
}

const RunOption* find_long_option(std::string_view name)
{
    const auto* found = std::ranges::lower_bound(options, name, {}, &RunOption::name);
    // The search gives the first name not less than the one asked for, which need not be equal to
    // it: "volumes" lands on "volumes-from" and yields nullptr. A name that sorts after "workdir"
    // gives end(), which has to be tested first because it cannot be dereferenced.
    return found != options.end() && found->name == name ? found : nullptr;
}

// Case matters: 'p' finds publish and 'P' finds publish-all.
const RunOption* find_short_option(char letter)
{
    // Every letter of every short option comes here: a table by letter, made once.
    static const std::array<const RunOption*, 128> by_letter = [] {
        // The braces set each entry to nullptr, the answer for a letter that no option has.
        std::array<const RunOption*, 128> table{};
        // The loop must go by reference: the index keeps the address of each row, and a copy would
        // be gone after its turn.
        for (const RunOption& option : options) {
            // Without this test the rows that have no short name would all write to entry 0, and a
            // '\0' would be found as "volumes-from", the last of them.
            if (option.letter != '\0') {
                // Nothing checks the index here, so a letter in the table must be ASCII. If two
                // rows shared a letter, the later one would win.
                table[static_cast<unsigned char>(option.letter)] = &option;
            }
        }
        return table;
    }();
    // A plain char may be signed, and the byte 0xC3 would then be -61. As unsigned char it is 195,
    // which the bound below turns into nullptr.
    const auto index = static_cast<unsigned char>(letter);
    return index < by_letter.size() ? by_letter[index] : nullptr;
}

} // namespace conversion
