#include "compose_cli.h"
#include "conversion_error.h"
#include "converter.h"
#include "white_space.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Result
{
    int status;
    std::string out;
    std::string err;
};

Result run_cli(std::vector<std::string_view> args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

// The library's answer for a text, as the CLI and the window must give it: the compose
// text, or the failure's description.
struct Answer
{
    std::optional<std::string> compose;
    std::string failure;
};

Answer library_answer(std::string_view text, conversion::ConversionOptions options)
{
    try {
        return {conversion::parse_docker_run(std::string(conversion::trim_white_space(text)), options), {}};
    } catch (const conversion::ConversionError& error) {
        return {std::nullopt, error.what()};
    }
}

struct Sample
{
    int line; // where the text starts in the file
    std::string text;
};

// The texts of tests/data/same_answer.txt, separated by a line "%%".
std::vector<Sample> same_answer_samples()
{
    const std::ifstream file(SAME_ANSWER_FILE, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string data = contents.str();
    const std::string_view separator = "\n%%\n";
    std::vector<Sample> samples;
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

TEST(Cli, ConvertsStandardInput)
{
    const Result r = run_cli({}, "  docker run -p 80:80 nginx:1.25 \n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "version: '3.8'\n\nname: nginx\n\nservices:\n  nginx:\n    image: nginx:1.25\n"
                     "    ports:\n      - 80:80\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, WritesInstructionsOnRequest)
{
    const Result r = run_cli({"--instructions"}, "nginx");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Стъпки за създаване и изпълнение:\n")) << r.out;
    EXPECT_NE(r.out.find("\n    image: nginx\n\n\n2. "), std::string::npos) << r.out;
}

TEST(Cli, AllOptionsAsksTheLibraryForEverything)
{
    const std::string command = "docker run -e A=1 --name web nginx";
    const Result plain = run_cli({}, command);
    EXPECT_EQ(plain.out, conversion::parse_docker_run(command));
    EXPECT_EQ(plain.out.find("environment"), std::string::npos) << plain.out;

    const std::string everything = conversion::parse_docker_run(command, {.all_options = true});
    const Result all = run_cli({"--all-options"}, command);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, everything);
    EXPECT_EQ(run_cli({"--instructions", "--all-options"}, command).out, conversion::generate_instructions(everything));
}

// The CLI, given a text, answers as the library does for the same text trimmed, and so as
// the window does (tests/window runs the same table).
TEST(Cli, SameAnswerAsTheLibrary)
{
    const std::vector<Sample> samples = same_answer_samples();
    ASSERT_GE(samples.size(), 10U);
    for (const Sample& sample : samples) {
        for (const bool all_options : {false, true}) {
            SCOPED_TRACE("same_answer.txt:" + std::to_string(sample.line) + (all_options ? ", all options" : ""));
            std::vector<std::string_view> args;
            if (all_options) {
                args.emplace_back("--all-options");
            }
            const Result r = run_cli(args, sample.text);
            const Answer expected = library_answer(sample.text, {.all_options = all_options});
            if (expected.compose) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.out, *expected.compose);
                EXPECT_EQ(r.err, "");
            } else {
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err, expected.failure + "\n");
            }
        }
    }
}

TEST(Cli, ReportsFailuresOnStandardErrorOnly)
{
    struct Case
    {
        const char* name;
        std::vector<std::string_view> args;
        std::string input;
        int status;
        std::string err_contains;
    };
    const Case cases[] = {
        {"no image", {}, "docker run -d", 1, "В командата няма образ"},
        {"image without a name", {}, "docker run :latest", 1, "няма име"},
        {"empty input", {}, "", 1, "няма образ"},
        {"not UTF-8", {}, "docker run ngin\xC3(x", 2, "not valid UTF-8 (byte 15)"},
        {"surrogate encoded in UTF-8", {}, "\xED\xA0\x80", 2, "not valid UTF-8"},
        {"unknown option", {"--yaml"}, "nginx", 2, "unknown option '--yaml'"},
        {"stray argument", {"nginx"}, "", 2, "unexpected argument 'nginx'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run_cli(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.err_contains), std::string::npos) << r.err;
    }
}

TEST(Cli, HelpAndVersion)
{
    const Result help = run_cli({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: compose-converter-cli [--instructions] [--all-options]\n"));
    EXPECT_NE(help.out.find("\n      --all-options   carry over every option"), std::string::npos) << help.out;
    EXPECT_EQ(run_cli({"-h"}, "").out, help.out);

    const Result version = run_cli({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("compose-converter-cli ")) << version.out;
}

} // namespace
