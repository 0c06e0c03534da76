/*
 * Fills commodity tables with neutral defaults and flattens them to little-endian bytes on
 * request, so a test edits the public fields first and calls bytes() last.
 */
#include "support/world/market_tables.hpp"

namespace orv_test::world {

namespace {
// The unsigned cast makes the shift independent of the sign; 0x8000 becomes the bytes 00 80 00 00.
void put(std::vector<std::uint8_t>& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
}  // namespace

MarketTables::MarketTables() {
    kind_factor.fill(0x8000);
    price_population.fill(0x8000);
    price_danger.fill(0x8000);
    supply_population.fill(0x8000);
    supply_danger.fill(0x8000);
    goods.fill({1000, 0, 100, 0});
    for (int i = 0; i < 38; ++i) names.push_back("Good " + std::to_string(i));
}

std::vector<std::uint8_t> MarketTables::bytes() const {
    std::vector<std::uint8_t> out;
    for (auto v : kind_factor) put(out, v);
    for (auto v : price_population) put(out, v);
    for (auto v : price_danger) put(out, v);
    for (auto v : supply_population) put(out, v);
    for (auto v : supply_danger) put(out, v);
    for (const auto& g : goods) {
        put(out, g.base_price);
        put(out, g.price_spread);
        put(out, g.base_availability);
        put(out, g.availability_spread);
    }
    // Names start at byte 704 (44 factors and 132 goods values of 4 bytes) with no count or
    // offsets, so the NULs alone separate them.
    for (const auto& n : names) {
        out.insert(out.end(), n.begin(), n.end());
        out.push_back(0);
    }
    return out;
}

}  // namespace orv_test::world
