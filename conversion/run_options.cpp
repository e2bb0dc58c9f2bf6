#include "run_options.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

// Every option that `docker run --help` lists with a value type, plus the hidden aliases
// net, net-alias and dns-opt. A new docker option that takes a value is one line here.
// Kept sorted: the look-up is a binary search.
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

// -a attach, -c cpu-shares, -e env, -h hostname, -l label, -m memory, -p publish,
// -u user, -v volume, -w workdir.
constexpr std::string_view short_options_with_value = "acehlmpuvw";

} // namespace

bool long_option_takes_value(std::string_view name) noexcept
{
    return std::binary_search(long_options_with_value.begin(), long_options_with_value.end(), name);
}

bool short_option_takes_value(char letter) noexcept
{
    return short_options_with_value.find(letter) != std::string_view::npos;
}

} // namespace conversion
