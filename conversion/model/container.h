#pragma once

// The model of what a text asks for: a container for each docker run (or docker create),
// and the networks and volumes the text creates, in types named after what they hold. For
// the full file it holds every option the commands gave; for the ordinary file only what
// that file writes and its notices count (CommandText::For).

#include "model/run_options.h"
#include "model/scalar_type.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace conversion {

// Values are views: the reader that made them owns the texts (see TextKeeper). Each is
// already in the form Compose must read (see compose_value()).
using Text = std::string_view;

// Finds the texts of a list again by their hash, without a node per text: a table of
// slots, at most half of them taken, each holding 32 bits of the hash of a text and its
// place in the list. A text's slot is the first free or matching one from its hash on. A
// command may give millions of ports or variables, and a node and a pointer to follow for
// each cost more than the text.
class TextIndex
{
public:
    TextIndex() = default;
    // Room for this many texts, so that recording them never grows the table.
    explicit TextIndex(std::size_t texts) : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * texts))) {}

    // The place of `text` in the list and false, when it is there already; otherwise
    // `text` is recorded at `new_place`, and the result is that place and true.
    // `text_at(place)` is the text at a place of the list.
    template <typename TextAt>
    std::pair<std::size_t, bool> insert(Text text, std::size_t new_place, const TextAt& text_at)
    {
        if (new_place >= free) {
            throw std::bad_alloc(); // a list of four billion texts
        }
        if (2 * (taken_ + 1) > slots_.size()) {
            grow();
        }
        const std::size_t full_hash = std::hash<Text>{}(text);
        const auto hash = static_cast<std::uint32_t>(full_hash ^ (full_hash >> 32U));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.place == free) {
                slot = {hash, static_cast<std::uint32_t>(new_place)};
                ++taken_;
                return {new_place, true};
            }
            if (slot.hash == hash && text_at(slot.place) == text) {
                return {slot.place, false};
            }
        }
    }

    [[nodiscard]] bool empty() const noexcept { return taken_ == 0; }

private:
    static constexpr std::uint32_t free = UINT32_MAX;
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t place = free;
    };

    // Twice the slots (a power of two), each taken one moved to its slot in the new table.
    void grow()
    {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, 2 * slots_.size())));
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.place != free) {
                std::size_t i = slot.hash & mask;
                while (slots_[i].place != free) {
                    i = (i + 1) & mask;
                }
                slots_[i] = slot;
            }
        }
    }

    std::vector<Slot> slots_; // empty until the first text
    std::size_t taken_ = 0;
};

// Drops the repeats of a list in one pass, with an index of its size that is freed at
// once: an item whose text came before goes, and `repeated(first, again)` is told of it;
// the others keep their order. `text_of(item)` is the item's text, or nothing for an item
// that is never a repeat.
template <typename Item, typename TextOf, typename Repeated>
void drop_repeats(std::vector<Item>& items, TextOf text_of, Repeated repeated)
{
    const auto text_at = [&](std::size_t i) { return *text_of(items[i]); };
    TextIndex index(items.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const std::optional<Text> text = text_of(items[i])) {
            const auto [place, added] = index.insert(*text, kept, text_at);
            if (!added) {
                repeated(items[place], items[i]);
                continue;
            }
        }
        if (kept != i) {
            items[kept] = std::move(items[i]);
        }
        ++kept;
    }
    items.resize(kept);
}

// A list that keeps each text once, in the place where it came first: Compose refuses a
// port, volume or device given twice.
class UniqueList
{
public:
    // Whether the text is new to the list.
    bool add(Text text)
    {
        const auto text_at = [this](std::size_t i) { return items_[i]; };
        if (index_.empty()) {
            for (std::size_t i = 0; i < items_.size(); ++i) {
                index_.insert(items_[i], i, text_at); // a list made by of()
            }
        }
        const bool added = index_.insert(text, items_.size(), text_at).second;
        if (added) {
            items_.push_back(text);
        }
        return added;
    }
    // The texts, each once, in the place where it came first: a list gathered by the
    // million is made unique in one pass, with an index of its final size that is freed
    // at once. A later add() builds the index again.
    static UniqueList of(std::vector<Text> texts)
    {
        drop_repeats(texts);
        UniqueList list;
        list.items_ = std::move(texts);
        return list;
    }
    // Keeps the first of each text, in its place.
    static void drop_repeats(std::vector<Text>& texts)
    {
        conversion::drop_repeats(
            texts, [](Text text) { return std::optional<Text>(text); }, [](Text /*first*/, Text /*again*/) {});
    }
    [[nodiscard]] bool empty() const noexcept { return items_.empty(); }
    [[nodiscard]] const std::vector<Text>& items() const noexcept { return items_; }

private:
    std::vector<Text> items_;
    TextIndex index_;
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
        const auto key_at = [this](std::size_t i) { return entries_[i].first; };
        if (index_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                index_.insert(entries_[i].first, i, key_at); // a map made by of()
            }
        }
        const auto [place, added] = index_.insert(key, entries_.size(), key_at);
        if (added) {
            entries_.emplace_back(key, value);
        } else {
            entries_[place].second = value;
        }
    }
    // The pairs as set() would keep them, made in one pass as UniqueList::of() makes its
    // list: each key once, in its first place, with its last value.
    static OrderedMap of(std::vector<Entry> entries)
    {
        drop_repeats(entries);
        OrderedMap map;
        map.entries_ = std::move(entries);
        return map;
    }
    // Keeps each key once, in its first place, with its last value.
    static void drop_repeats(std::vector<Entry>& entries)
    {
        conversion::drop_repeats(
            entries, [](const Entry& entry) { return std::optional<Text>(entry.first); },
            [](Entry& first, const Entry& again) { first.second = again.second; });
    }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] const std::vector<Entry>& entries() const noexcept { return entries_; }

