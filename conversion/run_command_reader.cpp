#include "run_command_reader.h"

#include "command_line_reader.h"
#include "compose_values.h"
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
    return std::ranges::equal(word, lower_ascii, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

bool is_digits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// docker reads boolean option values with Go's strconv.ParseBool; anything else is true
// here, as docker would refuse the command.
bool is_false(const std::optional<Word>& value)
{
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
    for (std::size_t i = 0; i <= value.text.size(); ++i) {
        if (i < value.text.size() && value.text[i] == '"') {
            quoted = !quoted;
        } else if (i == value.text.size() || (value.text[i] == ',' && !quoted)) {
            Word field = value.part(start, i - start);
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
    return {field.text.substr(0, equals), field.part(equals + 1)};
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

// docker run's argument grammar, fed one word at a time.
class RunReader
{
public:
    RunReader(TextKeeper& texts, bool all_options) : texts_(texts), all_options_(all_options) {}

    [[nodiscard]] bool has_image() const noexcept { return image_found_; }

    // After a redirection, the words that follow are not the container's.
    void end_arguments() noexcept { arguments_ended_ = true; }

    void read(const Word& word)
    {
        if (image_found_) {
            if (all_options_ && !arguments_ended_) {
                service_.more.command.push_back(kept(word));
            }
            return;
        }
        if (pending_ != nullptr) {
            const RunOption& option = *pending_;
            pending_ = nullptr;
            use(option, word);
            return;
        }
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

    ServiceParameters take()
    {
        attach_network_details();
        return std::move(service_);
    }

private:
    void read_long_option(const Word& word)
    {
        const std::string_view option = word.text.substr(2);
        const std::size_t equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        const RunOption* found = find_long_option(name);
        if (found == nullptr) {
            note_unknown(word.text.substr(0, 2 + name.size()));
            return; // docker refuses it; read as a flag, with any joined value its own
        }
        std::optional<Word> joined;
        if (equals != std::string_view::npos) {
            joined = word.part(2 + equals + 1);
        }
        if (!found->takes_value) {
            use_flag(*found, joined);
        } else if (joined) {
            use(*found, *joined);
        } else {
            pending_ = found;
        }
    }

    void read_short_options(const Word& word)
    {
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
            if (!found->takes_value) {
                std::optional<Word> joined;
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
    Text kept(const Word& value)
    {
        if (needs_compose_rewrite(value)) {
            return texts_.keep(compose_value(value));
        }
        return value.built ? texts_.keep(std::string(value.text)) : value.text;
    }

    // A key (of a log option, a variable, a label) as written: Compose fills in no keys.
    Text kept_key(std::string_view key, const Word& word) { return word.built ? texts_.keep(std::string(key)) : key; }

    Setting& setting(const RunOption& option)
    {
        Setting& found = service_.more.settings[option.key];
        found.carry = option.carry;
        found.type = option.type;
        return found;
    }

    void note(std::string name)
    {
        if (noted_.insert(name).second) {
            service_.more.not_carried.push_back(std::move(name));
        }
    }

    void note_unknown(std::string_view written)
    {
        if (!all_options_) {
            return;
        }
        const bool plain = std::ranges::all_of(written, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        });
        note(plain ? std::string(written) : std::string("(непозната опция)"));
    }

    void use_flag(const RunOption& option, const std::optional<Word>& value)
    {
        if (!all_options_) {
            return;
        }
        switch (option.carry) {
        case Carry::Flag:
            setting(option).flag = !is_false(value);
            break;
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

    void use(const RunOption& option, const Word& value)
    {
        RunParameters& run = service_.run;
        const std::string_view name = option.name;
        // What every conversion reads.
        if (name == "publish") {
            run.ports.add(kept(value));
            return;
        }
        if (name == "volume") {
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
        case Carry::NotNeeded:
            break;
        }
    }

    // The options of the full conversion that have code of their own.
    void use_own(const RunOption& option, const Word& value)
    {
        MoreParameters& more = service_.more;
        const std::string_view name = option.name;
        if (name == "env") {
            const std::size_t equals = value.text.find('=');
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
            use_health(name.substr(7), value);
        } else if (name == "stop-timeout") {
            more.stop_grace_period = is_digits(value.text) ? texts_.keep(std::string(value.text) + "s") : kept(value);
        } else {
            use_block_io(name, value);
        }
    }

    void use_network(const Word& value)
    {
        MoreParameters& more = service_.more;
        const std::string_view text = value.text;
        constexpr std::array<std::string_view, 3> modes = {"host", "none", "bridge"};
        if (std::ranges::find(modes, text) != modes.end() || text.starts_with("container:")) {
            more.network_mode = kept(value);
            return;
        }
        if (text == "default") {
            more.network_mode = "bridge";
            return;
        }
        NetworkAttachment network;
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
                    note("--network " + std::string(key));
                }
            }
        }
        const bool joined =
            std::ranges::find(more.networks, network.name, &NetworkAttachment::name) != more.networks.end();
        if (!network.name.empty() && !joined) {
            more.networks.push_back(std::move(network));
        }
    }

    // --network-alias, --ip, --ip6 and --link-local-ip belong to the first network the
    // service joins, as docker applies them to it.
    void attach_network_details()
    {
        MoreParameters& more = service_.more;
        const bool any = !pending_aliases_.empty() || !pending_ipv4_.empty() || !pending_ipv6_.empty() ||
                         !pending_link_local_.empty();
        if (!any) {
            return;
        }
        if (more.networks.empty()) {
            note("--network-alias / --ip / --ip6 (без --network)");
            return;
        }
        NetworkAttachment& network = more.networks.front();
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

    void use_mount(const Word& value)
    {
        Mount mount;
        for (const Word& field : comma_fields(value)) {
            const auto [key, field_value] = split_field(field);
            const Word given = field_value.value_or(Word{});
            if (key == "type") {
                mount.type = kept(given);
            } else if (key == "source" || key == "src") {
                std::string storage;
                mount.source = kept(with_current_directory_as_dot(given, storage));
            } else if (key == "target" || key == "destination" || key == "dst") {
                mount.target = kept(given);
            } else if (key == "readonly" || key == "ro") {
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
                mount.tmpfs_mode = std::to_string(std::stoul(std::string(given.text), nullptr, 8));
            } else {
                note("--mount " + std::string(key));
            }
        }
        service_.more.mounts.push_back(std::move(mount));
    }

    void use_gpus(const Word& value)
    {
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
                for (const Word& item : comma_fields(*field_value)) {
                    list.add(kept(item));
                }
            } else {
                note("--gpus " + std::string(key));
            }
        }
        if (gpus.capabilities.empty()) {
            gpus.capabilities.add("gpu");
        }
        service_.more.gpus = std::move(gpus);
    }

    // --ulimit NAME=SOFT[:HARD]; a single value is both limits, as in Compose.
    void use_ulimit(const Word& value)
    {
        const std::size_t equals = value.text.find('=');
        if (equals == std::string_view::npos) {
            note(option_name(*find_long_option("ulimit")));
            return;
        }
        const Text name = kept_key(value.text.substr(0, equals), value);
        const Word limits = value.part(equals + 1);
        const std::size_t colon = limits.text.find(':');
        std::pair<Text, Text> soft_hard{kept(limits.part(0, colon)), Text()};
        if (colon != std::string_view::npos) {
            soft_hard.second = kept(limits.part(colon + 1));
        }
        auto& ulimits = service_.more.ulimits;
        const auto same = std::ranges::find(ulimits, name, [](const auto& entry) { return entry.first; });
        if (same != ulimits.end()) {
            same->second = soft_hard;
        } else {
            ulimits.emplace_back(name, soft_hard);
        }
    }

    void use_health(std::string_view what, const Word& value)
    {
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
    void use_block_io(std::string_view name, const Word& value)
    {
        BlockIo& io = service_.more.block_io;
        if (name == "blkio-weight") {
            io.weight = kept(value);
            return;
        }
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

// Recognises the words that start a docker run: docker run, podman run, docker
// container run, in any letter case.
class CommandWords
{
public:
    // True when word completes the command words.
    bool completes_with(std::string_view word)
    {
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
    void read(Word word, TextKeeper& texts)
    {
        std::string_view text = word.text;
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
        if (created_.name.empty()) {
            created_.name = keep(word, texts);
        }
    }

    [[nodiscard]] const Created& created() const noexcept { return created_; }

private:
    void take(std::string_view option, const Word& value, TextKeeper& texts)
    {
        if (option == "-d" || option == "--driver") {
            created_.driver = keep(value, texts);
        } else if (option == "--name") {
            created_.name = keep(value, texts);
        }
    }

    static Text keep(const Word& word, TextKeeper& texts)
    {
        return needs_compose_rewrite(word) ? texts.keep(compose_value(word)) : texts.keep(std::string(word.text));
    }

    std::string pending_;
    Created created_;
};

std::string joined_lines(std::string text)
{
    remove_line_continuations(text);
    return text;
}

} // namespace

TextKeeper::TextKeeper(std::string text) : text_(std::move(text)) {}

Text TextKeeper::keep(std::string text)
{
    return made_.emplace_back(std::move(text));
}

RunCommand::RunCommand(std::string text) : texts_(joined_lines(std::move(text)))
{
    CommandLineReader words(texts_.text());

    // The words before "docker run" are not arguments, but a text without those words
    // is all arguments. Read arguments from the start, and start over after the command
    // words when they turn up; once they have, the reading ends at the image.
    std::optional<RunReader> arguments;
    arguments.emplace(texts_, false);
    CommandWords command_words;
    bool command_found = false;
    Word word;
    while (words.next(word) == Token::Word) {
        if (!command_found && command_words.completes_with(word.text)) {
            command_found = true;
            arguments.emplace(texts_, false);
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
    parameters_ = arguments->take().run;
}

RunCommands::RunCommands(std::string text) : texts_(joined_lines(std::move(text)))
{

    // Where the reading of the current shell command stands.
    enum class Stage { Start, AfterEngine, AfterNetwork, AfterVolume, InRun, InNetworkCreate, InVolumeCreate, Passed };
    Stage stage = Stage::Start;
    CommandWords command_words;
    std::optional<RunReader> run;
    CreateReader create;
    bool redirected = false;
    bool any_docker_command = false;

    std::unordered_set<Text> created_networks;
    std::unordered_set<Text> created_volumes;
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
        if (token == Token::LineBreak && !(stage == Stage::InRun && !run->has_image())) {
            end_command();
        } else if (token == Token::CommandEnd) {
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
                if (command_words.completes_with(word.text)) {
                    stage = Stage::InRun;
                    run.emplace(texts_, true);
                } else if (stage == Stage::AfterEngine && equals_ignoring_case(word.text, "network")) {
                    stage = Stage::AfterNetwork;
                } else if (stage == Stage::AfterEngine && equals_ignoring_case(word.text, "volume")) {
                    stage = Stage::AfterVolume;
                } else if (CommandWords::is_engine(word.text)) {
                    stage = Stage::AfterEngine;
                    any_docker_command = true;
                } else if (stage == Stage::AfterEngine && !equals_ignoring_case(word.text, "container")) {
                    stage = Stage::Passed; // docker pull, docker compose, ...
                }
                break;
            case Stage::AfterNetwork:
            case Stage::AfterVolume:
                if (equals_ignoring_case(word.text, "create")) {
                    stage = stage == Stage::AfterNetwork ? Stage::InNetworkCreate : Stage::InVolumeCreate;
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
    end_command();

    if (!any_docker_command) {
        // No docker command anywhere: the whole text is the arguments of a docker run.
        RunReader arguments(texts_, true);
        CommandLineReader all_words(texts_.text());
        while (all_words.next(word) == Token::Word) {
            arguments.read(word);
        }
        if (arguments.has_image()) {
            services_.push_back(arguments.take());
        }
    }
    if (services_.empty()) {
        throw ConversionError(ConversionError::Reason::NoImage);
    }
}

} // namespace conversion
