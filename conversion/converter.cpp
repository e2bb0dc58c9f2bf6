#include "converter.h"

#include "conversion_error.h"
#include "model/image_reference.h"
#include "model/project_reader.h"
#include "notices.h"
#include "reading/command_line_reader.h"
#include "reading/command_words.h"
#include "reading/wrong_paste.h"
#include "white_space.h"
#include "writing/compose_writer.h"
#include "writing/file_plan.h"

#include <unordered_set>

namespace conversion {

namespace {

// The first notices: what the text is, when it is a wrong paste that names no docker,
// podman, nerdctl or finch; else each image of the file that docker would refuse.
void name_wrong_paste(const std::optional<WrongPaste>& wrong_paste, CommandText& read, const FilePlan& plan,
                      std::vector<std::string>& notices)
{
    constexpr std::size_t most_images_named = 20;
    std::vector<std::string> first;
    if (wrong_paste && !names_a_program(read.texts().text())) {
        first.push_back(wrong_paste_sentence(*wrong_paste));
    } else {
        std::unordered_set<std::string_view> checked;
        for (const PlannedService& service : plan.services) {
            const Container& container = *service.container;
            if (first.size() < most_images_named && checked.insert(container.image).second) {
                if (std::string notice = refused_image_notice(container.image, container.image_as_typed);
                    !notice.empty()) {
                    first.push_back(std::move(notice));
                }
            }
        }
    }
    notices.insert(notices.begin(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
}

// The conversion of the trimmed text: read for the file it is for, planned, written, and
// told.
Conversion convert_trimmed(std::string text, CommandText::For use, const std::optional<WrongPaste>& wrong_paste)
{
    CommandText read(std::move(text), use);
    const FilePlan plan = plan_file(read.project(), use);
    WrittenFile written = write_compose(plan);
    Conversion result{std::move(written.text), gather_notices(plan, written.values)};
    name_wrong_paste(wrong_paste, read, plan, result.notices);
    return result;
}

} // namespace

Conversion convert(std::string text, ConversionOptions options)
{
    trim_white_space_in_place(text);
    const std::optional<WrongPaste> wrong_paste = find_wrong_paste(text);
    try {
        // The mode is decided here, once: the reading and the plan are told which file it is.
        return convert_trimmed(std::move(text),
                               options.all_options ? CommandText::For::FullFile : CommandText::For::OrdinaryFile,
                               wrong_paste);
    } catch (const ConversionError& error) {
        // A wrong paste fails with the sentence that names it.
        if (!wrong_paste) {
            throw;
        }
        throw ConversionError::naming_paste(error.reason(), wrong_paste_sentence(*wrong_paste));
    }
}

std::string parse_docker_run(std::string docker_run, ConversionOptions options)
{
    return convert(std::move(docker_run), options).compose;
}

} // namespace conversion
