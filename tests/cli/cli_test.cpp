#include "compose_cli.h"
#include "converter.h"
#include "same_answer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Result
{
    int status;
    std::string out;
    std::string err;
};

// The arguments leave out the program's name: an empty list means no options at all. They are
// views, so the strings behind them must live until the call returns, which the literals used here
// do.
Result run_cli(std::vector<std::string_view> args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

// Compares whole arguments, so "--quiet" is found only when spelled out exactly so.
bool has(const std::vector<std::string_view>& args, std::string_view option)
{
    return std::ranges::find(args, option) != args.end();
}

// What the CLI must give for a text: the library's compose text (or the instructions for
// it) on standard output and each of its notices on a line of standard error after
// "Бележка: ", unless --quiet, with exit status 0; or, where the library fails, only the
// failure's description on standard error, with exit status 1.
void expect_library_answer(const std::vector<std::string_view>& args, const std::string& text)
{
    const Result r = run_cli(args, text);
    // Only --all-options is passed on to the library; --quiet and --instructions change what is
    // printed from the answer, not the conversion itself.
    const testing_support::LibraryAnswer expected =
        testing_support::library_answer(text, {.all_options = has(args, "--all-options")});
    // On failure the other flags make no difference: even with --instructions nothing may reach
    // standard output. The early return is needed because there is no conversion to read below.
    if (!expected.conversion) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, expected.failure + "\n");
        return;
    }
    const std::string& compose = expected.conversion->compose;
    EXPECT_EQ(r.status, 0) << r.err;
    // The instructions are made from the finished compose text, so they reflect --all-options as
    // well.
    EXPECT_EQ(r.out, has(args, "--instructions") ? conversion::generate_instructions(compose) : compose);
    // Stays empty with --quiet or when the library has no notices, so the comparison below then
    // also proves that nothing at all was written to standard error.
    std::string notices;
    if (!has(args, "--quiet")) {
        for (const std::string& notice : expected.conversion->notices) {
            notices += "Бележка: " + notice + "\n";
        }
    }
    EXPECT_EQ(r.err, notices);
}

TEST(Cli, ConvertsStandardInput)
{
    // The blanks and the line break around the command must leave no trace in the result.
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
    // The compose text ends with its own line break, so the three breaks here mean two empty lines
    // between it and step 2.
    EXPECT_NE(r.out.find("\n    image: nginx\n\n\n2. "), std::string::npos) << r.out;
}

TEST(Cli, AllOptionsAsksTheLibraryForEverything)
{
    const std::string command = "docker run -e A=1 --name web nginx";
    const Result plain = run_cli({}, command);
    EXPECT_EQ(plain.out, conversion::parse_docker_run(command));
    // The plain result must lack the -e value; otherwise the comparison with --all-options below
    // could pass without the option doing anything.
    EXPECT_EQ(plain.out.find("environment"), std::string::npos) << plain.out;

    const std::string everything = conversion::parse_docker_run(command, {.all_options = true});
    const Result all = run_cli({"--all-options"}, command);
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, everything);
    EXPECT_EQ(run_cli({"--instructions", "--all-options"}, command).out, conversion::generate_instructions(everything));
}

// The CLI writes the file as it goes: a file of many pieces comes out as the library
// writes it whole, in both modes and inside the instructions.
TEST(Cli, WritesALongFileAsTheLibraryWritesItWhole)
{
    std::string command = "docker run";
    for (int port = 1; port <= 20000; ++port) {
        command += " -p " + std::to_string(port) + ":" + std::to_string(port) + " -v /srv/" + std::to_string(port) +
                   ":/d" + std::to_string(port);
    }
    command += " nginx";
    for (const bool all_options : {false, true}) {
        SCOPED_TRACE(all_options ? "all options" : "ordinary");
        const std::string whole = conversion::parse_docker_run(command, {.all_options = all_options});
        ASSERT_GT(whole.size(), 500000U);
        std::vector<std::string_view> args;
        if (all_options) {
            args.emplace_back("--all-options");
        }
        // Compared whole, not printed: a diff of half a megabyte helps no one.
        EXPECT_TRUE(run_cli(args, command).out == whole);
        args.emplace_back("--instructions");
        EXPECT_TRUE(run_cli(args, command).out == conversion::generate_instructions(whole));
    }
}

