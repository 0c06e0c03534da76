// The ship information page of the shipyard: the texts that describe one hull (mass,
// capacity, mountings, crew, thrust, drive, registration and the hyperspace range of each
// drive class), made from the hull's 48-byte statistics block with the DOS game's coded
// text expander, and the place and view distance of the turning model beside them. The
// screen draws the page (screen::Screen::draw_ship_view).
#pragma once

#include "orv_content/cache/asset_lookup.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane::ship_view {

// A coded text (colour, tab, position and line-end bytes kept) and where it starts.
struct TextBlock {
    std::string bytes;
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

struct Page {
    std::array<TextBlock, 4> blocks;
    std::uint32_t model = 0;
    std::int16_t distance = 0;  // the block's view-distance word (offset 12)

    friend bool operator==(const Page&, const Page&) = default;
};

inline constexpr std::size_t kDriveClasses = 7;

// The hyperspace range of drive classes 1..7 in hundredths of a light year for a hull of
// this mass and internal capacity (both signed block words); 0 for a class whose drive
// does not fit the capacity or whose range is below 3.00.
std::array<std::int32_t, kDriveClasses> drive_ranges(std::int16_t mass, std::int16_t capacity);

// The page of hull `model`; `seed` is the hull's name seed (its registration). None when
// the model's block does not lie wholly inside "base:ship/stats" or "base:text/names" is
// missing.
std::optional<Page> page(const orv_content::AssetLookup& cache, std::uint32_t model, std::uint16_t seed);

}  // namespace orvane::ship_view
