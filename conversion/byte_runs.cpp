#include "byte_runs.h"

#include <bit>
#include <cstdint>

// SSE2 is part of every x86-64 processor; elsewhere the byte-by-byte loops serve.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CONVERSION_HAVE_SSE2 1 // NOLINT(cppcoreguidelines-macro-usage): chooses code, not a constant
#endif

namespace conversion {

namespace {

bool is_ascii_white_space(unsigned char b) noexcept
{
    return (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20);
}

bool is_plain_word_byte(unsigned char b) noexcept
{
    return b < 0x80 && !is_ascii_white_space(b) && b != '\'' && b != '"' && b != '\\';
}

bool is_yaml_plain_byte(unsigned char b) noexcept
{
    return b >= 0x20 && b < 0x7F && b != '\'' && b != ':' && b != ' ' && b != '#';
}

bool is_line_break(unsigned char b) noexcept
{
    return b == '\n' || b == '\r';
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

constexpr std::size_t block = 16;

// Scans sixteen bytes at a time while a whole block lies inside the text; `ends` gives,
// for one block, a bit mask of the bytes that end the run. The rest goes byte by byte.
template <typename EndsMask, typename Ends>
std::size_t scan_blocks(std::string_view text, std::size_t pos, EndsMask ends_mask, Ends ends) noexcept
{
    while (pos + block <= text.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        const auto mask = static_cast<unsigned>(ends_mask(bytes));
        if (mask != 0) {
            return pos + static_cast<std::size_t>(std::countr_zero(mask));
        }
        pos += block;
    }
    return scan_bytes(text, pos, ends);
}

// Bytes of `bytes` in [low, low + span], as 0xFF lanes (unsigned compare through min).
__m128i in_range(__m128i bytes, char low, char span) noexcept
{
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(span)), shifted);
}

__m128i white_space_lanes(__m128i bytes) noexcept
{
    return _mm_or_si128(in_range(bytes, 0x09, 0x0D - 0x09), in_range(bytes, 0x1C, 0x20 - 0x1C));
}

#endif

} // namespace

std::size_t plain_word_run_end(std::string_view text, std::size_t pos) noexcept
{
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos,
        [](__m128i bytes) {
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
            // movemask takes each byte's top bit, which is also set for every non-ASCII byte.
            return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(special, white_space_lanes(bytes)), bytes));
        },
        [](unsigned char b) { return !is_plain_word_byte(b); });
#else
    return scan_bytes(text, pos, [](unsigned char b) { return !is_plain_word_byte(b); });
#endif
}

std::size_t ascii_white_space_run_end(std::string_view text, std::size_t pos) noexcept
{
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos, [](__m128i bytes) { return ~_mm_movemask_epi8(white_space_lanes(bytes)) & 0xFFFF; },
        [](unsigned char b) { return !is_ascii_white_space(b); });
#else
    return scan_bytes(text, pos, [](unsigned char b) { return !is_ascii_white_space(b); });
#endif
}

std::size_t yaml_plain_run_end(std::string_view text, std::size_t pos) noexcept
{
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos,
        [](__m128i bytes) {
            const auto equal = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
            const __m128i special = _mm_or_si128(_mm_or_si128(equal('\''), equal(':')),
                                                 _mm_or_si128(_mm_or_si128(equal(' '), equal('#')), equal('\x7F')));
            // Control characters, and through movemask's top bit every non-ASCII byte.
            return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(special, in_range(bytes, 0x00, 0x1F)), bytes));
        },
        [](unsigned char b) { return !is_yaml_plain_byte(b); });
#else
    return scan_bytes(text, pos, [](unsigned char b) { return !is_yaml_plain_byte(b); });
#endif
}

std::size_t find_line_break(std::string_view text, std::size_t pos) noexcept
{
#ifdef CONVERSION_HAVE_SSE2
    return scan_blocks(
        text, pos,
        [](__m128i bytes) {
            return _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        },
        is_line_break);
#else
    return scan_bytes(text, pos, is_line_break);
#endif
}

} // namespace conversion
