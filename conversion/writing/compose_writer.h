#pragma once

#include "writing/block_emitter.h"
#include "writing/file_plan.h"
#include "writing/written_values.h"

#include <string>

namespace conversion {

// The text of a compose file, and what its keys and values ask the user to fill in.
struct WrittenFile
{
    std::string text;
    WrittenValues values;
};

// Writes the plan of the file in the program's fixed layout:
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
//       ...               (the keys the plan gives the service: container_name,
//                          environment, networks and the rest in the full file)
//       # what Compose cannot express, and what the shell computes (full file)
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
// The lines and their indents are BlockEmitter's (block_emitter.h). With a sink, the text
// goes to it a piece at a time as it is written, and WrittenFile::text stays empty.
WrittenFile write_compose(const FilePlan& plan, const BlockEmitter::Sink* sink = nullptr);

} // namespace conversion
