// One fight from a shared generator: a Pirate and a Trader are built, the Pirate's laser
// fires and hits, the hit and the kill fill the effects table, seven game seconds of
// ticks throw and sweep sparks, the player's first shot in a station's zone is an
// offence, and everything goes to its saved form and back. A digest of the saved texts
// and of the generator's final state guards against silent changes.
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/laser.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/npc/npc.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace orv_core::npc {
namespace {

constexpr std::uint32_t kFrame = 994;  // game-clock units in 20 ms

TEST(NpcScenario, PirateDowningATrader) {
    RandomState rng{0x1234ABCE, 0x0BADF00D};
    const ships::ShipSpec spec = orv_test::npc::ship_spec();

    std::vector<NpcShip> ships;
    ships.push_back(NpcShip::create(spec, Role::Pirate, {0, 0, 0}, {0, 0, 0}, rng));
    ships.push_back(NpcShip::create(spec, Role::Trader, {0, 0, 20000}, {0, 0, 20000}, rng));
    ships[0].id = 0;
    ships[1].id = 1;
    ships[1].velocity = {effects::kVelocityUnit * 40, 0, 0};
    NpcShip& pirate = ships[0];
    NpcShip& trader = ships[1];
    ASSERT_EQ(pirate.laser, 0x88);
    ASSERT_EQ(trader.laser, std::nullopt);

    // The Pirate fires along its nose and hits the Trader's cube.
    const auto fired = laser::fire(*pirate.laser, pirate.guns, kFrame);
    ASSERT_TRUE(std::holds_alternative<laser::Shot>(fired));
    const laser::Shot shot = std::get<laser::Shot>(fired);
    EXPECT_EQ(shot.power, 50u);
    EXPECT_EQ(laser::fire(*pirate.laser, pirate.guns, kFrame), (std::variant<laser::Shot, laser::Refusal>{laser::Refusal::Refire}));
    const laser::Target targets[] = {{trader.id, trader.position, trader.radius}};
    const auto hit = laser::hit(pirate.position, pirate.forward, targets);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, 1u);
    EXPECT_EQ(hit->distance, 18800);
    EXPECT_EQ(hit->point, (laser::Triple64{0, 0, 18800}));
    pirate.shot = ShotMark::of(*pirate.laser, hit->distance);
    EXPECT_EQ(pirate.shot->length, 146);

    effects::Effects table = effects::Effects::create();
    table.speed = 45000;  // the player is fast: thrown sparks keep their velocity
    EXPECT_EQ(table.push(effects::hit(hit->point, trader.velocity, table.speed, rng)), 114u);

    // The kill: the Trader's explosion goes in as a burst.
    trader.damage.hull = 0;
    trader.state = State::Dead;
    const auto blast = effects::explosion(trader.position, trader.velocity, trader.cargo, trader.axes(), rng);
    ASSERT_EQ(blast.size(), 4u);  // the flash and three canisters
    EXPECT_EQ(table.push_burst(blast), 113u);
    EXPECT_EQ(table.to_vec().size(), 1 + blast.size());

    // Seven game seconds of frames.
    std::size_t thrown = 0;
    bool flash_seen_late = false;
    for (int frame = 0; frame < 351; ++frame) {  // a little over 7 x 49,710 units
        thrown += table.tick(kFrame, {0, 0, 0}, rng).size();
        if (frame == 200) flash_seen_late = table.slot(113) && table.slot(113)->kind == effects::Kind::Explosion;
    }
    EXPECT_EQ(table.clock(), 351u * kFrame);
    EXPECT_GT(thrown, 0u);
    EXPECT_TRUE(flash_seen_late);
    std::uint32_t live_sparks = 0;
    for (const effects::Effect& e : table.to_vec()) {
        EXPECT_NE(e.kind, effects::Kind::Explosion);  // the flash lasts about 5.3 s
        if (e.kind == effects::Kind::Debris) { EXPECT_EQ(e.countdown, -1); }
        if (e.kind == effects::Kind::Hit) ++live_sparks;
    }
    EXPECT_EQ(table.hits(), live_sparks);

    // The player's first shot in the station's zone is an offence, once.
    Legal legal;
    const auto notice = legal.player_fired(true, 4);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->fine, 600u);
    EXPECT_EQ(legal.player_fired(true, 4), std::nullopt);
    EXPECT_EQ(legal.offences, 1u);
    Career career;
    career.ostrel = trader.rating;
    EXPECT_EQ(career.award_federal(16), (RankChange{0, 2}));

    // Saved forms and back.
    json::Writer ship_text;
    write_list(ship_text, ships);
    const auto ships_back = json::read_document<std::vector<NpcShip>>(*ship_text.document(), &read_list);
    ASSERT_TRUE(ships_back) << ships_back.error().text;
    EXPECT_EQ(*ships_back, ships);

    json::Writer effect_text;
    const auto saved = table.to_vec();
    effects::write_list(effect_text, saved);
    const auto effects_back = json::read_document<std::vector<effects::Effect>>(*effect_text.document(), &effects::read_list);
    ASSERT_TRUE(effects_back) << effects_back.error().text;
    EXPECT_EQ(*effects_back, saved);
    EXPECT_TRUE(effects::validate_saved(*effects_back));
    EXPECT_EQ(effects::Effects::from_saved(*effects_back).to_vec(), saved);

    json::Writer legal_text;
    legal.write_json(legal_text);
    EXPECT_EQ(*json::read_document<Legal>(*legal_text.document(), &Legal::read_json), legal);
    json::Writer career_text;
    career.write_json(career_text);
    EXPECT_EQ(*json::read_document<Career>(*career_text.document(), &Career::read_json), career);

    const std::string all = *ship_text.document() + *effect_text.document() + *legal_text.document() +
                            *career_text.document() + format("{} {}\n", rng.a, rng.b);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
    EXPECT_EQ(sha256::hex(sha256::digest(bytes)), "893bceb41d0464d7ee9ac1e5583ca93479e3f5dfceade807bfef7c8811d1cf7e");
}

}  // namespace
}  // namespace orv_core::npc
