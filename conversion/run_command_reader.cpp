#include "run_command_reader.h"

#include "command_line_reader.h"
#include "conversion_error.h"
#include "run_options.h"

#include <algorithm>
#include <functional>
#include <memory>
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

// Appends to a list only the texts it does not hold yet. An open-addressing table of
// positions in the list, each with its text's hash, finds a repeat without storing any
// text twice and without an allocation per entry.
class UniqueAppender
{
public:
    explicit UniqueAppender(std::vector<std::string>& list) : list_(list) {}

    void append(std::string value)
    {
        if ((list_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const std::size_t hash = std::hash<std::string_view>{}(value);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash & mask;
        for (; slots_[i].index != empty; i = (i + 1) & mask) {
            if (slots_[i].hash == hash && list_[slots_[i].index] == value) {
                return;
            }
        }
        slots_[i] = {hash, list_.size()};
        list_.push_back(std::move(value));
    }

private:
    static constexpr std::size_t empty = static_cast<std::size_t>(-1);

    struct Slot
    {
        std::size_t hash = 0;
        std::size_t index = empty;
    };

    // Doubles the table (a power of two, at most half full), placing every entry anew.
    void grow()
    {
        std::vector<Slot> slots(std::max<std::size_t>(16, slots_.size() * 2));
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : slots_) {
            if (slot.index == empty) {
                continue;
            }
            std::size_t i = slot.hash & mask;
            while (slots[i].index != empty) {
                i = (i + 1) & mask;
            }
            slots[i] = slot;
        }
        slots_ = std::move(slots);
    }

    std::vector<std::string>& list_;
    std::vector<Slot> slots_;
};

// What an option's value is used for.
enum class Target { Port, Volume, Restart, LogOption, Unused };

Target target_of_long(std::string_view name) noexcept
{
    if (name == "publish") {
        return Target::Port;
    }
    if (name == "volume") {
        return Target::Volume;
    }
    if (name == "restart") {
        return Target::Restart;
    }
    if (name == "log-opt") {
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
    ArgumentReader() = default;
    // The appenders point into params_, so the reader stays where it was made.
    ArgumentReader(const ArgumentReader&) = delete;
    ArgumentReader& operator=(const ArgumentReader&) = delete;
    ArgumentReader(ArgumentReader&&) = delete;
    ArgumentReader& operator=(ArgumentReader&&) = delete;
    ~ArgumentReader() = default;

    [[nodiscard]] bool has_image() const noexcept { return image_found_; }
    RunParameters take() { return std::move(params_); }

    void read(std::string& word)
    {
        if (image_found_) {
            return;
        }
        const bool is_option = !after_double_dash_ && word.size() > 1 && word.front() == '-';
        if (pending_) {
            const Target target = *pending_;
            pending_.reset();
            use(target, std::move(word));
        } else if (!is_option) {
            set_image(std::move(word));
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
        const std::size_t equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        if (!long_option_takes_value(name)) {
            return; // a flag; a value joined with '=' belongs to it
        }
        if (equals != std::string_view::npos) {
            use(target_of_long(name), std::string(option.substr(equals + 1)));
        } else {
            pending_ = target_of_long(name);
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
                use(target_of_short(letter), std::string(rest));
            }
            return;
        }
    }

    void use(Target target, std::string value)
    {
        switch (target) {
        case Target::Port:
            ports_.append(std::move(value));
            break;
        case Target::Volume:
            volumes_.append(std::move(value));
            break;
        case Target::Restart:
            params_.restart = std::move(value);
            break;
        case Target::LogOption: {
            // Split at the first '=' only: a value may hold more (splunk-url=https://h/?a=b).
            const std::size_t equals = value.find('=');
            if (equals != std::string::npos) {
                params_.log_options.set(value.substr(0, equals), value.substr(equals + 1));
            }
            break;
        }
        case Target::Unused:
            break;
        }
    }

    void set_image(std::string word)
    {
        params_.image = std::move(word);
        image_found_ = true;
    }

    RunParameters params_;
    UniqueAppender ports_{params_.ports};
    UniqueAppender volumes_{params_.volumes};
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

RunParameters read_run_command(std::string text)
{
    remove_line_continuations(text);
    CommandLineReader words(text);

    // The words before "docker run" are not arguments, but a text without those words
    // is all arguments. Read arguments from the start, and start over after the command
    // words when they turn up; once they have, the reading ends at the image.
    auto arguments = std::make_unique<ArgumentReader>();
    CommandWords command_words;
    bool command_found = false;
    std::string word;
    while (words.next(word)) {
        if (!command_found && command_words.completes_with(word)) {
            command_found = true;
            arguments = std::make_unique<ArgumentReader>();
            continue;
        }
        arguments->read(word);
        if (command_found && arguments->has_image()) {
            break;
        }
    }
    if (!arguments->has_image()) {
        throw ConversionError(ConversionError::Reason::NoImage);
    }
    return arguments->take();
}

} // namespace conversion
