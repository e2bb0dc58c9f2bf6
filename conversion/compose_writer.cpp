#include "compose_writer.h"

#include "large_memory.h"
#include "yaml_scalar.h"

namespace conversion {

namespace {

// "<indent><key>:", as an implicit key where YAML allows it and in the explicit "? key"
// form where the key is too long for that.
void append_key(std::string& out, std::string_view indent, std::string_view key)
{
    out.append(indent);
    // A byte is written as at most six characters (an escaped invalid byte), so a key of up
    // to this many bytes always stays implicit and is written in place.
    constexpr std::size_t always_implicit = 160;
    if (key.size() <= always_implicit) {
        append_yaml_scalar(out, key, ScalarType::Text);
    } else if (const std::string written_key = yaml_scalar(key, ScalarType::Text); needs_explicit_key(written_key)) {
        out.append("? ").append(written_key).append("\n").append(indent);
    } else {
        out.append(written_key);
    }
    out.push_back(':');
}

// The values of a big command lie far apart in its text, long out of the caches by the
// time they are written; the text of a value a few places ahead is asked for while the
// current one is written.
constexpr std::size_t look_ahead = 8;

void append_sequence(std::string& out, std::string_view heading, const LargeVector<std::string_view>& items,
                     ScalarType type)
{
    if (items.empty()) {
        return;
    }
    out.append(heading);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i + look_ahead < items.size()) {
            prefetch(items[i + look_ahead].data());
        }
        out.append("      - ");
        append_yaml_scalar(out, items[i], type);
        out.push_back('\n');
    }
}

// The compose file's size with every value in quotes, as most values that cannot be plain
// are written: an upper bound unless values need escapes or doubled apostrophes. A big
// text that outgrew it would move to malloc's memory without the huge-page advice, and
// fault in every small page of it.
std::size_t estimated_size(const RunParameters& params)
{
    constexpr std::size_t quotes = 2;
    std::size_t size = 128 + 2 * (params.image.size() + quotes) + params.restart.size() + quotes;
    for (const auto& port : params.ports) {
        size += port.size() + quotes + 9;
    }
    for (const auto& volume : params.volumes) {
        size += volume.size() + quotes + 9;
    }
    for (const auto& [key, value] : params.log_options.entries()) {
        size += key.size() + value.size() + 2 * quotes + 11;
    }
    return size;
}

} // namespace

std::string write_compose(const RunParameters& params, std::string_view service_name, std::string_view project_name)
{
    std::string out;
    reserve_large(out, estimated_size(params), SizeKnown::AsUpperBound);

    out.append("version: '3.8'\n\nname: ");
    append_yaml_scalar(out, project_name, ScalarType::Text);
    out.append("\n\nservices:\n");
    append_key(out, "  ", service_name);
    out.push_back('\n');
    out.append("    image: ");
    append_yaml_scalar(out, params.image, ScalarType::Text);
    out.push_back('\n');

    append_sequence(out, "    ports:\n", params.ports, ScalarType::TextOrInteger);
    append_sequence(out, "    volumes:\n", params.volumes, ScalarType::Text);

    if (!params.restart.empty()) {
        out.append("    restart: ");
        append_yaml_scalar(out, params.restart, ScalarType::Text);
        out.push_back('\n');
    }

    if (!params.log_options.empty()) {
        out.append("    logging:\n      options:\n");
        const auto& entries = params.log_options.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i + look_ahead < entries.size()) {
                prefetch(entries[i + look_ahead].first.data());
            }
            const auto& [key, value] = entries[i];
            append_key(out, "        ", key);
            out.push_back(' ');
            append_yaml_scalar(out, value, ScalarType::TextOrInteger);
            out.push_back('\n');
        }
    }
    return out;
}

} // namespace conversion
