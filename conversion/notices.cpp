#include "notices.h"

#include "ascii.h"
#include "model/compose_values.h"
#include "reading/command_line_reader.h"
#include "white_space.h"

#include <algorithm>
#include <unordered_set>

namespace conversion {

namespace {

// A notice names at most this many things, then says how many more there are.
constexpr std::size_t most_named = 20;

constexpr std::string_view tick_the_box = "Отметнете „Всички опции“ (--all-options), за да ги пренесете.";

// "a, b, c" of the items, at most most_named of them, each on one line.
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

// Items in the order they came, each once.
class NamedOnce
{
public:
    void add(std::string item)
    {
        if (seen_.insert(item).second) {
            items_.push_back(std::move(item));
        }
    }
    [[nodiscard]] const std::vector<std::string>& items() const noexcept { return items_; }
    [[nodiscard]] bool empty() const noexcept { return items_.empty(); }

private:
    std::vector<std::string> items_;
    std::unordered_set<std::string> seen_;
};

// Calls visit(line) for each line of the file that is not a comment: where values stand.
template <typename Visit> void for_each_value_line(std::string_view compose, Visit visit)
{
    for (std::size_t start = 0; start < compose.size();) {
        const std::size_t end = std::min(compose.find('\n', start), compose.size());
        const std::string_view line = compose.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string_view::npos && line[first] != '#') {
            visit(line);
        }
        start = end + 1;
    }
}

// The options of the first run that the ordinary file leaves out, by name and count.
void left_out_options(const Container& container, std::vector<std::string>& notices)
{
    std::vector<std::string> names;
    for (const OptionUse& use : container.options_used) {
        const bool carried = use.option != nullptr && (use.option->ordinary || use.option->carry == Carry::NotNeeded);
        if (!carried) {
            names.push_back(use.count > 1 ? use.written + " (" + std::to_string(use.count) + ")" : use.written);
        }
    }
    if (!container.command.empty() || container.command_computed) {
        names.emplace_back("командата след образа");
    }
    if (!names.empty()) {
        notices.push_back("Не са пренесени: " + listed(names) + ".");
    }
}

void left_out_runs(const Project& project, std::vector<std::string>& notices)
{
    const std::size_t others = project.runs - 1;
    if (others == 1) {
        notices.emplace_back("Текстът съдържа още 1 команда docker run, която не е пренесена.");
    } else if (others > 1) {
        notices.push_back("Текстът съдържа още " + std::to_string(others) +
                          " команди docker run, които не са пренесени.");
    }
}

// What the comment of each service names: the options Compose has no key for.
void without_compose_key(const ComposeFile& file, std::vector<std::string>& notices)
{
    for (const ComposeService& service : file.services) {
        if (!service.container->not_carried.empty()) {
            notices.push_back("Не са пренесени в услугата „" + service.name +
                              "“, защото Compose няма такава настройка: " + listed(service.container->not_carried) +
                              ".");
        }
    }
}

void passed_over(const Project& project, std::vector<std::string>& notices)
{
    if (!project.passed_over.empty()) {
        notices.push_back("Пропуснати команди, които не описват контейнер: " + listed(project.passed_over) + ".");
    }
}

// Values the shell computes, which the file leaves out: in the ordinary conversion, those
// of the image, ports and volumes (the rest are left out anyway).
void computed_values(const ComposeFile& file, const Project& project, bool all_options,
                     std::vector<std::string>& notices)
{
    std::vector<std::string> values;
    const auto add = [&](const Container& container) {
        for (const ComputedValue& value : container.computed) {
            if (all_options || value.option == nullptr || value.option->ordinary) {
                values.push_back(value.written);
            }
        }
    };
    if (all_options) {
        for (const ComposeService& service : file.services) {
            add(*service.container);
        }
    } else {
        add(project.containers.front());
    }
    if (!values.empty()) {
        notices.push_back("Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: " + listed(values) +
                          ".");
    }
}

// Each <placeholder> of the file, once.
void placeholders(std::string_view compose, std::vector<std::string>& notices)
{
    NamedOnce found;
    for_each_value_line(compose, [&](std::string_view line) {
        // Every '<' before the same '>' shares it: the search for it is made once. A placeholder
        // holds no further '<', so it ends before the next one.
        std::size_t close = 0;
        std::size_t next = line.find('<');
        while (next != std::string_view::npos) {
            const std::size_t open = next;
            next = line.find('<', open + 1);
            if (close <= open) {
                close = line.find('>', open);
            }
            if (close == std::string_view::npos) {
                break;
            }
            const bool alone = next == std::string_view::npos || next > close;
            if (alone && open + 1 < close && starts_placeholder(line.substr(open + 1)) && line[close - 1] != ' ') {
                found.add(std::string(line.substr(open, close - open + 1)));
            }
        }
    });
    if (!found.empty()) {
        notices.push_back("Попълнете във файла: " + listed(found.items()) + ".");
    }
}

// Each variable the file leaves for Compose to fill in, once, as ${NAME}, with its default.
void variables(std::string_view compose, std::vector<std::string>& notices)
{
    NamedOnce found;
    std::unordered_set<std::string> names;
    for_each_value_line(compose, [&](std::string_view line) {
        for (std::size_t i = line.find('$'); i != std::string_view::npos; i = line.find('$', i)) {
            const std::string_view rest = line.substr(i + 1);
            if (rest.starts_with('$')) {
                i += 2; // "$$" is a literal '$'
                continue;
            }
            const bool braced = rest.starts_with('{');
            const std::string_view name_from = braced ? rest.substr(1) : rest;
            const std::size_t name_end = ascii::shell_name_length(name_from);
            const std::string name(name_from.substr(0, name_end));
            ++i;
            if (name.empty()) {
                continue;
            }
            if (!names.insert(name).second) {
                continue;
            }
            std::string shown = "${" + name + "}";
            if (braced) {
                // The '}' that closes this one, a default holding ${...} of its own; a notice
                // shows a short default only, so the search stops soon.
                constexpr std::size_t longest_shown = 200;
                const std::size_t stop = std::min(rest.size(), longest_shown);
                std::size_t close = 1;
                for (int depth = 1; close < stop; ++close) {
                    depth += rest[close] == '{' ? 1 : (rest[close] == '}' ? -1 : 0);
                    if (depth == 0) {
                        break;
                    }
                }
                const std::string_view operation =
                    close < stop ? rest.substr(1 + name_end, close - 1 - name_end) : std::string_view();
                if (operation.starts_with(":-") || operation.starts_with('-')) {
                    const std::size_t sign = operation.find('-');
                    shown.append(" (по подразбиране: „").append(on_one_line(operation.substr(sign + 1))).append("“)");
                }
            }
            found.add(std::move(shown));
        }
    });
    if (!found.empty()) {
        notices.push_back(
            "Compose попълва от средата или от файл .env до docker-compose.yml: " + listed(found.items()) + ".");
    }
}

// What must exist before the file runs: the networks it does not make, the env files, and
// the folders of relative bind sources.
void what_must_exist(const ComposeFile& file, std::vector<std::string>& notices)
{
    std::unordered_set<Text> created;
    for (const Created& network : file.created_networks) {
        created.insert(network.name);
    }
    NamedOnce external;
    NamedOnce env_files;
    NamedOnce relative;
    for (const ComposeService& service : file.services) {
        const Container& container = *service.container;
        for (const NetworkAttachment& network : container.networks) {
            if (!created.contains(network.name)) {
                external.add(std::string(network.name));
            }
        }
        if (const auto found = container.settings.find("env_file"); found != container.settings.end()) {
            for (const Text env_file : found->second.list.items()) {
                env_files.add(std::string(env_file));
            }
        }
        for (const Mount& mount : container.mounts) {
            const Text source = mount.short_form ? volume_source(*mount.short_form) : mount.long_form->source;
            if (source.starts_with('.')) {
                relative.add("„" + std::string(source) + "“");
            }
        }
    }
    for (const std::string& network : external.items()) {
        const std::string shown = on_one_line(network);
        std::string notice = "Мрежата „";
        notice.append(shown)
            .append("“ трябва да съществува, преди да стартирате: docker network create ")
            .append(shown);
        notices.push_back(std::move(notice));
    }
    if (!env_files.empty()) {
        notices.push_back(
            "Файловете с променливи на средата трябва да съществуват (относителен път е спрямо папката на "
            "docker-compose.yml): " +
            listed(env_files.items()) + ".");
    }
    if (!relative.empty()) {
        notices.push_back("Относителните пътища са спрямо папката на docker-compose.yml: " + listed(relative.items()) +
                          ".");
    }
}

} // namespace

std::vector<std::string> gather_notices(const Project& project, const ComposeFile& file, std::string_view compose,
                                        bool all_options)
{
    std::vector<std::string> notices;
    std::size_t left_out = 0;
    if (all_options) {
        without_compose_key(file, notices);
        passed_over(project, notices);
    } else {
        left_out_options(project.containers.front(), notices);
        left_out_runs(project, notices);
        left_out = notices.size();
    }
    computed_values(file, project, all_options, notices);
    placeholders(compose, notices);
    variables(compose, notices);
    what_must_exist(file, notices);
    if (left_out > 0) {
        notices.emplace_back(tick_the_box); // once, for whatever the ordinary file left out
    }
    return notices;
}

} // namespace conversion
