/*
 * Checks the functions that turn ships, effects, missions and player state into plain lists and
 * values for drawing, scanning, picking and the console. Most tests build a few records by hand,
 * pass them to a free function and compare the result, so no loop state or assets are involved.
 * World positions are divided by 9,700 to give view units, which is why inputs are multiples of
 * that number. Several tests place a ship that must be left out between ships that must stay, so
 * that both the filtering and the order of the result are pinned.
 */
#include "orvane/frame/view_lists.hpp"

#include "orvane/flight/flight.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::frame {
namespace {

using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

// Builds a ship whose model and name follow from its id, so a test can tell from a drawn entry
// which ship it came from: id 2 gives model 32. The radius of 970 is 0.1 view units after the
// division by 9,700, and the mass of 40 is what a scanner contact must report.
NpcShip ship(std::uint32_t id, State state, Role role = Role::Trader, std::array<std::int64_t, 3> position = {}) {
    NpcShip s;
    s.id = id;
    s.state = state;
    s.role = role;
    s.position = position;
    s.model = 30 + id;
    s.name = "Lantern Finch " + std::to_string(id);
    s.forward = {0, 0, 1};
    s.up = {0, 1, 0};
    s.radius = 970;
    s.damage.mass = 40;
    return s;
}

TEST(ViewLists, ADeadShipIsDrawnButInNoOtherList) {
    std::vector<NpcShip> ships{ship(1, State::Trading, Role::Trader, {9'700, 0, 0}), ship(2, State::Dead),
                               ship(3, State::Docked), ship(4, State::Escaped), ship(5, State::Jump),
                               ship(6, State::Launch)};
    ships[0].shot = orv_core::npc::ShotMark{.code = 2, .length = 700, .seconds = 0.1};
    // The dead ship carries a shot as well, so the single beam expected below proves that the
    // ship's state is checked and not just the presence of a shot.
    ships[1].shot = orv_core::npc::ShotMark{.code = 1, .length = 5, .seconds = 0.1};
    ships[1].flash = 0.5;

    const auto drawn = system_ships(ships);
    ASSERT_EQ(drawn.size(), 3u);  // Trading, Dead, Escaped
    EXPECT_EQ(drawn[0].position, (screen::Vec3{1, 0, 0}));
    EXPECT_FALSE(drawn[0].destroyed);
    EXPECT_EQ(drawn[1].model, 32u);
    EXPECT_TRUE(drawn[1].destroyed);
    EXPECT_TRUE(drawn[1].flash);
    EXPECT_TRUE(drawn[2].destroyed);

    const auto beams = ship_beams(ships);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0].word, 700u);
    EXPECT_EQ(beams[0].colour, 2u);
    ASSERT_EQ(ship_labels(ships).size(), 1u);
    EXPECT_EQ(ship_labels(ships)[0].name, "Lantern Finch 1");
    // Of the six ships, the trading one alone is left for labels, contacts and picks. Dead and
    // escaped ships are still drawn, but as destroyed.
    EXPECT_EQ(ship_contacts(ships, {}, 2).size(), 1u);
    EXPECT_EQ(ship_picks(ships, 0).size(), 1u);
}

TEST(ViewLists, APirateFarFromThePlayerLeavesTheFrame) {
    const std::array<std::int64_t, 3> player{-5, 100, 0};
    // The limit is 2^23 = 8,388,608 words from the player on an axis. The first pirate is exactly
    // that far along x and loses its frame; the second is one word nearer, on the negative side of
    // y, and keeps frame 4. The trader is vastly farther away and keeps its frame too, so the
    // limit depends on the role.
    std::vector<NpcShip> ships{ship(1, State::Attack, Role::Pirate, {-5 + 8'388'608, 100, 0}),
                               ship(2, State::Attack, Role::Pirate, {-5, 100 - 8'388'607, 0}),
                               ship(3, State::Trading, Role::Trader, {-5, 100, 900'000'000'000})};
    const auto contacts = ship_contacts(ships, player, 4);
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].frame, std::nullopt);
    EXPECT_EQ(contacts[1].frame, 4u);
    EXPECT_EQ(contacts[2].frame, 4u);
    EXPECT_EQ(contacts[2].position, ships[2].position);
    EXPECT_EQ(contacts[2].mass, 40u);
    EXPECT_EQ(contacts[2].body, std::nullopt);
    EXPECT_FALSE(contacts[2].starport);
}

TEST(ViewLists, PickingIdsCountEveryShip) {
    std::vector<NpcShip> ships{ship(1, State::Trading), ship(2, State::Trading), ship(3, State::Docked),
                               ship(4, State::Trading)};
    const auto picks = ship_picks(ships, 5);
    ASSERT_EQ(picks.size(), 3u);
    // The id is the base plus the ship's index in the full list, not in the filtered one. With
    // base 5 the ships get 5, 6 and 8, because the docked ship at index 2 uses up 7. Numbering the
    // filtered list would make a pick select the wrong ship.
    EXPECT_EQ(picks[2].id, 8u);
    EXPECT_EQ(picks[2].radius, 0.1);
}

TEST(ViewLists, EffectsInSlotOrderThenDecoys) {
    orv_core::effects::Effects table;
    orv_core::effects::Effect effect;
    effect.model = 157;
    effect.position = {0, 19'400, 0};
    effect.forward = {0, 0, 1};
    effect.up = {0, 1, 0};
    ASSERT_TRUE(table.push(effect));
    const std::vector<orv_core::missile::Decoy> decoys{{.id = 3, .position = {9'700, 0, 0}, .radius = 10}};
    const auto effects = system_effects(&table, decoys, nullptr);
    // The table's effect comes first although the decoy is also present; a decoy brings no
    // orientation of its own and gets the identity axes.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].model, 157u);
    EXPECT_EQ(effects[0].position, (screen::Vec3{0, 2, 0}));
    EXPECT_EQ(effects[1].model, screen::kDecoyModel);
    EXPECT_EQ(effects[1].axes, screen::kIdentityAxes);
    EXPECT_FALSE(effects[1].use_scale);
    EXPECT_TRUE(system_effects(nullptr, {}, nullptr).empty());
}

TEST(ViewLists, TimeWordAndTurretAngles) {
    EXPECT_EQ(time_word(std::nullopt), 0x8000'0000u);
    EXPECT_EQ(time_word(1.0), 49'700u + 0x8000'0000u);
    // Negative time counts as zero, so it gives the same word as no time at all.
    EXPECT_EQ(time_word(-3.0), 0x8000'0000u);
    EXPECT_EQ(time_word(1e30), 0x7FFF'FFFFu);  // saturated to 64 bits, low half plus 2^31
    // Angles are signed 16-bit fractions of a turn, returned in tenths of a degree with the second
    // one negated: 16,384 / 65,536 x 3,600 = 900. The word 0xFFFF is -1, about -0.05 tenths, and
    // must come out as -1 rather than 0.
    EXPECT_EQ(turret_angles(16'384, 16'384), (std::pair{900, -900}));
    EXPECT_EQ(turret_angles(0xFFFF, 0xFFFF), (std::pair{-1, 1}));
    EXPECT_EQ(turret_angles(0x8000, 0x8000), (std::pair{-1'800, 1'800}));
}

TEST(ViewLists, WithoutALiveWorldTheListsAreEmptyAndTheConsoleShowsThePlayer) {
    flight::Flight player;
    player.loadout.general = 0x0102'0304;
    player.combat.missiles = {1, 0, 2, 0, 0, 0, 0, 0, 0, 3};
    player.hull = {10, 20};
    player.hold.assign(38, 0);
    player.hold[32] = 7;
    console::Status kept;
    kept.scanner_bits = 9;

    const console::Status status = console_status(kept, player, nullptr, {.labels = true, .nav_targetter = 1, .combat_targetter = 0});
    EXPECT_EQ(status.equipment, 0x0102'0304u);
    EXPECT_EQ(status.pylons, player.combat.missiles);
    EXPECT_EQ(status.hold_value, 7u);
    EXPECT_EQ(status.phase, 0u);         // mode code without a navigator
    EXPECT_EQ(status.switches, 4u);      // only the Labels bit: the undercarriage shows down
    EXPECT_EQ(status.mounts, 1);         // no model front
    EXPECT_EQ(status.scanner_bits, 9u);  // kept
    EXPECT_TRUE(status.hide_corner);
    EXPECT_EQ(console_status(kept, player, nullptr, {}).switches, 0u);
    // A hold of 32 slots ends at index 31, so slot 32 is missing and the value must read as 0
    // instead of being fetched past the end.
    player.hold.resize(32);
    EXPECT_EQ(console_status(kept, player, nullptr, {}).hold_value, 0u);

    screen::ViewRecord view;
    view.view = camera::ViewMode::TopTurret;
    view.turret_azimuth = 16'384;
    view.turret_elevation = 0xFFFF;
    const hud::PlayerHud hud = player_hud({}, player, view);
    EXPECT_EQ(hud.turret, (std::pair{900, 1}));
    EXPECT_EQ(hud.hull, (std::pair<std::uint16_t, std::uint16_t>{10, 20}));
    EXPECT_FALSE(hud.altitude);
    EXPECT_FALSE(hud.autopilot);
    // The record still holds the turret angles here; the view mode alone decides whether they are
    // shown.
    view.view = camera::ViewMode::Front;
    EXPECT_FALSE(player_hud({}, player, view).turret);

    // Without the DOS flight the record's speed is shown in velocity words: a record unit
    // a second is 9,700 DOS units a second, 99.93 words.
    player.velocity = {3.0, 0.0, 4.0};
    // The velocity (3, 0, 4) has length 5, and 5 x 99.93 = 499.65 rounds to 500. A speed handed in
    // explicitly, as on the next line, takes precedence over this.
    EXPECT_EQ(player_hud({}, player, view).speed, 500);
    EXPECT_EQ(player_hud({}, player, view, {.speed = 7}).speed, 7);
}

TEST(ViewLists, PassengersFillTheCabinsUpToSixteenBits) {
    flight::Flight player;
    orv_core::missions::Mission trip;
    trip.passengers = 255;
    player.missions.missions.assign(2, trip);
    store_passengers(player);
    EXPECT_EQ(player.loadout.occupied_cabins, 510u);
    player.missions.missions.assign(300, trip);  // 76,500 aboard
    store_passengers(player);
    EXPECT_EQ(player.loadout.occupied_cabins, 65'535u);
}

TEST(ViewLists, StrikeBasesTakeTheirMissionsCargoText) {
    orv_core::missions::State missions;
    const auto strike = [](std::uint32_t id, std::uint32_t system, std::uint16_t code, std::string cargo) {
        orv_core::missions::Mission m;
        m.id = id;
        m.kind = orv_core::missions::Kind::MilitaryStrike;
        m.destination = system;
        m.code = code;
        m.cargo = std::move(cargo);
        return m;
    };
    missions.missions = {strike(4, 77, orv_core::missions::kBombingCode, "the Vell Ridge depot"),
                         strike(5, 78, orv_core::missions::kBombingCode, "elsewhere"),
                         strike(6, 77, orv_core::missions::kPhotographCode, "the Ossen relay")};
    // The system selects and the mission code does not: bombing and photograph strikes both count,
    // while mission 5 is dropped because it goes to system 78. Names are paired with mission ids
    // in list order.
    EXPECT_EQ(strike_base_names(missions, 77),
              (std::vector<std::pair<std::uint32_t, std::string>>{{4, "the Vell Ridge depot"}, {6, "the Ossen relay"}}));
    EXPECT_TRUE(strike_base_names(missions, 79).empty());
}

}  // namespace
}  // namespace orvane::frame
