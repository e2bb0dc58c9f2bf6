/*
 * Parses a compose text with libfyaml and turns it into plain structs a test can compare, or into
 * a reason why it could not. A load function builds the document, walks its nodes through a single
 * Loader and returns either the filled struct or the Loader's error. The Loader keeps the first
 * failure while the walk goes on past it, so the error is looked at before a result is handed out.
 * The nodes belong to the document, which therefore lives until the load function returns; the
 * scalars are copied out of it. Scalar's own queries need no document, since they work on the text
 * and on whether it was written plain.
 */
#include "loaded_compose.h"

#include <algorithm>
#include <libfyaml.h>
#include <memory>
#include <regex>

namespace testing_support {

namespace {

// The YAML 1.2 core schema's resolution of plain scalars (YAML 1.2.2, section 10.3.2),
// written from the YAML 1.2 rules themselves rather than from the converter.
const std::regex core_null("null|Null|NULL|~");
const std::regex core_bool("true|True|TRUE|false|False|FALSE");
// The sign goes with decimals alone: -12 matches, -0x1F does not.
const std::regex core_int("[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+");
const std::regex
    core_float("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)");

bool matches(const std::regex& pattern, const std::string& text)
{
    // std::regex walks recursively and would overflow the stack on a long text. Every
    // pattern here accepts a run of digits wherever it accepts one digit, so a long text is
    // matched with each run of digits shortened to one.
    if (text.size() <= 2048) {
        return std::regex_match(text, pattern);
    }
    std::string shortened;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        // A digit is kept as 0, and skipped while the last kept character is already 0: 1234.56
        // becomes 0.0, which the patterns judge as they would the full number.
        if (!digit || shortened.empty() || shortened.back() != '0') {
            shortened.push_back(digit ? '0' : c);
        }
    }
    if (shortened.size() <= 2048) {
        return std::regex_match(shortened, pattern);
    }
    // With its digit runs shortened, only a hexadecimal integer can still be this long.
    return text.starts_with("0x") && text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
}

// Hands the document back to libfyaml, and its nodes with it, so no fy_node pointer may be used
// once the Document is gone.
struct DocumentDeleter
{
    void operator()(fy_document* document) const { fy_document_destroy(document); }
};

using Document = std::unique_ptr<fy_document, DocumentDeleter>;

// The text as a YAML 1.2 document, or none when it is not one.
Document parse(std::string_view text)
{
    fy_parse_cfg config{};
    // The default version applies to a text without a %YAML directive. The cast is needed because
    // combining two flags with | gives an integer, which C++ does not turn back into the enum.
    config.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DEFAULT_VERSION_1_2);
    return Document(fy_document_build_from_string(&config, text.data(), text.size()));
}

// Checked access to nodes. A failed check notes the reason and returns an empty value instead of
// throwing, so a caller can carry on and look at error once at the end.
class Loader
{
public:
    std::string error;

    std::optional<Scalar> scalar(fy_node* node, std::string_view what)
    {
        // The null test comes first because a key or value that was left out arrives as a null
        // pointer, which has no text to read.
        if (node == nullptr || fy_node_get_type(node) != FYNT_SCALAR) {
            fail(std::string(what) + " is not a scalar");
            return std::nullopt;
        }
        std::size_t length = 0;
        const char* text = fy_node_get_scalar(node, &length);
        // The text is copied by its length, so it outlives the document. The style keeps apart
        // what the text alone cannot: 80 gives plain true, '80' gives the same text with plain
        // false.
        return Scalar{std::string(text, length), fy_node_get_style(node) == FYNS_PLAIN};
    }

    // Gives back the node it was handed, so that a caller can check it and use it in one
    // condition.
    fy_node* mapping(fy_node* node, std::string_view what)
    {
        if (node == nullptr || fy_node_get_type(node) != FYNT_MAPPING) {
            fail(std::string(what) + " is not a mapping");
            return nullptr;
        }
        return node;
    }

    // The mapping's pairs, checking that each key is a string scalar from `allowed`
    // (any key when allowed is empty) and appears once.
    std::vector<std::pair<Scalar, fy_node*>> pairs(fy_node* map, std::string_view what,
                                                   std::initializer_list<std::string_view> allowed)
    {
        // A bad key discards the pairs gathered so far: the caller gets an empty list and finds
        // the reason in error.
        std::vector<std::pair<Scalar, fy_node*>> result;
        void* iterator = nullptr;
        while (fy_node_pair* pair = fy_node_mapping_iterate(map, &iterator)) {
            std::optional<Scalar> key = scalar(fy_node_pair_key(pair), std::string(what) + " key");
            if (!key) {
                return {};
            }
            if (allowed.size() != 0 && std::find(allowed.begin(), allowed.end(), key->text) == allowed.end()) {
                fail(std::string(what) + " has the unexpected key '" + key->text + "'");
                return {};
            }
            // Keys are compared by text alone, so 80 and "80" count as a repetition although one
            // is plain and the other quoted.
            for (const auto& [seen, node] : result) {
                if (seen.text == key->text) {
                    fail(std::string(what) + " repeats the key '" + key->text + "'");
                    return {};
                }
            }
            // The value stays a pointer into the document and is null when the key stands alone,
            // so users of the pair must check it.
            result.emplace_back(std::move(*key), fy_node_pair_value(pair));
        }
        return result;
    }

