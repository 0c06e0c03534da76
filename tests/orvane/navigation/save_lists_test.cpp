/*
 * Checks the turning of unordered maps into sorted lists for saving, and back. An unordered map
 * has no fixed order, so canonical_list sorts by key and equal maps give equal lists however they
 * were filled. map_from_list goes the other way and lets a later duplicate replace an earlier one.
 */
#include "orvane/navigation/save_lists.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using orvane::navigation::canonical_list;
using orvane::navigation::map_from_list;
using orvane::navigation::StationKey;
using orvane::navigation::StationKeyHash;
using Offers = std::unordered_map<StationKey, std::string, StationKeyHash>;

// Fills the map in the given order before listing it. Note that emplace keeps the first value of a
// repeated key, the opposite of map_from_list.
std::vector<std::pair<StationKey, std::string>> list_of(const std::vector<std::pair<StationKey, std::string>>& order) {
    Offers map;
    for (const auto& [k, v] : order) map.emplace(k, v);
    return canonical_list(map);
}

TEST(NavigatorSaveLists, StationKeysSortBySystemThenStation) {
    // Stations 2 and 10 show that keys sort as numbers; sorted as text, 10 would come first.
    const auto list = list_of({{{5, 2}, "a"}, {{5, 10}, "b"}, {{3, 7}, "c"}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, (StationKey{3, 7}));
    EXPECT_EQ(list[1].first, (StationKey{5, 2}));
    EXPECT_EQ(list[2].first, (StationKey{5, 10}));
    // Unsigned: the top system code and a station past 2^63 sort last.
    const auto high = list_of({{{0xFFFFFFFF, 0}, "x"}, {{1, 1ull << 63}, "y"}, {{1, 0}, "z"}});
    EXPECT_EQ(high[0].second, "z");
    EXPECT_EQ(high[1].second, "y");
    EXPECT_EQ(high[2].second, "x");
}

TEST(NavigatorSaveLists, FillOrderDoesNotChangeTheList) {
    std::vector<std::pair<StationKey, std::string>> entries;
    // The 200 keys are all different, since 11 and 53 share no factor and a pair repeats only
    // after 583 steps. That matters: with a repeat, emplace would keep another value once the
    // order is reversed.
    for (std::uint32_t i = 0; i < 200; ++i) entries.push_back({{(i * 37) % 11, (i * 101) % 53}, std::to_string(i)});
    const auto forward = list_of(entries);
    std::reverse(entries.begin(), entries.end());
    EXPECT_EQ(list_of(entries), forward);
    std::map<std::uint64_t, int> traffic{{9, 1}, {2, 2}, {40, 3}};
    const auto ports = canonical_list(std::unordered_map<std::uint64_t, int>(traffic.begin(), traffic.end()));
    EXPECT_EQ(ports, (std::vector<std::pair<std::uint64_t, int>>{{2, 2}, {9, 1}, {40, 3}}));
}

TEST(NavigatorSaveLists, BackToAMapTheLaterElementWins) {
    const std::vector<std::pair<StationKey, std::string>> list = {{{5, 2}, "first"}, {{3, 7}, "c"}, {{5, 2}, "later"}};
    const auto map = map_from_list<Offers>(list);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at({5, 2}), "later");
    // Saving, loading and saving again must give the same list as saving once.
    EXPECT_EQ(canonical_list(map_from_list<Offers>(canonical_list(map))), canonical_list(map));
}

}  // namespace
