#include "run_command_reader.h"

#include "byte_runs.h"
#include "command_line_reader.h"
#include "conversion_error.h"
#include "first_occurrences.h"
#include "run_options.h"

#include <optional>

namespace conversion {

namespace {

bool equals_ignoring_case(std::string_view word, std::string_view lower_ascii) noexcept
{
    if (word.size() != lower_ascii.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lower_ascii[i]) {
            return false;
        }
    }
    return true;
}

// Ports and volumes: one of each text, in the place where it came first.
struct TextItself
{
    std::string_view operator()(std::string_view text) const noexcept { return text; }
};
using TextList = FirstOccurrences<std::string_view, TextItself>;

// What an option's value is used for.
enum class Target { Port, Volume, Restart, LogOption, Unused };

Target target_of_long(std::string_view name) noexcept
{
    if (same_text(name, "publish")) {
        return Target::Port;
    }
    if (same_text(name, "volume")) {
        return Target::Volume;
    }
    if (same_text(name, "restart")) {
        return Target::Restart;
    }
    if (same_text(name, "log-opt")) {
        return Target::LogOption;
    }
    return Target::Unused;
}

Target target_of_short(char letter) noexcept
{
    if (letter == 'p') {
        return Target::Port;
    }
    if (letter == 'v') {
        return Target::Volume;
    }
    return Target::Unused;
}

// docker run's argument grammar, fed one word at a time.
class ArgumentReader
{
public:
    // Words that quotes or escapes built live only until the next word is read; the texts
    // of them that the parameters keep are copied into built_words.
    explicit ArgumentReader(TextStore& built_words) : built_words_(built_words) {}

    [[nodiscard]] bool has_image() const noexcept { return image_found_; }

    // The next word is the value of an option the file does not use: its text does not
    // matter, and ignore_word() stands for reading it.
    [[nodiscard]] bool next_word_is_ignored() const noexcept { return pending_ == Target::Unused; }
    void ignore_word() noexcept { pending_.reset(); }
    RunParameters take()
    {
        params_.ports = std::move(ports_).take();
        params_.volumes = std::move(volumes_).take();
        params_.log_options = LogOptions(std::move(log_options_));
        return std::move(params_);
    }

    // word_is_built: the word lives in the word reader's buffer, not in the command text.
    void read(std::string_view word, bool word_is_built)
    {
        if (image_found_) {
            return;
        }
        word_is_built_ = word_is_built;
        const bool is_option = !after_double_dash_ && word.size() > 1 && word.front() == '-';
        if (pending_) {
            const Target target = *pending_;
            pending_.reset();
            use(target, word);
        } else if (!is_option) {
            set_image(word);
        } else if (word == "--") {
            after_double_dash_ = true;
        } else if (word.starts_with("--")) {
            read_long_option(word);
        } else {
            read_short_options(word);
        }
    }

private:
    void read_long_option(std::string_view word)
    {
        const std::string_view option = word.substr(2);
        // Option names are short: a plain loop finds the '=' sooner than a call to memchr.
        std::size_t equals = 0;
        while (equals < option.size() && option[equals] != '=') {
            ++equals;
        }
        const std::string_view name = option.substr(0, equals);
        // The four options the file uses take values; any other is looked up.
        const Target target = target_of_long(name);
        if (target == Target::Unused && !long_option_takes_value(name)) {
            return; // a flag; a value joined with '=' belongs to it
        }
        if (equals < option.size()) {
            use(target, option.substr(equals + 1));
        } else {
            pending_ = target;
        }
    }

    void read_short_options(std::string_view word)
    {
        for (std::size_t i = 1; i < word.size(); ++i) {
            const char letter = word[i];
            if (letter == '=') {
                return; // a flag written with its value joined, such as -d=true
            }
            if (!short_option_takes_value(letter)) {
                continue;
            }
            std::string_view rest = word.substr(i + 1);
            if (rest.empty()) {
                pending_ = target_of_short(letter);
            } else {
                if (rest.front() == '=') {
                    rest.remove_prefix(1);
                }
                use(target_of_short(letter), rest);
            }
            return;
        }
    }

    // A text of the current word that outlives it.
    std::string_view kept(std::string_view text) { return word_is_built_ ? built_words_.keep(text) : text; }

    void use(Target target, std::string_view value)
    {
        const auto keep = [this](std::string_view text) { return kept(text); };
        switch (target) {
        case Target::Port:
            ports_.add(value, keep);
            break;
        case Target::Volume:
            volumes_.add(value, keep);
            break;
        case Target::Restart:
            params_.restart = kept(value);
            break;
        case Target::LogOption: {
            // Split at the first '=' only: a value may hold more (splunk-url=https://h/?a=b).
            const std::size_t equals = value.find('=');
            if (equals != std::string_view::npos) {
                log_options_.add({value.substr(0, equals), value.substr(equals + 1)}, [&](const LogOptions::Entry&) {
                    const std::string_view option = kept(value);
                    return LogOptions::Entry{option.substr(0, equals), option.substr(equals + 1)};
                });
            }
            break;
        }
        case Target::Unused:
            break;
        }
    }

    void set_image(std::string_view word)
    {
        params_.image = kept(word);
        image_found_ = true;
    }

    TextStore& built_words_;
    bool word_is_built_ = false;
    RunParameters params_;
    TextList ports_;
    TextList volumes_;
    LogOptions::Collector log_options_;
    std::optional<Target> pending_;
    bool after_double_dash_ = false;
    bool image_found_ = false;
};

// Recognises the words that start the command itself: docker run, podman run,
// docker container run, in any letter case.
class CommandWords
{
public:
    // True when word completes the command words.
    bool completes_with(std::string_view word) noexcept
    {
        const bool completes = (after_engine_ || after_engine_container_) && equals_ignoring_case(word, "run");
        after_engine_container_ = after_engine_ && equals_ignoring_case(word, "container");
        after_engine_ = equals_ignoring_case(word, "docker") || equals_ignoring_case(word, "podman");
        return completes;
    }

private:
    bool after_engine_ = false;
    bool after_engine_container_ = false;
};

} // namespace

RunCommand::RunCommand(std::string text) : text_(std::move(text))
{
    remove_line_continuations(text_);
    CommandLineReader words(text_);

    // The words before "docker run" are not arguments, but a text without those words
    // is all arguments. Read arguments from the start, and start over after the command
    // words when they turn up; once they have, the reading ends at the image.
    std::optional<ArgumentReader> arguments;
    arguments.emplace(built_words_);
    CommandWords command_words;
    bool command_found = false;
    std::string_view word;
    for (;;) {
        if (command_found && arguments->next_word_is_ignored()) {
            // A value that quotes or escapes would have to be built for nothing.
            if (!words.skip()) {
                break;
            }
            arguments->ignore_word();
            continue;
        }
        if (!words.next(word)) {
            break;
        }
        if (!command_found && command_words.completes_with(word)) {
            command_found = true;
            arguments.emplace(built_words_);
            continue;
        }
        arguments->read(word, words.word_is_built());
        if (command_found && arguments->has_image()) {
            break;
        }
    }
    if (!arguments->has_image()) {
        throw ConversionError(ConversionError::Reason::NoImage);
    }
    parameters_ = arguments->take();
}

} // namespace conversion
