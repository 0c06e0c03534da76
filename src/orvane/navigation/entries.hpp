// Star-map entries: the star systems the navigator knows (the hand-made systems of the
// special-system block, four test systems, and systems around a point or chosen on the
// map), each made from the galaxy and system tables of the content cache on demand; the
// neighbour search and its order; and the distance and range texts of the maps and the HUD.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/navigation/entry.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv_core::galaxy {
class Tables;
}

namespace orvane::navigation {

using Triple64 = std::array<std::int64_t, 3>;

struct Neighbour {
    std::uint32_t code = 0;
    orv_core::sector::Position position;
    std::int32_t distance = 0;  // hundredths of a light year
    std::uint16_t star_word = 0;

    friend bool operator==(const Neighbour&, const Neighbour&) = default;
};

// The hand-made systems of the special-system block, then "Test-1" .. "Test-4".
orv_core::Result<std::vector<Entry>> galaxy(const orv_content::AssetLookup& cache);
// The base list plus every neighbour of `code` within `radius` hundredths of a light year
// not yet in it, in neighbour order. The base list alone when the galaxy tables do not
// know `code`, and the list so far without system strings.
orv_core::Result<std::vector<Entry>> galaxy_around(const orv_content::AssetLookup& cache, std::uint32_t code,
                                                   std::int32_t radius);
// The stars within `radius` of `position` (the system `code` itself left out), nearest
// first, equal distances by code; a radius of 0 or less gives none.
std::vector<Neighbour> neighbours_within(std::uint32_t code, const orv_core::sector::Position& position,
                                         std::int32_t radius, const orv_core::sector::Tables& sectors);

orv_core::Result<Entry> system_entry(std::uint32_t code, const orv_core::sector::Position& position,
                                     std::uint16_t star_word, const orv_core::sector::Tables& sectors,
                                     const orv_core::galaxy::Tables& systems, const orv_core::sector::Strings& strings);
orv_core::Result<Entry> map_entry(const orv_content::AssetLookup& cache, std::uint32_t code,
                                  const orv_core::sector::Position& position, std::uint16_t star_word);
// The entry of a generated star named by its identifier alone.
orv_core::Result<Entry> generated_entry(const orv_content::AssetLookup& cache, std::uint32_t code);

// Bits 6..15 of a system's class word: the index of its fines.
std::uint32_t allegiance_of(const orv_core::galaxy::Tables& systems, std::uint32_t code);
// (allegiance, tech level) of a system; (0, 0) without valid system tables.
std::pair<std::uint32_t, std::uint32_t> allegiance_and_tech(const orv_content::AssetLookup& cache, std::uint32_t code);

// "0.05 AU", "1 Mm", "1000.0 km".
std::string describe(double millimetres);
double distance(const Triple64& a, const Triple64& b);
// Hundredths of a light year as "{}.{:02} {unit}".
std::string light_years(std::int64_t hundredths, std::string_view unit);
// "12.34 LY".
std::string range_text(std::int32_t hundredths);
// The HUD's range of a target, from the soft-float distance between the two points.
std::string range_label(const Triple64& from, const Triple64& to);

}  // namespace orvane::navigation
