// Missiles in flight and chaff decoys, as far as the world model reads them: the ship
// slots key them by id, and the object record of a missile is built from its place,
// velocity, axes, AI state and the model and radius of its flight spec. The flight rules
// and the rest of the records join them with the missile code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace orv_core::missile {

// A missile's model and handling, fixed at launch.
struct Spec {
    std::uint32_t model = 0;  // the DOS model index
    std::int64_t radius = 0;  // detonation radius, world units

    friend bool operator==(const Spec&, const Spec&) = default;
};

enum class State : std::uint8_t {
    Flying,  // in flight; the only state that ticks
    Spent,   // detonated, expired or destroyed: the field removes it
};

inline constexpr std::uint32_t kPlayerId = 0xFFFFFFFF;

struct Missile {
    Spec spec{};
    std::uint8_t ai_state = 0;                         // the DOS AI code of the object
    std::uint32_t id = 0;                              // unique within its field
    std::uint32_t owner = 0;                           // the launcher's id; kPlayerId: the player
    std::optional<std::uint32_t> target;               // the id it chases
    std::array<std::int64_t, 3> position{};            // world units
    std::array<double, 3> velocity{};                  // world units per second
    std::array<std::array<double, 3>, 3> axes{};       // unit rows: right, up, forward
    State state = State::Flying;

    friend bool operator==(const Missile&, const Missile&) = default;
};

// A chaff cloud kept by the navigator; its id (bit 31 set, bit 30 clear) is its slot key.
struct Decoy {
    std::uint32_t id = 0;

    friend bool operator==(const Decoy&, const Decoy&) = default;
};

}  // namespace orv_core::missile
