// The view camera of the flight view: the eye and the right, up and forward rows from
// which the 3D view is drawn, built each frame from the player's record and the view
// inputs (the view mode, the missile camera, the external camera's orbit, the turret
// angles and the combat camera). The projection into the view is the screen's.
//
// Units: the player record's position units (9,700 DOS position units each). Angles of
// the view inputs are 16-bit turns (65,536 = 2 pi).
#pragma once

#include "orv_core/ships/ship_stats.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvane::flight {
struct Flight;
}

namespace orvane::camera {

using Vec3 = std::array<double, 3>;
using Axes = std::array<Vec3, 3>;  // rows: right, up, forward

enum class ViewMode : std::uint8_t {
    Front = 0,
    Rear = 1,
    TopTurret = 2,
    BottomTurret = 3,
    External = 4,
    Missile = 5,
    Combat = 6,
};

struct ViewInputs;

struct Camera {
    Vec3 eye{};
    Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    // The camera of the inputs' view mode, from the ship's pose (the death record's camera
    // reference while it has one), the eye offset words of the statistics (all 0 without
    // them) and `scale`, the DOS model units per record unit.
    static Camera create(const flight::Flight& flight, const ViewInputs& inputs,
                         const std::optional<orv_core::ships::ShipStats>& stats, double scale);

    bool operator==(const Camera&) const = default;
};

// One of the external camera's six controls this frame: held or not, and for how many
// frames it has been held (the longer, the faster it moves, up to 70).
struct HeldKey {
    bool held = false;
    std::uint32_t count = 0;
};

// The controls in order: yaw plus, yaw minus, pitch plus, pitch minus, zoom out, zoom in.
using OrbitKeys = std::array<HeldKey, 6>;

// The external camera's orbit round the ship.
struct ExternalCamera {
    static constexpr std::int32_t kStartDistance = -12'582'912;
    std::int32_t distance = kStartDistance;  // negative: the eye behind the ship; more negative is farther
    std::uint16_t yaw = 0;
    std::uint16_t pitch = 0;

    // Moves the orbit by the held keys over `ms` milliseconds. Both keys of a pair held
    // together reset it: yaw or pitch to 0, the distance to the start distance. Zooming out
    // stops at -2,147,483,647, zooming in at -`limit` (the nearest permitted distance).
    void step(const OrbitKeys& keys, std::uint32_t ms, std::int32_t limit);
    // As `step`, taking only what leaves the camera clear: the whole step when `clear`
    // accepts the moved camera, else the yaw, pitch and distance changes one by one, each
    // on top of those taken and only when `clear` accepts it.
    void step_checked(const OrbitKeys& keys, std::uint32_t ms, std::int32_t limit,
                      const std::function<bool(const ExternalCamera&)>& clear);

    bool operator==(const ExternalCamera&) const = default;
};

// The camera riding on a launched missile.
struct MissileCamera {
    Vec3 position{};  // the missile's base position
    Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    std::int16_t forward = 0;  // eye offset words, DOS model units
    std::int16_t up = 0;
    bool operator==(const MissileCamera&) const = default;
};

// What the camera is built from besides the player's record.
struct ViewInputs {
    ViewMode mode = ViewMode::Front;
    std::optional<MissileCamera> missile{};
    ExternalCamera external{};
    std::uint16_t turret_azimuth = 0;
    std::uint16_t turret_elevation = 0;
    std::int32_t combat_zoom = 0;
    std::uint16_t combat_angle = 0;
    bool orbit = false;  // the external eye follows the orbit's forward row, not the ship's
    bool operator==(const ViewInputs&) const = default;
};

}  // namespace orvane::camera
