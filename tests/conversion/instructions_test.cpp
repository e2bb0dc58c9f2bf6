/*
 * Checks the Bulgarian guide that generate_instructions wraps around a compose text. Two constants
 * hold the expected text before and after it, and one test compares the whole result with them.
 * The other tests pin single details without the constants: empty input, alignment and the last
 * line.
 */
#include "converter.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string opening = "Стъпки за създаване и изпълнение:\n"
                            "\n"
                            "1. Създайте файл docker-compose.yml със следното съдържание:\n"
                            "\n";
// Starts with two line feeds, so a compose text that ends in its own line feed is followed by two
// empty lines.
const std::string closing = "\n"
                            "\n"
                            "2. Инициализирайте Docker Compose проект:\n"
                            "   docker-compose up -d\n"
                            "\n"
                            "3. За спиране:\n"
                            "   docker-compose down\n"
                            "\n"
                            "Допълнителни команди:\n"
                            "- docker-compose ps       # Преглед на активни контейнери\n"
                            "- docker-compose logs     # Преглед на логове\n"
                            "- docker-compose pull     # Обновяване на образите\n"
                            "\n"
                            "Направено с \xE2\x9D\xA4\xEF\xB8\x8Fот Зоревик\n";

TEST(Instructions, EmbedTheComposeTextUnchanged)
{
    const std::string compose = conversion::parse_docker_run("docker run -p 80:80 nginx");
    EXPECT_EQ(conversion::generate_instructions(compose), opening + compose + closing);

    // Text that looks like markup or like the template's own lines is not touched.
    const std::string tricky = "<b>&amp;</b>\n2. Инициализирайте\n   docker-compose down\n";
    EXPECT_EQ(conversion::generate_instructions(tricky), opening + tricky + closing);
}

TEST(Instructions, EmptyComposeTextLeavesThreeEmptyLinesBetweenTheSteps)
{
    // The opening ends in two line feeds and the closing starts with two; with nothing between
    // them, four in a row make three empty lines.
    const std::string text = conversion::generate_instructions("");
    const std::string step1 = "съдържание:";
    const std::size_t end_of_step1 = text.find(step1) + step1.size();
    EXPECT_TRUE(text.substr(end_of_step1).starts_with("\n\n\n\n2. Инициализирайте"));
}

TEST(Instructions, CommentsOfTheExtraCommandsStandInColumn27)
{
    std::istringstream lines(conversion::generate_instructions("x: 1\n"));
    int command_lines = 0;
    for (std::string line; std::getline(lines, line);) {
        // Commands inside the numbered steps are indented by three spaces, so this prefix picks
        // out just the list at the end.
        if (line.starts_with("- docker-compose")) {
            ++command_lines;
            // "- docker-compose ps" is 19 characters and 7 spaces follow, which puts the # at
            // index 26.
            EXPECT_EQ(line.find('#'), 26U) << line; // column 27, counted from 1
        }
    }
    // Without the count, a text with no such lines would pass.
    EXPECT_EQ(command_lines, 3);
}

TEST(Instructions, EndWithTheHeartAndALineFeed)
{
    // U+2764 HEAVY BLACK HEART, U+FE0F VARIATION SELECTOR-16, then "от" with no space.
    EXPECT_TRUE(conversion::generate_instructions("").ends_with("с \u2764\uFE0F\u043E\u0442 Зоревик\n"));
}

} // namespace
