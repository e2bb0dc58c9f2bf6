#pragma once

// How one conversion travels. convert() (converter.cpp) calls each stage in turn; the
// reading is driven by the model, which asks reading/ for each command's words:
//
//   text of the input field (or standard input)
//     -> convert()                      trims the text and decides, once, which file it is
//                                        for (CommandText::For: ordinary or full)
//     -> find_wrong_paste()             (reading/wrong_paste.h) the signs of a text that is
//                                        no command: a web address, a Compose file, ...
//   model/     what the text asks for
//     -> CommandText                    (project_reader.h) takes the shell text of a pasted
//                                        document (reading/pasted_document.h: fences,
//                                        prompts, inline code; prose passed over), joins the
//                                        lines (reading/line_continuations.h), reads each command's
//                                        words (reading/command_line_reader.h; each Word,
//                                        word.h, with its typed parts, a ${...} read once,
//                                        expansions.h) and sorts the commands
//                                        (reading/command_words.h): docker run / create,
//                                        network and volume create (create_reader.h), the
//                                        rest passed over. It keeps what the file writes
//     -> ContainerBuilder               (container_builder.h) docker run's grammar; each
//                                        option goes where its row of the option table
//                                        (run_options.cpp) says, or to its handler
//                                        (option_handlers.cpp). Values are kept in the form
//                                        Compose must read, made by the writer's fold over
//                                        the word's parts (compose_form.h), which convert()
//                                        hands the model
//     -> Project                        (container.h) a Container per run, and what the
//                                        text creates
//   writing/   the compose file
//     -> plan_file()                    (file_plan.h) the FilePlan: the services and the
//                                        keys each writes, the networks created and external,
//                                        the volumes and secrets declared, what is left out
//                                        and why, what must exist
//     -> write_compose()                (compose_writer.h) writes the plan through
//                                        BlockEmitter (block_emitter.h), every value through
//                                        yaml_scalar(); WrittenValues (written_values.h) notes
//                                        the placeholders and variables of what it writes.
//                                        For the CLI the text goes to standard output in
//                                        pieces as it is written (outcome.h)
//     -> gather_notices()               (notices.h) the notices, from the plan and those
//                                        values; every sentence of them and of the file's
//                                        comments is in messages.cpp
//     -> compose text and notices       (output field, and the notice area)
//     -> generate_instructions()        (instructions.cpp) fixed Bulgarian steps around it
//
// The ordinary file writes the image, ports, -v volumes, restart and logging of the first
// run; the full file every run with every option. Both are read alike and written by the
// same writer: the reading keeps, and the plan writes, what the file is for.
//
// A conversion either returns text or throws ConversionError (conversion_error.h),
// whose description is shown to the user as it stands.

#include "writing/compose_names.h"

#include <functional>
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

// As convert(), but the compose text goes to `write` a piece at a time as it is written,
// and Conversion::compose stays empty: a file of millions of options is never held whole.
// The pieces come only once the text is read and planned, so a text that fails to convert
// writes nothing.
Conversion convert(std::string text, ConversionOptions options,
                   const std::function<void(std::string_view piece)>& write);

// The compose text of convert().
std::string parse_docker_run(std::string docker_run, ConversionOptions options = {});

// The setup instructions with the compose text embedded unchanged.
std::string generate_instructions(std::string_view compose_yaml);
// The parts of the instructions before and after the compose text, for a front end that
// writes the compose text as it comes.
std::string_view instructions_before_compose();
std::string_view instructions_after_compose();

} // namespace conversion
