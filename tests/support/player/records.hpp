// Player records and frame input for the tests: a record in flight or in a death sequence,
// a record of the DOS-engine flight at a given position and velocity, and the DOS key
// state of a frame made from held window keys through the game shell's own translation.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orvane/death/death.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/input/flight_input.hpp"
#include "orvane/original_flight/original_flight.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>
#include <string>
#include <string_view>

namespace orv_test::player {

// The default record but in flight.
orvane::flight::Flight in_flight();
// In flight with a death record of that phase.
orvane::flight::Flight dying(orvane::death::DeathPhase phase);
// A record of the DOS-engine flight (system flight, in flight, 38 empty hold slots) at a
// position and velocity in record units, facing along +z unless axes are given.
orvane::flight::Flight system_record(const orvane::flight::Vec3& position, const orvane::flight::Vec3& velocity);

// What a record in flight carries for the ship rules: hold slots (in a 38-slot hold), the
// general equipment word, shield generators, the drive class (in both the weapons state
// and the loadout), the tank's charge, shields and hull, and optionally the thrust limits.
struct Fitting {
    std::vector<std::pair<std::size_t, std::uint16_t>> cargo{};  // slot, units
    std::uint32_t general = 0;
    std::uint8_t shield_generators = 0;
    std::uint8_t drive = 0;
    std::uint32_t energy = 0;
    std::array<std::uint16_t, 2> shields{};  // current, maximum
    std::array<std::uint16_t, 2> hull{};     // current, maximum
    std::optional<std::array<std::int16_t, 6>> thrusters{};
};
// The `in_flight` record with that fitting.
orvane::flight::Flight fitted(const Fitting& fitting);

// Ship statistics decoded from a block that holds forward and reverse thrust (bytes 0..3)
// and the gun mountings (byte 4), every other byte 0.
orv_core::ships::ShipStats hull(std::int16_t forward, std::int16_t reverse, std::uint8_t gun_mountings = 0);
// As `hull`, with the hull mass (bytes 6..7) and the four gun-mount words (bytes 32..47:
// front, rear, top turret, bottom turret).
orv_core::ships::ShipStats hull(std::int16_t forward, std::int16_t reverse, std::uint16_t mass,
                                const std::array<std::uint32_t, 4>& guns);

// One frame of DOS key state in the classic scheme from the held window keys, the pointer
// off.
orvane::input::OriginalKeyState keys(std::initializer_list<orvane::input::WindowKey> held);
// No key held.
orvane::input::OriginalKeyState no_keys();

// A saved record's compact JSON text, and a record read from a text.
template <class T>
std::string json_text(const T& value) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    value.write_json(w);
    return *w.text();
}
template <class T>
orv_core::Result<T> from_json(std::string_view text) {
    return orv_core::json::read_document<T>(text, &T::read_json);
}

}  // namespace orv_test::player
