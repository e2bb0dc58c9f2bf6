#include "conversion_error.h"
#include "converter.h"
#include "loaded_compose.h"
#include "model/project_reader.h"
#include "same_answer.h"
#include "white_space.h"
#include "writing/compose_form.h"
#include "writing/compose_writer.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_support::load_compose;
using testing_support::LoadedCompose;
using testing_support::Scalar;

// The file of one service, as the ordinary conversion writes it.
std::string write_one(const conversion::Container& container, const std::string& service, const std::string& project)
{
    conversion::FilePlan plan;
    plan.name = project;
    plan.services.push_back({service, &container, conversion::ordinary_keys(), {}, false});
    return conversion::write_compose(plan).text;
}

void add_volume(conversion::Container& container, std::string_view volume)
{
    container.mounts.push_back({volume, nullptr});
}

// Values that break YAML when written raw, or that a loader would read as something
// other than the text: each must come back as exactly the text that went in.
const std::vector<std::string>& hostile_values()
{
    static const std::vector<std::string> values = {
        "",
        "null",
        "~",
        "true",
        "FALSE",
        "<<",
        "=",
        "#x",
        "*x",
        "&x",
        "!x",
        "|",
        ">",
        "%x",
        "@x",
        "`x",
        "'",
        "\"",
        "''",
        "\"\"",
        "[a, b]",
        "{a: b}",
        ",",
        "- x",
        "-",
        "?",
        ":",
        "? x",
        ": x",
        "a:",
        "a: b",
        "a #b",
        " a",
        "a ",
        "a\tb",
        "a #",
        "1.5",
        "0x1F",
        "0o17",
        "010",
        "1_000",
        "1e3",
        "-1",
        "+1",
        ".inf",
        "-.Inf",
        ".NaN",
        "2024-01-02",
        "2024-01-02T10:00:00Z",
        "1234567890123456789012345",
        "a\nprivileged: true",
        "\n",
        "\r",
        "a\r\nb",
        "line\xC2\x85next",
        "\xE2\x80\xA8",
        "\xE2\x80\xA9",
        std::string("nul\0byte", 8),
        "\x01\x02\x1B\x7F",
        "\xC2\x80\xC2\x9F",
        "\xEF\xBB\xBF"
        "bom",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
        "e\xCC\x81",
        "\xE2\x80\x8F"
        "rtl",
        "\xF0\x9F\x90\xB3",
        "\\",
        "\\\"",
        "'\"'",
        "a'b\"c",
        "a''b",
        "x: ''''y",
        "--- x",
        "...",
        "---",
        std::string(1500, 'k'),
        std::string(160, '\x01'), // escaped: four characters a byte
        std::string(300, '\x01'),
        std::string(1500, '#'),
        "x" + std::string(1200, ' ') + "y",
    };
    return values;
}

void expect_text(const Scalar& s, const std::string& expected)
{
    EXPECT_EQ(s.text, expected);
    EXPECT_TRUE(s.is_string()) << "a YAML 1.2 loader reads '" << s.text << "' as something other than text";
}

void expect_text_or_integer(const Scalar& s, const std::string& expected)
{
    EXPECT_EQ(s.text, expected);
    EXPECT_TRUE(s.is_string() || (s.is_integer() && s.text == expected)) << s.text;
}

TEST(YamlRoundTrip, HostileValuesReadBackAsTheirText)
{
    for (const std::string& value : hostile_values()) {
        SCOPED_TRACE(testing::PrintToString(value.substr(0, 40)));
        conversion::Container params;
        params.image = value;
        params.ports.add(value);
        params.ports.add("80:80");
        add_volume(params, value);
        params.restart = value;
        params.logging.options.set(value, value);
        params.logging.options.set("max-file", "3");

        const std::string text = write_one(params, "svc", "proj");
        const auto loaded = load_compose(text);
        ASSERT_TRUE(loaded.compose) << loaded.error << "\n" << text;
        const LoadedCompose& c = *loaded.compose;
        expect_text(c.image, value);
        ASSERT_EQ(c.ports.size(), 2U);
        expect_text_or_integer(c.ports[0], value);
        ASSERT_EQ(c.volumes.size(), 1U);
        expect_text(c.volumes[0], value);
        if (value.empty()) {
            EXPECT_FALSE(c.restart);
        } else {
            ASSERT_TRUE(c.restart);
            expect_text(*c.restart, value);
        }
        ASSERT_EQ(c.log_options.size(), 2U);
        expect_text(c.log_options[0].first, value);
        expect_text_or_integer(c.log_options[0].second, value);
        EXPECT_TRUE(c.log_options[1].second.is_integer());
    }
}

