#pragma once

#include "converter.h"

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// One text of tests/data/same_answer.txt and the line of the file where it starts.
struct SameAnswerSample
{
    int line;
    std::string text;
};

// The texts of tests/data/same_answer.txt, separated by a line "%%", as bytes: the file
// holds invisible characters on purpose.
std::vector<SameAnswerSample> same_answer_samples();

// The library's answer for a text, as the window and the CLI must give it: the conversion,
// or nothing and the failure's description.
struct LibraryAnswer
{
    std::optional<conversion::Conversion> conversion;
    std::string failure;
};
LibraryAnswer library_answer(const std::string& text, conversion::ConversionOptions options);

} // namespace testing_support
