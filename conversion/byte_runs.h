#pragma once

// Finders for the runs of bytes that make up most of a command line and of the values
// written from it, used by the word reader, the continuation remover and the YAML writer.
// Each looks at sixteen bytes at a time where the processor has SSE2 (every x86-64) and at
// one byte at a time elsewhere; both give the same answer. Each returns the position of
// the first byte at or after `pos` that ends the run, or text.size(). With them,
// word_masks() gives the word reader, and yaml_marks() the YAML writer, bit masks of up
// to 64 bytes at a time, and same_text() compares short texts. They are called for every
// word and every value, most of them short, so they are defined here to be inlined.

#include "large_memory.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CONVERSION_HAVE_SSE2 1 // NOLINT(cppcoreguidelines-macro-usage): chooses code, not a constant
#endif

namespace conversion {

namespace byte_runs_detail {

inline bool is_ascii_white_space(unsigned char b) noexcept
{
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20);
}

// A word byte that needs no attention: ASCII other than white space and ' " \.
inline bool is_plain_word_byte(unsigned char b) noexcept
{
    return b < 0x80 && !is_ascii_white_space(b) && b != '\'' && b != '"' && b != '\\';
}

// Scans one byte at a time from pos for the first byte where ends(byte) holds.
template <typename Ends> std::size_t scan_bytes(std::string_view text, std::size_t pos, Ends ends) noexcept
{
    while (pos < text.size() && !ends(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    return pos;
}

#ifdef CONVERSION_HAVE_SSE2

inline constexpr std::size_t block = 16;

// The sixteen bytes of text from pos, or, where they would reach past its end, the text's
// last sixteen, of which the first `skip` come before pos. The text has a block at least.
struct Block
{
    __m128i bytes;
    std::size_t skip;
};

inline Block block_from(std::string_view text, std::size_t pos) noexcept
{
    const std::size_t at = std::min(pos, text.size() - block);
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), pos - at};
}

// Scans sixteen bytes at a time; ends_mask gives, for one block, a bit mask of the bytes
// that end the run. The last, partial block is read as the text's last sixteen bytes with
// the bits of those before pos dropped; a text shorter than a block goes byte by byte.
template <typename EndsMask, typename Ends>
std::size_t scan_blocks(std::string_view text, std::size_t pos, EndsMask ends_mask, Ends ends) noexcept
{
    for (; pos + block <= text.size(); pos += block) {
        const auto mask =
            static_cast<unsigned>(ends_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos))));
        if (mask != 0) {
            return pos + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
    if (pos >= text.size()) {
        return text.size();
    }
    if (text.size() < block) {
        return scan_bytes(text, pos, ends);
    }
    const Block last = block_from(text, pos);
    const unsigned mask = static_cast<unsigned>(ends_mask(last.bytes)) >> last.skip;
    return mask != 0 ? pos + static_cast<std::size_t>(std::countr_zero(mask)) : text.size();
}

inline __m128i equal_lanes(__m128i bytes, char c) noexcept
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

// Lanes of bytes in [low, low + span] (an unsigned compare, made with min).
inline __m128i in_range_lanes(__m128i bytes, char low, char span) noexcept
{
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(span)), shifted);
}

inline __m128i white_space_lanes(__m128i bytes) noexcept
{
    return _mm_or_si128(in_range_lanes(bytes, 0x09, 0x0D - 0x09), in_range_lanes(bytes, 0x1C, 0x20 - 0x1C));
}

inline __m128i quote_or_escape_lanes(__m128i bytes) noexcept
{
    const __m128i quotes = _mm_or_si128(equal_lanes(bytes, '\''), equal_lanes(bytes, '"'));
    return _mm_or_si128(quotes, equal_lanes(bytes, '\\'));
}

// The mask of lanes; movemask takes each byte's top bit, so or-ing the bytes themselves
// in adds every non-ASCII byte.
inline int mask_with_non_ascii(__m128i lanes, __m128i bytes) noexcept
{
    return _mm_movemask_epi8(_mm_or_si128(lanes, bytes));
}

#endif

} // namespace byte_runs_detail

// The n bytes at p, n at most eight, as one number: texts are compared and mixed eight
// bytes at a time.
inline std::uint64_t load_bytes(const char* p, std::size_t n) noexcept
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, n);
    return bytes;
}

// Whether two texts are the same. For the short texts that option names and most values
// are, a call to memcmp costs more than the comparison itself: up to 16 bytes are
// compared in two overlapping words, without a call.
inline bool same_text(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    const std::size_t size = a.size();
    if (size >= 8 && size <= 16) {
        return load_bytes(a.data(), 8) == load_bytes(b.data(), 8) &&
               load_bytes(a.data() + size - 8, 8) == load_bytes(b.data() + size - 8, 8);
    }
    if (size >= 4 && size < 8) {
        return load_bytes(a.data(), 4) == load_bytes(b.data(), 4) &&
               load_bytes(a.data() + size - 4, 4) == load_bytes(b.data() + size - 4, 4);
    }
    return a == b;
}

