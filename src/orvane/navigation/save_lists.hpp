// The canonical order of the navigator's keyed collections in a save. The live navigator
// keeps its per-station state in hash maps, whose iteration order differs from run to
// run; a save writes each map as a list stably sorted by its key, so that the same state
// always gives the same file, and reads the list back into a map in list order, a later
// element replacing an earlier one of the same key.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace orvane::navigation {

// A station of the galaxy: its system's code, then its body index in that system. Keys
// compare as unsigned numbers, the system code first.
struct StationKey {
    std::uint32_t code = 0;
    std::uint64_t station = 0;
    friend auto operator<=>(const StationKey&, const StationKey&) = default;
};

struct StationKeyHash {
    std::size_t operator()(const StationKey& k) const {
        return std::hash<std::uint64_t>{}(k.station * 0x9E3779B97F4A7C15ull ^ k.code);
    }
};

// Every entry of `map` as a (key, value) element, the value copied, sorted by key.
template <class Map>
std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> canonical_list(const Map& map) {
    std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> list(map.begin(), map.end());
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

// A new map from a list in list order; of two elements with one key the later stays.
template <class Map, class List>
Map map_from_list(const List& list) {
    Map map;
    for (const auto& [key, value] : list) map.insert_or_assign(key, value);
    return map;
}

}  // namespace orvane::navigation
