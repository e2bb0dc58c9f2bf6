#include "converter.h"

#include "conversion_error.h"
#include "messages.h"
#include "model/project_reader.h"
#include "notices.h"
#include "reading/command_words.h"
#include "reading/wrong_paste.h"
#include "white_space.h"
#include "writing/compose_form.h"
#include "writing/compose_writer.h"
#include "writing/file_plan.h"

namespace conversion {

namespace {

// The conversion of the trimmed text: read for the file it is for, planned, written, and
// told.
Conversion convert_trimmed(std::string text, CommandText::For use, const std::optional<WrongPaste>& wrong_paste,
                           const BlockEmitter::Sink* write)
{
    CommandText read(std::move(text), compose_form, use);
    const FilePlan plan = plan_file(read.project(), use);
    WrittenFile written = write_compose(plan, write);
    // A wrong paste that names no docker, podman, nerdctl or finch is the first notice.
    const bool names_paste = wrong_paste && !names_a_program(read.texts().text());
    return {std::move(written.text), gather_notices(plan, written.values, names_paste ? &*wrong_paste : nullptr)};
}

// convert(), with the compose text kept or handed to `write`.
Conversion convert_with(std::string text, ConversionOptions options, const BlockEmitter::Sink* write)
{
    trim_white_space_in_place(text);
    const std::optional<WrongPaste> wrong_paste = find_wrong_paste(text);
    try {
        // The mode is decided here, once: the reading and the plan are told which file it is.
        return convert_trimmed(std::move(text),
                               options.all_options ? CommandText::For::FullFile : CommandText::For::OrdinaryFile,
                               wrong_paste, write);
    } catch (const ConversionError& error) {
        // A wrong paste fails with the sentence that names it.
        if (!wrong_paste) {
            throw;
        }
        throw ConversionError::naming_paste(error.reason(), messages::wrong_paste(*wrong_paste));
    }
}

} // namespace

Conversion convert(std::string text, ConversionOptions options)
{
    return convert_with(std::move(text), options, nullptr);
}

Conversion convert(std::string text, ConversionOptions options,
                   const std::function<void(std::string_view piece)>& write)
{
    return convert_with(std::move(text), options, &write);
}

std::string parse_docker_run(std::string docker_run, ConversionOptions options)
{
    return convert(std::move(docker_run), options).compose;
}

} // namespace conversion
