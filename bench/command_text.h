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
//
// A third text holds many values of one option only: distinct volumes on one line. Two
// more are the shapes the ordinary conversion is held to: short units of the four
// options whose values each count up, and millions of distinct ports.
//
// A README is a document: sections of headings and prose (with apostrophes, parentheses
// and inline code), a fenced bash block with a docker run, a YAML block, a terminal
// session with output and a step list, numbered so that every section's values are new.

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// The README's worked example: an ordinary command as people paste it.
constexpr std::string_view one_line_command =
    "docker run -d --name web -p 80:80 -p 443:443 -v /srv/site:/usr/share/nginx/html "
    "--restart unless-stopped --log-opt max-size=10m --log-opt max-file=3 nginx:1.25";

enum class Values { Distinct, Repeated };

// A docker run command of at least `bytes` bytes (and less than one block more).
std::string realistic_command(std::size_t bytes, Values values);

// "docker run -v /srv/0:/data/0 -v /srv/1:/data/1 ... nginx:1.25-alpine": `count` distinct
// volumes on one line (400,000 of them make 11 MB).
std::string volumes_command(std::size_t count);

// "docker run \", then lines "-p N:N -v /srv/dN:/vN --log-opt kN=vN -e XN=y \" for N = 0,
// 1, 2, ... up to about `bytes` bytes, then "nginx:1.25": distinct ports, volumes, log
// options and variables, of which the ordinary file writes all but the variables.
std::string option_units_command(std::size_t bytes);

// "docker run \", then `count` lines "  -p N:N \" with N from 1,000,000 on, then
// "  nginx": 4,500,000 of them make 99 MiB.
std::string ports_command(std::size_t count);
// A README of such sections, of at least `bytes` bytes (and less than one section more).
std::string readme_document(std::size_t bytes);

} // namespace bench