// Values with ": ", " #" and "''" at every place, and random mixtures of the characters
// that need quotes or escapes. Each value must read back as its text, and a value without
// those pairs, a quote or a character that needs one stays plain.
void expect_round_trip(const std::string& value)
{
    SCOPED_TRACE(testing::PrintToString(value));
    conversion::Container params;
    params.image = "nginx";
    params.ports.add(value);
    add_volume(params, value);
    const std::string text = write_one(params, "svc", "proj");
    const auto loaded = load_compose(text);
    ASSERT_TRUE(loaded.compose) << loaded.error << "\n" << text;
    expect_text_or_integer(loaded.compose->ports.at(0), value);
    expect_text(loaded.compose->volumes.at(0), value);

    const bool ordinary = value.find_first_of("'#\t\x7F\xC3") == std::string::npos &&
                          value.find(": ") == std::string::npos && !value.ends_with(':') && !value.ends_with(' ');
    if (ordinary) {
        EXPECT_NE(text.find("      - " + value + "\n"), std::string::npos) << text;
    }
}

TEST(YamlRoundTrip, ValuesWithIndicatorsReadBackAsTheirText)
{
    // Each pair at every place of values up to 50 bytes long.
    for (const std::string_view pair : {": ", " #", "''", ":x", " x"}) {
        for (std::size_t length = 2; length <= 50; ++length) {
            for (std::size_t at = 1; at + pair.size() <= length; ++at) {
                std::string value(length, 'v');
                value.replace(at, pair.size(), pair);
                expect_round_trip(value);
            }
        }
    }
    // Random mixtures, with the characters that need quotes or escapes.
    std::mt19937 random(20261215);
    constexpr std::string_view pieces[] = {"a", "b", "/", ":", " ", "#", "'", "-", "1", "\t", "\xC3\xA9", "\x7F"};
    for (int round = 0; round < 300; ++round) {
        std::string value = "v";
        const std::size_t length = 1 + random() % 45;
        while (value.size() < length) {
            value.append(pieces[random() % std::size(pieces)]);
        }
        expect_round_trip(value);
    }
}

TEST(YamlRoundTrip, NamesThatLookLikeOtherTypesStayText)
{
    for (const char* image : {"3", "1e3", "true", "null", ".inf", "0x10", "2024-01-02", "-"}) {
        SCOPED_TRACE(image);
        conversion::Container params;
        params.image = image;
        const auto loaded = load_compose(write_one(params, image, image));
        ASSERT_TRUE(loaded.compose) << loaded.error;
        expect_text(loaded.compose->service, image);
        expect_text(loaded.compose->name, image);
        expect_text(loaded.compose->image, image);
    }
}

TEST(YamlRoundTrip, LongServiceNameUsesTheExplicitKeyForm)
{
    const std::string image(3000, 'a');
    const std::string text = conversion::parse_docker_run("docker run --log-opt " + image + "=1 " + image);
    const auto loaded = load_compose(text);
    ASSERT_TRUE(loaded.compose) << loaded.error;
    EXPECT_EQ(loaded.compose->service.text, image);
    EXPECT_EQ(loaded.compose->log_options.at(0).first.text, image);
}

// A quoted value with a line break must not smuggle structure into the file.
TEST(YamlRoundTrip, InjectedStructureStaysInsideOneValue)
{
    const std::string command = "docker run -v \"/data:/data\n    privileged: true\" "
                                "--log-opt 'tag=x\n    cap_add: [ALL]' "
                                "--restart 'always\nnetwork_mode: host' nginx";
    const auto loaded = load_compose(conversion::parse_docker_run(command));
    ASSERT_TRUE(loaded.compose) << loaded.error; // no key the command did not ask for
    EXPECT_EQ(loaded.compose->volumes.at(0).text, "/data:/data\n    privileged: true");
    EXPECT_EQ(loaded.compose->log_options.at(0).second.text, "x\n    cap_add: [ALL]");
    EXPECT_EQ(loaded.compose->restart->text, "always\nnetwork_mode: host");
}

} // namespace

