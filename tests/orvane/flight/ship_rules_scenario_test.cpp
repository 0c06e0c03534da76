// A flight of the ship rules end to end on one record: seconds of flight, the front laser
// until the tank runs dry, refuelling, hits that strike systems, a mis-jump and a
// jettison, each step leaving a record that validates and saves exactly; then the combat
// computer over twenty ships. A digest of the final record and texts guards regressions.
#include "orvane/combat/beam.hpp"
#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/flight/flight.hpp"

#include "orv_core/base/sha256.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

namespace orvane::flight {
namespace {

using orv_test::player::from_json;
using orv_test::player::json_text;

// The record validates, reads back equal (its unsaved words aside) and writes the same text.
void expect_saves(const Flight& f, const std::string& step) {
    ASSERT_TRUE(f.validate().ok()) << step << ": " << f.validate().error().text;
    const std::string text = json_text(f);
    auto back = from_json<Flight>(text);
    ASSERT_TRUE(back.ok()) << step << ": " << back.error().text;
    back->random = f.random;
    EXPECT_EQ(*back, f) << step;
    EXPECT_EQ(json_text(*back), text) << step;
}

TEST(ShipRulesScenario, AFlightOfTheRules) {
    const auto stats = orv_test::player::hull(12000, -3000, 50, {0x0010'0200u, 0x0000'FE00u, 0, 0});
    Flight f = orv_test::player::fitted({
        .cargo = {{4, 3}, {30, 0}},
        .general = (1u << 0) | (1u << 1) | (1u << 23) | (1u << 28) | (1u << 31),
        .shield_generators = 2,
        .drive = 3,
        .energy = 0x20000000,
    });
    f.system_flight = true;
    f.combat.lasers[0] = 0x08;
    std::string log;
    expect_saves(f, "start");

    // Two minutes of flight with the thrusters working.
    const std::uint32_t thrust = thrust_sum(1000, -500, 2000);
    for (int second = 0; second < 120; ++second) {
        const PlayerEvents out = f.player_events(1, 0, stats, thrust);
        for (const auto& e : out.events) log += e.message() + "\n";
        if (out.fuel_warning) log += "warning\n";
    }
    expect_saves(f, "120 seconds");

    // The front laser until the tank is dry; with no fuel in the hold the warning comes once.
    f.combat.energy = 50'000;
    int shots = 0, warnings = 0;
    for (int i = 0; i < 2000 && warnings == 0; ++i) {
        f.combat.refire = 0;
        f.combat.heat = 0;
        const std::uint32_t before = f.combat.energy;
        const auto fired = f.combat.fire(0, 994);
        const auto* shot = std::get_if<orv_core::laser::Shot>(&fired);
        ASSERT_NE(shot, nullptr) << "shot " << shots;
        ++shots;
        if (f.charge_shot(before, shot->drain)) ++warnings;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(f.charge_shot(0, 1)) << "one warning per emptying";
    log += "shots " + std::to_string(shots) + "\n";
    expect_saves(f, "dry");

    f.hold[19] = 2;
    EXPECT_EQ(f.refuel_from_hold(), Refuel::Moved);
    expect_saves(f, "refuel");

    for (std::uint32_t amount : {40u, 90u, 150u, 30u})
        log += std::to_string(f.take_damage_with_systems(amount, 50)) + "\n";
    expect_saves(f, "hits");

    f.misjump_drive();
    EXPECT_EQ(f.combat.drive, 1);
    expect_saves(f, "mis-jump");
    EXPECT_TRUE(f.jettison(4));
    expect_saves(f, "jettison");

    const combat::Beam beam = combat::beam(f, stats, 0, 0);
    log += std::to_string(std::llround(beam.origin[2] * 1e6)) + "\n";

    // Twenty ships round the player, some not counting.
    std::vector<orv_core::npc::NpcShip> ships;
    for (std::uint32_t i = 0; i < 20; ++i) {
        orv_core::npc::NpcShip s;
        s.id = i;
        s.model = 10 + 3 * i;
        s.name = "Corvale " + std::to_string(i);
        s.type_name = i % 2 ? "Brindle Skiff" : "";
        s.role = i % 5 == 0 ? orv_core::npc::Role::Police : orv_core::npc::Role::Trader;
        s.state = i % 7 == 3 ? orv_core::npc::State::Docked : orv_core::npc::State::Transit;
        s.hostile = i % 6 == 1;
        const auto k = static_cast<std::int64_t>((i * 7919) % 23);
        s.position = {k * 2'100'000, -k * 900'000, (20 - std::int64_t{i}) * 1'300'000};
        s.damage = {.shields = static_cast<std::uint16_t>(i * 10), .shields_max = 200, .hull = 150, .mass = 60};
        ships.push_back(s);
    }
    const std::vector<combat_computer::CombatLabel> labels = combat_computer::npc_labels(ships, {0, 0, 0}, nullptr, 9700);
    EXPECT_EQ(labels.size(), 12u);
    for (std::size_t row = 0; row < labels.size(); ++row) {
        log += combat_computer::row_label(labels[row], row) + " " + labels[row].registration + " " +
               std::to_string(labels[row].stance) + "\n";
        EXPECT_TRUE(row == 0 || labels[row - 1].range <= labels[row].range);
    }
    for (const auto& s : ships)
        if (const auto r = combat_computer::readout(s, {0, 0, 0}, 9700))
            log += r->range_text + " " + r->condition + " " + r->name + "\n";

    const std::string all = json_text(f) + "\n" + log;
    const std::vector<std::uint8_t> bytes(all.begin(), all.end());
    EXPECT_EQ(orv_core::sha256::hex(orv_core::sha256::digest(bytes)), "57420a562c588e922f11942da360f2dc85931f292273b87e6d1f7216d0307618")
        << all;
}

}  // namespace
}  // namespace orvane::flight
