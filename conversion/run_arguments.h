#pragma once

#include "command_line_reader.h"
#include "run_options.h"
#include "run_parameters.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace conversion {

// The command text and every text made while reading it; the parameters' views point
// into these, so their owner can be neither copied nor moved.
class TextKeeper
{
public:
    explicit TextKeeper(std::string text);
    TextKeeper(const TextKeeper&) = delete;
    TextKeeper& operator=(const TextKeeper&) = delete;
    TextKeeper(TextKeeper&&) = delete;
    TextKeeper& operator=(TextKeeper&&) = delete;
    ~TextKeeper() = default;

    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    // A text that outlives the reading.
    Text keep(std::string text);
    // A value of the command that outlives the reading, in the form Compose must read:
    // a view into the command text where that holds it as it is.
    Text keep(const Word& value);

private:
    std::string text_;
    std::deque<std::string> made_; // a deque never moves what it holds
};

// docker run's argument grammar, fed one word at a time: the options, the image, and the
// container's command after it. The ordinary conversion reads the image, ports, volumes,
// restart policy and logging; the full conversion every option (run_options.cpp says
// where each goes).
class RunArguments
{
public:
    RunArguments(TextKeeper& texts, bool all_options) : texts_(texts), all_options_(all_options) {}
    [[nodiscard]] bool has_image() const noexcept { return image_found_; }
    // After a redirection, the words that follow are not the container's.
    void end_arguments() noexcept { arguments_ended_ = true; }
    void read(const Word& word);
    ServiceParameters take();

private:
    void read_long_option(const Word& word);
    void read_short_options(const Word& word);
    // A text of the current word that outlives it, in the form Compose must read.
    Text kept(const Word& value);
    // A key (of a log option, a variable, a label) as written: Compose fills in no keys.
    Text kept_key(std::string_view key, const Word& word) { return word.built ? texts_.keep(std::string(key)) : key; }
    Setting& setting(const RunOption& option);
    void note(std::string name);
    void note_unknown(std::string_view written);
    void use_flag(const RunOption& option, const std::optional<Word>& value);
    void use(const RunOption& option, const Word& value);
    // The options of the full conversion that have code of their own.
    void use_own(const RunOption& option, const Word& value);
    void use_network(const Word& value);
    // --network-alias, --ip, --ip6 and --link-local-ip belong to the first network the
    // service joins, as docker applies them to it.
    void attach_network_details();
    void use_mount(const Word& value);
    void use_gpus(const Word& value);
    // --ulimit NAME=SOFT[:HARD]; a single value is both limits, as in Compose.
    void use_ulimit(const Word& value);
    void use_health(std::string_view what, const Word& value);
    // --blkio-weight N, and the device options PATH:VALUE.
    void use_block_io(std::string_view name, const Word& value);

    TextKeeper& texts_;
    bool all_options_;
    ServiceParameters service_;
    const RunOption* pending_ = nullptr; // an option whose value is the next word
    bool after_double_dash_ = false;
    bool image_found_ = false;
    bool arguments_ended_ = false;
    UniqueList pending_aliases_;
    Text pending_ipv4_;
    Text pending_ipv6_;
    UniqueList pending_link_local_;
    std::unordered_set<std::string> noted_;
};

} // namespace conversion
