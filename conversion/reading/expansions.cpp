#include "reading/expansions.h"

#include "ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace conversion {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A default inside a default is read into parts this many levels deep; deeper, a variable
// with a default is text as it stands.
constexpr int deepest_default = 8;

// A name or a default of more parts than this is not read into parts (WordPart keeps
// their counts in 32 bits).
constexpr std::size_t most_in_part = UINT32_MAX;

// How the walk of construct_end() goes on after one step inside a context.
enum class Step : std::uint8_t { On, Closed, Unclosed };

// One walk of construct_end(): the contexts still open, innermost last, and where it stands.
struct ConstructWalk
{
    std::string_view text;
    std::vector<Context> open;
    std::vector<std::size_t> opened_at; // where each of `open` began
    std::size_t i;
    std::size_t limit;

    void push(Context context, std::size_t at)
    {
        open.push_back(context);
        opened_at.push_back(at);
    }

    [[nodiscard]] char following() const { return i + 1 < text.size() ? text[i + 1] : '\0'; }

    Step close()
    {
        open.pop_back();
        opened_at.pop_back();
        ++i;
        return open.empty() ? Step::Closed : Step::On;
    }

    // $(, ${ and ` open a context inside any context but a backtick.
    bool open_expansion()
    {
        const char c = text[i];
        if (c == '$' && (following() == '(' || following() == '{')) {
            push(following() == '(' ? Context::Parenthesis : Context::Braces, i);
            i += 2;
            return true;
        }
        if (c == '`') {
            push(Context::Backtick, i);
            ++i;
            return true;
        }
        return false;
    }

    // Inside `...`: only the closing backtick counts.
    Step in_backtick()
    {
        if (text[i] == '`') {
            return close();
        }
        ++i;
        return Step::On;
    }

    // Inside "...": the closing quote, and the expansions.
    Step in_double_quote()
    {
        if (text[i] == '"') {
            return close();
        }
        i += open_expansion() ? 0U : 1U;
        return Step::On;
    }

    // Inside $(...) or ${...}: shell text with quotes of its own, and nested parentheses
    // or braces of the same kind.
    Step in_code()
    {
        const char c = text[i];
        const Context inside = open.back();
        if (open_expansion()) {
            return Step::On;
        }
        if (c == '\'') {
            const std::size_t quote = text.find('\'', i + 1);
            if (quote == npos || quote >= limit) {
                return Step::Unclosed;
            }
            i = quote + 1;
        } else if (c == '"') {
            push(Context::DoubleQuote, i);
            ++i;
        } else if ((inside == Context::Parenthesis && c == '(') || (inside == Context::Braces && c == '{')) {
            push(inside, i);
            ++i;
        } else if ((inside == Context::Parenthesis && c == ')') || (inside == Context::Braces && c == '}')) {
            return close();
        } else {
            ++i;
        }
        return Step::On;
    }
};

// The operators of ${NAME<op>WORD} that Compose reads too, longest first.
constexpr std::array<std::string_view, 6> operators = {":-", ":?", ":+", "-", "?", "+"};

std::string_view operator_at(std::string_view text)
{
    for (const std::string_view op : operators) {
        if (text.starts_with(op)) {
            return op;
        }
    }
    return {};
}

class PartsReader
{
public:
    PartsReader(std::string_view text, bool double_quoted, std::vector<WordPart>& parts)
        : text_(text), double_quoted_(double_quoted), parts_(parts)
    {}

    // NOLINTNEXTLINE(misc-no-recursion): as deep as defaults nest, and no deeper than deepest_default
    std::size_t expansion(std::size_t at, std::size_t end, int depth, bool substitutions)
    {
        if (at + 1 >= end || text_[at + 1] != '{' || (at >= unclosed_from_ && end <= unclosed_limit_)) {
            return at;
        }
        const std::size_t close = construct_end(text_, at, Context::Braces, end);
        if (close == npos) {
            // A later ${ before the same end is taken not to close either, as the reader
            // takes it: a text of many is not searched again and again.
            unclosed_from_ = at;
            unclosed_limit_ = end;
            return at;
        }
        return braced(at, close, depth, substitutions);
    }

