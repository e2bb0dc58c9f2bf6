/*
 * Splits the shared sample file into texts and asks the library for its own answer to a text, for
 * other front ends to be compared with.
 */
#include "same_answer.h"

#include "conversion_error.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace testing_support {

std::vector<SameAnswerSample> same_answer_samples()
{
    const std::ifstream file(SAME_ANSWER_FILE, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string data = contents.str();
    const std::string_view separator = "\n%%\n";
    std::vector<SameAnswerSample> samples;
    int line = 1;
    std::size_t begin = 0;
    while (begin < data.size()) {
        std::size_t end = data.find(separator, begin);
        if (end == std::string::npos) {
            end = data.size();
        }
        std::string text = data.substr(begin, end - begin);
        const auto lines = static_cast<int>(std::ranges::count(text, '\n'));
        samples.push_back({line, std::move(text)});
        line += lines + 2;
        begin = end + separator.size();
    }
    return samples;
}

LibraryAnswer library_answer(const std::string& text, conversion::ConversionOptions options)
{
    try {
        return {conversion::convert(text, options), {}};
    } catch (const conversion::ConversionError& error) {
        // Only a ConversionError is an answer; another exception goes on to the test.
        return {std::nullopt, error.what()};
    }
}

} // namespace testing_support
