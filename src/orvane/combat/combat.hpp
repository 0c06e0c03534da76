// The weapons and drive state of the player's ship, the `combat` section of the player's
// record: the laser on each mount, the missile pylons, the drive charge, laser heat and
// refire countdown, the hyperdrive class, the cooling booster and the game-clock units not
// yet counted as a whole second for the once-a-second ship events. The record and its save
// form stand here with the operations the main loop calls on it: the first loaded pylon,
// a time acceleration's second, and a mount's laser fire through the shared laser rules.
// The rules that spend and restore the charge are the player record's (flight.hpp).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/laser.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::combat {

// A loaded missile pylon.
struct Pylon {
    std::uint8_t number = 0;  // 1..10
    std::uint8_t kind = 0;    // its missile byte
    friend bool operator==(const Pylon&, const Pylon&) = default;
};

struct Combat {
    std::array<std::uint8_t, 4> lasers{};     // front, rear, top turret, bottom turret; bits 3..6 the laser type
    std::array<std::uint8_t, 10> missiles{};  // pylons 1..10: 0 empty, else the missile kind byte
    std::uint32_t energy = 0;                 // drive charge
    std::uint16_t heat = 0;                   // laser heat
    std::uint16_t refire = 0;                 // refire countdown in game-clock units
    std::uint8_t drive = 0;                   // hyperdrive class, 0 when none
    bool cooling_booster = false;
    std::uint32_t pending_events = 0;         // game-clock units toward the next whole second

    // The first pylon (1..10) that is not empty; none when all are.
    std::optional<Pylon> first_missile() const;
    // Time acceleration levels 1..4 make one once-a-second event fall due at once.
    void select_acceleration(std::uint32_t level);
    // Fires the laser of mount `mount` (0..3; any other mount has no laser) with the
    // frame's game-clock units as the beam factor; the energy, refire and heat change as
    // the laser rules say. The shot, or the refusal unchanged.
    std::variant<orv_core::laser::Shot, orv_core::laser::Refusal> fire(std::size_t mount, std::uint32_t units);

    // JSON form: the eight keys in declaration order. Every key may be absent and reads as
    // zero; unknown keys are skipped; an array of the values in key order is read too.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Combat> read_json(orv_core::json::Reader& in);

    friend bool operator==(const Combat&, const Combat&) = default;
};

}  // namespace orvane::combat
