// The records of the flight view's world pass, which the main loop fills every frame from
// the live world and stores in the screen: the stars, planets and moons, the stations,
// the non-player ships, missiles and their shots, the visual effects, the labels of the
// bodies and ships, and the station lift scene. Positions are in world units (the DOS
// engine's position units / 9,700); axes are the rows right, up and forward.
#pragma once

#include "orv_core/npc/effects.hpp"
#include "orv_core/world/lift.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::screen {

using Vec3 = std::array<double, 3>;
using Axes = std::array<Vec3, 3>;  // rows: right, up, forward

inline constexpr Axes kIdentityAxes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Model numbers with fixed roles in the world pass.
inline constexpr std::uint32_t kReferenceStation = 74;  // its radius / 40 is the world scale
inline constexpr std::uint32_t kDustModel = 109;        // dust and clouds
inline constexpr std::uint32_t kBeamModel = 156;        // laser beam
inline constexpr std::uint32_t kFlashModel = 157;       // hit flash
inline constexpr std::uint32_t kDecoyModel = 164;       // decoy cloud
inline constexpr std::uint32_t kStarFieldModel = 315;   // background star field

// A disc's model and its planet-surface parameter word.
struct DiscModel {
    std::uint32_t index = 0;
    std::uint32_t surface_seed = 0;
    bool operator==(const DiscModel&) const = default;
};

// A star, planet or moon.
struct Disc {
    Vec3 position{};
    double radius = 0;
    Vec3 sun_direction{};  // position / max(|position|, 1): the disc's light direction
    Axes axes = kIdentityAxes;
    std::optional<DiscModel> model{};
    std::uint8_t lit_colour = 0;   // low-palette indices of the flat disc
    std::uint8_t dark_colour = 0;
    bool is_star = false;          // one flat colour; its axes turn the background stars
    bool operator==(const Disc&) const = default;
};

// An orbital station or a surface starport.
struct SystemStation {
    Vec3 position{};
    Axes axes = kIdentityAxes;  // before the spin
    std::uint32_t model = 0;
    std::uint32_t clock = 0;         // animation clock word
    std::uint32_t surface_seed = 0;  // model globals 2 and 3
    std::int16_t door = 0;           // docking-door position, model global 1
    std::uint8_t spin = 0;           // spin speed exponent; 0: no spin
    bool operator==(const SystemStation&) const = default;
};

// A non-player ship in flight.
struct SystemShip {
    Vec3 position{};
    Axes axes = kIdentityAxes;
    std::uint32_t model = 0;
    bool flash = false;      // its hit flash runs
    bool destroyed = false;  // destroyed or escaped: only its flash is drawn
    bool operator==(const SystemShip&) const = default;
};

struct SystemMissile {
    Vec3 position{};
    Axes axes = kIdentityAxes;
    std::uint32_t model = 0;
    bool operator==(const SystemMissile&) const = default;
};

// A laser shot of a non-player ship in this frame.
struct ShipBeam {
    Vec3 position{};  // of the firing ship
    Axes axes = kIdentityAxes;
    std::uint32_t model = 0;  // the firing ship's hull
    std::uint16_t word = 0;   // the beam model's global 37
    std::uint8_t colour = 0;  // the beam's own colour code
    bool operator==(const ShipBeam&) const = default;
};

// A visual effect: an explosion, debris, dust or a cloud, a decoy.
struct SystemEffect {
    bool use_scale = false;
    std::uint32_t scale_key = 0;  // with `use_scale`
    Vec3 position{};
    Axes axes = kIdentityAxes;
    std::uint32_t model = 0;
    std::uint16_t timer = 0;  // model global 4
    std::uint16_t size = 0;   // model global 1 when not 0

    // The record of one effect of the live world; `divisor` turns its DOS position into
    // world units (the main loop passes 9,700). An Explosion draws at size 0xFFFF.
    static SystemEffect from_effect(const model_viewer::ModelViewer* viewer, const orv_core::effects::Effect& effect,
                                    double divisor);
    bool operator==(const SystemEffect&) const = default;
};

struct BodyLabel {
    std::string name;
    Vec3 position{};
    bool operator==(const BodyLabel&) const = default;
};

// The station lift scene. When `lift_full` is clear the outside world is not drawn, and
// the lift draws over the previous frame's 3D view.
struct Lift {
    std::vector<orv_core::lift::Object> objects{};
    std::uint32_t clock = 0;         // game clock x 49,700 + 0x80000000, wrapping
    std::uint32_t surface_seed = 0;  // the station body's planet-surface parameter word
    bool lift_full = false;          // the outside world is drawn too
    bool surface_port = false;       // the station is a surface starport
    bool operator==(const Lift&) const = default;
};

}  // namespace orvane::screen