private:
    std::vector<Entry> entries_;
    TextIndex index_;
};

// A Compose key that takes an option's values as they are (the plain rows of the option
// table): the last text, a flag, a list, or KEY=VALUE pairs.
struct Setting
{
    Carry carry = Carry::Text; // Text, Flag, List or Map
    ScalarType type = ScalarType::Text;
    Text text;
    bool flag = false;
    UniqueList list;
    OrderedMap map;
};

// A --mount, written in Compose's long form from these fields.
struct LongMount
{
    Text type = "volume";
    Text source;
    Text target;
    bool read_only = false;
    Text consistency;
    Text bind_propagation;
    bool volume_nocopy = false;
    Text tmpfs_size;
    Text tmpfs_mode; // decimal; docker reads the option in octal
    // For a named volume, what its declaration says: --mount's volume-driver and volume-opt.
    Text volume_driver;
    OrderedMap volume_options;
    OrderedMap volume_labels;
};

// Something mounted into the container, whatever option said so. A command may give
// hundreds of thousands of -v volumes: each is its text alone, and only a --mount has the
// long form's fields.
struct Mount
{
    // -v / --volume: written in the short form, exactly as given (in its Compose form).
    std::optional<Text> short_form;
    // Otherwise a --mount.
    std::unique_ptr<LongMount> long_form;
};

// podman's --secret: a secret of podman's store, mounted into the container.
struct SecretUse
{
    Text source;
    Text target;
    Text uid;
    Text gid;
    Text mode;
};

struct Ulimit
{
    Text name;
    Text soft;
    Text hard; // empty when one value is both limits
};

// A network the container joins, with its aliases and addresses on it.
struct NetworkAttachment
{
    Text name;
    UniqueList aliases;
    Text ipv4_address;
    Text ipv6_address;
    UniqueList link_local_ips;

    [[nodiscard]] bool has_details() const noexcept
    {
        return !aliases.empty() || !ipv4_address.empty() || !ipv6_address.empty() || !link_local_ips.empty();
    }

    // What a later option says of the same network: its aliases and addresses are added.
    void add_details(const NetworkAttachment& more)
    {
        for (const Text alias : more.aliases.items()) {
            aliases.add(alias);
        }
        for (const Text ip : more.link_local_ips.items()) {
            link_local_ips.add(ip);
        }
        if (!more.ipv4_address.empty()) {
            ipv4_address = more.ipv4_address;
        }
        if (!more.ipv6_address.empty()) {
            ipv6_address = more.ipv6_address;
        }
    }
};

struct Logging
{
    Text driver;
    OrderedMap options;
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

    [[nodiscard]] bool empty() const noexcept
    {
        return !disable && !command && interval.empty() && timeout.empty() && retries.empty() && start_period.empty() &&
               start_interval.empty();
    }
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

// An option of the command as the user wrote it, and how often.
struct OptionUse
{
    const RunOption* option; // nullptr for one docker does not know
    std::string written;     // as first written: "-e", "--network", "--frobnicate"
    int count = 0;
};

// A value of the command that the shell computes, such as $(id -u), with the option that
// holds it; the file cannot compute it, so it leaves the option out.
struct ComputedValue
{
    const RunOption* option; // nullptr for the image or the command after it
    std::string written;     // "--user $(id -u):$(id -g)"
};

// One docker run: the container it describes.
struct Container
{
    Text image;
    Text image_as_typed;       // the word the user typed, from which names are made
    std::vector<Text> command; // the words after the image
    std::optional<Text> entrypoint;
    Text name;          // --name
    Text name_as_typed; // the word the user typed, from which the service's name is made
    UniqueList ports;
    std::vector<Mount> mounts;
    Text restart;
    Logging logging;
    OrderedMap environment;
    Text network_mode;
    std::vector<NetworkAttachment> networks;
    std::vector<Ulimit> ulimits;
    std::optional<GpuRequest> gpus;
    Healthcheck healthcheck;
    Text stop_grace_period;
    BlockIo block_io;
    std::vector<SecretUse> secrets;
    std::map<std::string_view, Setting> settings; // by Compose key

    // What the command gave that the file may not carry, for the comment and the notices.
    std::vector<OptionUse> options_used;  // every option, once, in order of first use
    std::vector<std::string> not_carried; // what Compose cannot express, as the comment names it
    std::vector<ComputedValue> computed;  // values the shell computes
    bool command_computed = false;        // the words after the image hold such a value
};

// An address pool of a created network: --subnet, with the --ip-range, --gateway and
// --aux-address that docker gives it.
struct IpamPool
{
    Text subnet;
    Text ip_range;
    Text gateway;
    OrderedMap aux_addresses;
};

// A network or volume that the text creates (docker network create, docker volume create).
struct Created
{
    Text name;
    Text driver;
    OrderedMap options; // -o / --opt
    OrderedMap labels;  // --label
    // Networks only.
    Text ipam_driver;
    std::vector<IpamPool> ipam_pools;
    bool internal = false;
    bool enable_ipv6 = false;
    bool attachable = false;
    std::vector<std::string> not_carried; // options Compose has no key for, as written
};

// Everything a text asks for.
struct Project
{
    std::vector<Container> containers;    // one per docker run, in order (see CommandText::For)
    std::size_t runs = 0;                 // the docker runs with an image, kept or only counted
    std::vector<Created> networks;        // docker network create
    std::vector<Created> volumes;         // docker volume create
    std::vector<std::string> passed_over; // the other commands, by name ("docker pull", "cd"), once each
};

} // namespace conversion
