#include "reading/command_words.h"

#include "ascii.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

// The program's file name in lower case, without its folder and ".exe".
std::string base_name(std::string_view word)
{
    if (const std::size_t slash = word.find_last_of("/\\"); slash != std::string_view::npos) {
        // A path's folders hold no ':' but a Windows drive's.
        const std::string_view folder = word.substr(0, slash);
        if (folder.find(':') != std::string_view::npos &&
            !(folder.size() >= 2 && folder[1] == ':' && folder.find(':', 2) == std::string_view::npos)) {
            return {};
        }
        word.remove_prefix(slash + 1);
    }
    std::string name;
    for (const char c : word) {
        name.push_back(ascii::to_lower(c));
    }
    if (name.ends_with(".exe")) {
        name.resize(name.size() - 4);
    }
    return name;
}

} // namespace

Program program_of(std::string_view word)
{
    const std::string name = base_name(word);
    if (name == "docker" || name == "podman") {
        return Program::Engine;
    }
    if (name == "docker-compose" || name == "podman-compose") {
        return Program::Compose;
    }
    return Program::Other;
}

std::string program_name(std::string_view word)
{
    return base_name(word);
}

bool global_option_takes_value(std::string_view option)
{
    constexpr auto with_value = std::to_array<std::string_view>({
        "-H",
        "--host",
        "-c",
        "--context",
        "--config",
        "-l",
        "--log-level",
        "--tlscacert",
        "--tlscert",
        "--tlskey",
        // podman's
        "--connection",
        "--url",
        "--identity",
        "--root",
        "--runroot",
        "--storage-driver",
        "--cgroup-manager",
        "--tmpdir",
        "--module",
        "--ssh",
    });
    return std::ranges::find(with_value, option) != with_value.end();
}

bool is_assignment(std::string_view word)
{
    const std::size_t equals = word.find('=');
    return equals != std::string_view::npos && ascii::is_shell_name(word.substr(0, equals));
}

std::string shown_command_word(std::string_view word)
{
    const bool plain = !word.empty() && word.size() <= 40 && std::ranges::all_of(word, [](char c) {
        return ascii::is_alnum(c) || c == '.' || c == '_' || c == '-';
    });
    return plain ? std::string(word) : std::string();
}

} // namespace conversion
