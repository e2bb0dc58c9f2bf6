#include "model/project_reader.h"

#include "ascii.h"
#include "conversion_error.h"
#include "model/compose_values.h"
#include "model/container_builder.h"
#include "model/create_reader.h"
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

// Case is ignored, so Run and RUN count as run too; `lower` is the expected word in lower case.
bool is_word(std::string_view word, std::string_view lower)
{
    return ascii::equals_ignoring_case(word, lower);
}

// PowerShell's $name, ${name} or $env:NAME at the start of an assignment ($port = 8080): the
// variable's name, or empty. An environment variable's name comes with "env:".
std::string_view powershell_variable(const Word& word)
{
    const std::string_view text = word.text;
    if (!text.starts_with('$') || word.has_literal_dollar()) {
        return {};
    }
    std::string_view name = text.substr(1);
    if (name.starts_with('{') && name.ends_with('}')) {
        name = name.substr(1, name.size() - 2);
    }
    const std::string_view bare = ascii::starts_with_ignoring_case(name, "env:") ? name.substr(4) : name;
    return ascii::is_shell_name(bare) ? name : std::string_view();
}

// Reads the commands of a text, token by token, into the project.
class ProjectReader
{
public:
    // `depth` is that of a reader of the commands inside a $(...), which adds the runs it
    // finds to the same project.
    ProjectReader(TextKeeper& texts, Project& project, CommandText::For use, int depth = 0)
        : texts_(texts), project_(project), use_(use), depth_(depth)
    {}

