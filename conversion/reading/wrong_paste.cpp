#include "reading/wrong_paste.h"

#include "ascii.h"

#include <algorithm>
#include <array>
#include <vector>

namespace conversion {

namespace {

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t begin = line.find_first_not_of(" \t", start);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        words.push_back(line.substr(begin, end - begin));
        start = end;
    }
    return words;
}

// "services:" alone at the line's start, as a Compose file's top-level key stands.
bool starts_compose_file(std::string_view line)
{
    if (!line.starts_with("services:")) {
        return false;
    }
    const std::vector<std::string_view> words = words_of(line);
    return words.front() == "services:" && (words.size() == 1 || words[1].starts_with('#'));
}

bool starts_kubernetes_file(std::string_view line)
{
    return line.starts_with("apiVersion:");
}

// FROM [--platform=...] IMAGE [AS NAME], a Dockerfile's first instruction.
bool starts_dockerfile(std::string_view line)
{
    if (!line.starts_with("FROM ")) {
        return false;
    }
    const std::vector<std::string_view> words = words_of(line);
    const std::size_t image = words.size() > 1 && words[1].starts_with("--") ? 2 : 1;
    return words.size() == image + 1 ||
           (words.size() == image + 3 && ascii::equals_ignoring_case(words[image + 1], "as"));
}

// Run commands of other programs, which take neither docker's options nor its order.
constexpr auto other_runs = std::to_array<std::string_view>({
    "kubectl run",
    "kubectl create deployment",
    "oc run",
    "ctr run",
    "apptainer run",
    "singularity run",
});

// The other tool's run command that the line starts, after blanks, a "$ " prompt and
// sudo, if any.
std::string_view other_tool_run(std::string_view line)
{
    const auto skip = [&](std::string_view prefix) {
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.starts_with(prefix)) {
            line.remove_prefix(prefix.size());
        }
    };
    skip("$ ");
    skip("sudo ");
    skip("");
    for (const std::string_view run : other_runs) {
        if (line.starts_with(run) &&
            (line.size() == run.size() || line[run.size()] == ' ' || line[run.size()] == '\t')) {
            return run;
        }
    }
    return {};
}

// The signs, each tried on the lines of the text, without their line breaks: on every
// line, or only on the first one that is not blank, a comment or a Dockerfile's ARG (a
// Dockerfile starts with FROM; one written by a script's here-document is the script's).
struct Sign
{
    PasteKind kind;
    bool first_line_only;
    bool (*shows)(std::string_view line);
};

constexpr auto signs = std::to_array<Sign>({
    {PasteKind::ComposeFile, false, starts_compose_file},
    {PasteKind::KubernetesFile, false, starts_kubernetes_file},
    {PasteKind::Dockerfile, true, starts_dockerfile},
    {PasteKind::OtherTool, false, [](std::string_view line) { return !other_tool_run(line).empty(); }},
});

bool is_before_first_line(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#' || line.starts_with("ARG ");
}

// The text is one word, a web address.
bool is_web_address(std::string_view text)
{
    const bool has_scheme = text.size() > 8 && (ascii::equals_ignoring_case(text.substr(0, 7), "http://") ||
                                                ascii::equals_ignoring_case(text.substr(0, 8), "https://"));
    return has_scheme && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

std::optional<WrongPaste> find_wrong_paste(std::string_view text)
{
    if (is_web_address(text)) {
        return WrongPaste{PasteKind::WebAddress, {}};
    }
    bool past_first_line = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        for (const Sign& sign : signs) {
            if ((!sign.first_line_only || !past_first_line) && sign.shows(line)) {
                return WrongPaste{sign.kind, std::string(other_tool_run(line))};
            }
        }
        past_first_line = past_first_line || !is_before_first_line(line);
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace conversion
