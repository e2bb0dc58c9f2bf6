#pragma once

#include "model/container.h"

#include <span>
#include <string>
#include <vector>

namespace conversion {

// One service of the file: its name and the container it runs.
struct ComposeService
{
    std::string name;
    const Container* container = nullptr;
};

// What goes into the file: the project's name, its services, and what the text creates.
struct ComposeFile
{
    std::string name;
    std::vector<ComposeService> services;
    std::span<const Created> created_networks;
    std::span<const Created> created_volumes;
};

// Writes the compose file in the program's fixed layout:
//
//   version: '3.8'
//
//   name: <project>
//
//   services:
//     <service>:
//       image: <image>
//       ports:            (each key only when the container has it, always in the order
//         - <port>         of the keys' places in the option table, run_options.cpp)
//       volumes:
//         - <volume>
//       restart: <policy>
//       logging:
//         driver: <driver>
//         options:
//           <key>: <value>
//       ...               (container_name, environment, networks and the rest)
//       # what Compose cannot express, and what the shell computes
//
//   volumes:              (those the text creates, then the named volumes the services
//     <name>:              use, in order of first use)
//       name: <name>
//
//   networks:             (those the text creates, then those the services join, which
//     <name>:              must exist already)
//       name: <name>
//       external: true
//
//   secrets:              (podman's secrets the services use, from podman's store)
//
// Every line ends with a line feed; every value is a YAML scalar that reads back as the
// text the command gave. Keys made from the command's values are made fit for Compose.
// The lines and their indents are BlockEmitter's (block_emitter.h).
std::string write_compose(const ComposeFile& file);

} // namespace conversion
