#include "compose_cli.h"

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

Result run_cli(std::vector<std::string_view> args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, in, out, err);
    return {status, out.str(), err.str()};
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
    EXPECT_TRUE(help.out.starts_with("Usage: compose-converter-cli [--instructions]\n"));
    EXPECT_EQ(run_cli({"-h"}, "").out, help.out);

    const Result version = run_cli({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("compose-converter-cli ")) << version.out;
}

} // namespace
