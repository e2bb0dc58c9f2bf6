#pragma once

#include "model/container.h"
#include "model/project_reader.h"

#include <span>
#include <string>
#include <vector>

namespace conversion {

// Why something the text gave is not in the file.
enum class LeftOutReason : unsigned char {
    OnlyInFullFile,  // an option (or the command after the image) the ordinary file does not carry
    NoComposeKey,    // Compose has no key for it: the service's closing comment names it
    ComputedByShell, // its value is computed by the shell, which the file cannot do
    NotAContainer,   // a command that describes no container (docker pull, cd), passed over
    LaterRun,        // the docker runs after the first, which the ordinary file does not carry
};

// One thing the file leaves out. The texts are views into the project the plan is made of.
struct LeftOut
{
    LeftOutReason reason;
    const RunOption* option = nullptr; // nullptr for what is no option of docker run
    // As the text wrote it, or as the comment names it; empty for the command after the
    // image, and for the later runs.
    std::string_view written;
    std::size_t count = 1; // how often the option was given; how many later runs
};

// One service of the file: its name, the container it runs, and the keys it writes of it.
struct PlannedService
{
    std::string name;
    const Container* container = nullptr;
    std::span<const ServiceKey> keys; // in the file's order: a start of service_keys()
    std::vector<LeftOut> left_out;    // what of its run the file does not carry
    // Whether its closing comment names what is left out for want of a Compose key or
    // because the shell computes it.
    bool commented = false;
};

// A named volume the file declares, with what docker volume create or --mount says of it.
struct VolumeDeclaration
{
    Text name;
    const Created* created = nullptr;
    const LongMount* mount = nullptr;
};

// A podman secret the services use, from podman's own store.
struct SecretDeclaration
{
    std::string key;
    Text name;
};

// The plan of one compose file, made once from what the text asks for and what the file is
// for: what it writes, what it leaves out and why, and what must exist before it runs. The
// writer writes it; the notices are worded from it.
struct FilePlan
{
    std::string name; // the project's
    std::vector<PlannedService> services;
    std::span<const Created> created_networks;
    std::vector<Text> external_networks;    // joined but not created, in order of first use
    std::vector<VolumeDeclaration> volumes; // those the text creates, then the named volumes in order of first use
    std::vector<SecretDeclaration> secrets;
    std::vector<LeftOut> left_out;      // of the text as a whole: passed-over commands, later runs
    std::vector<Text> env_files;        // each once
    std::vector<Text> relative_sources; // mount sources relative to the file's folder, each once
};

// The plan of the file that `use` asks for. Throws ConversionError(NoName) when the project
// or a service gets no name.
FilePlan plan_file(const Project& project, CommandText::For use);

// The keys of the ordinary file, the first of service_keys(): the image, and those of the
// options it carries.
std::span<const ServiceKey> ordinary_keys();

// A mount's source: a -v volume's HOST part, or --mount's source.
Text mount_source(const Mount& mount);

} // namespace conversion
