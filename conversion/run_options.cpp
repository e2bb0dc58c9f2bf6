#include "run_options.h"

#include "byte_runs.h"

#include <algorithm>
#include <array>
#include <functional>

namespace conversion {

namespace {

// Every option that `docker run --help` lists with a value type, plus the hidden aliases
// net, net-alias and dns-opt. A new docker option that takes a value is one line here.
// Kept sorted, so that a duplicate or a missing name is easy to see.
constexpr auto long_options_with_value = std::to_array<std::string_view>({
    "add-host",
    "annotation",
    "attach",
    "blkio-weight",
    "blkio-weight-device",
    "cap-add",
    "cap-drop",
    "cgroup-parent",
    "cgroupns",
    "cidfile",
    "cpu-count",
    "cpu-percent",
    "cpu-period",
    "cpu-quota",
    "cpu-rt-period",
    "cpu-rt-runtime",
    "cpu-shares",
    "cpus",
    "cpuset-cpus",
    "cpuset-mems",
    "detach-keys",
    "device",
    "device-cgroup-rule",
    "device-read-bps",
    "device-read-iops",
    "device-write-bps",
    "device-write-iops",
    "dns",
    "dns-opt",
    "dns-option",
    "dns-search",
    "domainname",
    "entrypoint",
    "env",
    "env-file",
    "expose",
    "gpus",
    "group-add",
    "health-cmd",
    "health-interval",
    "health-retries",
    "health-start-interval",
    "health-start-period",
    "health-timeout",
    "hostname",
    "io-maxbandwidth",
    "io-maxiops",
    "ip",
    "ip6",
    "ipc",
    "isolation",
    "kernel-memory",
    "label",
    "label-file",
    "link",
    "link-local-ip",
    "log-driver",
    "log-opt",
    "mac-address",
    "memory",
    "memory-reservation",
    "memory-swap",
    "memory-swappiness",
    "mount",
    "name",
    "net",
    "net-alias",
    "network",
    "network-alias",
    "oom-score-adj",
    "pid",
    "pids-limit",
    "platform",
    "publish",
    "pull",
    "restart",
    "runtime",
    "security-opt",
    "shm-size",
    "stop-signal",
    "stop-timeout",
    "storage-opt",
    "sysctl",
    "tmpfs",
    "ulimit",
    "user",
    "userns",
    "uts",
    "volume",
    "volume-driver",
    "volumes-from",
    "workdir",
});

static_assert(std::is_sorted(long_options_with_value.begin(), long_options_with_value.end()));
static_assert(std::ranges::all_of(long_options_with_value, [](std::string_view option) {
    return option.front() >= 'a' && option.front() <= 'z';
}));

// -a attach, -c cpu-shares, -e env, -h hostname, -l label, -m memory, -p publish,
// -u user, -v volume, -w workdir.
constexpr std::string_view short_options_with_value = "acehlmpuvw";

} // namespace

bool long_option_takes_value(std::string_view name) noexcept
{
    // Every word of a command that looks like an option comes here. The sorted table is
    // cut by first letter at compile time, and each name compared by length first: a
    // look-up compares the text of one name, seldom two.
    static constexpr auto letter_starts = [] {
        std::array<std::size_t, 27> starts{};
        for (std::size_t letter = 0; letter <= 26; ++letter) {
            starts[letter] = static_cast<std::size_t>(
                std::ranges::lower_bound(long_options_with_value, static_cast<char>('a' + letter), std::less{},
                                         [](std::string_view option) { return option.front(); }) -
                long_options_with_value.begin());
        }
        return starts;
    }();
    if (name.empty() || name.front() < 'a' || name.front() > 'z') {
        return false;
    }
    const auto letter = static_cast<std::size_t>(name.front() - 'a');
    for (std::size_t i = letter_starts[letter]; i < letter_starts[letter + 1]; ++i) {
        if (same_text(long_options_with_value[i], name)) {
            return true;
        }
    }
    return false;
}

bool short_option_takes_value(char letter) noexcept
{
    // Every letter of every short option comes here: a table, not a search.
    static constexpr std::array<bool, 256> takes_value = [] {
        std::array<bool, 256> table{};
        for (const char c : short_options_with_value) {
            table[static_cast<unsigned char>(c)] = true;
        }
        return table;
    }();
    return takes_value[static_cast<unsigned char>(letter)];
}

} // namespace conversion
