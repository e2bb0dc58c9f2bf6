#include "messages.h"

#include "white_space.h"

namespace conversion::messages {

std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < most_named; ++i) {
        text.append(i == 0 ? "" : ", ").append(on_one_line(items[i]));
    }
    if (items.size() > most_named) {
        text.append(" и още ").append(std::to_string(items.size() - most_named));
    }
    return text;
}

std::string option_written(std::string_view written, std::size_t count)
{
    std::string text(written);
    if (count > 1) {
        text.append(" (").append(std::to_string(count)).append(")");
    }
    return text;
}

std::string left_out_of_ordinary_file(const std::vector<std::string>& names)
{
    return "Не са пренесени: " + listed(names) + ".";
}

std::string later_runs(std::size_t count)
{
    if (count == 1) {
        return "Текстът съдържа още 1 команда docker run, която не е пренесена.";
    }
    return "Текстът съдържа още " + std::to_string(count) + " команди docker run, които не са пренесени.";
}

std::string no_compose_key(std::string_view service, const std::vector<std::string>& items)
{
    return "Не са пренесени в услугата „" + std::string(service) +
           "“, защото Compose няма такава настройка: " + listed(items) + ".";
}

std::string passed_over(const std::vector<std::string>& commands)
{
    return "Пропуснати команди, които не описват контейнер: " + listed(commands) + ".";
}

std::string computed_by_shell(const std::vector<std::string>& values)
{
    return "Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: " + listed(values) + ".";
}

std::string fill_in(const std::vector<std::string>& placeholders)
{
    return "Попълнете във файла: " + listed(placeholders) + ".";
}

std::string variable(std::string_view name, const std::optional<std::string>& default_value)
{
    std::string shown = "${" + std::string(name) + "}";
    if (default_value) {
        shown.append(" (по подразбиране: „").append(on_one_line(*default_value)).append("“)");
    }
    return shown;
}

std::string compose_fills(const std::vector<std::string>& variables)
{
    return "Compose попълва от средата или от файл .env до docker-compose.yml: " + listed(variables) + ".";
}

std::string network_must_exist(std::string_view network)
{
    const std::string shown = on_one_line(network);
    return "Мрежата „" + shown + "“ трябва да съществува, преди да стартирате: docker network create " + shown;
}

std::string env_files_must_exist(const std::vector<std::string>& files)
{
    return "Файловете с променливи на средата трябва да съществуват (относителен път е спрямо папката на "
           "docker-compose.yml): " +
           listed(files) + ".";
}

std::string relative_paths(const std::vector<std::string>& sources)
{
    // Only the sources the notice names are quoted: a command may give a million of them.
    std::vector<std::string> quoted;
    for (std::size_t i = 0; i < sources.size() && i < most_named; ++i) {
        quoted.push_back("„" + sources[i] + "“");
    }
    quoted.resize(sources.size());
    return "Относителните пътища са спрямо папката на docker-compose.yml: " + listed(quoted) + ".";
}

} // namespace conversion::messages
