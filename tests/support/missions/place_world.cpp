/*
 * Builds a tiny galaxy from two synthetic byte blobs and parses them into the sector and galaxy
 * tables a place board reads. The object keeps both blobs beside the tables. Each call for a place
 * makes a fresh description of the home system over those tables, so a test can alter its market
 * without affecting the next.
 */
#include "support/missions/place_world.hpp"

#include "support/world/galaxy_blob.hpp"
#include "support/world/system_block.hpp"

namespace orv_test::missions {
namespace {

std::vector<std::uint8_t> galaxy_blob() {
    world::GalaxyBlob g;
    g.fill_density(40);  // 40 << 8 = 10,240: ten stars
    return g.bytes();
}

std::vector<std::uint8_t> system_block() {
    world::SystemBlock b(329);
    // The eight default records give unlisted systems population 5; the two listed records below
    // carry their own values.
    for (std::uint32_t r = 0; r < 8; ++r) b.default_record(r).population = 5;
    auto& home = b.record(0);
    home.id = kBoardHome;
    home.population = 6;
    home.danger = 2;
    // 2 << 6 is 128: the value 2 placed from bit 6 upwards.
    home.class_word = 2 << 6;
    auto& poor = b.record(1);
    poor.id = kBoardPoorSystem;
    poor.population = 2;
    return b.bytes();
}

}  // namespace

// Members are initialised in declaration order, so the bytes exist before the tables are made from
// them. The dereferences rely on both blobs parsing.
PlaceWorld::PlaceWorld()
    : galaxy_bytes_(galaxy_blob()),
      system_bytes_(system_block()),
      sectors_(*orv_core::sector::Tables::from_bytes(galaxy_bytes_)),
      galaxy_(*orv_core::galaxy::Tables::from_bytes(system_bytes_)) {}

orv_core::bbs::Place PlaceWorld::place() const {
    orv_core::bbs::Place p{.commodities = {},
                           .market = {},
                           .excluded = {},
                           .galaxy = galaxy_,
                           .sectors = sectors_,
                           .system = kBoardHome,
                           .population = 6,
                           .danger = 2,
                           .allegiance = 2,
                           .day = kBoardToday,
                           .seed = 0x00C0FFEE,
                           .first_count = 2,
                           .second_count = 3,
                           .third_count = 4};
    // The loop must come first, since goods 4 and 9 are then overwritten with an availability of
    // 0.
    for (auto& e : p.market) e = {.availability = 100, .price = 500};
    p.market[4] = {.availability = 0, .price = 300};
    p.market[9] = {.availability = 0, .price = 2'000'000'000};
    return p;
}

}  // namespace orv_test::missions
