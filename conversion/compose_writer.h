#pragma once

#include "run_parameters.h"

#include <string>
#include <string_view>

namespace conversion {

// Writes the compose file for one service in the program's fixed layout:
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
//         options:
//           <key>: <value>
//
// Every line ends with a line feed; every value is a YAML scalar that reads back as the
// text the command gave.
std::string write_compose(const RunParameters& params, std::string_view service_name, std::string_view project_name);

} // namespace conversion
