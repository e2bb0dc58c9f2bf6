#include "model/project_reader.h"

#include "ascii.h"
#include "conversion_error.h"
#include "model/compose_values.h"
#include "model/container_builder.h"
#include "reading/command_line_reader.h"
#include "reading/command_words.h"
#include "reading/line_continuations.h"
#include "reading/pasted_document.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

namespace conversion {

namespace {

// The texts name at most this many of the other commands.
constexpr std::size_t most_passed_over = 20;

bool is_word(std::string_view word, std::string_view lower)
{
    return ascii::equals_ignoring_case(word, lower);
}

// docker network create NAME / docker volume create NAME, word by word.
class CreateReader
{
public:
    explicit CreateReader(TextKeeper& texts) : texts_(texts) {}

    void read(const Word& word)
    {
        const std::string_view text = word.text;
        if (pending_.empty() && text.size() > 1 && text.front() == '-') {
            const std::size_t equals = text.find('=');
            const std::string_view option = text.substr(0, equals);
            if (equals != std::string_view::npos) {
                take(option, word.part(equals + 1));
            } else if (takes_value(option)) {
                pending_ = option;
            } else {
                flag(option);
            }
            return;
        }
        if (!pending_.empty()) {
            const std::string option = std::exchange(pending_, {});
            take(option, word);
            return;
        }
        if (created_.name.empty()) {
            created_.name = texts_.keep(word);
        }
    }

    [[nodiscard]] const Created& created() const noexcept { return created_; }

private:
    static bool takes_value(std::string_view option)
    {
        constexpr auto with_value = std::to_array<std::string_view>({"-d",
                                                                     "--driver",
                                                                     "-o",
                                                                     "--opt",
                                                                     "--label",
                                                                     "--subnet",
                                                                     "--gateway",
                                                                     "--ip-range",
                                                                     "--aux-address",
                                                                     "--ipam-driver",
                                                                     "--ipam-opt",
                                                                     "--scope",
                                                                     "--config-from",
                                                                     "--name",
                                                                     "--availability",
                                                                     "--group",
                                                                     "--limit-bytes",
                                                                     "--required-bytes",
                                                                     "--secret",
                                                                     "--sharing",
                                                                     "--topology-preferred",
                                                                     "--topology-required",
                                                                     "--type"});
        return std::ranges::find(with_value, option) != with_value.end();
    }

    IpamPool& last_pool()
    {
        if (created_.ipam_pools.empty()) {
            created_.ipam_pools.emplace_back();
        }
        return created_.ipam_pools.back();
    }

    // KEY=VALUE into a map; a KEY alone has an empty value.
    void set(OrderedMap& map, const Word& value)
    {
        const std::size_t equals = value.text.find('=');
        const Text key = texts_.keep_as_written(value.text.substr(0, equals), value);
        map.set(key, equals == std::string_view::npos ? Text() : texts_.keep(value.part(equals + 1)));
    }

    void take(std::string_view option, const Word& value)
    {
        if (option == "-d" || option == "--driver") {
            created_.driver = texts_.keep(value);
        } else if (option == "--name") {
            created_.name = texts_.keep(value);
        } else if (option == "-o" || option == "--opt") {
            set(created_.options, value);
        } else if (option == "--label") {
            set(created_.labels, value);
        } else if (option == "--subnet") {
            created_.ipam_pools.push_back({texts_.keep(value), {}, {}, {}});
        } else if (option == "--ip-range") {
            last_pool().ip_range = texts_.keep(value);
        } else if (option == "--gateway") {
            last_pool().gateway = texts_.keep(value);
        } else if (option == "--aux-address") {
            set(last_pool().aux_addresses, value);
        } else if (option == "--ipam-driver") {
            created_.ipam_driver = texts_.keep(value);
        } else {
            created_.not_carried.emplace_back(option);
        }
    }

    void flag(std::string_view option)
    {
        if (option == "--internal") {
            created_.internal = true;
        } else if (option == "--ipv6") {
            created_.enable_ipv6 = true;
        } else if (option == "--attachable") {
            created_.attachable = true;
        } else {
            created_.not_carried.emplace_back(option);
        }
    }

    TextKeeper& texts_;
    std::string pending_;
    Created created_;
};

// Whether any word of the text names docker, podman or their compose programs: without
// one, the text is the arguments of a docker run.
bool names_a_program(std::string_view text)
{
    CommandLineReader reader(text);
    Word word;
    for (Token token = reader.next(word); token != Token::End; token = reader.next(word)) {
        if (token == Token::Word && program_of(word.text) != Program::Other) {
            return true;
        }
    }
    return false;
}

// Reads the commands of a text, token by token, into the project.
class ProjectReader
{
public:
    ProjectReader(TextKeeper& texts, Project& project) : texts_(texts), project_(project) {}

