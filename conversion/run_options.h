#pragma once

#include "yaml_scalar.h"

#include <span>
#include <string_view>

namespace conversion {

// How the full conversion carries an option of docker run into the compose file.
enum class Carry : unsigned char {
    NotNeeded,  // docker compose does it anyway (-d, --rm)
    NotCarried, // Compose has no key for it: the service's closing comment names it
    Text,       // one value under `key`; the last one given wins
    Flag,       // `key: true`, unless the option is given the value false
    List,       // one entry under `key` per value, each once
    Map,        // KEY=VALUE entries under `key`; a later value for a KEY replaces the earlier
    Own,        // the option's own code reads it (see run_command_reader.cpp)
};

// One option of docker run: its names, whether it takes a value, and where it goes.
struct RunOption
{
    std::string_view name; // the long name, without "--"
    char letter;           // the short name, or '\0'
    bool takes_value;
    Carry carry;
    std::string_view key; // the Compose key for Text, Flag, List and Map
    ScalarType type = ScalarType::Text;
};

// Every option docker run knows, sorted by long name.
std::span<const RunOption> run_options();

// The option with this long name (without "--"), or nullptr for one docker does not know.
const RunOption* find_long_option(std::string_view name);

// The option with this short letter, or nullptr.
const RunOption* find_short_option(char letter);

} // namespace conversion