    // The text[from, to) of a default, or of a ${...} that no Compose form has: its
    // variables, and the substitutions that quotes and escapes leave (a '...' that does not
    // close ends them).
    // NOLINTNEXTLINE(misc-no-recursion)
    void inside(std::size_t from, std::size_t to, int depth, bool substitutions)
    {
        for (std::size_t i = from; i < to;) {
            const char c = text_[i];
            const char following = i + 1 < to ? text_[i + 1] : '\0';
            if (c == '\\') {
                // The escaped character starts no substitution, but a '$' there still a variable.
                i += following == '$' ? 1 : 2;
                if (following == '$') {
                    i = std::max(i + 1, expansion(i, to, depth, substitutions));
                }
                continue;
            }
            if (substitutions && c == '\'') {
                const std::size_t quote = text_.find('\'', i + 1);
                if (quote == npos || quote >= to) {
                    substitutions = false;
                    ++i;
                    continue;
                }
                inside(i + 1, quote, depth, false);
                i = quote + 1;
                continue;
            }
            if (substitutions && ((c == '$' && following == '(') || c == '`')) {
                const std::size_t after =
                    construct_end(text_, i, c == '`' ? Context::Backtick : Context::Parenthesis, to);
                if (after != npos) {
                    parts_.push_back({.kind = PartKind::Substitution,
                                      .offset = i,
                                      .length = after - i,
                                      .double_quoted = double_quoted_,
                                      .current_directory = is_current_directory(text_.substr(i, after - i))});
                    i = after;
                    continue;
                }
                substitutions = false;
            }
            i = c == '$' ? std::max(i + 1, expansion(i, to, depth, substitutions)) : i + 1;
        }
    }

private:
    // ${...} at text[at, close): a variable Compose reads, or the text inside read as a default is.
    // NOLINTNEXTLINE(misc-no-recursion)
    std::size_t braced(std::size_t at, std::size_t close, int depth, bool substitutions)
    {
        const std::string_view inner = text_.substr(at + 2, close - at - 3);
        std::size_t name = ascii::shell_name_length(inner);
        VariableForm form = VariableForm::Braced;
        if (ascii::starts_with_ignoring_case(inner, "env:") && inner.size() > 4 &&
            ascii::shell_name_length(inner.substr(4)) == inner.size() - 4 && inner.size() - 4 <= most_in_part) {
            push_variable(at, close - at, VariableForm::PowerShell, 6, inner.size() - 4);
            return close;
        }
        std::string_view op;
        std::size_t digits = 0;
        while (digits < inner.size() && ascii::is_digit(inner[digits])) {
            ++digits;
        }
        if (digits > 0) {
            op = inner.substr(digits).starts_with(":-") ? ":-" : (inner.substr(digits).starts_with('-') ? "-" : "");
            if (op.empty()) {
                inside(at + 1, close, depth, substitutions);
                return close;
            }
            name = std::min(digits, most_in_part);
            form = VariableForm::Positional;
        } else if (name > 0 && name <= most_in_part &&
                   (inner.size() == name || !operator_at(inner.substr(name)).empty())) {
            op = operator_at(inner.substr(name));
        } else {
            inside(at + 1, close, depth, substitutions);
            return close;
        }
        const std::size_t index = parts_.size();
        push_variable(at, close - at, form, 2, name);
        parts_[index].operation_length = static_cast<std::uint8_t>(op.size());
        const std::size_t word = parts_[index].default_offset();
        if (parts_[index].default_length() > 0 && depth >= deepest_default) {
            parts_[index].default_unread = true;
            return close;
        }
        inside(word, close - 1, depth + 1, substitutions);
        if (parts_.size() - index - 1 > most_in_part) {
            parts_.resize(index + 1); // more than a text of gigabytes holds: read as too deep
            parts_[index].default_unread = true;
        }
        parts_[index].inner = static_cast<std::uint32_t>(parts_.size() - index - 1);
        return close;
    }