    // An item that is not a scalar is noted as a failure and left out while the walk goes on, so
    // the list can be shorter than the sequence when error is set.
    std::vector<Scalar> sequence(fy_node* node, std::string_view what)
    {
        std::vector<Scalar> items;
        if (node == nullptr || fy_node_get_type(node) != FYNT_SEQUENCE) {
            fail(std::string(what) + " is not a sequence");
            return items;
        }
        void* iterator = nullptr;
        while (fy_node* item = fy_node_sequence_iterate(node, &iterator)) {
            if (std::optional<Scalar> s = scalar(item, what)) {
                items.push_back(std::move(*s));
            }
        }
        return items;
    }

    void fail(std::string message)
    {
        // The first message wins because later ones may only follow from it. An unexpected
        // top-level key, for example, leaves load_compose without services, and its complaint
        // about the number of services must not replace the real reason.
        if (error.empty()) {
            error = std::move(message);
        }
    }
};

// The image, ports, volumes, restart and logging of a service. `only_these` refuses any
// other key, as the ordinary file has none; otherwise other keys, and the long-form
// volumes of --mount, are passed over.
void read_ordinary_keys(Loader& loader, fy_node* service_node, LoadedCompose& compose, bool only_these)
{
    fy_node* service = loader.mapping(service_node, "the service");
    if (service == nullptr) {
        return;
    }
    bool has_image = false;
    // An empty list lets any key through, so the loop below serves both callers and skips what it
    // does not know.
    auto pairs = only_these ? loader.pairs(service, "the service", {"image", "ports", "volumes", "restart", "logging"})
                            : loader.pairs(service, "the service", {});
    for (auto& [key, node] : pairs) {
        if (key.text == "image") {
            compose.image = loader.scalar(node, "image").value_or(Scalar{});
            // Set even when the value was no scalar: the check after the loop is about an image
            // key that was not met.
            has_image = true;
        } else if (key.text == "ports") {
            compose.ports = loader.sequence(node, "ports");
        } else if (key.text == "volumes") {
            // Loader::sequence is not used here because it would report a long-form volume, which
            // is a mapping, as a failure in both modes.
            if (fy_node_get_type(node) != FYNT_SEQUENCE) {
                loader.fail("volumes is not a sequence");
                continue;
            }
            void* iterator = nullptr;
            while (fy_node* item = fy_node_sequence_iterate(node, &iterator)) {
                // With only_these a mapping item still goes to scalar() and so becomes an error;
                // without it, such an item is skipped in silence.
                if (only_these || fy_node_get_type(item) == FYNT_SCALAR) {
                    if (std::optional<Scalar> volume = loader.scalar(item, "volumes")) {
                        compose.volumes.push_back(std::move(*volume));
                    }
                }
            }
        } else if (key.text == "restart") {
            compose.restart = loader.scalar(node, "restart");
        } else if (key.text != "logging") {
            continue;
        } else if (fy_node* logging = loader.mapping(node, "logging")) {
            for (auto& [logging_key, options_node] : loader.pairs(logging, "logging", {"driver", "options"})) {
                if (logging_key.text == "driver") {
                    // pairs() has let only driver and options through, so whatever is not the
                    // driver is the options mapping.
                    compose.log_driver = loader.scalar(options_node, "driver");
                } else if (fy_node* options = loader.mapping(options_node, "options")) {
                    for (auto& [option, value] : loader.pairs(options, "options", {})) {
                        if (std::optional<Scalar> v = loader.scalar(value, "a log option")) {
                            // Options keep the order of the file and stay Scalars, so a test can
                            // tell max-file: 3, an integer, from max-file: '3', a string.
                            compose.log_options.emplace_back(option, std::move(*v));
                        }
                    }
                }
            }
        }
    }
    if (!has_image) {
        loader.fail("the service has no image");
    }
}

// The document's `services` mapping, or nullptr (and the loader's error) without one.
fy_node* services_of(Loader& loader, const Document& document)
{
    // A missing services key gives a null node, which mapping() reports in the same words as one
    // of the wrong type. The returned node is valid only as long as the document.
    fy_node* root = loader.mapping(fy_document_root(document.get()), "the document");
    return root == nullptr ? nullptr
                           : loader.mapping(fy_node_mapping_lookup_by_string(root, "services", FY_NT), "services");
}

} // namespace

// Plain 10m and 80:80 fit none of the patterns and are strings; plain 3, true and ~ are not; '3'
// in quotes is one.
bool Scalar::is_string() const
{
    if (!plain) {
        return true;
    }
    if (text.empty()) {
        return false; // an empty plain scalar is null
    }
    return !(matches(core_null, text) || matches(core_bool, text) || matches(core_int, text) ||
             matches(core_float, text));
}

