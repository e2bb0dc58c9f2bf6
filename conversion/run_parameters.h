#pragma once

#include "run_options.h"
#include "yaml_scalar.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace conversion {

// Values are views: the reader that made them owns the texts (see RunCommand). Each is
// already in the form Compose must read (see compose_value()).
using Text = std::string_view;

// A list that keeps each text once, in the place where it came first: Compose refuses a
// port, volume or device given twice.
class UniqueList
{
public:
    void add(Text text)
    {
        if (seen_.insert(text).second) {
            items_.push_back(text);
        }
    }
    [[nodiscard]] bool empty() const noexcept { return items_.empty(); }
    [[nodiscard]] const std::vector<Text>& items() const noexcept { return items_; }

private:
    std::vector<Text> items_;
    std::unordered_set<Text> seen_;
};

// Key-value pairs in the order each key came first. A key given again keeps its first
// place and takes the later value, as docker keeps the last value of a repeated key.
// A key may come without a value (-e NAME passes NAME on from the environment).
class OrderedMap
{
public:
    using Entry = std::pair<Text, std::optional<Text>>;

    void set(Text key, std::optional<Text> value)
    {
        const auto [place, added] = index_.try_emplace(key, entries_.size());
        if (added) {
            entries_.emplace_back(key, value);
        } else {
            entries_[place->second].second = value;
        }
    }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<Text, std::size_t> index_;
};

// What every conversion takes from a docker run command.
struct RunParameters
{
    Text image;         // the image reference
    UniqueList ports;   // -p / --publish
    UniqueList volumes; // -v / --volume
    Text restart;       // the last --restart
    Text log_driver;    // the last --log-driver
    OrderedMap log_options;
};

// A Compose key that takes the value of its options as they are (run_options.cpp).
struct Setting
{
    Carry carry = Carry::Text;
    ScalarType type = ScalarType::Text;
    Text text;         // Carry::Text: the last value given
    bool flag = false; // Carry::Flag
    UniqueList list;   // Carry::List
    OrderedMap map;    // Carry::Map
};

// A network the service joins, with what --network-alias, --ip and --ip6 say of it.
struct NetworkAttachment
{
    Text name;
    UniqueList aliases;
    Text ipv4_address;
    Text ipv6_address;
    UniqueList link_local_ips;
};

// A --mount, in the long volume form of Compose.
struct Mount
{
    Text type = "volume";
    Text source;
    Text target;
    bool read_only = false;
    Text consistency;
    Text bind_propagation;
    bool volume_nocopy = false;
    Text tmpfs_size;
    std::string tmpfs_mode; // decimal; docker reads the option in octal
};

// --gpus, as a device reservation.
struct GpuRequest
{
    Text count; // "all" or a number; empty when device IDs are given
    UniqueList device_ids;
    Text driver;
    UniqueList capabilities;
};

struct Healthcheck
{
    std::optional<Text> command; // --health-cmd, run by the shell
    Text interval;
    Text timeout;
    Text retries;
    Text start_period;
    Text start_interval;
    bool disable = false; // --no-healthcheck
};

// A device's rate or weight for the block I/O options: PATH:VALUE.
struct DeviceLimit
{
    Text path;
    Text value;
};

struct BlockIo
{
    Text weight;
    std::vector<DeviceLimit> weight_device;
    std::vector<DeviceLimit> device_read_bps;
    std::vector<DeviceLimit> device_read_iops;
    std::vector<DeviceLimit> device_write_bps;
    std::vector<DeviceLimit> device_write_iops;

    [[nodiscard]] bool empty() const noexcept
    {
        return weight.empty() && weight_device.empty() && device_read_bps.empty() && device_read_iops.empty() &&
               device_write_bps.empty() && device_write_iops.empty();
    }
};

// Everything else the full conversion takes from a command.
struct MoreParameters
{
    std::map<std::string_view, Setting> settings; // by Compose key
    std::optional<Text> entrypoint;
    std::vector<Text> command; // the words after the image
    OrderedMap environment;
    std::optional<GpuRequest> gpus;
    Text network_mode;
    std::vector<NetworkAttachment> networks;
    std::vector<Mount> mounts;
    std::vector<std::pair<Text, std::pair<Text, Text>>> ulimits; // name, soft, hard (or empty)
    Healthcheck healthcheck;
    Text stop_grace_period;
    BlockIo block_io;
    std::vector<std::string> not_carried; // options Compose cannot express, as written
};

// One service of a full conversion.
struct ServiceParameters
{
    RunParameters run;
    MoreParameters more;
};

// A network or volume that the text creates (docker network create, docker volume create).
struct Created
{
    Text name;
    Text driver;
};

} // namespace conversion
