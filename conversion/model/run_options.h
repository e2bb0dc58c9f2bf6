#pragma once

#include "model/scalar_type.h"

#include <span>
#include <string_view>

namespace conversion {

class ContainerBuilder;
struct Word;

// How an option of docker run reaches the compose file.
enum class Carry : unsigned char {
    NotNeeded,  // docker compose does it anyway (-d, --rm)
    NotCarried, // Compose has no key for it: the service's closing comment names it
    Text,       // one value under `key`; the last one given wins
    Flag,       // `key: true`, unless the option is given the value false
    List,       // one entry under `key` per value, each once
    Map,        // KEY=VALUE entries under `key`; a later value for a KEY replaces the earlier
    Own,        // `handle` reads it into the container
};

// Which run command knows an option: docker's, podman's, or both.
enum class Engine : unsigned char {
    Docker,
    Podman,
    Both,
};

// A key of a service in the compose file, and its place among the service's keys: the file
// writes them in the order of their places.
struct ServiceKey
{
    std::string_view name;
    unsigned short place = 0;
};

struct RunOption;

// The code of an option with a shape of its own. `value` is the option's value, or for a
// flag the value joined to it (--no-healthcheck=false), or nullptr.
using OptionHandler = void (*)(ContainerBuilder& builder, const RunOption& option, const Word* value);

// One option of docker run (or of podman run): its names, whether it takes a value, which
// run command knows it, and how it reaches the file.
struct RunOption
{
    std::string_view name; // the long name, without "--"
    char letter;           // the short name, or '\0'
    bool takes_value;
    Engine known_by;
    Carry carry;
    ServiceKey key = {}; // the Compose key it goes to; none for NotNeeded and NotCarried
    ScalarType type = ScalarType::Text;
    OptionHandler handle = nullptr; // for Own
    bool ordinary = false;          // the ordinary file carries it too
};

// Every option docker run knows, and podman's own, sorted by long name.
std::span<const RunOption> run_options();

// The option with this long name (without "--"), or nullptr for one neither knows.
const RunOption* find_long_option(std::string_view name);

// The option with this short letter, or nullptr.
const RunOption* find_short_option(char letter);

// Every key of a service, once, in the order the file writes them: those of the options,
// and the image, the command and the network mode, which the writer takes from the
// container itself.
std::span<const ServiceKey> service_keys();

} // namespace conversion