// The end of a run of word bytes that need no attention: ASCII other than the white-space
// characters (0x09-0x0D, 0x1C-0x20) and the quote and escape characters ' " \.
inline std::size_t plain_word_run_end(std::string_view text, std::size_t pos) noexcept
{
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
    const auto ends = [](unsigned char b) { return !is_plain_word_byte(b); };
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos,
        [](__m128i bytes) {
            return mask_with_non_ascii(_mm_or_si128(quote_or_escape_lanes(bytes), white_space_lanes(bytes)), bytes);
        },
        ends);
#else
    return scan_bytes(text, pos, ends);
#endif
}

// What the word reader needs to know of the 64 bytes of a text from `start`, as bit masks
// (bit i for the byte at start + i): which are ASCII white space, and which are plain word
// bytes (those plain_word_run_end passes over). Bytes past the text's end count as white
// space. With these, most words and the white space between them are found by counting
// bits, without looking at their bytes again.
struct WordMasks
{
    static constexpr std::size_t size = 64;

    std::size_t start = 0;
    std::uint64_t white_space = 0;
    std::uint64_t plain = 0;
};

inline WordMasks word_masks(std::string_view text, std::size_t start) noexcept
{
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
    WordMasks masks{start};
    const std::size_t left = start < text.size() ? text.size() - start : 0;
    if (left != 0) {
        prefetch_ahead(text, start);
    }
#ifdef CONVERSION_HAVE_SSE2
    if (text.size() >= block) {
        // Sixteen bytes at a time; a block that would reach past the text's end is read as
        // the text's last sixteen bytes, with the bits of those before it dropped.
        for (std::size_t lane = 0; lane < WordMasks::size && lane < left; lane += block) {
            const Block from = block_from(text, start + lane);
            const __m128i space = white_space_lanes(from.bytes);
            const auto space_bits = static_cast<unsigned>(_mm_movemask_epi8(space)) >> from.skip;
            const auto other_bits = static_cast<unsigned>(mask_with_non_ascii(
                                        _mm_or_si128(space, quote_or_escape_lanes(from.bytes)), from.bytes)) >>
                                    from.skip;
            masks.white_space |= std::uint64_t{space_bits} << lane;
            masks.plain |= std::uint64_t{~other_bits & 0xFFFFU} << lane;
        }
    } else
#endif
    {
        for (std::size_t i = 0; i < std::min(left, WordMasks::size); ++i) {
            const auto b = static_cast<unsigned char>(text[start + i]);
            masks.white_space |= std::uint64_t{is_ascii_white_space(b) ? 1U : 0U} << i;
            masks.plain |= std::uint64_t{is_plain_word_byte(b) ? 1U : 0U} << i;
        }
    }
    // The bytes past the end.
    if (left < WordMasks::size) {
        const std::uint64_t inside = (std::uint64_t{1} << left) - 1;
        masks.white_space = (masks.white_space & inside) | ~inside;
        masks.plain &= inside;
    }
    return masks;
}

// The end of a run of bytes that cannot change how a YAML value is quoted: ASCII other
// than control characters, DEL, and ' : space #.
inline std::size_t yaml_plain_run_end(std::string_view text, std::size_t pos) noexcept
{
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
    const auto ends = [](unsigned char b) {
        return b < 0x20 || b >= 0x7F || b == '\'' || b == ':' || b == ' ' || b == '#';
    };
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos,
        [](__m128i bytes) {
            const __m128i marks = _mm_or_si128(equal_lanes(bytes, '\''), equal_lanes(bytes, ':'));
            const __m128i spaces = _mm_or_si128(equal_lanes(bytes, ' '), equal_lanes(bytes, '#'));
            const __m128i controls = _mm_or_si128(in_range_lanes(bytes, 0x00, 0x1F), equal_lanes(bytes, '\x7F'));
            return mask_with_non_ascii(_mm_or_si128(_mm_or_si128(marks, spaces), controls), bytes);
        },
        ends);
#else
    return scan_bytes(text, pos, ends);
#endif
}

// Whether every byte of text is printable ASCII other than the space and the apostrophe.
// Such a value, as most are, needs no escapes and no doubled apostrophes, and can hold
// neither ": " nor " #"; only its first and last bytes and its whole text decide whether it
// can stay plain. A text shorter than a block is read in two overlapping loads of the
// widest size that fits (below four bytes, its first, middle and last byte), repeated to
// fill the block, so that no byte outside it is read.
inline bool is_quiet_yaml_text(std::string_view text) noexcept
{
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
#ifdef CONVERSION_HAVE_SSE2
    const auto quiet = [](__m128i bytes) {
        const int printable = _mm_movemask_epi8(in_range_lanes(bytes, 0x21, 0x7E - 0x21));
        const int apostrophes = _mm_movemask_epi8(equal_lanes(bytes, '\''));
        return (printable & ~apostrophes) == 0xFFFF;
    };
    const std::size_t size = text.size();
    const char* const data = text.data();
    const auto load = [](const char* p, auto bytes) {
        decltype(bytes) value = 0;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    if (size >= block) {
        for (std::size_t pos = 0; pos < size; pos += block) {
            if (!quiet(block_from(text, pos).bytes)) {
                return false;
            }
        }
        return true;
    }
    if (size >= 8) {
        const auto low = static_cast<long long>(load(data, std::uint64_t{}));
        const auto high = static_cast<long long>(load(data + size - 8, std::uint64_t{}));
        return quiet(_mm_set_epi64x(high, low));
    }
    if (size >= 4) {
        const auto low = static_cast<int>(load(data, std::uint32_t{}));
        const auto high = static_cast<int>(load(data + size - 4, std::uint32_t{}));
        return quiet(_mm_set_epi32(high, low, high, low));
    }
    if (size == 0) {
        return true;
    }
    const auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(data[i])}; };
    const std::uint32_t last = byte(size - 1);
    return quiet(_mm_set1_epi32(static_cast<int>(byte(0) | byte(size / 2) << 8U | last << 16U | last << 24U)));
