#include "model/create_reader.h"

#include <algorithm>
#include <array>
#include <utility>

namespace conversion {

namespace {

// An option of docker network create or docker volume create, and the field its value
// goes to. A value option without a field is consumed and named; so is a flag given a
// value (--internal=true).
struct CreateOption
{
    std::string_view name;
    bool takes_value = true;
    Text Created::*text = nullptr;
    OrderedMap Created::*map = nullptr; // KEY=VALUE; a KEY alone has an empty value
    bool Created::*flag = nullptr;      // for a flag: set when given
    // A field of the last address pool; --subnet begins a new one.
    Text IpamPool::*pool_text = nullptr;
    OrderedMap IpamPool::*pool_map = nullptr;
    bool new_pool = false;
};

constexpr auto create_options = std::to_array<CreateOption>({
    {.name = "-d", .text = &Created::driver},
    {.name = "--driver", .text = &Created::driver},
    {.name = "--name", .text = &Created::name},
    {.name = "-o", .map = &Created::options},
    {.name = "--opt", .map = &Created::options},
    {.name = "--label", .map = &Created::labels},
    {.name = "--subnet", .pool_text = &IpamPool::subnet, .new_pool = true},
    {.name = "--ip-range", .pool_text = &IpamPool::ip_range},
    {.name = "--gateway", .pool_text = &IpamPool::gateway},
    {.name = "--aux-address", .pool_map = &IpamPool::aux_addresses},
    {.name = "--ipam-driver", .text = &Created::ipam_driver},
    {.name = "--internal", .takes_value = false, .flag = &Created::internal},
    {.name = "--ipv6", .takes_value = false, .flag = &Created::enable_ipv6},
    {.name = "--attachable", .takes_value = false, .flag = &Created::attachable},
    // Consumed with their values, and named: Compose has no key for them.
    {.name = "--ipam-opt"},
    {.name = "--scope"},
    {.name = "--config-from"},
    {.name = "--availability"},
    {.name = "--group"},
    {.name = "--limit-bytes"},
    {.name = "--required-bytes"},
    {.name = "--secret"},
    {.name = "--sharing"},
    {.name = "--topology-preferred"},
    {.name = "--topology-required"},
    {.name = "--type"},
});

const CreateOption* find_create_option(std::string_view name)
{
    const auto* found = std::ranges::find(create_options, name, &CreateOption::name);
    return found == create_options.end() ? nullptr : found;
}

} // namespace

void CreateReader::read(const Word& word)
{
    const std::string_view text = word.text;
    if (pending_.empty() && text.size() > 1 && text.front() == '-') {
        const std::size_t equals = text.find('=');
        const std::string_view option = text.substr(0, equals);
        const CreateOption* found = find_create_option(option);
        if (equals != std::string_view::npos) {
            take(option, word.part(equals + 1));
        } else if (found != nullptr && found->takes_value) {
            pending_ = option;
        } else {
            flag(option);
        }
        return;
    }
    if (!pending_.empty()) {
        const std::string option = std::exchange(pending_, {});
        take(option, word);
        return;
    }
    if (created_.name.empty()) {
        created_.name = texts_.keep(word);
    }
}

void CreateReader::take(std::string_view option, const Word& value)
{
    const CreateOption* found = find_create_option(option);
    if (found == nullptr || !found->takes_value) {
        created_.not_carried.emplace_back(option);
        return;
    }
    if (found->new_pool ||
        (created_.ipam_pools.empty() && (found->pool_text != nullptr || found->pool_map != nullptr))) {
        created_.ipam_pools.emplace_back();
    }
    // KEY=VALUE into a map; a KEY alone has an empty value.
    const auto set = [this, &value](OrderedMap& map) {
        const std::size_t equals = value.text.find('=');
        const Text key = texts_.keep_as_written(value.text.substr(0, equals), value);
        map.set(key, equals == std::string_view::npos ? Text() : texts_.keep(value.part(equals + 1)));
    };
    if (found->text != nullptr) {
        created_.*found->text = texts_.keep(value);
    } else if (found->map != nullptr) {
        set(created_.*found->map);
    } else if (found->pool_text != nullptr) {
        created_.ipam_pools.back().*found->pool_text = texts_.keep(value);
    } else if (found->pool_map != nullptr) {
        set(created_.ipam_pools.back().*found->pool_map);
    } else {
        created_.not_carried.emplace_back(option);
    }
}

void CreateReader::flag(std::string_view option)
{
    const CreateOption* found = find_create_option(option);
    if (found != nullptr && found->flag != nullptr) {
        created_.*found->flag = true;
    } else {
        created_.not_carried.emplace_back(option);
    }
}

} // namespace conversion
