// The death record of the player's ship: present in the player's record from the ship's
// destruction to the end of the game. It holds the phase of the sequence, the seconds left
// of the explosion and, once the explosion flash is tracked, the pose from which the view
// is drawn meanwhile. The record and its save form stand here; the sequence that runs it
// is the main loop's.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/effects.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::death {

enum class DeathPhase : std::uint8_t {
    Exploding = 0,  // the explosion countdown runs
    GameOver = 1,
};

// "Exploding", "GameOver": the JSON form and the debug text.
std::span<const std::string_view> phase_names();

// 248,600 game-clock units of 49,710 to the second.
inline constexpr double kExplosionSeconds = 5.001006036217304;

// The pose of the view while the ship explodes, in the player record's units (9,700 DOS
// position units each).
struct CameraReference {
    std::array<double, 3> position{};
    std::array<double, 3> velocity{};              // units per second
    std::array<std::array<double, 3>, 3> axes{};   // side, up, forward

    // JSON form: `position`, `velocity`, `axes`, all required; unknown keys skipped.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<CameraReference> read_json(orv_core::json::Reader& in);

    friend bool operator==(const CameraReference&, const CameraReference&) = default;
};

struct Death {
    DeathPhase phase = DeathPhase::Exploding;
    double remaining = kExplosionSeconds;       // seconds left of the explosion
    std::optional<CameraReference> reference{}; // once the explosion flash is tracked

    // The reference taken from an effect of the effects table (the flash): its position
    // and velocity / 9,700, its axes.
    void track_explosion(const orv_core::effects::Effect& effect);

    // JSON form: `phase` (by name) and `remaining` required, `reference` null or absent
    // for none; unknown keys skipped.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Death> read_json(orv_core::json::Reader& in);

    friend bool operator==(const Death&, const Death&) = default;
};

}  // namespace orvane::death
