#pragma once

#include "run_parameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// One service of the file: its name and what the command gave for it. `more` is set only
// by the full conversion.
struct ComposeService
{
    std::string name;
    const RunParameters* run = nullptr;
    const MoreParameters* more = nullptr;
};

struct ComposeProject
{
    std::string name;
    std::vector<ComposeService> services;
    std::vector<Created> created_networks;
    std::vector<Created> created_volumes;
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
//       ports:            (each block only when it has entries,
//         - <port>         always in this order)
//       volumes:
//         - <volume>
//       restart: <policy>
//       logging:
//         driver: <driver>
//         options:
//           <key>: <value>
//       ...               (the full conversion's keys, in the order of more_keys)
//
//   volumes:              (the named volumes the services use, in order of first use)
//     <name>:
//       name: <name>
//
//   networks:             (the full conversion's networks)
//     <name>:
//       name: <name>
//       external: true
//
// Every line ends with a line feed; every value is a YAML scalar that reads back as the
// text the command gave.
std::string write_compose(const ComposeProject& project);

// The file for one service of the ordinary conversion.
std::string write_compose(const RunParameters& params, std::string_view service_name, std::string_view project_name);

} // namespace conversion
