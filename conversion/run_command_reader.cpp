/*
 * Finds docker run commands in pasted text and has RunArguments read their words. RunCommand looks
 * for one run and keeps what the ordinary conversion needs; RunCommands goes through a whole
 * script, command by command, and also collects the networks and volumes it creates. Both join
 * continued lines before the text goes into texts_, since the results may point into that text and
 * it must not change afterwards. Both also accept bare arguments without the words docker run, and
 * throw ConversionError when they find no image.
 */
#include "run_command_reader.h"

#include "command_line_reader.h"
#include "conversion_error.h"
#include "run_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

namespace conversion {

namespace {

bool equals_ignoring_case(std::string_view word, std::string_view lower_ascii)
{
    // Only word is folded, so lower_ascii has to be in lower case already. Texts of different
    // lengths are not equal.
    return std::ranges::equal(word, lower_ascii, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// Recognises the words that start a docker run: docker run, podman run, docker
// container run, in any letter case.
class CommandWords
{
public:
    // True when word completes the command words.
    bool completes_with(std::string_view word)
    {
        // The flags still describe the words before this one, so the order matters: after_engine_
        // is read twice before it is overwritten. For docker container run, docker sets
        // after_engine_, container turns that into after_engine_container_, and run completes.
        const bool completes = (after_engine_ || after_engine_container_) && equals_ignoring_case(word, "run");
        after_engine_container_ = after_engine_ && equals_ignoring_case(word, "container");
        after_engine_ = is_engine(word);
        return completes;
    }

    static bool is_engine(std::string_view word)
    {
        return equals_ignoring_case(word, "docker") || equals_ignoring_case(word, "podman");
    }

private:
    bool after_engine_ = false;
    bool after_engine_container_ = false;
};

// The options of docker network create and docker volume create that take a value, so
// that a value is not taken for the name.
bool create_option_takes_value(std::string_view option)
{
    // Only options followed by a separate value matter here, as read handles --driver=x before
    // asking. An option that is not listed counts as a flag, and the word after it may become the
    // name.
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

// docker network create NAME / docker volume create NAME, word by word.
class CreateReader
{
public:
    void read(const Word& word, TextKeeper& texts)
    {
        const std::string_view text = word.text;
        // While an option is pending, even a word that begins with '-' is its value.
        if (pending_.empty() && text.size() > 1 && text.front() == '-') {
            const std::size_t equals = text.find('=');
            const std::string_view option = text.substr(0, equals);
            if (equals != std::string_view::npos) {
                take(option, word.part(equals + 1), texts);
            } else if (create_option_takes_value(option)) {
                pending_ = option;
            }
            return;
        }
        if (!pending_.empty()) {
            const std::string option = std::exchange(pending_, {});
            take(option, word, texts);
            return;
        }
        // The first bare word is the name and later ones are ignored. --name goes through take,
        // which overwrites the name, so it wins in either order.
        if (created_.name.empty()) {
            created_.name = texts.keep(word);
        }
    }

    [[nodiscard]] const Created& created() const noexcept { return created_; }

private:
    void take(std::string_view option, const Word& value, TextKeeper& texts)
    {
        // The values of other options are consumed but not stored.
        if (option == "-d" || option == "--driver") {
            created_.driver = texts.keep(value);
        } else if (option == "--name") {
            created_.name = texts.keep(value);
        }
    }

    // A string, not a view, because the word it came from may be gone when the next one is read.
    std::string pending_;
    Created created_;
};

std::string joined_lines(std::string text)
{
    remove_line_continuations(text);
    return text;
}

} // namespace

RunCommand::RunCommand(std::string text) : texts_(joined_lines(std::move(text)))
{
    CommandLineReader words(texts_.text());

    // The words before "docker run" are not arguments, but a text without those words
    // is all arguments. Read arguments from the start, and start over after the command
    // words when they turn up; once they have, the reading ends at the image.
    std::optional<RunArguments> arguments;
    arguments.emplace(texts_, false);
    CommandWords command_words;
    bool command_found = false;
    Word word;
    // For sudo docker run nginx, sudo is first read as the image; then run completes the command
    // words, a new RunArguments replaces the old, and nginx becomes the image.
    while (words.next(word) == Token::Word) {
        if (!command_found && command_words.completes_with(word.text)) {
            command_found = true;
            arguments.emplace(texts_, false);
            continue;
        }
        arguments->read(word);
        // Before the command words the image may be a word such as sudo, so the reading goes on;
        // after them, the words behind the image are the container's.
        if (command_found && arguments->has_image()) {
            break;
        }
    }
    if (!arguments->has_image()) {
        throw ConversionError(ConversionError::Reason::NoImage);
    }
    parameters_ = arguments->take().run;
}

RunCommands::RunCommands(std::string text) : texts_(joined_lines(std::move(text)))
{
    // Where the reading of the current shell command stands.
    enum class Stage { Start, AfterEngine, AfterNetwork, AfterVolume, InRun, InNetworkCreate, InVolumeCreate, Passed };
    // Passed skips the rest of a command; end_command leads back to Start from every stage.
    Stage stage = Stage::Start;
    CommandWords command_words;
    std::optional<RunArguments> run;
    CreateReader create;
    bool redirected = false;
    bool any_docker_command = false;

    std::unordered_set<Text> created_networks;
    std::unordered_set<Text> created_volumes;
    // Stores what the finished command gave and resets the state. run and create are not reset:
    // the stage tells whether they belong to this command, and both are made anew on entering
    // their stages. insert comes last in each condition, as it also records the name.
    const auto end_command = [&] {
        const Created& created = create.created();
        if (stage == Stage::InRun && run->has_image()) {
            services_.push_back(run->take());
        } else if (stage == Stage::InNetworkCreate && !created.name.empty() &&
                   created_networks.insert(created.name).second) {
            networks_.push_back(created);
        } else if (stage == Stage::InVolumeCreate && !created.name.empty() &&
                   created_volumes.insert(created.name).second) {
            volumes_.push_back(created);
        }
        stage = Stage::Start;
        command_words = {};
        redirected = false;
    };

    CommandLineReader reader(texts_.text(), CommandLineReader::Syntax::Commands);
    Word word;
    for (Token token = reader.next(word); token != Token::End; token = reader.next(word)) {
        // A line break does not end a run that still lacks its image: docker run -d on one line
        // and nginx on the next are read as one command.
        const bool image_awaited = stage == Stage::InRun && !run->has_image();
        if (token == Token::CommandEnd || (token == Token::LineBreak && !image_awaited)) {
            end_command();
        } else if (token == Token::Redirection) {
            redirected = true;
            if (stage == Stage::InRun) {
                run->end_arguments();
            }
        } else if (token == Token::Word && !redirected) {
            switch (stage) {
            case Stage::Start:
            case Stage::AfterEngine:
                // Tested first, for each word in these two stages, as the call also records the
                // word. Words before the engine, such as sudo, leave the stage at Start.
                if (command_words.completes_with(word.text)) {
                    stage = Stage::InRun;
                    run.emplace(texts_, true);
                } else if (stage == Stage::AfterEngine && equals_ignoring_case(word.text, "network")) {
                    stage = Stage::AfterNetwork;
                } else if (stage == Stage::AfterEngine && equals_ignoring_case(word.text, "volume")) {
                    stage = Stage::AfterVolume;
                } else if (CommandWords::is_engine(word.text)) {
                    stage = Stage::AfterEngine;
                    // Set for docker pull too, so that such a text is not read as bare arguments
                    // after the loop.
                    any_docker_command = true;
                } else if (stage == Stage::AfterEngine && !equals_ignoring_case(word.text, "container")) {
                    stage = Stage::Passed; // docker pull, docker compose, ...
                }
                break;
            case Stage::AfterNetwork:
            case Stage::AfterVolume:
                if (equals_ignoring_case(word.text, "create")) {
                    stage = stage == Stage::AfterNetwork ? Stage::InNetworkCreate : Stage::InVolumeCreate;
                    // A fresh reader, or the name and driver of an earlier create would carry
                    // over.
                    create = CreateReader();
                } else {
                    stage = Stage::Passed;
                }
                break;
            case Stage::InRun:
                run->read(word);
                break;
            case Stage::InNetworkCreate:
            case Stage::InVolumeCreate:
                create.read(word, texts_);
                break;
            case Stage::Passed:
                break;
            }
        }
    }
    // The text may end without a separator, and its last command still has to be stored.
    end_command();

    if (!any_docker_command) {
        // No docker command anywhere: the whole text is the arguments of a docker run.
        RunArguments arguments(texts_, true);
        // services_ is still empty here, since a run is recognised only after an engine word,
        // which sets any_docker_command.
        CommandLineReader all_words(texts_.text());
        while (all_words.next(word) == Token::Word) {
            arguments.read(word);
        }
        if (arguments.has_image()) {
            services_.push_back(arguments.take());
        }
    }
    // A run without an image is passed over as long as another gives a service; networks or
    // volumes alone are not enough.
    if (services_.empty()) {
        throw ConversionError(ConversionError::Reason::NoImage);
    }
}

} // namespace conversion