namespace {

// Every character the program counts as white space separates words, wherever it stands.
// Line feeds and carriage returns separate words too, but end the command as well.
TEST(HostileInput, EveryWhiteSpaceCharacterSeparatesWords)
{
    const char* white_space[] = {"\t",           "\v",           "\f",           "\x1C",
                                 "\x1D",         "\x1E",         "\x1F",         " ",
                                 "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
                                 "\xE2\x80\x85", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                 "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (const std::string ws : white_space) {
        SCOPED_TRACE(testing::PrintToString(ws));
        const std::string command = "docker" + ws + "run" + ws + "-p" + ws + "1:1" + ws + "img" + ws;
        const auto loaded = load_compose(conversion::parse_docker_run(command));
        ASSERT_TRUE(loaded.compose) << loaded.error;
        EXPECT_EQ(loaded.compose->image.text, "img");
        ASSERT_EQ(loaded.compose->ports.size(), 1U);
        EXPECT_EQ(loaded.compose->ports[0].text, "1:1");
    }
}

// Characters that are not white space stay in their value, however odd, and come back
// out of the file unchanged.
TEST(HostileInput, OddCharactersStayInTheirValue)
{
    const std::string values[] = {
        std::string("a\0b", 3), // NUL
        "\x01\x02\x7F",         // other controls
        "\xE2\x80\xAE"
        "evil:/x",           // right-to-left override
        "e\xCC\x81\xCC\xA7", // combining marks
        "\xEF\xBB\xBF"
        "mid-text BOM",            // a byte-order mark that is not at the start
        "\xF0\x9F\x90\xB3:/whale", // outside the BMP
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(testing::PrintToString(value));
        const auto loaded = load_compose(conversion::parse_docker_run("docker run -v '" + value + "' img"));
        ASSERT_TRUE(loaded.compose) << loaded.error;
        ASSERT_EQ(loaded.compose->volumes.size(), 1U);
        EXPECT_EQ(loaded.compose->volumes[0].text, value);
    }
}

// Both conversions read a text alike: the ordinary one succeeds exactly when the full reading
// has a first run whose image gives names, and the full file's first service then carries
// the same image, ports, -v volumes, restart and logging as the ordinary file.
TEST(BothConversions, ReadTheSameAnswerTextsAlike)
{
    using testing_support::Scalar;
    const auto same = [](const Scalar& a, const Scalar& b) { return a.text == b.text && a.plain == b.plain; };
    const auto same_list = [&](const std::vector<Scalar>& a, const std::vector<Scalar>& b) {
        return std::ranges::equal(a, b, same);
    };
    for (const testing_support::SameAnswerSample& sample : testing_support::same_answer_samples()) {
        SCOPED_TRACE("same_answer.txt line " + std::to_string(sample.line));
        bool first_run_has_names = false;
        try {
            const conversion::CommandText text{std::string(conversion::trim_white_space(sample.text)),
                                               conversion::compose_form};
            const std::string_view image = text.project().containers.front().image_as_typed;
            first_run_has_names =
                !conversion::generate_service_name(image).empty() && !conversion::generate_project_name(image).empty();
        } catch (const conversion::ConversionError&) {
        }
        const auto ordinary = testing_support::library_answer(sample.text, {});
        const auto full = testing_support::library_answer(sample.text, {.all_options = true});
        ASSERT_EQ(ordinary.conversion.has_value(), first_run_has_names) << ordinary.failure;
        if (!ordinary.conversion || !full.conversion) {
            continue;
        }
        const auto a = testing_support::load_compose(ordinary.conversion->compose);
        const auto b = testing_support::load_first_service(full.conversion->compose);
        ASSERT_TRUE(a.compose && b.compose) << a.error << b.error;
        EXPECT_TRUE(same(a.compose->image, b.compose->image));
        EXPECT_TRUE(same_list(a.compose->ports, b.compose->ports));
        EXPECT_TRUE(same_list(a.compose->volumes, b.compose->volumes));
        EXPECT_EQ(a.compose->restart.has_value(), b.compose->restart.has_value());
        EXPECT_EQ(a.compose->log_driver.has_value(), b.compose->log_driver.has_value());
        EXPECT_TRUE(
            std::ranges::equal(a.compose->log_options, b.compose->log_options, [&](const auto& x, const auto& y) {
                return same(x.first, y.first) && same(x.second, y.second);
            }));
    }
}

} // namespace
