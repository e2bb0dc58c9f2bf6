#pragma once

// Every Bulgarian sentence of the notices and of the file's comments, in one place: each
// function words one thing the plan of the file holds. Names, options and values go in as
// they were written; a list names at most most_named items, then says how many more.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {
struct ReferenceCheck;
struct WrongPaste;
} // namespace conversion

namespace conversion::messages {

constexpr std::size_t most_named = 20;

// "a, b, c" of the items, at most most_named of them, each on one line.
std::string listed(const std::vector<std::string>& items);

// The headings of a service's (or a declaration's) closing comments.
constexpr std::string_view no_compose_key_heading = "Не са пренесени, защото Compose няма такава настройка:";
constexpr std::string_view computed_heading =
    "Не са пренесени, защото стойността им се изчислява от обвивката (попълнете я):";

// What the model names in the comments and notices: a value the shell computes for the
// image or the command after it, an option not written in letters and dashes, and the
// network options given without a network.
constexpr std::string_view image_label = "образ ";
constexpr std::string_view computed_command_label = "командата след образа: ";
constexpr std::string_view unknown_option = "(непозната опция)";
constexpr std::string_view network_details_alone = "--network-alias / --ip / --ip6 (без --network)";

// How a left-out option is named: as written, with how often it was given.
std::string option_written(std::string_view written, std::size_t count);
// How the words after the image are named when the ordinary file leaves them out.
constexpr std::string_view command_after_image = "командата след образа";

std::string left_out_of_ordinary_file(const std::vector<std::string>& names);
std::string later_runs(std::size_t count);
std::string no_compose_key(std::string_view service, const std::vector<std::string>& items);
std::string passed_over(const std::vector<std::string>& commands);
std::string computed_by_shell(const std::vector<std::string>& values);
std::string fill_in(const std::vector<std::string>& placeholders);
// ${NAME}, with its default where the file gives one.
std::string variable(std::string_view name, const std::optional<std::string>& default_value);
std::string compose_fills(const std::vector<std::string>& variables);
std::string network_must_exist(std::string_view network);
std::string env_files_must_exist(const std::vector<std::string>& files);
std::string relative_paths(const std::vector<std::string>& sources);
// The sentences that name a wrong paste and say what to paste instead, for the first
// notice or a failure's description.
std::string wrong_paste(const WrongPaste& paste);
// An image docker refuses, shown as typed, with the grammar's reason and, where one edit
// mends it plainly, the image as it was probably meant.
std::string refused_image(std::string_view as_typed, const ReferenceCheck& found, std::string_view mend);
constexpr std::string_view tick_the_box = "Отметнете „Всички опции“ (--all-options), за да ги пренесете.";

} // namespace conversion::messages
