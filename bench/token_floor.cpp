#include "token_floor.h"

#include <array>

namespace bench {

namespace {

// What a byte may start: a word byte, a one-byte white space, or the lead byte of one of
// the multi-byte white-space characters (U+0085, U+00A0: C2; U+1680: E1; U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F: E2; U+3000: E3).
enum class Lead : unsigned char { Word, Space, Multi };

constexpr std::array<Lead, 256> make_leads()
{
    std::array<Lead, 256> leads{};
    for (std::size_t b = 0; b < 256; ++b) {
        if ((b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20)) {
            leads[b] = Lead::Space;
        } else if (b == 0xC2 || b == 0xE1 || b == 0xE2 || b == 0xE3) {
            leads[b] = Lead::Multi;
        } else {
            leads[b] = Lead::Word;
        }
    }
    return leads;
}

constexpr std::array<Lead, 256> leads = make_leads();

// The length of the multi-byte white-space character at p, or 0.
std::size_t multi_byte_space(const unsigned char* p, const unsigned char* end) noexcept
{
    const auto left = end - p;
    if (p[0] == 0xC2) {
        return left >= 2 && (p[1] == 0x85 || p[1] == 0xA0) ? 2 : 0;
    }
    if (left < 3) {
        return 0;
    }
    if (p[0] == 0xE1) {
        return p[1] == 0x9A && p[2] == 0x80 ? 3 : 0;
    }
    if (p[0] == 0xE3) {
        return p[1] == 0x80 && p[2] == 0x80 ? 3 : 0;
    }
    if (p[1] == 0x80) {
        return p[2] <= 0x8A && p[2] >= 0x80 ? 3 : p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF ? 3 : 0;
    }
    return p[1] == 0x81 && p[2] == 0x9F ? 3 : 0;
}

} // namespace

TokenCount split_at_white_space(std::string_view utf8) noexcept
{
    TokenCount count;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    const unsigned char* word = nullptr; // start of the current token
    while (p < end) {
        std::size_t space = 0;
        switch (leads[*p]) {
        case Lead::Word:
            break;
        case Lead::Space:
            space = 1;
            break;
        case Lead::Multi:
            space = multi_byte_space(p, end);
            break;
        }
        if (space == 0) {
            if (word == nullptr) {
                word = p;
            }
            ++p;
            continue;
        }
        if (word != nullptr) {
            ++count.tokens;
            count.bytes += static_cast<std::size_t>(p - word);
            word = nullptr;
        }
        p += space;
    }
    if (word != nullptr) {
        ++count.tokens;
        count.bytes += static_cast<std::size_t>(p - word);
    }
    return count;
}

} // namespace bench