// The CLI, given a text, answers as the library does for the same text, and so as the
// window does (tests/window runs the same table).
TEST(Cli, SameAnswerAsTheLibrary)
{
    const std::vector<testing_support::SameAnswerSample> samples = testing_support::same_answer_samples();
    // The loop below would pass without checking anything if the table came back empty, so a
    // minimum size is required first.
    ASSERT_GE(samples.size(), 10U);
    for (const testing_support::SameAnswerSample& sample : samples) {
        for (const bool all_options : {false, true}) {
            SCOPED_TRACE("same_answer.txt:" + std::to_string(sample.line) + (all_options ? ", all options" : ""));
            std::vector<std::string_view> args;
            if (all_options) {
                args.emplace_back("--all-options");
            }
            expect_library_answer(args, sample.text);
        }
    }
}

// The notices go to standard error, after the whole result went to standard output, and
// change neither the result nor the exit status; --quiet leaves them out.
TEST(Cli, NoticesGoToStandardError)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool all_options;
        bool says_something; // whether the library must have a notice for it
    };
    // In the last case the first command has no image, so only the failure's description may
    // appear, with no notice about the second command. It therefore has says_something false.
    const Case cases[] = {
        {"one command", "docker run -d -p 80:80 nginx", false, false},
        {"two commands", "docker run -d nginx\ndocker run -d redis", false, true},
        {"three commands among others, with white space around",
         " \n docker network create shop\ndocker run -d nginx\ncd /srv && docker run redis\npodman run alpine\n\t",
         false, true},
        {"two commands, all options", "docker run -d nginx\ndocker run -d redis", true, false},
        {"failure after a notice would have been due", "docker run -d\ndocker run -d redis", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the table itself. expect_library_answer is also content when the library gives no
        // notices, so without this check a case meant to show one could stop testing that
        // unnoticed.
        if (c.says_something) {
            const conversion::Conversion conversion = conversion::convert(c.text, {.all_options = c.all_options});
            ASSERT_FALSE(conversion.notices.empty());
        }
        // The first entry names its type because the bare braced lists beside it give the loop
        // nothing to deduce one from.
        for (const std::vector<std::string_view>& flags :
             {std::vector<std::string_view>{}, {"--quiet"}, {"--instructions"}, {"--instructions", "--quiet"}}) {
            std::vector<std::string_view> args = flags;
            if (c.all_options) {
                args.emplace_back("--all-options");
            }
            std::string shown;
            for (const std::string_view arg : args) {
                shown += " " + std::string(arg);
            }
            SCOPED_TRACE("arguments:" + shown);
            expect_library_answer(args, c.text);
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
        {"no image, instructions asked for", {"--instructions"}, "docker run -d", 1, "В командата няма образ"},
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

// The help lists every option in one aligned column, and an option that answers at once
// (--help, --version) answers whatever follows it, but not what stands before it.
TEST(Cli, HelpAndVersion)
{
    const Result help = run_cli({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("Usage: compose-converter-cli [--instructions] [--all-options] [--quiet]\n\n"));
    EXPECT_NE(help.out.find("\nOptions:\n"
                            "      --instructions  write the setup instructions, with the compose file embedded\n"
                            "      --all-options   carry over every option Compose can express, and one service per "
                            "docker run\n"
                            "      --quiet         leave out the notices on standard error\n"
                            "  -h, --help          show this help and exit\n"
                            "      --version       show the version and exit\n"
                            "\nExit status:\n"),
              std::string::npos)
        << help.out;
    const Result version = run_cli({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("compose-converter-cli ")) << version.out;

    const struct
    {
        std::vector<std::string_view> args;
        std::string out;
        int status;
    } cases[] = {
        {{"-h"}, help.out, 0},
        {{"--quiet", "--help"}, help.out, 0},
        {{"--help", "--bogus"}, help.out, 0},
        {{"--version", "--help"}, version.out, 0},
        {{"--bogus", "--help"}, "", 2},
        {{"nginx", "--version"}, "", 2},
    };
    for (const auto& c : cases) {
        const Result r = run_cli(c.args, "docker run nginx");
        SCOPED_TRACE(std::string(c.args.front()) + " " + std::string(c.args.back()));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
    }
}

} // namespace
