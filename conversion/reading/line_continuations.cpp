#include "reading/line_continuations.h"

#include <algorithm>
#include <string_view>

namespace conversion {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether line[mark] can continue the line: a backtick only after a blank or at the start.
bool is_continuation_mark(std::string_view line, std::size_t mark)
{
    const char c = line[mark];
    if (c == '`') {
        return mark == 0 || is_blank(line[mark - 1]);
    }
    return c == '\\' || c == '^';
}

// Where the line would be cut by a continuation: the offset of its continuation mark,
// or npos. The first mark that stands alone before blanks and a '#' comment cuts the line
// there, whatever the comment holds; otherwise a mark that ends the line, blanks aside.
std::size_t continuation_mark(std::string_view line)
{
    // A line that is a comment ends at its line break, as the shell ends it, whatever it
    // ends with (# C:\data\).
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '#') {
        return std::string_view::npos;
    }
    for (std::size_t hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
        std::size_t mark = hash;
        while (mark > 0 && is_blank(line[mark - 1])) {
            --mark;
        }
        if (mark == hash || mark == 0) {
            continue;
        }
        --mark;
        if (is_continuation_mark(line, mark) && (mark == 0 || is_blank(line[mark - 1]))) {
            return mark;
        }
    }
    std::size_t end = line.size();
    while (end > 0 && is_blank(line[end - 1])) {
        --end;
    }
    if (end > 0 && is_continuation_mark(line, end - 1)) {
        return end - 1;
    }
    return std::string_view::npos;
}

} // namespace

bool continues_on_next_line(std::string_view line)
{
    return continuation_mark(line) != std::string_view::npos;
}

void remove_line_continuations(std::string& text)
{
    // The joined text is never longer than what it was joined from: it is built at the
    // front of the same string, text[0, joined).
    std::size_t joined = 0;
    std::size_t line_start = 0;
    // Lines end at '\n' or '\r'. Each is looked for with find(), and the next '\r' is
    // remembered, so that a text without one is searched for it once.
    std::size_t next_return = text.find('\r');
    for (;;) {
        if (next_return < line_start) {
            next_return = text.find('\r', line_start);
        }
        const std::size_t end = std::min({text.find('\n', line_start), next_return, text.size()});
        const std::string_view line = std::string_view(text).substr(line_start, end - line_start);
        std::size_t break_length = 0;
        if (end < text.size()) {
            break_length = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        }
        const std::size_t mark = continuation_mark(line);
        const std::size_t kept = mark != std::string_view::npos ? mark : line.size() + break_length;
        if (joined != line_start) {
            std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(line_start), kept,
                        text.begin() + static_cast<std::ptrdiff_t>(joined));
        }
        joined += kept;
        if (end == text.size()) {
            break;
        }
        line_start = end + break_length;
    }
    text.resize(joined);
}

} // namespace conversion
