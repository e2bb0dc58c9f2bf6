#include "text_store.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Every view the store hands out must keep reading its text for as long as the store
// lives, however many blocks, of whatever sizes, it took to hold them all: texts that fill
// a block exactly, texts that do not fit in what is left, and texts larger than any block.
TEST(TextStore, ViewsKeepTheirTextsAcrossEveryBlock)
{
    std::mt19937 random(20261218);
    conversion::TextStore store;
    std::vector<std::pair<std::string, std::string_view>> kept;
    for (int i = 0; i < 20'000; ++i) {
        const std::size_t size = i % 1'000 == 999 ? 70'000 + random() % 70'000 : random() % 300;
        std::string text(size, '\0');
        for (char& c : text) {
            c = static_cast<char>('a' + random() % 26);
        }
        const std::string_view view = store.keep(text);
        kept.emplace_back(std::move(text), view);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].second, kept[i].first) << "text " << i;
    }
}

} // namespace
