/*
 * Drives BlockEmitter through short series of calls and compares the YAML it builds, byte for
 * byte, with the expected text. A begin or begin_item opens a block, end closes the innermost open
 * one, and take hands over the finished text, so a case must close its inner blocks before it
 * writes at an outer level.
 */
#include "writing/block_emitter.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using conversion::BlockEmitter;

// The emitter keeps the depth: blocks nest two spaces a level, and a map that is a list's
// item starts on the item's own line, after its dash.
TEST(BlockEmitter, NestsBlocksByDepth)
{
    // YAML allows an implicit key at most 1024 characters, so 1100 forces the explicit form, with
    // "? " before the key and ": " before its value.
    const std::string long_key(1100, 'k');
    struct Case
    {
        const char* name;
        std::function<void(BlockEmitter&)> write;
        std::string written;
    };
    const Case cases[] = {
        {"a list under a key of a map, then the map's next key",
         [](BlockEmitter& out) {
             out.begin("web");
             out.begin("ports");
             out.item("80:80");
             out.end();
             out.value("restart", "no");
             out.end();
         },
         "web:\n  ports:\n    - 80:80\n  restart: no\n"},
        {"a map as a list's item: its first key after the dash, the rest under that key",
         [](BlockEmitter& out) {
             out.begin("volumes");
             out.begin_item();
             out.value("type", "bind");
             out.begin("bind");
             out.value("propagation", "rslave");
             out.end();
             // The end before this one closed the inner map and this one closes the item; volumes
             // stays open, so the next dash lines up with the first.
             out.end();
             out.item("data:/data");
             out.end();
         },
         "volumes:\n  - type: bind\n    bind:\n      propagation: rslave\n  - data:/data\n"},
        {"a list as an item's first key",
         [](BlockEmitter& out) {
             out.begin("devices");
             out.begin_item();
             out.begin("capabilities");
             out.item("gpu");
             out.end();
             out.value("count", "all");
             out.end();
             out.end();
         },
         "devices:\n  - capabilities:\n      - gpu\n    count: all\n"},
        {"an item without keys writes nothing, and the next item its dash",
         [](BlockEmitter& out) {
             out.begin("config");
             // The dash waits for the item's first key. Closing the item here leaves no trace,
             // where a dash written at once would leave a null entry in the list.
             out.begin_item();
             out.end();
             out.begin_item();
             out.value("subnet", "10.0.0.0/8");
             out.end();
             out.end();
         },
         "config:\n  - subnet: 10.0.0.0/8\n"},
        {"a key too long to be implicit, as an item's first key",
         [&long_key](BlockEmitter& out) {
             out.begin("hosts");
             out.begin_item();
             out.value(long_key, "1");
             out.end();
             out.end();
         },
         "hosts:\n  - ? " + long_key + "\n    : '1'\n"},
        {"values are quoted where YAML would read them otherwise; literals and comments as given",
         [](BlockEmitter& out) {
             out.begin("s");
             // A plain true would be read as a boolean, so value quotes the string, while literal
             // below writes the same text bare.
             out.value("tty", "true");
             out.literal("init", "true");
             out.null("C");
             out.comment("a: b");
             out.end();
             out.blank_line();
             out.value("name", "x");
         },
         "s:\n  tty: 'true'\n  init: true\n  C:\n  # a: b\n\nname: x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockEmitter out;
        c.write(out);
        EXPECT_EQ(out.take(), c.written);
    }
}

} // namespace