    void push_variable(std::size_t at, std::size_t length, VariableForm form, std::uint8_t name_start,
                       std::size_t name_length)
    {
        parts_.push_back({.kind = PartKind::Variable,
                          .form = form,
                          .name_start = name_start,
                          .name_length = static_cast<std::uint32_t>(name_length),
                          .offset = at,
                          .length = length,
                          .double_quoted = double_quoted_});
    }

    std::string_view text_;
    bool double_quoted_;
    std::vector<WordPart>& parts_;
    std::size_t unclosed_from_ = npos;
    std::size_t unclosed_limit_ = 0;
};

} // namespace

std::size_t construct_end(std::string_view text, std::size_t start, Context construct, std::size_t limit,
                          std::vector<std::size_t>* never_closed)
{
    const std::size_t opening = construct == Context::Parenthesis || construct == Context::Braces ? 2U : 1U;
    ConstructWalk walk{text, {construct}, {start}, start + opening, std::min(limit, text.size())};
    while (walk.i < walk.limit) {
        if (text[walk.i] == '\\') {
            walk.i += 2;
            continue;
        }
        Step step = Step::On;
        switch (walk.open.back()) {
        case Context::Backtick:
            step = walk.in_backtick();
            break;
        case Context::DoubleQuote:
            step = walk.in_double_quote();
            break;
        default:
            step = walk.in_code();
            break;
        }
        if (step == Step::Closed) {
            return walk.i;
        }
        if (step == Step::Unclosed) {
            return npos; // a quote that does not close: the walk knows nothing of the rest
        }
    }
    if (never_closed != nullptr) {
        // A ${ opened inside an open ${ (the only braces that nest) began a walk of its own there.
        for (std::size_t k = 0; k < walk.open.size(); ++k) {
            if (walk.open[k] == Context::Braces && text[walk.opened_at[k]] == '$') {
                never_closed->push_back(walk.opened_at[k]);
            }
        }
    }
    return npos;
}

bool is_current_directory(std::string_view substitution)
{
    std::string_view inside = substitution.starts_with('`') ? substitution.substr(1, substitution.size() - 2)
                                                            : substitution.substr(2, substitution.size() - 3);
    while (!inside.empty() && (inside.front() == ' ' || inside.front() == '\t')) {
        inside.remove_prefix(1);
    }
    while (!inside.empty() && (inside.back() == ' ' || inside.back() == '\t')) {
        inside.remove_suffix(1);
    }
    return inside == "pwd";
}

bool is_positional_without_default(std::string_view braced)
{
    const std::string_view inside = braced.substr(2, braced.size() - 3);
    std::size_t name = 0;
    if (!inside.empty() && (inside.front() == '@' || inside.front() == '*')) {
        name = 1;
    } else {
        while (name < inside.size() && ascii::is_digit(inside[name])) {
            ++name;
        }
    }
    const std::string_view operation = inside.substr(name);
    return name > 0 && !operation.starts_with(":-") && !operation.starts_with('-');
}

std::size_t short_variable_length(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at + 1);
    if (ascii::starts_with_ignoring_case(rest, "env:")) {
        if (const std::size_t name = ascii::shell_name_length(rest.substr(4)); name > 0) {
            return 1 + 4 + name;
        }
    }
    const std::size_t name = ascii::shell_name_length(rest);
    return name > 0 ? 1 + name : 0;
}

std::size_t read_expansion_parts(std::string_view text, std::size_t at, std::size_t end, bool mark_substitutions,
                                 bool double_quoted, std::vector<WordPart>& parts)
{
    PartsReader reader(text, double_quoted, parts);
    return reader.expansion(at, end, 0, mark_substitutions);
}

} // namespace conversion
