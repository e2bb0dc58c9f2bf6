#pragma once

// How one conversion travels:
//
//   text of the input field (or standard input)
//     -> trim_white_space()            (white_space.h)   both ends, the program's white-space set
//     -> parse_docker_run()
//          -> RunCommand, or RunCommands for all options   (run_command_reader.h)
//               remove_line_continuations, then CommandLineReader (command_line_reader.h)
//               splits the text into words as a shell would (quotes, escapes, comments,
//               and for all options the operators that end commands); the words before
//               "docker run" are dropped, and RunArguments (run_arguments.h) reads the
//               rest with docker's own option table (run_options.cpp) into
//               RunParameters and MoreParameters (run_parameters.h). Each value is kept
//               in the form Compose must read (compose_values.h): '$' as the shell
//               meant it, and the current directory as '.'.
//          -> write_compose()          (compose_writer.h)
//               fixed layout; every value goes through yaml_scalar() so that a YAML 1.2
//               loader reads back exactly that text; named volumes and networks are
//               declared at the end
//     -> compose text                  (output field)
//     -> generate_instructions()       (instructions.cpp) fixed Bulgarian steps around it
//     -> setup instructions            (instructions field)
//
// A conversion either returns text or throws ConversionError (conversion_error.h),
// whose description is shown to the user as it stands.

#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// What a conversion carries over from the command.
struct ConversionOptions
{
    // false: the image, ports, volumes, restart policy and logging only, from the first
    // docker run of the text. true: every option Compose can express, and one service per
    // docker run / podman run in the text.
    bool all_options = false;
};

// What one conversion gives: the compose text, and what the user should know about it.
struct Conversion
{
    std::string compose;
    // Short Bulgarian sentences for the user, each one line of UTF-8: what the file does
    // not carry, and what must be filled in or exist before it runs. Never part of the file.
    std::vector<std::string> notices;
};

// The whole conversion of a pasted text: white space is trimmed from both ends, then the
// text is read and written as parse_docker_run() does, and the notices are gathered.
// Throws ConversionError as parse_docker_run() does.
Conversion convert(std::string text, ConversionOptions options = {});

// The whole conversion of one run command into compose text. The argument is taken by
// value so that callers with a large buffer can move it in: the reading pass edits it in
// place. Text that is not valid UTF-8 is read with U+FFFD for every invalid byte.
// Throws ConversionError when the command names no image, or an image without a name.
std::string parse_docker_run(std::string docker_run, ConversionOptions options = {});

// The Compose project name for an image reference: the part before the first ':',
// lowercased, with every character Compose does not allow in a project name replaced by
// '-', and leading '-' and '_' removed. May be empty; never throws.
std::string generate_project_name(std::string_view image);

// The service name for an image reference: the part before the first ':', with every
// character outside A-Z a-z 0-9 . _ - replaced by '-'. Empty only when that part is.
std::string generate_service_name(std::string_view image);

// The setup instructions with the compose text embedded unchanged.
std::string generate_instructions(std::string_view compose_yaml);

} // namespace conversion
