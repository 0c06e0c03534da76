// The DOS-engine flight words that the player's record keeps so that a loaded game flies
// on exactly where it was saved: the ship's whole motion, the control and contact words
// that the record's floating-point fields cannot carry, and the autopilot's words and a
// pad take-off's frames while they run. The flight state writes them into the record
// after every step (and when the game is saved) and takes them back when the rest of the
// record still matches them (original_flight.hpp).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::original_flight {

// A ship's position, velocity and orientation in one frame.
struct PadWords {
    orv_core::physics::Triple64 position{};
    orv_core::physics::Triple32 velocity{};
    orv_core::physics::Matrix orientation{};

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<PadWords> read_json(orv_core::json::Reader& in);
    friend bool operator==(const PadWords&, const PadWords&) = default;
};

// The ship in the landing body's rotating frame, and the linear words it came from.
struct PadCache {
    PadWords rotating;
    PadWords linear;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<PadCache> read_json(orv_core::json::Reader& in);
    friend bool operator==(const PadCache&, const PadCache&) = default;
};

// The words the autopilot flies the ship by, copied into the motion each step.
struct Guidance {
    orv_core::physics::Triple32 cap{};
    orv_core::physics::Triple16 thrust{};
    orv_core::physics::Triple16 autopilot{};

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Guidance> read_json(orv_core::json::Reader& in);
    friend bool operator==(const Guidance&, const Guidance&) = default;
};

// The words of one entry of a pad take-off's frame table that move while the take-off
// runs (its other words come from the ship's and the bodies' models).
struct PadEntry {
    orv_core::physics::Triple64 position{};
    orv_core::physics::Triple64 absolute{};
    orv_core::physics::Triple32 velocity{};
    orv_core::physics::Matrix orientation{};
    std::int32_t switch_delay = 0;
    std::uint8_t parent = 0;
    std::uint8_t rotating = 0;
    std::uint8_t generation = 0;
    std::uint8_t updated = 0;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<PadEntry> read_json(orv_core::json::Reader& in);
    friend bool operator==(const PadEntry&, const PadEntry&) = default;
};

// A pad take-off under way: the pad words of the flight state, and the moving words of
// its frame table (entry 1 the ship, 2 the body that carries the pad, 3 the port when it
// is a body of its own) with the table's counters and the collision sweep's words. The
// table itself is made again from the port's bodies, as the take-off made it.
struct PadResume {
    PadCache cache;
    std::vector<PadEntry> entries;  // entries 1, 2 and, with a port of its own, 3
    std::uint8_t generation = 0;
    std::int32_t step = 0;
    std::uint64_t nearest = 0;
    std::uint64_t surface_cache = 0;
    std::vector<std::uint64_t> events;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<PadResume> read_json(orv_core::json::Reader& in);
    friend bool operator==(const PadResume&, const PadResume&) = default;
};

// Each word is taken from, and given back to, the field of the same name of the ship
// (orv_core::player::Player) or, for the last six, of the flight state.
struct ResumeState {
    orv_core::physics::Motion motion;
    std::uint8_t mode = 0;
    std::uint8_t flags = 0;
    std::int32_t altitude = 0;
    std::int8_t reference_counter = 0;
    bool combat = false;
    orv_core::physics::Triple32 combat_velocity{};
    orv_core::physics::Scanner scanner;
    std::uint32_t mouse_previous = 0;
    std::uint8_t view = 0;
    std::array<std::int16_t, 2> turret{};
    orv_core::physics::Triple32 gravity_vector{};
    std::uint8_t contact_flags = 0;
    bool gear_down = false;
    std::uint16_t gear_word = 0;
    std::uint32_t speed_word = 0;
    std::int64_t collision_radius = 0;
    // While the autopilot flies, the words it flies by; while a pad take-off runs, its pad
    // words and table (left out of the JSON form when none).
    std::optional<Guidance> guidance;
    std::optional<PadResume> pad;
    // The game-clock time the flight state has not yet stepped by, in twentieths of a
    // game-clock unit (taken back modulo their granules; see OriginalFlight).
    std::uint32_t time_carry = 0;
    std::uint32_t real_carry = 0;

    // JSON form: the 21 keys in declaration order, the first 17 required (or an array of
    // the first 17 values or more); `guidance` and `pad` left out when none, the carries
    // while 0; unknown keys refused.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<ResumeState> read_json(orv_core::json::Reader& in);

    friend bool operator==(const ResumeState&, const ResumeState&) = default;
};

}  // namespace orvane::original_flight
