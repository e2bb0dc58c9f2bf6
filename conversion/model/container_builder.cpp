/*
 * Turns the words of one docker run, fed to read() one at a time and in order, into a Container.
 * Until the image is found, a word is the value an earlier option waits for, an option, a whole
 * substitution or the image; after that it belongs to the command. A known option is counted by
 * record_use() first, then goes to use() or use_flag(), which drop it if the keep mode does not
 * want it and otherwise follow its table row. Ports, mounts, log options and variables gather
 * outside the container until take(), which comes last and empties the builder.
 */
#include "model/container_builder.h"

#include "ascii.h"
#include "messages.h"
#include "utf8.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

// The comment shows at most this much of a value the shell computes.
constexpr std::size_t most_shown = 200;

void append_shown(std::string& out, std::string_view text)
{
    // The limit counts all of `out`, a prefix such as "--user " included. In valid UTF-8 a cut
    // backs off by at most three bytes and the ellipsis adds three, so `out` reaches 200 again and
    // later calls add nothing.
    if (out.size() >= most_shown) {
        return;
    }
    std::size_t room = most_shown - out.size();
    if (text.size() <= room) {
        out.append(text);
        return;
    }
    // Cut between characters, never inside one.
    while (room > 0 && utf8::is_continuation(text[room])) {
        // text[room] is the first byte left out, and it exists because the text is longer than the
        // room. While it continues a character, that character began before the cut and must go
        // whole.
        --room;
    }
    out.append(text.substr(0, room)).append("…");
}

} // namespace

void drop_repeated_volumes(std::vector<Mount>& mounts)
{
    // A --mount has no short form, so its text here is nothing and it is never taken for a repeat.
    drop_repeats(
        mounts, [](const Mount& mount) { return mount.short_form; },
        [](const Mount& /*first*/, const Mount& /*again*/) {});
}

std::string option_name(const RunOption& option)
{
    std::string name = "--" + std::string(option.name);
    if (option.letter != '\0') {
        name.append(" (-").append(1, option.letter).append(")");
    }
    return name;
}

bool is_false(const Word* value)
{
    // No value means a bare flag such as --init, which switches the option on.
    if (value == nullptr) {
        return false;
    }
    constexpr std::array<std::string_view, 6> falses = {"0", "f", "F", "false", "FALSE", "False"};
    return std::ranges::find(falses, value->text) != falses.end();
}

void ContainerBuilder::read(const Word& word)
{
    // Past the image even a word with a dash is the command's: in "alpine ls -l", -l is no option
    // of docker.
    if (image_found_) {
        if (keep_ == Keep::Nothing) {
            return;
        }
        if (word.computed_by_shell()) {
            container_.command_computed = true;
        }
        if (!command_as_written_.empty()) {
            append_shown(command_as_written_, " ");
        }
        append_shown(command_as_written_, word.text);
        // The ordinary file leaves the command out, and its notice says only that there is one.
        if (keep_ == Keep::Everything || container_.command.empty()) {
            container_.command.push_back(kept(word));
        }
        return;
    }
    // The waiting option takes this word whatever it looks like, so "--name -x" gives the name
    // "-x". This has to come before the test for options.
    if (pending_ != nullptr) {
        const RunOption& option = *pending_;
        pending_ = nullptr;
        use(option, word);
        return;
    }
    // A lone "-" is not an option, and after "--" neither is a word that starts with a dash.
    const bool is_option = !after_double_dash_ && word.text.size() > 1 && word.text.front() == '-';
    // The one part must cover the whole word: repo:$(git describe) has text around its
    // substitution and is read as the image below.
    const bool whole_substitution = word.parts.size() == 1 && word.parts.front().kind == PartKind::Substitution &&
                                    word.parts.front().length == word.text.size() &&
                                    !word.parts.front().current_directory;
    if (!is_option && !after_double_dash_ && whole_substitution) {
        // $(for d in ...; do echo "--device ..."; done), "$@": options the shell makes, never
        // the image. Named as the shell's value; should no image follow, it is the image.
        std::string written;
        append_shown(written, word.text);
        if (substituted_.empty()) {
            // Taken before the push below, so it is the place that entry is about to get. Only the
            // first such word can become the image.
            substituted_at_ = container_.computed.size();
            substituted_ = kept(word);
            substituted_as_typed_ = kept_key(word.text, word);
        }
        container_.computed.push_back({nullptr, std::move(written)});
        return;
    }
    if (!is_option && keep_ == Keep::Nothing) {
        image_found_ = true;
    } else if (!is_option) {
        // Unlike an option's value, an image that the shell computes is still kept, as well as
        // being named among the computed values.
        container_.image = kept(word);
        container_.image_as_typed = kept_key(word.text, word);
        if (word.computed_by_shell()) {
            container_.computed.push_back({nullptr, std::string(messages::image_label) + std::string(word.text)});
        }
        image_found_ = true;
    } else if (word.text == "--") {
        after_double_dash_ = true;
    } else if (word.text.starts_with("--")) {
        read_long_option(word);
    } else {
        read_short_options(word);
    }
}

