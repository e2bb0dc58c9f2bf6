/*
 * Builds block-style YAML line by line in out_. Every line but a blank one opens with start_line,
 * which writes the indent from depth_ and the dash of a pending list item, and hands a full buffer
 * to the sink. begin and begin_item deepen the level and each needs a matching end. The sink is
 * held by pointer, so it must outlive the emitter's use.
 */
#include "writing/block_emitter.h"

#include "writing/yaml_scalar.h"

namespace conversion {

namespace {

// Tested only where a line starts, so a piece can run past this size.
constexpr std::size_t piece_size = std::size_t{1} << 16;

} // namespace

std::string BlockEmitter::take()
{
    if (sink_ != nullptr && !out_.empty()) {
        (*sink_)(out_);
        out_.clear();
    }
    return std::move(out_);
}

void BlockEmitter::start_line()
{
    if (sink_ != nullptr && out_.size() >= piece_size) {
        (*sink_)(out_);
        out_.clear();
    }
    // The dash stands one level above the item's keys: at depth 2 the first line is two spaces and
    // "- ", and later ones four spaces, so the keys line up.
    if (item_open_) {
        out_.append(2 * (depth_ - 1), ' ').append("- ");
        item_open_ = false;
    } else {
        out_.append(2 * depth_, ' ');
    }
}

// "key:", as an implicit key where YAML allows it, and in the explicit "? key" form where
// the key is too long for that.
void BlockEmitter::key(std::string_view key)
{
    values_.scan(key);
    const std::string written = yaml_scalar(key, ScalarType::Text);
    start_line();
    if (needs_explicit_key(written)) {
        out_.append("? ").append(written).append("\n");
        // The ':' goes on its own line under the '?'. A pending dash was spent on the first line,
        // so it is not written twice.
        start_line();
    } else {
        out_.append(written);
    }
    out_.push_back(':');
}

void BlockEmitter::value(std::string_view key, std::string_view value, ScalarType type)
{
    this->key(key);
    out_.push_back(' ');
    values_.scan(value);
    append_yaml_scalar(out_, value, type);
    out_.push_back('\n');
}

void BlockEmitter::literal(std::string_view key, std::string_view text)
{
    // The text is neither quoted nor scanned, so it must already be valid YAML.
    this->key(key);
    out_.append(" ").append(text).append("\n");
}

void BlockEmitter::null(std::string_view key)
{
    this->key(key);
    out_.push_back('\n');
}

void BlockEmitter::begin(std::string_view key)
{
    null(key);
    ++depth_;
}

void BlockEmitter::item(std::string_view value, ScalarType type)
{
    start_line();
    out_.append("- ");
    values_.scan(value);
    append_yaml_scalar(out_, value, type);
    out_.push_back('\n');
}

void BlockEmitter::begin_item()
{
    ++depth_;
    item_open_ = true;
}

void BlockEmitter::end()
{
    --depth_;
    // Drops the dash of an item that got no key; otherwise the next line would take it.
    item_open_ = false;
}

void BlockEmitter::comment(std::string_view text)
{
    start_line();
    out_.append("# ").append(text).append("\n");
}

} // namespace conversion
