#pragma once

#include "model/container.h"
#include "model/run_options.h"
#include "model/text_keeper.h"
#include "reading/word.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace conversion {

// Keeps the first of each -v volume's text, in its place; every --mount stays.
void drop_repeated_volumes(std::vector<Mount>& mounts);

// Values a command may give by the million, gathered as they come, repeats and all. Each
// time the list has doubled since its repeats were last dropped they are dropped again, so
// a value given over and over never piles up, and distinct values are passed over about
// twice in all. An index kept for each list while the command is read costs more: a cache
// miss for nearly every new value, and the memory of a table as large as the list.
template <typename Item> class Gathered
{
public:
    using DropRepeats = void (*)(std::vector<Item>&);
    explicit Gathered(DropRepeats drop_repeats) : drop_repeats_(drop_repeats) {}

    void add(Item item)
    {
        items_.push_back(std::move(item));
        if (items_.size() >= next_drop_) {
            drop_repeats_(items_);
            next_drop_ = std::max(fewest, 2 * items_.size());
        }
    }
    // The items, with the repeats given since they were last dropped.
    std::vector<Item> take() { return std::move(items_); }

private:
    static constexpr std::size_t fewest = 1024;
    DropRepeats drop_repeats_;
    std::vector<Item> items_;
    std::size_t next_drop_ = fewest;
};

// docker run's argument grammar, fed one word at a time: the options, the image, and the
// container's command after it. Each option goes where its row of the option table
// (run_options.cpp) says: a plain Compose key, the comment, or its own handler
// (option_handlers.cpp), which uses the builder's helpers below. A value that the shell
// computes (a command substitution) is never used: the option is left out and named.
class ContainerBuilder
{
public:
    // What the builder keeps of its run: a conversion pays only for what it writes and
    // what its notices count.
    enum class Keep : unsigned char {
        Everything,   // every option, for the full conversion
        OrdinaryPart, // the options of the ordinary file's rows; the others only counted
        Nothing,      // only whether the run has an image: a run the ordinary file counts
    };

    // `environment` holds the variables set for the docker command alone (X=1 docker run).
    ContainerBuilder(TextKeeper& texts, Keep keep, ShellVariables environment = {})
        : texts_(texts), keep_(keep), environment_(std::move(environment)), option_uses_(run_options().size())
    {}

    // A run whose only image candidate is a word the shell computes has that word as image.
    [[nodiscard]] bool has_image() const noexcept { return image_found_ || !substituted_.empty(); }
    void read(const Word& word);
    Container take();

    // For the option handlers.
    Container& container() noexcept { return container_; }
    // A text of the current word that outlives it, in the form Compose must read.
    Text kept(const Word& value) { return texts_.keep(value); }
    // A key inside the current word, as written.
    Text kept_key(std::string_view key, const Word& word) { return texts_.keep_as_written(key, word); }
    Text keep(std::string text) { return texts_.keep(std::move(text)); }
    // The plain Compose key of this name, with the shape and type of its values.
    Setting& setting(std::string_view key, Carry carry, ScalarType type = ScalarType::Text);
    // Names what the file cannot carry in the service's closing comment, once.
    void note(std::string what);
    // The value docker would pass on for -e NAME when the text itself set NAME for docker,
    // exported or before the command; nullptr when it comes from the user's environment.
    [[nodiscard]] const std::string* passed_on(const std::string& name) const;
    // The ports, mounts, log options and variables, which a command may give by the
    // million (see Gathered). take() keeps each once: Compose refuses a port or a -v volume
    // given twice, and docker keeps a repeated key's last value.
    void add_port(Text port) { ports_.add(port); }
    void add_volume(Text written) { mounts_.add({written, nullptr}); }
    void add_mount(std::unique_ptr<LongMount> mount) { mounts_.add({std::nullopt, std::move(mount)}); }
    void set_log_option(Text key, Text value) { log_options_.add({key, value}); }
    void set_variable(Text name, std::optional<Text> value) { variables_.add({name, value}); }

    // --network-alias, --ip, --ip6 and --link-local-ip belong to the first network the
    // container joins, as docker applies them to it; they wait here until the end.
    NetworkAttachment pending_network; // without a name

private:
    [[nodiscard]] bool keeps(const RunOption& option) const noexcept
    {
        return keep_ == Keep::Everything || (keep_ == Keep::OrdinaryPart && option.ordinary);
    }
    void read_long_option(const Word& word);
    void read_short_options(const Word& word);
    void use(const RunOption& option, const Word& value);
    void use_flag(const RunOption& option, const std::optional<Word>& value);
    void record_use(const RunOption* option, std::string_view written);
    void note_unknown(std::string_view written);
    void attach_network_details();

    TextKeeper& texts_;
    Keep keep_;
    ShellVariables environment_;
    Container container_;
    const RunOption* pending_ = nullptr; // an option whose value is the next word
    bool after_double_dash_ = false;
    bool image_found_ = false;
    // The first word among the options that is wholly a substitution, and where it is named
    // in container_.computed: the image if no other word is.
    Text substituted_;
    Text substituted_as_typed_;
    std::size_t substituted_at_ = 0;
    std::string command_as_written_; // the words after the image, as the comment may show them
    std::unordered_set<std::string> noted_;
    // Where each option stands in container_.options_used, plus one (0: not used yet): the
    // options docker knows by their place in the option table, others by name.
    std::vector<std::size_t> option_uses_;
    std::unordered_map<std::string, std::size_t> unknown_uses_;
    Gathered<Text> ports_{UniqueList::drop_repeats};
    Gathered<Mount> mounts_{drop_repeated_volumes};
    Gathered<OrderedMap::Entry> log_options_{OrderedMap::drop_repeats};
    Gathered<OrderedMap::Entry> variables_{OrderedMap::drop_repeats};
};

// An option as the service's closing comment names it: "--publish-all (-P)".
std::string option_name(const RunOption& option);

// docker reads boolean option values with Go's strconv.ParseBool; anything else is true
// here, as docker would refuse the command.
bool is_false(const Word* value);

} // namespace conversion