bool Scalar::is_integer() const
{
    return plain && matches(core_int, text);
}

LoadResult load_compose(std::string_view text)
{
    const Document document = parse(text);
    if (!document) {
        return {std::nullopt, "not a YAML document"};
    }

    Loader loader;
    LoadedCompose compose;
    fy_node* root = loader.mapping(fy_document_root(document.get()), "the document");
    if (root == nullptr) {
        return {std::nullopt, loader.error};
    }
    fy_node* services = nullptr;
    // The keys may come in any order. The services node is only remembered here and read after the
    // loop, once the whole top level has been checked.
    for (auto& [key, node] : loader.pairs(root, "the document", {"version", "name", "services", "volumes"})) {
        if (key.text == "version") {
            compose.version = loader.scalar(node, "version").value_or(Scalar{});
        } else if (key.text == "name") {
            compose.name = loader.scalar(node, "name").value_or(Scalar{});
        } else if (key.text == "services") {
            services = loader.mapping(node, "services");
        } else if (fy_node* volumes = loader.mapping(node, "volumes")) {
            for (auto& [volume, declaration] : loader.pairs(volumes, "volumes", {})) {
                if (fy_node* fields = loader.mapping(declaration, "a volume")) {
                    for (auto& [field, name] : loader.pairs(fields, "a volume", {"name"})) {
                        // A declaration such as data: {name: shop_data} gives the pair data,
                        // shop_data. An empty mapping adds nothing, and a volume without a mapping
                        // is a failure.
                        compose.declared_volumes.emplace_back(volume, loader.scalar(name, "name").value_or(Scalar{}));
                    }
                }
            }
        }
    }
    // Settled before the pairs are read, because the code below takes the element at index 0.
    if (services == nullptr || fy_node_mapping_item_count(services) != 1) {
        loader.fail("there is not exactly one service");
        return {std::nullopt, loader.error};
    }

    auto service_pairs = loader.pairs(services, "services", {});
    compose.service = service_pairs.at(0).first;
    read_ordinary_keys(loader, service_pairs.at(0).second, compose, true);
    // Failures met on the way did not stop the walk, so a half-filled compose may exist here; it
    // is returned only when error is still empty.
    if (!loader.error.empty()) {
        return {std::nullopt, loader.error};
    }
    return {std::move(compose), {}};
}

LoadResult load_first_service(std::string_view text)
{
    const Document document = parse(text);
    if (!document) {
        return {std::nullopt, "not a YAML document"};
    }
    Loader loader;
    LoadedCompose compose;
    fy_node* services = services_of(loader, document);
    if (services == nullptr || fy_node_mapping_item_count(services) == 0) {
        loader.fail("there is no service");
        return {std::nullopt, loader.error};
    }
    // The pairs come in the order of the file, so index 0 is the service written first. The bodies
    // of the others are not looked at.
    auto service_pairs = loader.pairs(services, "services", {});
    compose.service = service_pairs.at(0).first;
    read_ordinary_keys(loader, service_pairs.at(0).second, compose, false);
    if (!loader.error.empty()) {
        return {std::nullopt, loader.error};
    }
    return {std::move(compose), {}};
}

EnvironmentsResult load_environments(std::string_view text)
{
    const Document document = parse(text);
    if (!document) {
        return {std::nullopt, "not a YAML document"};
    }
    Loader loader;
    std::vector<Environment> environments;
    fy_node* services = services_of(loader, document);
    if (services == nullptr) {
        return {std::nullopt, loader.error};
    }
    for (auto& [name, service_node] : loader.pairs(services, "services", {})) {
        // Added before the checks, so that the result has an entry for a service without variables
        // too and its indexes follow the order of the services in the file.
        Environment& environment = environments.emplace_back();
        fy_node* service = loader.mapping(service_node, "a service");
        fy_node* variables =
            service == nullptr ? nullptr : fy_node_mapping_lookup_by_string(service, "environment", FY_NT);
        if (variables == nullptr || loader.mapping(variables, "environment") == nullptr) {
            continue;
        }
        for (auto& [variable, value] : loader.pairs(variables, "environment", {})) {
            // Tested before scalar(), which would report a missing value as a failure.
            if (value == nullptr) {
                environment.emplace_back(variable.text, std::nullopt); // "KEY:" alone
                continue;
            }
            const std::optional<Scalar> v = loader.scalar(value, "a variable");
            // Only a plain null counts as no value: KEY: ~ gives none, while KEY: 'null' keeps its
            // text and KEY: '' is an empty string.
            const bool is_null = v && v->plain && (v->text.empty() || matches(core_null, v->text));
            environment.emplace_back(variable.text, is_null || !v ? std::nullopt : std::optional(v->text));
        }
    }
    if (!loader.error.empty()) {
        return {std::nullopt, loader.error};
    }
    return {std::move(environments), {}};
}

} // namespace testing_support