    void read()
    {
        arguments_only_ = !names_a_program(texts_.text());
        CommandLineReader reader(texts_.text());
        Word word;
        for (Token token = reader.next(word); token != Token::End; token = reader.next(word)) {
            switch (token) {
            case Token::Word:
                read_word(word);
                break;
            case Token::LineBreak:
                if (stage_ != Stage::InRun || run_->has_image()) {
                    end_command();
                }
                break;
            case Token::CommandEnd:
                end_command();
                break;
            case Token::Redirection:
                redirected_ = true; // the words after it are not the container's
                break;
            case Token::End:
                break;
            }
        }
        end_command();

        if (project_.containers.empty()) {
            if (!any_run_ && !first_program_command_.empty()) {
                throw ConversionError(ConversionError::Reason::NoRun, first_program_command_);
            }
            throw ConversionError(ConversionError::Reason::NoImage);
        }
    }

private:
    // Where the reading of the current shell command stands.
    enum class Stage { Start, AfterEngine, AfterGroup, AfterCompose, InRun, InCreate, Passed };

    void read_word(const Word& word)
    {
        if (redirected_) {
            // The target of a redirection, and what follows it, are not the container's. A
            // prompt such as "PS C:\> docker run" reads as a redirection to docker.
            if (stage_ != Stage::Start || program_of(word.text) != Program::Engine) {
                return;
            }
            redirected_ = false;
        }
        switch (stage_) {
        case Stage::Start:
            read_command_start(word);
            break;
        case Stage::AfterEngine:
            read_subcommand(word);
            break;
        case Stage::AfterGroup:
            if ((group_ == "container" && (is_word(word.text, "run") || is_word(word.text, "create")))) {
                start_run();
            } else if ((group_ == "network" || group_ == "volume") && is_word(word.text, "create")) {
                stage_ = Stage::InCreate;
                create_.emplace(texts_);
                note_program_command(engine_ + " " + std::string(group_) + " create");
            } else {
                pass_over(engine_ + " " + std::string(group_) + " " + shown_command_word(word.text));
            }
            break;
        case Stage::AfterCompose:
            if (!word.text.starts_with('-')) {
                pass_over(engine_ + " " + shown_command_word(word.text));
            }
            break;
        case Stage::InRun:
            run_->read(word);
            break;
        case Stage::InCreate:
            create_->read(word);
            break;
        case Stage::Passed:
            break;
        }
    }

    // The first words of a command: wrappers such as sudo and prompts are passed over
    // until docker or podman turns up.
    void read_command_start(const Word& word)
    {
        if (arguments_only_) {
            if (!arguments_read_) {
                arguments_read_ = true;
                start_run();
                run_->read(word);
                return;
            }
            pass_over(shown_command_word(word.text));
            return;
        }
        switch (program_of(word.text)) {
        case Program::Engine:
            stage_ = Stage::AfterEngine;
            engine_ = program_name(word.text);
            // X=1 docker run ...: X is in docker's environment alone.
            for (auto& [name, value] : assignments_) {
                if (value && !exporting_) {
                    command_environment_[name] = std::move(*value);
                }
            }
            break;
        case Program::Compose:
            stage_ = Stage::AfterCompose;
            engine_ = program_name(word.text);
            break;
        case Program::Other:
            if (only_assignments_ && (is_assignment(word.text) || (!exporting_ && word.text == "export"))) {
                read_assignment(word);
                break;
            }
            if (exporting_ && only_assignments_ && name_length_is_whole(word.text)) {
                exports_.emplace_back(word.text); // export NAME
                break;
            }
            only_assignments_ = false;
            if (!command_named_) {
                command_named_ = true;
                command_name_ = shown_command_word(word.text);
            }
            break;
        }
    }

    // NAME=VALUE, alone or after export, sets a shell variable that later commands' values
    // may use; before a command it only sets that command's environment.
    void read_assignment(const Word& word)
    {
        if (word.text == "export") {
            exporting_ = true;
            return;
        }
        const std::size_t equals = word.text.find('=');
        const Word value = word.part(equals + 1);
        std::optional<std::string> written;
        if (!value.computed_by_shell()) {
            written =
                needs_compose_rewrite(value) ? compose_value(value, &texts_.variables()) : std::string(value.text);
        }
        assignments_.emplace_back(std::string(word.text.substr(0, equals)), std::move(written));
    }

