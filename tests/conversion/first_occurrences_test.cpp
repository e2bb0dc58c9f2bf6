#include "first_occurrences.h"
#include "log_options.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entry = conversion::LogOptions::Entry;

// The same map built the slow, obvious way: look every key up among those kept so far.
conversion::LargeVector<Entry> by_linear_search(const std::vector<Entry>& in_order)
{
    conversion::LargeVector<Entry> kept;
    for (const Entry& entry : in_order) {
        auto it = std::find_if(kept.begin(), kept.end(), [&](const Entry& k) { return k.first == entry.first; });
        if (it == kept.end()) {
            kept.push_back(entry);
        } else {
            it->second = entry.second;
        }
    }
    return kept;
}

// Lists shorter than, around and far beyond the table's smallest size and the distance at
// which look-ups are asked for ahead, with few keys (most entries repeat one) and with
// many (most are new); keys of one text differ in length too, from one byte to past two
// of the eight-byte words that a key is hashed in.
TEST(FirstOccurrences, AgreeWithALinearSearchForListsOfEverySize)
{
    std::mt19937 random(20261215);
    for (const std::size_t size : {0U, 1U, 2U, 3U, 15U, 16U, 17U, 33U, 100U, 5000U}) {
        for (const std::size_t keys : {1U, 4U, 1000U, 100000U}) {
            SCOPED_TRACE(testing::Message() << size << " entries, " << keys << " keys");
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < size; ++i) {
                texts.push_back(std::string(random() % 20, 'k') + std::to_string(random() % keys));
                texts.push_back("value-" + std::to_string(i));
            }
            std::vector<Entry> entries;
            for (std::size_t i = 0; i < size; ++i) {
                entries.emplace_back(texts[2 * i], texts[2 * i + 1]);
            }
            EXPECT_EQ(conversion::LogOptions(entries).entries(), by_linear_search(entries));
        }
    }
}

} // namespace
