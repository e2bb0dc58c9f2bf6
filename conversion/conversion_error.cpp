#include "conversion_error.h"

namespace conversion {

namespace {

const char* describe(ConversionError::Reason reason)
{
    switch (reason) {
    case ConversionError::Reason::NoImage:
        return "В командата няма образ (image). Поставете цяла команда docker run, "
               "в която след опциите стои името на образа, например: docker run -d -p 80:80 nginx";
    case ConversionError::Reason::NoName:
        return "Образът в командата няма име. Частта преди „:“ трябва да съдържа буква или цифра, "
               "например nginx:latest.";
    }
    return "Непозната грешка при конвертирането.";
}

} // namespace

ConversionError::ConversionError(Reason reason) : std::runtime_error(describe(reason)), reason_(reason) {}

} // namespace conversion
