/*
 * Turns the words of a docker run, fed one at a time to RunArguments::read, into
 * ServiceParameters. Words before the image are looked up as options: a flag goes to use_flag, an
 * option with a value to use, which hands those with code of their own to use_own. An option whose
 * value is the next word waits in pending_ between two calls. Texts pass through TextKeeper,
 * because a word's view may last only until the next word is read. The caller ends with one call
 * of take, which applies the network details held back until then and moves the result out.
 */
#include "run_arguments.h"

#include "compose_values.h"

#include <algorithm>
#include <array>

namespace conversion {

namespace {

bool is_digits(std::string_view text)
{
    // An empty text is not a number, so an empty --stop-timeout= gets no "s".
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// docker reads boolean option values with Go's strconv.ParseBool; anything else is true
// here, as docker would refuse the command.
bool is_false(const std::optional<Word>& value)
{
    // A bare flag has no value and counts as true: --init alone switches on, --init=false does
    // not.
    if (!value) {
        return false;
    }
    constexpr std::array<std::string_view, 6> falses = {"0", "f", "F", "false", "FALSE", "False"};
    return std::ranges::find(falses, value->text) != falses.end();
}

// The fields of a comma-separated option value (--mount, --gpus, --network name=...). A
// field in double quotes may hold commas: --gpus '"device=0,1"'.
std::vector<Word> comma_fields(const Word& value)
{
    std::vector<Word> fields;
    std::size_t start = 0;
    bool quoted = false;
    // Runs one step past the last character, so that the end closes the last field as a comma
    // would, even inside an unclosed quote. For a,"b,c" the fields are a and "b,c", and the second
    // then loses its quotes.
    for (std::size_t i = 0; i <= value.text.size(); ++i) {
        if (i < value.text.size() && value.text[i] == '"') {
            quoted = !quoted;
        } else if (i == value.text.size() || (value.text[i] == ',' && !quoted)) {
            Word field = value.part(start, i - start);
            // Only quotes around the whole field come off; in name="a,b" they stay. The size check
            // keeps a lone quote from counting as both the opening and the closing one, where
            // size() - 2 would wrap around.
            if (field.text.size() >= 2 && field.text.front() == '"' && field.text.back() == '"') {
                field = field.part(1, field.text.size() - 2);
            }
            if (!field.text.empty()) {
                fields.push_back(std::move(field));
            }
            start = i + 1;
        }
    }
    return fields;
}

// A field KEY=VALUE of such a value: the key, and the value when there is an '='.
std::pair<std::string_view, std::optional<Word>> split_field(const Word& field)
{
    const std::size_t equals = field.text.find('=');
    if (equals == std::string_view::npos) {
        return {field.text, std::nullopt};
    }
    // ip= gives an empty value, ip alone gives none, and callers can tell the two apart.
    return {field.text.substr(0, equals), field.part(equals + 1)};
}

// A key of the command's own (--mount KEY=...) as the closing comment may show it: a
// character other than a letter, a digit, '.', '_' or '-' could end the comment's line,
// and becomes '?'.
std::string plain_text(std::string_view key)
{
    std::string plain(key);
    // Works byte by byte, so a letter of two UTF-8 bytes becomes two '?'.
    for (char& c : plain) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        c = keep ? c : '?';
    }
    return plain;
}

// Where the full conversion names an option in the service's closing comment.
std::string option_name(const RunOption& option)
{
    std::string name = "--" + std::string(option.name);
    if (option.letter != '\0') {
        name.append(" (-").append(1, option.letter).append(")");
    }
    return name;
}

} // namespace

TextKeeper::TextKeeper(std::string text) : text_(std::move(text)) {}

Text TextKeeper::keep(std::string text)
{
    // The Text is made from the string inside the deque, not from the parameter, which ends with
    // the call.
    return made_.emplace_back(std::move(text));
}

Text TextKeeper::keep(const Word& value)
{
    // Tested first, as a rewritten value stands nowhere in the command and has to be stored.
    if (needs_compose_rewrite(value)) {
        return keep(compose_value(value));
    }
    // The reader's buffer changes with the next word, so a built text is copied; one that lies in
    // the command text needs no copy.
    return value.built ? keep(std::string(value.text)) : value.text;
}

void RunArguments::read(const Word& word)
{
    // Tested before anything else: after the image, -d or --name belongs to the container's
    // command, not to docker.
    if (image_found_) {
        if (all_options_ && !arguments_ended_) {
            service_.more.command.push_back(kept(word));
        }
        return;
    }
    // A waiting option takes the word whatever it looks like: after --name, even --rm is the name.
    // pending_ is cleared first, or the next word would be taken as a value too.
    if (pending_ != nullptr) {
        const RunOption& option = *pending_;
        pending_ = nullptr;
        use(option, word);
        return;
    }
    // A single '-' is too short to be an option and is read as the image, as is any word after
    // "--".
    const bool is_option = !after_double_dash_ && word.text.size() > 1 && word.text.front() == '-';
    if (!is_option) {
        service_.run.image = kept(word);
        image_found_ = true;
    } else if (word.text == "--") {
        after_double_dash_ = true;
    } else if (word.text.starts_with("--")) {
        read_long_option(word);
    } else {
        read_short_options(word);
    }
}

ServiceParameters RunArguments::take()
{
    // Has to come before the move, since it still changes service_ and may add a note. The move
    // empties service_, so take is called once, after the last word.
    attach_network_details();
    return std::move(service_);
}

void RunArguments::read_long_option(const Word& word)
{
    const std::string_view option = word.text.substr(2);
    const std::size_t equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    const RunOption* found = find_long_option(name);
    if (found == nullptr) {
        // Only the name is noted, without a joined value.
        note_unknown(word.text.substr(0, 2 + name.size()));
        return; // docker refuses it; read as a flag, with any joined value its own
    }
    std::optional<Word> joined;
    if (equals != std::string_view::npos) {
        // For --name=web, equals is 4 in name=web, so the value starts at 2 + 4 + 1 = 7 in the
        // word. Cutting it with part keeps its marks.
        joined = word.part(2 + equals + 1);
    }
    // A flag takes a value only when '=' joins it; a separate word after it is read on its own, as
    // the next option or the image.
    if (!found->takes_value) {
        use_flag(*found, joined);
    } else if (joined) {
        use(*found, *joined);
    } else {
        pending_ = found;
    }
}

void RunArguments::read_short_options(const Word& word)
{
    // With i and t as flags and p taking a value, -itp leaves p pending, while -itp80:80 and
    // -itp=80:80 both give it 80:80. The first option with a value ends the walk, as the rest of
    // the word is its value.
    for (std::size_t i = 1; i < word.text.size(); ++i) {
        const char letter = word.text[i];
        if (letter == '=') {
            return; // the value of a flag, such as -d=true
        }
        const RunOption* found = find_short_option(letter);
        if (found == nullptr) {
            note_unknown("-" + std::string(1, letter));
            // An unknown letter counts as a flag, so the letters after it are still read.
            continue;
        }
        if (!found->takes_value) {
            std::optional<Word> joined;
            // The value is only looked at here. The loop then meets the '=' and returns, so that
            // the value's letters are not read as options.
            if (i + 1 < word.text.size() && word.text[i + 1] == '=') {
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

// A text of the current word that outlives it, in the form Compose must read.
Text RunArguments::kept(const Word& value)
{
    return texts_.keep(value);
}

Setting& RunArguments::setting(const RunOption& option)
{
    // Options with the same key share one Setting: a repeated list option adds to its list, a
    // repeated text option replaces its text.
    Setting& found = service_.more.settings[option.key];
    found.carry = option.carry;
    found.type = option.type;
    return found;
}

void RunArguments::note(std::string name)
{
    // insert copies the name, so it can still be moved afterwards; a name seen before is not
    // listed again.
    if (noted_.insert(name).second) {
        service_.more.not_carried.push_back(std::move(name));
    }
}

void RunArguments::note_unknown(std::string_view written)
{
    if (!all_options_) {
        return;
    }
    // One character outside this set replaces the whole text, not just that character as in
    // plain_text.
    const bool plain = std::ranges::all_of(written, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    note(plain ? std::string(written) : std::string("(непозната опция)"));
}

void RunArguments::use_flag(const RunOption& option, const std::optional<Word>& value)
{
    if (!all_options_) {
        return;
    }
    switch (option.carry) {
    case Carry::Flag:
        // --init=false is stored as a flag that is off, not left out as if it had never been
        // given.
        setting(option).flag = !is_false(value);
        break;
    // Each flag marked Own ends here, so a second one would need a test of the name first.
    case Carry::Own: // --no-healthcheck
        service_.more.healthcheck.disable = !is_false(value);
        break;
    case Carry::NotCarried:
        note(option_name(option)); // --sig-proxy=false changes what docker does too
        break;
    default:
        break;
    }
}

void RunArguments::use(const RunOption& option, const Word& value)
{
    RunParameters& run = service_.run;
    // The five options tested first are matched by name before all_options_ is looked at, so their
    // carry has no effect.
    const std::string_view name = option.name;
    // What every conversion reads.
    if (name == "publish") {
        run.ports.add(kept(value));
        return;
    }
    if (name == "volume") {
        // Declared outside the call, so that a text built in it lasts until kept has stored it.
        std::string storage;
        run.volumes.add(kept(with_current_directory_as_dot(value, storage)));
        return;
    }
    if (name == "restart") {
        run.restart = kept(value);
        return;
    }
    if (name == "log-driver") {
        run.log_driver = kept(value);
        return;
    }
    if (name == "log-opt") {
        // Split at the first '=' only: a value may hold more (splunk-url=https://h/?a=b).
        if (const std::size_t equals = value.text.find('='); equals != std::string_view::npos) {
            run.log_options.set(kept_key(value.text.substr(0, equals), value), kept(value.part(equals + 1)));
        }
        return;
    }
    if (!all_options_) {
        return;
    }
    switch (option.carry) {
    case Carry::Text:
        setting(option).text = kept(value);
        break;
    case Carry::List:
        setting(option).list.add(kept(value));
        break;
    case Carry::Map: {
        const std::size_t equals = value.text.find('=');
        // Without '=' equals is npos: the whole text becomes the key and the value is empty. a=b=c
        // gives the key a and the value b=c.
        const Text key = kept_key(value.text.substr(0, equals), value);
        setting(option).map.set(key, equals == std::string_view::npos ? Text() : kept(value.part(equals + 1)));
        break;
    }
    case Carry::NotCarried:
        note(option_name(option));
        break;
    case Carry::Own:
        use_own(option, value);
        break;
    case Carry::Flag:
    // Dropped without a note, unlike NotCarried.
    case Carry::NotNeeded:
        break;
    }
}

// The options of the full conversion that have code of their own.
void RunArguments::use_own(const RunOption& option, const Word& value)
{
    MoreParameters& more = service_.more;
    const std::string_view name = option.name;
    if (name == "env") {
        const std::size_t equals = value.text.find('=');
        // NAME alone is stored without a value, NAME= with an empty one: docker takes the first
        // from its own environment and sets the second to nothing.
        if (equals == std::string_view::npos) {
            more.environment.set(kept_key(value.text, value), std::nullopt);
        } else {
            more.environment.set(kept_key(value.text.substr(0, equals), value), kept(value.part(equals + 1)));
        }
    } else if (name == "entrypoint") {
        more.entrypoint = kept(value);
    } else if (name == "network" || name == "net") {
        use_network(value);
    } else if (name == "network-alias" || name == "net-alias") {
        // Held back until take, as the --network that these details belong to may come later in
        // the command.
        pending_aliases_.add(kept(value));
    } else if (name == "ip") {
        pending_ipv4_ = kept(value);
    } else if (name == "ip6") {
        pending_ipv6_ = kept(value);
    } else if (name == "link-local-ip") {
        pending_link_local_.add(kept(value));
    } else if (name == "mount") {
        use_mount(value);
    } else if (name == "gpus") {
        use_gpus(value);
    } else if (name == "ulimit") {
        use_ulimit(value);
    } else if (name.starts_with("health-")) {
        // 7 is the length of "health-": health-cmd becomes cmd.
        use_health(name.substr(7), value);
    } else if (name == "stop-timeout") {
        // A Compose duration needs a unit, so 30 becomes 30s. A value that is not all digits, such
        // as 1m or a variable, gets none.
        more.stop_grace_period = is_digits(value.text) ? texts_.keep(std::string(value.text) + "s") : kept(value);
    } else {
        // Whatever is left is taken for a block I/O option, so a new option marked Own needs a
        // branch above this one.
        use_block_io(name, value);
    }
}

void RunArguments::use_network(const Word& value)
{
    MoreParameters& more = service_.more;
    const std::string_view text = value.text;
    constexpr std::array<std::string_view, 3> modes = {"host", "none", "bridge"};
    // The modes must match as a whole and in lower case; container: matches by its start, as a
    // container's name follows it. A later mode replaces an earlier one.
    if (std::ranges::find(modes, text) != modes.end() || text.starts_with("container:")) {
        more.network_mode = kept(value);
        return;
    }
    if (text == "default") {
        more.network_mode = "bridge";
        return;
    }
    NetworkAttachment network;
    // Any '=' selects the long form; without one the whole value is the network's name.
    if (text.find('=') == std::string_view::npos) {
        network.name = kept(value);
    } else {
        // docker's long form: name=NET,alias=A,ip=...,ip6=...,link-local-ip=...
        for (const Word& field : comma_fields(value)) {
            const auto [key, field_value] = split_field(field);
            if (!field_value) {
                continue;
            }
            if (key == "name") {
                network.name = kept(*field_value);
            } else if (key == "alias") {
                network.aliases.add(kept(*field_value));
            } else if (key == "ip") {
                network.ipv4_address = kept(*field_value);
            } else if (key == "ip6") {
                network.ipv6_address = kept(*field_value);
            } else if (key == "link-local-ip") {
                network.link_local_ips.add(kept(*field_value));
            } else {
                note("--network " + plain_text(key));
            }
        }
    }
    // A network is added once per name, with the details of its first mention, and one without a
    // name not at all.
    const bool joined = std::ranges::find(more.networks, network.name, &NetworkAttachment::name) != more.networks.end();
    if (!network.name.empty() && !joined) {
        more.networks.push_back(std::move(network));
    }
}

// --network-alias, --ip, --ip6 and --link-local-ip belong to the first network the
// service joins, as docker applies them to it.
void RunArguments::attach_network_details()
{
    MoreParameters& more = service_.more;
    const bool any =
        !pending_aliases_.empty() || !pending_ipv4_.empty() || !pending_ipv6_.empty() || !pending_link_local_.empty();
    if (!any) {
        return;
    }
    if (more.networks.empty()) {
        note("--network-alias / --ip / --ip6 (без --network)");
        return;
    }
    NetworkAttachment& network = more.networks.front();
    // The lists are added to what the long form gave, while an address from --ip or --ip6 replaces
    // the one given there.
    for (const Text alias : pending_aliases_.items()) {
        network.aliases.add(alias);
    }
    for (const Text ip : pending_link_local_.items()) {
        network.link_local_ips.add(ip);
    }
    if (!pending_ipv4_.empty()) {
        network.ipv4_address = pending_ipv4_;
    }
    if (!pending_ipv6_.empty()) {
        network.ipv6_address = pending_ipv6_;
    }
}

void RunArguments::use_mount(const Word& value)
{
    Mount mount;
    for (const Word& field : comma_fields(value)) {
        const auto [key, field_value] = split_field(field);
        // A key without '=' gets an empty word here, so the branches that store given store an
        // empty text.
        const Word given = field_value.value_or(Word{});
        if (key == "type") {
            mount.type = kept(given);
        } else if (key == "source" || key == "src") {
            std::string storage;
            mount.source = kept(with_current_directory_as_dot(given, storage));
        } else if (key == "target" || key == "destination" || key == "dst") {
            mount.target = kept(given);
        } else if (key == "readonly" || key == "ro") {
            // readonly and readonly=true give true, readonly=0 gives false.
            mount.read_only = !is_false(field_value);
        } else if (key == "consistency") {
            mount.consistency = kept(given);
        } else if (key == "bind-propagation") {
            mount.bind_propagation = kept(given);
        } else if (key == "volume-nocopy") {
            mount.volume_nocopy = !is_false(field_value);
        } else if (key == "tmpfs-size") {
            mount.tmpfs_size = kept(given);
        } else if (key == "tmpfs-mode" && !given.text.empty() &&
                   std::ranges::all_of(given.text, [](char c) { return c >= '0' && c <= '7'; }) &&
                   given.text.size() <= 6) {
            // The octal mode is written in decimal: 1770 becomes 512 + 448 + 56 = 1016. The checks
            // above, one to six octal digits, keep stoul from throwing; a mode that fails them is
            // noted in the last branch.
            mount.tmpfs_mode = std::to_string(std::stoul(std::string(given.text), nullptr, 8));
        } else {
            note("--mount " + plain_text(key));
        }
    }
    service_.more.mounts.push_back(std::move(mount));
}

void RunArguments::use_gpus(const Word& value)
{
    // Filled apart and assigned as a whole at the end, so a second --gpus replaces the first
    // instead of adding to it.
    GpuRequest gpus;
    for (const Word& field : comma_fields(value)) {
        const auto [key, field_value] = split_field(field);
        if (!field_value) {
            gpus.count = kept(field); // "all" or a number
            continue;
        }
        if (key == "count") {
            gpus.count = kept(*field_value);
        } else if (key == "driver") {
            gpus.driver = kept(*field_value);
        } else if (key == "device" || key == "capabilities") {
            UniqueList& list = key == "device" ? gpus.device_ids : gpus.capabilities;
            // Split a second time: the quoted field "device=0,1" arrived without its quotes, so
            // its value 0,1 gives the ids 0 and 1.
            for (const Word& item : comma_fields(*field_value)) {
                list.add(kept(item));
            }
        } else {
            note("--gpus " + plain_text(key));
        }
    }
    // docker asks for the gpu capability when the command names none; here it is written out.
    if (gpus.capabilities.empty()) {
        gpus.capabilities.add("gpu");
    }
    service_.more.gpus = std::move(gpus);
}

// --ulimit NAME=SOFT[:HARD]; a single value is both limits, as in Compose.
void RunArguments::use_ulimit(const Word& value)
{
    const std::size_t equals = value.text.find('=');
    if (equals == std::string_view::npos) {
        note(option_name(*find_long_option("ulimit")));
        return;
    }
    const Text name = kept_key(value.text.substr(0, equals), value);
    const Word limits = value.part(equals + 1);
    const std::size_t colon = limits.text.find(':');
    // nofile=1024:2048 gives 1024 and 2048. nofile=1024 gives 1024 and an empty second text, which
    // marks a single value; colon is then npos and part takes the whole text.
    std::pair<Text, Text> soft_hard{kept(limits.part(0, colon)), Text()};
    if (colon != std::string_view::npos) {
        soft_hard.second = kept(limits.part(colon + 1));
    }
    auto& ulimits = service_.more.ulimits;
    // A repeated name replaces the limits but keeps the place of the first.
    const auto same = std::ranges::find(ulimits, name, [](const auto& entry) { return entry.first; });
    if (same != ulimits.end()) {
        same->second = soft_hard;
    } else {
        ulimits.emplace_back(name, soft_hard);
    }
}

void RunArguments::use_health(std::string_view what, const Word& value)
{
    // what comes without its health- prefix; a name that matches no branch stores nothing.
    Healthcheck& health = service_.more.healthcheck;
    if (what == "cmd") {
        health.command = kept(value);
    } else if (what == "interval") {
        health.interval = kept(value);
    } else if (what == "timeout") {
        health.timeout = kept(value);
    } else if (what == "retries") {
        health.retries = kept(value);
    } else if (what == "start-period") {
        health.start_period = kept(value);
    } else if (what == "start-interval") {
        health.start_interval = kept(value);
    }
}

// --blkio-weight N, and the device options PATH:VALUE.
void RunArguments::use_block_io(std::string_view name, const Word& value)
{
    BlockIo& io = service_.more.block_io;
    if (name == "blkio-weight") {
        io.weight = kept(value);
        return;
    }
    // Searched from the end, since the path may hold colons of its own: /dev/a:b:10mb gives
    // /dev/a:b and 10mb.
    const std::size_t colon = value.text.rfind(':');
    if (colon == std::string_view::npos) {
        note("--" + std::string(name));
        return;
    }
    const DeviceLimit limit{kept(value.part(0, colon)), kept(value.part(colon + 1))};
    if (name == "blkio-weight-device") {
        io.weight_device.push_back(limit);
    } else if (name == "device-read-bps") {
        io.device_read_bps.push_back(limit);
    } else if (name == "device-read-iops") {
        io.device_read_iops.push_back(limit);
    } else if (name == "device-write-bps") {
        io.device_write_bps.push_back(limit);
    } else if (name == "device-write-iops") {
        io.device_write_iops.push_back(limit);
    }
}

} // namespace conversion
