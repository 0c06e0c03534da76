// The rig of the map stretch tests: a player in free flight at the first star of a row.
// Special sectors k = 0..47 lie at (100 + k, 8000), one star each at its sector's centre
// (802 hundredths of a light year apart) and named by the installation's system strings
// (number k); every drive class reaches 1200 for the hull's 100 t, so a jump reaches the
// next star but not the one after, and a jump takes 3 t of fuel. The navigator knows the
// first star only, with a star "Ossa", a planet "Ebrel" and a station "Tarn Hoop".
#pragma once

#include "keys_rig.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/frame/keys/maps_state.hpp"
#include "support/navigation/live_world.hpp"
#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orv_test::keys {

inline constexpr std::uint32_t kRowY = 8000;
inline constexpr std::int32_t kReach = 1200;
inline constexpr std::uint32_t kHullMass = 100;

inline std::vector<std::uint8_t> row_galaxy() {
    world::GalaxyBlob blob;
    // One star a sector; the last special sector keeps the rest of the special stars.
    for (std::uint32_t k = 0; k < 49; ++k) blob.special_index(k, k);
    for (std::uint32_t c = 0; c < orv_core::sector::Tables::kDriveClasses; ++c)
        blob.drive(c, orv_core::sector::Drive{.range_factor = kReach * kHullMass, .fuel_saving = 0, .third = 0,
                                              .drive_word = 0});
    return blob.bytes();
}

struct MapRig {
    Rig rig;
    const std::vector<std::uint8_t> galaxy = row_galaxy();

    // With the route map (the enhanced galaxy map) or the galaxy map; `fuel` tonnes of
    // hydrogen in the hold.
    explicit MapRig(bool route_map, std::uint16_t fuel = 50) {
        if (!rig.ready()) return;
        orvane::RunState& state = s();
        state.config.enhancements.enhanced_galaxy_map = route_map;
        auto tables = orv_core::sector::Tables::from_bytes(galaxy);
        EXPECT_TRUE(tables.ok());
        if (tables.ok()) state.galaxy_tables = *tables;
        EXPECT_TRUE(state.model_viewer && state.model_viewer->galaxy);
        if (!state.model_viewer || !state.model_viewer->galaxy) return;
        state.model_viewer->galaxy->first = galaxy;  // names from this galaxy

        state.player = orvane::flight::Flight::free_flight();
        auto& stats = state.model_viewer->ship_stats;
        EXPECT_LT(state.player.ship, stats.size());
        stats.at(state.player.ship) = orv_core::ships::ShipStats{};
        stats.at(state.player.ship)->mass = static_cast<std::int16_t>(kHullMass);
        state.player.combat.drive = 3;
        state.player.hold.assign(38, 0);
        state.player.hold[19] = fuel;

        namespace nt = orv_test::navigation;
        using orvane::navigation::Kind;
        orvane::navigation::Navigator& n = state.navigator.emplace(nt::navigator_of(
            {nt::body({.kind = Kind::Star, .position = {0, 0, 0}, .radius = 40'000'000, .name = "Ossa", .slot = 100}),
             nt::body({.kind = Kind::Planet, .position = {0, 0, 90'000'000'000}, .name = "Ebrel", .slot = 101}),
             nt::body({.kind = Kind::Station, .position = {0, 0, 90'050'000'000}, .name = "Tarn Hoop",
                       .slot = 102})}));
        n.entries = {orvane::navigation::Entry{.name = name(0), .code = id(0)}};
        n.system_index = 0;
        n.galaxy_bytes = galaxy;
    }

    bool ready() const { return rig.ready(); }
    orvane::RunState& s() { return rig.state(); }
    orvane::keys::MapsState& maps() { return s().maps; }
    orvane::navigation::Navigator& nav() { return *s().navigator; }

    static std::uint32_t id(std::uint32_t k) { return (100 + k) | (kRowY << 13); }
    orv_core::sector::Position position(std::uint32_t k) const {
        return *orv_core::sector::Tables::from_bytes(galaxy)->system_position(id(k));
    }
    std::string name(std::uint32_t k) { return s().model_viewer->system_name(id(k)).value_or("?"); }
    orvane::keys::End run(const orvane::session::Frame& frame) { return rig.run(frame); }

    // Where star k shows on the open route map, as a frame point.
    std::pair<std::int32_t, std::int32_t> on_map(std::uint32_t k) {
        const auto p = position(k);
        const auto w = maps().route->project(p.x, p.y);
        return {w.x, w.y};
    }
};

// A frame with the pointer at a frame point and no button down.
inline orvane::session::Frame hover_frame(std::int32_t x, std::int32_t y) {
    orvane::session::Frame f = app::click_frame(x, y);
    f.left = false;
    return f;
}

}  // namespace orv_test::keys