Container ContainerBuilder::take()
{
    if (!image_found_ && !substituted_.empty()) {
        container_.image = substituted_;
        container_.image_as_typed = substituted_as_typed_;
        // read() named this word without a label, as it could not yet know that no other image
        // would follow.
        container_.computed[substituted_at_].written.insert(0, messages::image_label);
        image_found_ = true;
    }
    // Waits until here because --network may come after --ip or --network-alias.
    attach_network_details();
    // One list at a time, so that only one index is held at once.
    container_.ports = UniqueList::of(ports_.take());
    container_.logging.options = OrderedMap::of(log_options_.take());
    container_.environment = OrderedMap::of(variables_.take());
    container_.mounts = mounts_.take();
    drop_repeated_volumes(container_.mounts);
    if (container_.command_computed) {
        // The command cannot run without the values the shell gave it: it is left out.
        container_.command.clear();
        // Uses the text gathered for display, since the words themselves have just been cleared.
        container_.computed.push_back({nullptr, std::string(messages::computed_command_label) + command_as_written_});
    }
    // Returning a member does not move it by itself, and a Container cannot be copied because its
    // mounts hold unique_ptrs.
    return std::move(container_);
}

void ContainerBuilder::read_long_option(const Word& word)
{
    const std::string_view option = word.text.substr(2);
    const std::size_t equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    const RunOption* found = find_long_option(name);
    if (found == nullptr) {
        note_unknown(word.text.substr(0, 2 + name.size()));
        return; // docker refuses it; read as a flag, with any joined value its own
    }
    record_use(found, word.text.substr(0, 2 + name.size()));
    std::optional<Word> joined;
    if (equals != std::string_view::npos) {
        // In --name=web, `equals` is 4, counted after the dashes, so the value starts at 2 + 4 + 1
        // = 7. It stays a Word so that use() can still tell whether the shell computes it.
        joined = word.part(2 + equals + 1);
    }
    // A flag takes a value only after "=", and never waits for the next word.
    if (!found->takes_value) {
        use_flag(*found, joined);
    } else if (joined) {
        use(*found, *joined);
    } else {
        pending_ = found;
    }
}

void ContainerBuilder::read_short_options(const Word& word)
{
    // Letters are read until one takes a value: -itp leaves -p waiting for the next word, -p80:80
    // gives it "80:80", and -e=A=1 gives "A=1" without the first "=".
    for (std::size_t i = 1; i < word.text.size(); ++i) {
        const char letter = word.text[i];
        if (letter == '=') {
            return; // the value of a flag, such as -d=true
        }
        const RunOption* found = find_short_option(letter);
        if (found == nullptr) {
            note_unknown("-" + std::string(1, letter));
            continue;
        }
        record_use(found, "-" + std::string(1, letter));
        if (!found->takes_value) {
            std::optional<Word> joined;
            if (i + 1 < word.text.size() && word.text[i + 1] == '=') {
                // In -d=true, i is 1 and the value starts at 3. The loop then meets the "=" and
                // stops, so the value is not read as letters.
                joined = word.part(i + 2);
            }
            use_flag(*found, joined);
            continue;
        }
        Word rest = word.part(i + 1);
        if (rest.text.empty()) {
            pending_ = found;
        } else {
            use(*found, rest.text.front() == '=' ? rest.part(1) : rest);
        }
        return;
    }
}

Setting& ContainerBuilder::setting(std::string_view key, Carry carry, ScalarType type)
{
    // Creates the setting on first use; options with the same key share it. The map holds only a
    // view of the key, whose text must outlive the container.
    Setting& found = container_.settings[key];
    found.carry = carry;
    found.type = type;
    return found;
}

