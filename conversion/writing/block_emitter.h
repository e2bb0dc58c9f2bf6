#pragma once

#include "model/scalar_type.h"
#include "writing/written_values.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace conversion {

// Writes YAML in block style, two spaces for each level. The caller says what comes next:
// a key with its value, a key that opens a map or a list, an item of that list; the
// emitter keeps the depth and writes the indents. Keys and values go through
// append_yaml_scalar, so each reads back as the text given. Each key and value is also
// told to a WrittenValues, which finds what the user must fill in.
class BlockEmitter
{
public:
    // Where a text goes a piece at a time as it is written: the pieces in order make it.
    using Sink = std::function<void(std::string_view piece)>;

    BlockEmitter() = default;
    // Hands what is written to `sink` in pieces of about 64 KiB, and the rest at take(),
    // instead of keeping it all: a file of millions of options need not be held at once.
    explicit BlockEmitter(const Sink* sink) : sink_(sink) {}

    // key: value
    void value(std::string_view key, std::string_view value, ScalarType type = ScalarType::Text);
    // key: text, the text as it stands (true, {}, '3.8').
    void literal(std::string_view key, std::string_view text);
    // "key:" alone, which YAML reads as null.
    void null(std::string_view key);
    // "key:", and what follows is under it, until end().
    void begin(std::string_view key);
    // "- value": an item of the list begun last.
    void item(std::string_view value, ScalarType type = ScalarType::Text);
    // An item of the list begun last that is a map: its first key stands after "- ", and
    // its other keys under that one, until end(). An item with no key writes nothing.
    void begin_item();
    // Closes what begin() or begin_item() opened last.
    void end();
    // "# text" at the current depth.
    void comment(std::string_view text);
    void blank_line() { out_.push_back('\n'); }
    // Room for a text of about this many bytes, so that a long file is not copied as it grows.
    void reserve(std::size_t size) { out_.reserve(size); }

    // The text written; with a sink, empty once the sink has had the last piece.
    [[nodiscard]] std::string take();
    [[nodiscard]] WrittenValues take_values() { return std::move(values_); }

private:
    void start_line();
    void key(std::string_view key);

    std::string out_;
    const Sink* sink_ = nullptr;
    WrittenValues values_;
    std::size_t depth_ = 0;
    bool item_open_ = false; // begin_item() was called and its first line is not written yet
};

} // namespace conversion
