// The DOS-engine flight words that the player's record keeps so that a loaded game flies
// on exactly where it was saved: the ship's whole motion and the control and contact words
// that the record's floating-point fields cannot carry. The flight state writes them into
// the record after every step and takes them back when the rest of the record still
// matches them (original_flight.hpp).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstdint>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::original_flight {

// Each word is taken from, and given back to, the field of the same name of the ship
// (orv_core::player::Player) or, for the last four, of the flight state.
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

    // JSON form: the 17 keys in declaration order, every one required (or an array of the
    // 17 values); unknown keys skipped.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<ResumeState> read_json(orv_core::json::Reader& in);

    friend bool operator==(const ResumeState&, const ResumeState&) = default;
};

}  // namespace orvane::original_flight
