/*
 * Pins the exact characters yaml_scalar writes for a value, in three tables. The first holds
 * values that stay plain, the second those that need single quotes, and the third those that need
 * double quotes, mostly because they hold characters only an escape can show. Each row passes its
 * value and scalar type to yaml_scalar and compares the result, quotes included.
 */
#include "writing/yaml_scalar.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using conversion::ScalarType;
using conversion::yaml_scalar;

struct Case
{
    const char* name;
    std::string value;
    std::string written;
    // Rows that leave this out are checked as text, where a value made of digits has to be quoted.
    ScalarType type = ScalarType::Text;
};

// Ordinary values must look exactly as typed: the file is read by people too.
TEST(YamlScalar, OrdinaryValuesStayPlain)
{
    // Several rows hold an indicator character in a place where it has no special meaning: the
    // apostrophe in it's is not first, the dash in -x has no space after it, and the colons in
    // nginx:1.25 and C:\data are followed by other characters than a space.
    const Case cases[] = {
        {"image with tag", "nginx:1.25", "nginx:1.25"},
        {"port mapping", "127.0.0.1:8080:80/tcp", "127.0.0.1:8080:80/tcp", ScalarType::TextOrInteger},
        {"size", "10m", "10m"},
        {"integer where numbers are allowed", "3", "3", ScalarType::TextOrInteger},
        {"YAML 1.2 reads no as text", "no", "no"},
        {"yes, on and off likewise", "on", "on"},
        {"inner spaces", "/path with space:/data", "/path with space:/data"},
        {"apostrophe inside", "it's", "it's"},
        {"a dash followed by text", "-x", "-x"},
        {"Windows path", "C:\\data:/data", "C:\\data:/data"},
        {"Cyrillic", "том:/данни", "том:/данни"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(yaml_scalar(c.value, c.type), c.written);
    }
}

TEST(YamlScalar, QuotesWhatAYamlLoaderWouldReadOtherwise)
{
    // The type decides for plain decimal numbers: 8080 as Text is quoted, while 3 as TextOrInteger
    // stays plain in the table above. TextOrInteger does not free other number forms, so 010, -1,
    // 1e3 and 0x1F are quoted under it as well. Inside single quotes an apostrophe is written
    // twice, so 'a becomes an opening quote, two apostrophes, the a and a closing quote.
    const Case cases[] = {
        {"empty", "", "''"},
        {"null word", "null", "'null'"},
        {"tilde", "~", "'~'"},
        {"boolean", "True", "'True'"},
        {"merge key", "<<", "'<<'"},
        {"YAML 1.1 value key", "=", "'='"},
        {"comment start", "#x", "'#x'"},
        {"alias", "*x", "'*x'"},
        {"anchor", "&x", "'&x'"},
        {"tag", "!x", "'!x'"},
        {"block scalar", "|", "'|'"},
        {"folded scalar", ">x", "'>x'"},
        {"directive", "%x", "'%x'"},
        {"reserved @", "@x", "'@x'"},
        {"reserved backtick", "`x", "'`x'"},
        {"flow sequence", "[a]", "'[a]'"},
        {"flow mapping", "{a", "'{a'"},
        {"comma", ",a", "',a'"},
        {"sequence entry", "- x", "'- x'"},
        {"lone dash", "-", "'-'"},
        {"lone question mark", "?", "'?'"},
        {"lone colon", ":", "':'"},
        {"ends with colon", "a:", "'a:'"},
        {"mapping inside", "a: b", "'a: b'"},
        {"comment inside", "a #b", "'a #b'"},
        {"leading space", " a", "' a'"},
        {"trailing space", "a ", "'a '"},
        {"leading quote doubles", "'a", "'''a'"},
        {"double quote first", "\"a", "'\"a'"},
        {"decimal where only text is allowed", "8080", "'8080'"},
        {"float", "1.5", "'1.5'", ScalarType::TextOrInteger},
        {"exponent", "1e3", "'1e3'", ScalarType::TextOrInteger},
        {"hex", "0x1F", "'0x1F'", ScalarType::TextOrInteger},
        {"octal-looking", "010", "'010'", ScalarType::TextOrInteger},
        {"underscored", "1_000", "'1_000'", ScalarType::TextOrInteger},
        {"signed", "-1", "'-1'", ScalarType::TextOrInteger},
        {"plus sign", "+1", "'+1'", ScalarType::TextOrInteger},
        {"infinity", ".inf", "'.inf'"},
        {"date", "2024-01-02", "'2024-01-02'"},
        {"date-time", "1999-12-31T23:59:59Z", "'1999-12-31T23:59:59Z'"},
        {"port where only text is allowed", "9000", "'9000'"},
        {"too long for a 64-bit integer", "1234567890123456789", "'1234567890123456789'", ScalarType::TextOrInteger},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as many values here differ by a single character.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(yaml_scalar(c.value, c.type), c.written);
    }
}

TEST(YamlScalar, EscapesLineBreaksAndControlCharactersInDoubleQuotes)
{
    // The expected texts hold a backslash and a letter, not the control character itself. An
    // escape names the code point and not its bytes: C2 9B is U+009B and is written as \x9B. The
    // value with NUL passes its length, 4, because a string built from the bare literal would end
    // at the NUL. Literals are split before b and a, which are hex digits and would otherwise
    // extend the \x escape.
    const Case cases[] = {
        {"line feed", "a\nprivileged: true", "\"a\\nprivileged: true\""},
        {"carriage return and tab", "a\r\tb", "\"a\\r\\tb\""},
        {"NUL and escape", std::string("a\0b\x1B", 4), "\"a\\0b\\e\""},
        {"other C0 control", "\x01", "\"\\x01\""},
        {"DEL", "\x7F", "\"\\x7F\""},
        {"quotes and backslashes inside", "\"q\" \\ \n", "\"\\\"q\\\" \\\\ \\n\""},
        {"next line U+0085",
         "a\xC2\x85"
         "b",
         "\"a\\Nb\""},
        {"line separator U+2028", "\xE2\x80\xA8", "\"\\L\""},
        {"paragraph separator U+2029", "\xE2\x80\xA9", "\"\\P\""},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a",
         "\"\\uFEFFa\""},
        {"C1 control", "\xC2\x9B", "\"\\x9B\""},
        {"apostrophes in a row (libfyaml 0.7 misreads them single-quoted)", "a: ''b", "\"a: ''b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(yaml_scalar(c.value, c.type), c.written);
    }
}

} // namespace
