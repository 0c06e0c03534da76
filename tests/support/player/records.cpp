/*
 * Builds flight records by starting from a default one in flight and changing only the fields a
 * case needs, and ship statistics by writing a zeroed block and passing it through
 * ShipStats::from_block. Both hull forms share put16 and decoded, and no_keys goes through keys
 * with an empty list.
 */
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orv_test::player {

using orvane::flight::Flight;

Flight in_flight() {
    Flight f;
    f.mode = orvane::flight::Mode::Flight;
    return f;
}

Flight dying(orvane::death::DeathPhase phase) {
    Flight f = in_flight();
    f.death = orvane::death::Death{phase};
    return f;
}

Flight system_record(const orvane::flight::Vec3& position, const orvane::flight::Vec3& velocity) {
    Flight f = in_flight();
    f.system_flight = true;
    f.position = position;
    f.velocity = velocity;
    f.hold.assign(38, 0);
    return f;
}

Flight fitted(const Fitting& fitting) {
    Flight f = in_flight();
    f.hold.assign(38, 0);
    // at() throws for a slot of 38 or more instead of writing past the hold; a slot listed twice
    // keeps its last units.
    for (const auto& [slot, units] : fitting.cargo) f.hold.at(slot) = units;
    f.loadout.general = fitting.general;
    f.loadout.shield_generators = fitting.shield_generators;
    f.loadout.drive = fitting.drive;
    f.combat.drive = fitting.drive;
    f.combat.energy = fitting.energy;
    f.shields = fitting.shields;
    f.hull = fitting.hull;
    f.damage.thrusters = fitting.thrusters;
    return f;
}

namespace {

using Block = std::array<std::uint8_t, orv_core::ships::ShipStats::kBlockBytes>;

// Stores the low byte first: 0x1234 at 6 gives 0x34 in byte 6 and 0x12 in byte 7.
void put16(Block& block, std::size_t at, std::uint16_t v) {
    block[at] = static_cast<std::uint8_t>(v);
    block[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

orv_core::ships::ShipStats decoded(const Block& block) {
    const auto stats = orv_core::ships::ShipStats::from_block(block);
    // A failed decode is recorded without ending the test, and default statistics are returned so
    // the caller still has a value.
    EXPECT_TRUE(stats.has_value()) << "an all-zero block has no statistics";
    return stats.value_or(orv_core::ships::ShipStats{});
}

}  // namespace

orv_core::ships::ShipStats hull(std::int16_t forward, std::int16_t reverse, std::uint16_t mass,
                                const std::array<std::uint32_t, 4>& guns) {
    Block block{};
    put16(block, 0, static_cast<std::uint16_t>(forward));
    put16(block, 2, static_cast<std::uint16_t>(reverse));
    put16(block, 6, mass);
    for (std::size_t i = 0; i < 4; ++i) {
        // Low half first, so the word 0x11223344 for mount 1 fills bytes 36 to 39 with 44 33 22
        // 11.
        put16(block, 32 + 4 * i, static_cast<std::uint16_t>(guns[i]));
        put16(block, 34 + 4 * i, static_cast<std::uint16_t>(guns[i] >> 16));
    }
    return decoded(block);
}

orv_core::ships::ShipStats hull(std::int16_t forward, std::int16_t reverse, std::uint8_t gun_mountings) {
    Block block{};
    put16(block, 0, static_cast<std::uint16_t>(forward));
    put16(block, 2, static_cast<std::uint16_t>(reverse));
    block[4] = gun_mountings;
    return decoded(block);
}

orvane::input::OriginalKeyState keys(std::initializer_list<orvane::input::WindowKey> held) {
    const std::vector<orvane::input::WindowKey> list(held);
    return orvane::input::original_keys(true, orvane::input::SteerMode::Forward, list, 0, 0, false, {});
}

orvane::input::OriginalKeyState no_keys() { return keys({}); }

}  // namespace orv_test::player