#else
    return std::ranges::all_of(text, [](char c) { return c > ' ' && c < '\x7F' && c != '\''; });
#endif
}

// Where the bytes that decide a YAML value's quoting stand in a value of 16 to 64 bytes, as
// bit masks (bit i for byte i): ':', ' ', '#', '\'', and `other` for every byte that is
// not printable ASCII (control characters, DEL and every byte of a non-ASCII character).
struct YamlMarks
{
    static constexpr std::size_t min_size = 16;
    static constexpr std::size_t max_size = 64;

    std::uint64_t colon = 0;
    std::uint64_t space = 0;
    std::uint64_t hash = 0;
    std::uint64_t apostrophe = 0;
    std::uint64_t other = 0;
};

// text.size() must lie within [YamlMarks::min_size, YamlMarks::max_size].
inline YamlMarks yaml_marks(std::string_view text) noexcept
{
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
    YamlMarks marks;
#ifdef CONVERSION_HAVE_SSE2
    // Sixteen bytes at a time; the last, partial block is read as the text's last sixteen
    // bytes, with the bits of those already seen dropped.
    for (std::size_t lane = 0; lane < text.size(); lane += block) {
        const Block from = block_from(text, lane);
        const __m128i bytes = from.bytes;
        const auto place = [lane, skip = from.skip](int mask) {
            return std::uint64_t{static_cast<std::uint16_t>(mask)} >> skip << lane;
        };
        marks.colon |= place(_mm_movemask_epi8(equal_lanes(bytes, ':')));
        marks.space |= place(_mm_movemask_epi8(equal_lanes(bytes, ' ')));
        marks.hash |= place(_mm_movemask_epi8(equal_lanes(bytes, '#')));
        marks.apostrophe |= place(_mm_movemask_epi8(equal_lanes(bytes, '\'')));
        const __m128i controls = _mm_or_si128(in_range_lanes(bytes, 0x00, 0x1F), equal_lanes(bytes, '\x7F'));
        marks.other |= place(mask_with_non_ascii(controls, bytes));
    }
#else
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto mark = [i](bool is) { return std::uint64_t{is ? 1U : 0U} << i; };
        marks.colon |= mark(b == ':');
        marks.space |= mark(b == ' ');
        marks.hash |= mark(b == '#');
        marks.apostrophe |= mark(b == '\'');
        marks.other |= mark(b < 0x20 || b >= 0x7F);
    }
#endif
    return marks;
}

// The first line feed or carriage return.
inline std::size_t find_line_break(std::string_view text, std::size_t pos) noexcept
{
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
    const auto ends = [](unsigned char b) { return b == '\n' || b == '\r'; };
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos,
        [](__m128i bytes) {
            return _mm_movemask_epi8(_mm_or_si128(equal_lanes(bytes, '\n'), equal_lanes(bytes, '\r')));
        },
        ends);
#else
    return scan_bytes(text, pos, ends);
#endif
}

// Moves the bytes from `in` up to the next line break or the end of data[0, size) down to
// `out` (out <= in), and advances both past them; returns the position of the line break
// in the source, or size. For the continuation remover, which shifts every line after the
// first continuation: a block of sixteen bytes is copied whole whenever its lanes past the
// line break fall into the gap between out and in, where nothing is left to read.
inline std::size_t move_to_line_break(char* data, std::size_t size, std::size_t& out, std::size_t& in) noexcept
{
#ifdef CONVERSION_HAVE_SSE2
    using namespace byte_runs_detail; // NOLINT(google-build-using-namespace): this file's own helpers
    while (in + block <= size) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + in));
        const auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(equal_lanes(bytes, '\n'), equal_lanes(bytes, '\r'))));
        const std::size_t length = mask != 0 ? static_cast<std::size_t>(std::countr_zero(mask)) : block;
        if (out + block <= in + length) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + out), bytes);
        } else {
            std::memmove(data + out, data + in, length);
        }
        out += length;
        in += length;
        if (mask != 0) {
            return in;
        }
    }
#endif
    const std::size_t line_break = find_line_break(std::string_view(data, size), in);
    std::memmove(data + out, data + in, line_break - in);
    out += line_break - in;
    in = line_break;
    return line_break;
}

} // namespace conversion
