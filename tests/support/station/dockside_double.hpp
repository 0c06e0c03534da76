// A stand-in for the navigator behind the station commerce's dockside seam: every answer
// a field the test sets, the market and the station offers kept so that a trade or a
// purchase changes them in place, and a count of the market look-ups.
#pragma once

#include "orvane/navigation/navigator.hpp"
#include "orvane/station/dockside.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::station {

class DocksideDouble final : public orvane::station::Dockside {
public:
    // Docked at body 3 of a system where nothing is illegal, with the synthetic market
    // tables, a market of 100 t at 1,000 tenths of every good, a hull capacity of 20 t,
    // no new-game state, tech level 100, clock and start clock 0 and no station offers.
    DocksideDouble();

    std::optional<std::size_t> docked_at = 3;
    orv_core::Result<orvane::station::Legality> legality = orvane::station::Legality{};
    std::vector<std::uint8_t> tables;
    orv_core::market::Market live;
    std::optional<std::string> market_error;   // the market look-up fails with this
    std::int32_t hull_capacity = 20;           // every hull
    std::optional<orvane::navigation::NewGameState> new_game;
    std::optional<std::uint32_t> tech = 100;
    double now = 0;
    double start = 0;
    std::optional<orvane::navigation::StationOffers> offers;  // none: "no station offers"
    std::map<std::uint32_t, std::uint8_t> drives;             // hull drive codes by model; 0 elsewhere
    orv_core::npc::Legal record;
    std::uint32_t system_allegiance = 2;
    std::vector<std::size_t> markets_asked;  // the station of each market look-up

    std::optional<std::size_t> docked() const override { return docked_at; }
    orv_core::Result<orvane::station::Legality> conditions(const orv_content::AssetLookup&) const override {
        return legality;
    }
    std::span<const std::uint8_t> market_bytes() const override { return tables; }
    orv_core::Result<orv_core::market::Market*> market(const orv_content::AssetLookup&, std::size_t station) override;
    std::int32_t hold(const orv_content::AssetLookup&, std::uint32_t) const override { return hull_capacity; }
    std::optional<std::uint8_t> unbought_start() const override;
    void mark_bought() override;
    std::optional<std::uint32_t> tech_level(const orv_content::AssetLookup&) const override { return tech; }
    double clock() const override { return now; }
    double start_clock() const override { return start; }
    orv_core::Result<orvane::navigation::StationOffers*> station_offers(const orv_content::AssetLookup&,
                                                                         std::size_t) override;
    std::uint8_t hull_drive(const orv_content::AssetLookup&, std::uint32_t model) const override;
    orv_core::npc::Legal& legal() override { return record; }
    std::uint32_t allegiance() const override { return system_allegiance; }
};

// A new-game state of start type `type`, no hull bought.
orvane::navigation::NewGameState new_game(std::uint8_t type);

}  // namespace orv_test::station