    void read()
    {
        read_commands(texts_.text());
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

    // Where a PowerShell assignment ($name = value) stands: after its name, after its '=',
    // after its value.
    enum class PowerShellStage { None, AfterName, AfterEquals, AfterValue };

    // `text` lives in texts_, as the model's views point into it.
    // NOLINTNEXTLINE(misc-no-recursion): no deeper than deepest_inner_commands
    void read_commands(std::string_view text)
    {
        arguments_only_ = !names_a_program(text);
        CommandLineReader reader(text);
        Word word;
        for (Token token = reader.next(word); token != Token::End; token = reader.next(word)) {
            switch (token) {
            case Token::Word:
                read_inner_commands(word);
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
    }

    // A docker run inside $(...) or backticks, as in docker inspect $(docker run -d redis),
    // runs before the command that holds it: its container comes first.
    // NOLINTNEXTLINE(misc-no-recursion): no deeper than deepest_inner_commands
    void read_inner_commands(const Word& word)
    {
        if (depth_ >= deepest_inner_commands) {
            return;
        }
        for (const Substitution& substitution : word.substitutions()) {
            const std::string_view inner = inner_commands(word, substitution);
            if (inner.empty() || !names_a_program(inner)) {
                continue;
            }
            ProjectReader reader(texts_, project_, use_, depth_ + 1);
            reader.read_commands(word.built ? std::string_view(texts_.keep(std::string(inner))) : inner);
            any_run_ = any_run_ || reader.any_run_;
            if (first_program_command_.empty()) {
                first_program_command_ = reader.first_program_command_;
            }
        }
    }

    // Hands a word to the code for the current stage. For docker network create net1 the stages
    // are Start, AfterEngine, AfterGroup and InCreate, and net1 is the first word that the
    // CreateReader sees.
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
                // Recorded like a command that is passed over, so a text with nothing but creates
                // is reported as NoRun with this name, not as NoImage.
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
        if (powershell_stage_ == PowerShellStage::AfterValue && !assignments_.empty()) {
            // $x = Get-Content file, $n = 1 + 2: PowerShell computes the value.
            assignments_.back().second.reset();
            return;
        }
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
            if (read_script_assignment(word)) {
                break;
            }
            if (only_assignments_ && (is_assignment(word.text) || (!exporting_ && word.text == "export"))) {
                read_assignment(word);
                break;
            }
            if (exporting_ && only_assignments_ && ascii::is_shell_name(word.text)) {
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
        assignments_.emplace_back(std::string(word.text.substr(0, equals)), written_value(word.part(equals + 1)));
    }

    // A variable's value in the form Compose must read, or nothing when the shell computes it.
    std::optional<std::string> written_value(const Word& value)
    {
        if (value.computed_by_shell()) {
            return std::nullopt;
        }
        return texts_.written(value, &texts_.variables());
    }

    // cmd's set NAME=value (an environment variable, whose value runs to the end of the
    // command) and PowerShell's $name = value or $env:NAME = value, read as the shell's own
    // assignments are. Whether the word belonged to one.
    bool read_script_assignment(const Word& word)
    {
        if (cmd_set_) {
            cmd_set_ = false;
            if (is_assignment(word.text)) {
                read_assignment(word);
                exporting_ = true;
                cmd_value_open_ = true;
                command_name_.clear();
                return true;
            }
            only_assignments_ = false; // set -e, set -- a b: bash's set
            return true;
        }
        if (cmd_value_open_) {
            // set DATA=C:\My Data: the words after the first belong to the value.
            std::optional<std::string>& value = assignments_.back().second;
            const std::optional<std::string> more = written_value(word);
            value = value && more ? std::optional(*value + " " + *more) : std::nullopt;
            return true;
        }
        if (!only_assignments_ || !assignments_.empty() || exporting_) {
            return false;
        }
        switch (powershell_stage_) {
        case PowerShellStage::None:
            break;
        case PowerShellStage::AfterName:
            if (word.text == "=") {
                powershell_stage_ = PowerShellStage::AfterEquals;
                return true;
            }
            powershell_stage_ = PowerShellStage::None;
            only_assignments_ = false; // $name alone runs what it holds
            return true;
        case PowerShellStage::AfterEquals:
            powershell_stage_ = PowerShellStage::AfterValue;
            assign_powershell(powershell_name_, word);
            return true;
        case PowerShellStage::AfterValue:
            return false;
        }
        if (is_word(word.text, "set") && !command_named_) {
            cmd_set_ = true;
            command_named_ = true;
            command_name_ = "set";
            return true;
        }
        const std::size_t equals = word.text.find('=');
        const std::string_view name = powershell_variable(word.part(0, equals));
        if (name.empty()) {
            return false;
        }
        if (equals == std::string_view::npos) {
            powershell_stage_ = PowerShellStage::AfterName;
            powershell_name_ = name;
            return true;
        }
        powershell_stage_ = PowerShellStage::AfterValue;
        assign_powershell(name, word.part(equals + 1));
        return true;
    }

    void assign_powershell(std::string_view name, const Word& value)
    {
        if (ascii::starts_with_ignoring_case(name, "env:")) {
            exporting_ = true;
            name.remove_prefix(4);
        }
        assignments_.emplace_back(std::string(name), written_value(value));
    }

    void read_subcommand(const Word& word)
    {
        // This word belongs to the option before it. Without the skip, an address after -H would
        // be taken for the subcommand.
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
                // Points to a string literal, so it stays valid when the word is gone. It is in
                // lower case whatever was typed, which the later == tests need.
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
        using enum ContainerBuilder::Keep;
        const ContainerBuilder::Keep keep =
            use_ == CommandText::For::FullFile ? Everything : (project_.runs == 0 ? OrdinaryPart : Nothing);
        run_.emplace(texts_, keep, std::move(command_environment_));
    }

    // A docker command that is not a run: passed over, and named if the text has no run.
    void pass_over(std::string name)
    {
        stage_ = Stage::Passed;
        // Callers join the engine and a shown word with a space, which is left at the end if the
        // shown word is empty.
        if (name.ends_with(' ')) {
            name.pop_back();
        }
        // A name with a space is an engine with its subcommand, and the second test lets a bare
        // docker in. Another single word, such as curl, is not offered to the NoRun error.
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
                // The ordinary file keeps the first run; the later ones are only counted.
                if (use_ == CommandText::For::FullFile || project_.runs == 0) {
                    project_.containers.push_back(run_->take());
                }
                ++project_.runs;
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
        if (depth_ == 0 && stage_ != Stage::InRun && stage_ != Stage::InCreate && !command_name_.empty() &&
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
        cmd_set_ = false;
        cmd_value_open_ = false;
        powershell_stage_ = PowerShellStage::None;
        redirected_ = false;
        option_value_pending_ = false;
    }

    static void add_created(std::vector<Created>& all, const Created& created)
    {
        // The first create of a name counts and later ones are dropped. Without a name there is
        // nothing to declare the network or volume under.
        const bool known = std::ranges::find(all, created.name, &Created::name) != all.end();
        if (!created.name.empty() && !known) {
            all.push_back(created);
        }
    }

    TextKeeper& texts_;
    Project& project_;
    CommandText::For use_;
    int depth_;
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
    bool cmd_set_ = false;        // after cmd's set
    bool cmd_value_open_ = false; // after set NAME=value, whose value the next words extend
    PowerShellStage powershell_stage_ = PowerShellStage::None;
    std::string powershell_name_;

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

CommandText::CommandText(std::string text, ValueForm form, For use) : texts_(joined_lines(std::move(text)), form)
{
    ProjectReader(texts_, project_, use).read();
}

} // namespace conversion