const std::string* ContainerBuilder::passed_on(const std::string& name) const
{
    // A variable set before the command wins over an exported one. One that the text sets without
    // exporting it gives nullptr.
    if (const auto found = environment_.find(name); found != environment_.end()) {
        return &found->second;
    }
    if (texts_.exported().contains(name)) {
        const auto found = texts_.variables().find(name);
        return found == texts_.variables().end() ? nullptr : &found->second;
    }
    return nullptr;
}

void ContainerBuilder::note(std::string what)
{
    // Only the full file has the closing comment that names these.
    if (keep_ == Keep::Everything && noted_.insert(what).second) {
        container_.not_carried.push_back(std::move(what));
    }
}

void ContainerBuilder::record_use(const RunOption* option, std::string_view written)
{
    if (keep_ == Keep::Nothing) {
        return;
    }
    // The subtraction gives the option's row, so `option` must point into the run_options() table.
    // Places count from one: the first option used gets place 1 and stands at index 0. With -e and
    // then --env, one entry written "-e" counts 2.
    std::size_t& place = option != nullptr ? option_uses_[static_cast<std::size_t>(option - run_options().data())]
                                           : unknown_uses_[std::string(written)];
    if (place == 0) {
        container_.options_used.push_back({option, std::string(written), 0});
        place = container_.options_used.size();
    }
    ++container_.options_used[place - 1].count;
}

void ContainerBuilder::note_unknown(std::string_view written)
{
    // A name with any other character, such as --foo.bar, goes under one common label, so all of
    // these share one count.
    const bool plain = std::ranges::all_of(written, [](char c) { return ascii::is_alnum(c) || c == '-'; });
    const std::string shown = plain ? std::string(written) : std::string(messages::unknown_option);
    record_use(nullptr, shown);
    note(shown);
}

void ContainerBuilder::use_flag(const RunOption& option, const std::optional<Word>& value)
{
    if (!keeps(option)) {
        return;
    }
    const Word* given = value ? &*value : nullptr;
    switch (option.carry) {
    case Carry::Flag:
        // --init=false still creates the setting, with its flag off.
        setting(option.key.name, option.carry, option.type).flag = !is_false(given);
        break;
    case Carry::Own:
        option.handle(*this, option, given);
        break;
    case Carry::NotCarried:
        note(option_name(option)); // --sig-proxy=false changes what docker does too
        break;
    default:
        break;
    }
}

void ContainerBuilder::use(const RunOption& option, const Word& value)
{
    if (!keeps(option)) {
        return; // counted by record_use() already
    }
    // Comes before the switch so that no setting or handler receives a value the shell computes.
    if (value.computed_by_shell()) {
        // Compose cannot run the shell's command: the option is left out, and named with its
        // value so that the user can fill that in.
        std::string written = "--" + std::string(option.name) + " ";
        append_shown(written, value.text);
        container_.computed.push_back({&option, std::move(written)});
        return;
    }
    switch (option.carry) {
    case Carry::Text:
        setting(option.key.name, option.carry, option.type).text = kept(value);
        break;
    case Carry::List:
        setting(option.key.name, option.carry, option.type).list.add(kept(value));
        break;
    case Carry::Map: {
        // Splits at the first "=": a=b=c has key "a" and value "b=c". Without one the value is an
        // empty text, not a missing one as for -e NAME.
        const std::size_t equals = value.text.find('=');
        const Text key = kept_key(value.text.substr(0, equals), value);
        setting(option.key.name, option.carry, option.type)
            .map.set(key, equals == std::string_view::npos ? Text() : kept(value.part(equals + 1)));
        break;
    }
    case Carry::NotCarried:
        note(option_name(option));
        break;
    case Carry::Own:
        option.handle(*this, option, &value);
        break;
    case Carry::Flag:
    case Carry::NotNeeded:
        break;
    }
}

void ContainerBuilder::attach_network_details()
{
    if (!pending_network.has_details()) {
        return;
    }
    if (container_.networks.empty()) {
        note(std::string(messages::network_details_alone));
        return;
    }
    // Aliases and link-local addresses join those the network already has, while a pending --ip or
    // --ip6 replaces its address.
    container_.networks.front().add_details(pending_network);
}

} // namespace conversion
