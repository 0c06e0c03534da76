// The damage record of the player's ship, the `damage` section of the player's record:
// the equipment that has failed, the thrust limits while thruster damage is in force, the
// fuel flags and the servicing countdown. Also here: the events that damage and neglected
// servicing raise, with the texts the player reads, which thrusters the repair screen
// shows as damaged, and whether fuel scooping may run. The rules that change the record
// are the ship rules'.
#pragma once

#include "orv_core/base/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::damage {

struct Damage {
    std::uint32_t equipment = 0;  // bits of the general equipment word that failed or were damaged
    // While thruster damage is in force: the x, y and z thrust maximum and minimum words in
    // that order, a zero word meaning that thruster is out.
    std::optional<std::array<std::int16_t, 6>> thrusters;
    bool engine_failed = false;   // the drive ran out of energy and fuel: thrust is cut
    bool fuel_empty = false;      // the empty-fuel condition has been reported
    std::array<std::uint32_t, 2> service_counters{500, 500};  // equipment, drive
    std::uint32_t service_timer = 4294967295u;                // game time to the next service interval

    // Flag i is set when thruster word i is 0; all clear without thruster damage.
    std::array<bool, 6> damaged_thrusters() const;

    // JSON form: the six keys in declaration order, `thrusters` null or six integers. Every
    // key may be absent and takes its default; unknown keys are skipped; an array of up to
    // six values in key order is read too, missing trailing values taking their defaults.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Damage> read_json(orv_core::json::Reader& in);

    friend bool operator==(const Damage&, const Damage&) = default;
};

enum class SystemEventKind : std::uint8_t {
    EquipmentDamaged = 0,  // index: the general equipment bit
    DriveDamaged = 1,
    ThrusterDamaged = 2,   // index: the thrust limit word 0..5
    EquipmentFailure = 3,  // index: the general equipment bit
    DriveFailure = 4,
};

struct SystemEvent {
    SystemEventKind kind = SystemEventKind::EquipmentDamaged;
    std::uint8_t index = 0;

    // The text the player reads. An equipment bit without an item reads "Equipment"; a
    // thruster index of 6 or more gives an empty name.
    std::string message() const;

    friend bool operator==(const SystemEvent&, const SystemEvent&) = default;
};

// Whether the fuel scoop may take a unit: enabled, at a speed of at least 9,000 velocity
// words and closer than 30,000,001 position units to the star's surface. A negative
// distance read as unsigned counts as far.
bool scoop_ready(std::uint64_t altitude, std::int32_t speed, bool enabled);

}  // namespace orvane::damage
