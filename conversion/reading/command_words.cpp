/*
 * Tells which words of a command line name a container program and finds the commands nested
 * inside substitutions. A word is reduced to a bare lower-case file name, which is then compared
 * whole with the known engine and compose names. To search a text, a reader splits it into words,
 * each word is tested, and the inside of its substitutions goes through the same search one level
 * deeper. The other helpers judge a single word by its spelling alone, and nothing here keeps
 * state between calls.
 */
#include "reading/command_words.h"

#include "ascii.h"
#include "reading/command_line_reader.h"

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
        // C:\Docker\docker.exe passes, since its folder has one ':' at index 1;
        // host:/usr/bin/docker has it at index 4 and gets an empty name, which matches no program.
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
    // The letters are lower case by now, so DOCKER.EXE loses its ending too.
    if (name.ends_with(".exe")) {
        name.resize(name.size() - 4);
    }
    return name;
}

} // namespace

Program program_of(std::string_view word)
{
    const std::string name = base_name(word);
    // nerdctl (also as Lima's nerdctl.lima) and finch take docker's commands and options.
    if (name == "docker" || name == "podman" || name == "nerdctl" || name == "nerdctl.lima" || name == "finch") {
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
    // Options are matched whole: --host takes the next word, while --host=HOST is not found
    // because it carries its value itself.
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
        // nerdctl's
        "-a",
        "--address",
        "-n",
        "--namespace",
        "--snapshotter",
        "--cni-path",
        "--cni-netconfpath",
        "--data-root",
        "--hosts-dir",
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

// The commands of a $(...), `...`, <(...) or >(...) that may hold a docker command; empty for
// a positional parameter and for $((...)), which is arithmetic.
std::string_view inner_commands(const Word& word, const Substitution& substitution)
{
    const std::string_view written = word.text.substr(substitution.offset, substitution.length);
    // The size check also keeps written[1] below within range.
    if (substitution.current_directory || written.size() < 2 || written.starts_with("$((")) {
        return {};
    }
    if (written.front() == '`') {
        return written.substr(1, written.size() - 2);
    }
    // $(docker ps) has 12 characters; dropping two in front and one behind leaves the 9 of "docker
    // ps". <(...) and >(...) have marks of the same length.
    return written[1] == '(' ? written.substr(2, written.size() - 3) : std::string_view();
}

// NOLINTNEXTLINE(misc-no-recursion): no deeper than deepest_inner_commands
bool names_a_program(std::string_view text, int depth)
{
    CommandLineReader reader(text);
    Word word;
    for (Token token = reader.next(word); token != Token::End; token = reader.next(word)) {
        if (token != Token::Word) {
            continue;
        }
        if (program_of(word.text) != Program::Other) {
            return true;
        }
        // The outermost text has depth 0, so text at depth 3 is still searched for names, but its
        // own substitutions are not opened.
        if (depth < deepest_inner_commands) {
            for (const Substitution& substitution : word.substitutions()) {
                const std::string_view inner = inner_commands(word, substitution);
                if (!inner.empty() && names_a_program(inner, depth + 1)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool is_assignment(std::string_view word)
{
    const std::size_t equals = word.find('=');
    // Only the first '=' counts: A=b=c has the name A, and the value may be empty.
    return equals != std::string_view::npos && ascii::is_shell_name(word.substr(0, equals));
}

std::string shown_command_word(std::string_view word)
{
    // A longer word, or one with a character such as '/', is withheld entirely rather than
    // shortened.
    const bool plain = !word.empty() && word.size() <= 40 && std::ranges::all_of(word, [](char c) {
        return ascii::is_alnum(c) || c == '.' || c == '_' || c == '-';
    });
    return plain ? std::string(word) : std::string();
}

} // namespace conversion