    void read_subcommand(const Word& word)
    {
        if (option_value_pending_) {
            option_value_pending_ = false;
            return;
        }
        const std::string_view text = word.text;
        if (text.starts_with('-')) {
            // An option of docker itself: docker -H tcp://host:2375 run ...
            option_value_pending_ = text.find('=') == std::string_view::npos && global_option_takes_value(text);
            return;
        }
        if (is_word(text, "run") || is_word(text, "create")) {
            start_run();
            return;
        }
        for (const std::string_view group : {"container", "network", "volume"}) {
            if (is_word(text, group)) {
                stage_ = Stage::AfterGroup;
                group_ = group;
                return;
            }
        }
        pass_over(engine_ + " " + shown_command_word(text));
    }

    void start_run()
    {
        stage_ = Stage::InRun;
        any_run_ = true;
        run_.emplace(texts_, std::move(command_environment_));
    }

    static bool name_length_is_whole(std::string_view word)
    {
        return !word.empty() && !ascii::is_digit(word.front()) &&
               std::ranges::all_of(word, [](char c) { return ascii::is_alnum(c) || c == '_'; });
    }

    // A docker command that is not a run: passed over, and named if the text has no run.
    void pass_over(std::string name)
    {
        stage_ = Stage::Passed;
        if (name.ends_with(' ')) {
            name.pop_back();
        }
        if (name.find(' ') != std::string::npos || program_of(name) != Program::Other) {
            note_program_command(name);
        }
        command_name_ = std::move(name);
    }

    void note_program_command(const std::string& name)
    {
        if (first_program_command_.empty()) {
            first_program_command_ = name;
        }
    }

    void end_command()
    {
        switch (stage_) {
        case Stage::InRun:
            if (run_->has_image()) {
                project_.containers.push_back(run_->take());
            }
            break;
        case Stage::InCreate:
            add_created(group_ == "network" ? project_.networks : project_.volumes, create_->created());
            break;
        case Stage::AfterEngine:
        case Stage::AfterCompose:
            pass_over(engine_);
            break;
        case Stage::AfterGroup:
            pass_over(engine_ + " " + std::string(group_));
            break;
        default:
            break;
        }
        if (stage_ == Stage::Start && only_assignments_) {
            // A value the shell computes is not known: Compose gets the variable's name.
            for (auto& [name, value] : assignments_) {
                if (value) {
                    texts_.variables()[name] = std::move(*value);
                } else {
                    texts_.variables().erase(name);
                }
                if (exporting_) {
                    texts_.exported().insert(name);
                }
            }
            for (std::string& name : exports_) {
                texts_.exported().insert(std::move(name));
            }
        }
        if (stage_ != Stage::InRun && stage_ != Stage::InCreate && !command_name_.empty() &&
            passed_over_.size() < most_passed_over && passed_over_.insert(command_name_).second) {
            project_.passed_over.push_back(command_name_);
        }
        stage_ = Stage::Start;
        run_.reset();
        create_.reset();
        command_name_.clear();
        command_named_ = false;
        command_environment_.clear();
        exports_.clear();
        assignments_.clear();
        only_assignments_ = true;
        exporting_ = false;
        redirected_ = false;
        option_value_pending_ = false;
    }

    static void add_created(std::vector<Created>& all, const Created& created)
    {
        const bool known = std::ranges::find(all, created.name, &Created::name) != all.end();
        if (!created.name.empty() && !known) {
            all.push_back(created);
        }
    }

    TextKeeper& texts_;
    Project& project_;
    bool arguments_only_ = false;
    bool arguments_read_ = false;

    Stage stage_ = Stage::Start;
    std::string engine_;
    std::string_view group_;
    std::string command_name_; // what the current command is called, if it is passed over
    std::optional<ContainerBuilder> run_;
    std::optional<CreateReader> create_;
    bool redirected_ = false;
    bool option_value_pending_ = false;
    // The assignments of the current command, while it holds nothing else.
    bool only_assignments_ = true;
    bool exporting_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> assignments_;
    std::vector<std::string> exports_;   // export NAME, of a variable set before
    ShellVariables command_environment_; // X=1 before the docker command
    bool command_named_ = false;

    bool any_run_ = false;
    std::string first_program_command_;
    std::unordered_set<std::string> passed_over_;
};

// The shell text of the pasted document, its continued lines joined.
std::string joined_lines(std::string text)
{
    text = shell_text_of(std::move(text));
    remove_line_continuations(text);
    return text;
}

} // namespace

CommandText::CommandText(std::string text) : texts_(joined_lines(std::move(text)))
{
    ProjectReader(texts_, project_).read();
}

} // namespace conversion
