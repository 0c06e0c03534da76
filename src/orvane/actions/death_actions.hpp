// The main loop's actions around the loss of the player's ship: the ship destroyed (its
// explosion in the effects table, then the escape or the death sequence), a manual escape,
// the outcome of a mis-jump, the wreck left behind, and a cargo canister thrown out.
// Messages go to the pending log and sounds to the game audio; the record's own changes
// are the death module's (orvane/death/escape.hpp).
#pragma once

#include "orv_core/npc/effects.hpp"
#include "orv_core/ships/ship_stats.hpp"

#include <cstdint>
#include <optional>

namespace orvane::flight {
struct Flight;
}
namespace orvane::original_flight {
struct OriginalFlight;
}
namespace orvane::navigation {
struct Navigator;
}
namespace orvane::model_viewer {
class ModelViewer;
}
namespace orvane::camera {
struct ViewInputs;
}
namespace orvane::sound {
class GameAudio;
}
namespace orvane {
class PendingLog;
}

namespace orvane {

// Message channels of these actions.
inline constexpr std::uint8_t kMisjumpChannel = 5;
inline constexpr std::uint8_t kEscapeChannel = 8;
// The external camera's distance while the explosion is watched.
inline constexpr std::int32_t kExplosionDistance = -117440512;  // 0xF9000000

// The ship in the world: DOS position units, position units per second, side, up and
// forward rows.
struct ShipPose {
    orv_core::effects::Triple64 position{};
    orv_core::effects::Vector velocity{};
    orv_core::effects::Axes axes{};
};
// The pose of the DOS-engine flight state when given (its absolute position), else of the
// record (its position x 9,700, rounded); the record's velocity x 9,700; its axes, or the
// rows of its yaw and pitch.
ShipPose ship_pose(const original_flight::OriginalFlight* dos_model, const flight::Flight& record);

// The statistics the model front holds for a model; none without the model front or an
// entry.
std::optional<orv_core::ships::ShipStats> model_stats(const model_viewer::ModelViewer* model_front,
                                                      std::uint32_t model);

// The ship's hull is gone (no death running). Its explosion goes into the effects table
// (with the DOS flight state's velocity fractions when there is one), then death::begin:
// - none, the ship is lost: the view turns External at kExplosionDistance and the death
//   record tracks the flash while the flash's slot still holds an effect;
// - true (fighter) or false (capsule): the old ship stays as a derelict, the alert state
//   toward the player is cleared, the DOS flight state is rebuilt for the vehicle at time
//   acceleration `acceleration`, the view turns Front.
std::optional<bool> playership_destroyed(flight::Flight& record, original_flight::OriginalFlight* dos_model,
                                         navigation::Navigator& navigator,
                                         const model_viewer::ModelViewer* model_front, camera::ViewInputs& view,
                                         std::uint32_t acceleration);

// After playership_destroyed: the destruction's sounds, and with an escape
// death::escaped_message naming `destroyer` on kEscapeChannel.
void announce_destruction(std::optional<bool> escaped, std::string_view destroyer, sound::GameAudio& audio,
                          PendingLog& log);

// The escape key. Without an escape vehicle only "No escape capsule fitted."; otherwise
// the ship is left as a derelict, the record boards the vehicle, the view turns Front, the
// DOS flight state is rebuilt for the vehicle, the launch sounds and "{vehicle} launched."
// follows on kEscapeChannel. True when the escape was made.
bool manual_escape(flight::Flight& record, original_flight::OriginalFlight* dos_model,
                   navigation::Navigator& navigator, const model_viewer::ModelViewer* model_front,
                   camera::ViewInputs& view, std::uint32_t acceleration, sound::GameAudio& audio, PendingLog& log);

// The arrival of a mis-jump of `kind` (0 mis-jump, 1 forced, 2 none) with `outcome` (0 the
// mis-jump alone, 1 the drive destroyed, 2 and above the ship destroyed: the death
// sequence, view External, no escape). True when the ship was destroyed.
bool apply_misjump(std::uint8_t kind, std::uint8_t outcome, flight::Flight& record, PendingLog& log,
                   camera::ViewInputs& view);

// The wreck of `model` pushed into the navigator's effects table; the alert state toward
// the player cleared.
void leave_derelict(navigation::Navigator& navigator, std::uint32_t model, const orv_core::effects::Triple64& position,
                    const orv_core::effects::Vector& velocity, const orv_core::effects::Axes& axes);

// The canister of one unit of hold slot `slot` (after flight::Flight::jettison took it),
// thrown backwards from one model radius behind the ship; five steps of the navigator's
// random words.
void jettison_canister(navigation::Navigator& navigator, const original_flight::OriginalFlight* dos_model,
                       const flight::Flight& record, const model_viewer::ModelViewer* model_front, std::size_t slot);
// The commodity a canister of hold slot `slot` carries.
std::uint16_t canister_commodity(std::size_t slot);

}  // namespace orvane
