/*
 * Turns the reason for a failed conversion into the exception's sentence: the public constructor
 * looks it up by reason, while naming_paste() passes on a finished one.
 */
#include "conversion_error.h"

#include <string>

namespace conversion {

namespace {

std::string describe(ConversionError::Reason reason, std::string_view command)
{
    switch (reason) {
    case ConversionError::Reason::NoImage:
        return "В командата няма образ (image). Поставете цяла команда docker run, "
               "в която след опциите стои името на образа, например: docker run -d -p 80:80 nginx";
    case ConversionError::Reason::NoName:
        return "Образът в командата няма име. Частта преди „:“ трябва да съдържа буква или цифра, "
               "например nginx:latest.";
    // The only case that uses command: "docker pull" appears between the quote marks, and an empty
    // command leaves them empty.
    case ConversionError::Reason::NoRun:
        return "Текстът съдържа „" + std::string(command) +
               "“, но не и docker run. Поставете команда docker run (или docker create), която описва "
               "контейнера, например: docker run -d -p 80:80 nginx";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return "Непозната грешка при конвертирането.";
}

} // namespace

ConversionError::ConversionError(Reason reason, std::string_view command)
    : std::runtime_error(describe(reason, command)), reason_(reason)
{}

// The tag selects this overload; with two arguments the public one would take the sentence for a
// command name.
ConversionError::ConversionError(Reason reason, const std::string& description, Described /*unused*/)
    : std::runtime_error(description), reason_(reason)
{}

ConversionError ConversionError::naming_paste(Reason reason, const std::string& pasted)
{
    return {reason, pasted, Described{}};
}

} // namespace conversion
