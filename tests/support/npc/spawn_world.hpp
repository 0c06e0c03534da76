// A small world for the spawners: two special sectors of three stars each beside the
// home system (sector 100, 8000, star 0), every hyperdrive class with a long range,
// system records for the six stars (one of them too poor to be a route's end), a fake
// hull-data callable and a description source with gaps, and a row of anchors.
#pragma once

#include "orv_core/npc/spawn.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"

#include <cstdint>
#include <set>
#include <vector>

namespace orv_test::npc {

// Sector (100, 8000), star i; sector (101, 8000) is star i + 3 of the tables.
constexpr std::uint32_t system_id(std::uint32_t sector_x, std::uint32_t star) {
    return sector_x | (8000u << 13) | (star << 26);
}
inline constexpr std::uint32_t kHomeSystem = system_id(100, 0);
inline constexpr std::uint32_t kPoorSystem = system_id(101, 2);  // population 2

class SpawnWorld {
public:
    // The home record: pirate level 3, police 1, trade level 200, class word 2 << 6, tech 7.
    SpawnWorld();
    SpawnWorld(const SpawnWorld&) = delete;
    SpawnWorld& operator=(const SpawnWorld&) = delete;

    const orv_core::sector::Tables& sectors() const { return sectors_; }
    const orv_core::galaxy::Tables& galaxy() const { return galaxy_; }
    // The bytes the two tables were read from.
    const std::vector<std::uint8_t>& galaxy_bytes() const { return galaxy_bytes_; }
    const std::vector<std::uint8_t>& system_bytes() const { return system_bytes_; }

    // A context of `stations` stations over the fake hulls, parking at `places`.
    orv_core::spawn::Context context(std::uint32_t stations, std::vector<std::uint32_t> places = {}) const;

private:
    std::vector<std::uint8_t> galaxy_bytes_;
    std::vector<std::uint8_t> system_bytes_;
    orv_core::sector::Tables sectors_;
    orv_core::galaxy::Tables galaxy_;
};

// Hull data for every model but those in `missing`: mass 100, capacity 60, two
// mountings, drive classes 3 and 5.
orv_core::spawn::HullSource fake_hulls(std::set<std::uint32_t> missing = {});
// ship_spec() of the model, named "Hull <model>", for every model but those in `missing`.
orv_core::npc::SpecSource fake_specs(std::set<std::uint32_t> missing = {});

// Two stations (body indices 4 and 5, radius 1,000,000) on the x axis at 10,000,000 and
// 40,000,000 and a parking planet (radius 6,000,000) at z 200,000,000.
std::vector<orv_core::npc::Anchor> anchors();

}  // namespace orv_test::npc
