/*
 * Wraps a generated Compose file in Bulgarian step-by-step directions for creating, starting and
 * stopping it. Two constant texts hold the parts before and after the YAML; they can be taken as
 * views and written piece by piece, or joined with the YAML into one string, and both ways give
 * the same bytes.
 */
#include "converter.h"

namespace conversion {

namespace {

constexpr std::string_view opening = "Стъпки за създаване и изпълнение:\n"
                                     "\n"
                                     "1. Създайте файл docker-compose.yml със следното съдържание:\n"
                                     "\n";

// The '#' of the three command lines stands in column 27 so that the comments line up.
constexpr std::string_view closing = "\n"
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
                                     "Направено с \u2764\uFE0Fот Зоревик\n";

} // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view instructions_before_compose()
{
    return opening;
}

std::string_view instructions_after_compose()
{
    return closing;
}

std::string generate_instructions(std::string_view compose_yaml)
{
    std::string text;
    text.reserve(opening.size() + compose_yaml.size() + closing.size());
    // closing starts with two line breaks, so YAML without a final newline is followed by one
    // blank line.
    text.append(opening).append(compose_yaml).append(closing);
    return text;
}

} // namespace conversion
