// Synthetic commodity tables built from their byte layout: five factor tables (1.15
// fixed point, 0x8000 = 1 by default), 33 goods (base price 1,000, base availability
// 100, no spreads by default) and 38 names ("Good 0" .. "Good 37").
#pragma once

#include "orv_core/world/market.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv_test::world {

struct MarketTables {
    std::array<std::int32_t, 8> kind_factor{};
    std::array<std::int32_t, 10> price_population{};
    std::array<std::int32_t, 8> price_danger{};
    std::array<std::int32_t, 10> supply_population{};
    std::array<std::int32_t, 8> supply_danger{};
    std::array<orv_core::market::Good, 33> goods{};
    std::vector<std::string> names;

    MarketTables();
    std::vector<std::uint8_t> bytes() const;
};

}  // namespace orv_test::world
