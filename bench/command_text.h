#pragma once

// The command texts that the benchmarks convert.
//
// A conversion stops reading at the image, so a text made of whole commands repeated
// would only ever read the first one. A big command is therefore one "docker run" prefix,
// then one realistic block of options repeated until the text reaches the wanted size,
// then the image. The block holds what people paste: published ports, volumes, variables
// with quoted values, flags the conversion skips, a log option, a restart policy and a
// line continuation after every option.
//
// Two variants: Distinct numbers every block, so every port, volume and log option key
// is new and the compose file grows with the command; Repeated writes the same block
// every time, so ports and volumes are removed as duplicates and the compose file stays
// small.

#include <cstddef>
#include <string>

namespace bench {

enum class Values { Distinct, Repeated };

// A docker run command of at least `bytes` bytes (and less than one block more).
std::string realistic_command(std::size_t bytes, Values values);

// "docker run" with `count` options "--log-opt key-<i>=value-<i>", then the image.
std::string log_option_command(std::size_t count);

// "docker run" with `count` options "-p <port>", then the image; Repeated gives the same
// port every time, Distinct a new one.
std::string port_command(std::size_t count, Values values);

} // namespace bench
