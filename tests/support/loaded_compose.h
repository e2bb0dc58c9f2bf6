#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// One scalar as a YAML 1.2 loader sees it: its text and how it was written.
struct Scalar
{
    std::string text;
    bool plain = false;

    // What the YAML 1.2 core schema resolves a plain scalar to.
    bool is_string() const;  // quoted, or plain and not null, bool, int or float
    bool is_integer() const; // plain and a core-schema integer
};

// A compose file loaded with libfyaml, a conformant YAML 1.2 parser, into the shape the
// converter writes: version, name, one service with its image and the optional blocks.
struct LoadedCompose
{
    Scalar version;
    Scalar name;
    Scalar service;
    Scalar image;
    std::vector<Scalar> ports;
    std::vector<Scalar> volumes;
    std::optional<Scalar> restart;
    std::optional<Scalar> log_driver;
    std::vector<std::pair<Scalar, Scalar>> log_options;
    std::vector<std::pair<Scalar, Scalar>> declared_volumes; // top-level volumes: key, name
};

// Loads text, or returns the reason it is not a YAML document of exactly that shape
// (a key that the converter never writes counts as a wrong shape).
struct LoadResult
{
    std::optional<LoadedCompose> compose;
    std::string error;
};
LoadResult load_compose(std::string_view text);

// The image, ports, short-form volumes, restart and logging of the first service of any
// compose file, such as the full conversion's; its other keys are passed over.
LoadResult load_first_service(std::string_view text);

// Each service's environment in a file of the full conversion, loaded with libfyaml: the
// variables with their values, or none for one passed on from the environment.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
struct EnvironmentsResult
{
    std::optional<std::vector<Environment>> services;
    std::string error;
};
EnvironmentsResult load_environments(std::string_view text);

} // namespace testing_support
