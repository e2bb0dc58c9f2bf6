#pragma once

// How one conversion travels, in three stages, each a folder of its own:
//
//   text of the input field (or standard input)
//     -> convert()                      (converter.cpp) trims the text, decides the mode
//   reading/   the text as bash reads it
//     -> find_wrong_paste()             (wrong_paste.h) the signs of a text that is no
//                                        command: a web address, a Compose file, a
//                                        Dockerfile, another tool's run
//     -> shell_text_of()                (pasted_document.h) the shell text of a pasted
//                                        document: fenced blocks, prompts without their
//                                        output, inline code; prose passed over whole
//     -> remove_line_continuations()    (line_continuations.h) joins the lines
//     -> CommandLineReader              (command_line_reader.h) words and operators:
//                                        quotes, $(...), ${...}, $'...', braces, <placeholders>;
//                                        each Word (word.h) comes with its typed parts, a
//                                        ${...} with its name, operator and default read
//                                        once (expansions.h)
//   model/     what the text asks for
//     -> CommandText                    (project_reader.h) splits the commands and sorts
//                                        them: docker run / create, network create, volume
//                                        create (create_reader.h), and the rest, passed
//                                        over; told once what the file will use of them
//     -> ContainerBuilder               (container_builder.h) docker run's grammar; each
//                                        option goes where its row of the option table
//                                        (run_options.cpp) says: a plain key, the comment,
//                                        or its handler (option_handlers.cpp), which reads
//                                        a value's fields by small tables. Values are
//                                        kept in the form Compose must read, made once by
//                                        the writer's fold over the word's parts
//                                        (compose_form.h), which convert() hands the model
//     -> Project                        (container.h) a Container per run, and what the
//                                        text creates
//   writing/   the compose file
//     -> write_compose()                (compose_writer.h) each service's keys in the
//                                        order of their places in the option table; the
//                                        indents kept by BlockEmitter (block_emitter.h);
//                                        every value through yaml_scalar(); names made fit
//                                        for Compose (compose_names.h)
//     -> compose text and notices       (output field, and the notice area); first the
//                                        wrong paste, or each image that docker's
//                                        reference grammar refuses (image_reference.h)
//     -> generate_instructions()        (instructions.cpp) fixed Bulgarian steps around it
//
// The ordinary conversion writes the image, ports, -v volumes, restart and logging of the
// first run; the full conversion every run with every option. Both read the text the same
// way and use the same writer. convert() tells the reading which file it is for, and the
// reading keeps only what that file writes: for the ordinary file, the other options of
// the first run and the later runs are only counted, for the notices.
//
// A conversion either returns text or throws ConversionError (conversion_error.h),
// whose description is shown to the user as it stands.

#include "writing/compose_names.h"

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
// text is read and written, and the notices are gathered. The argument is taken by value
// so that callers with a large buffer can move it in. Text that is not valid UTF-8 is read
// with U+FFFD for every invalid byte. Throws ConversionError when the text names no image,
// an image without a name, or holds docker commands but no run; for a wrong paste, its
// description says what the text is.
Conversion convert(std::string text, ConversionOptions options = {});

// The compose text of convert().
std::string parse_docker_run(std::string docker_run, ConversionOptions options = {});

// The setup instructions with the compose text embedded unchanged.
std::string generate_instructions(std::string_view compose_yaml);

} // namespace conversion
