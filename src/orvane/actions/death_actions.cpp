/*
 * Carries the loss or abandonment of the player's ship through the flight record, the optional DOS
 * flight state, the navigator and the view. Both escape paths read the pose and the old model
 * first, change the record, and then rebuild the DOS state from it; another order would mix the
 * old ship with its vehicle. The result of playership_destroyed feeds announce_destruction, which
 * turns it into sound and a message. Explosions and canisters draw on the navigator's random
 * words, so moving a call changes every later draw.
 */
#include "orvane/actions/death_actions.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/saturating.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/frame/pending_log.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/sound/game_audio.hpp"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// Hold slots 0..32 as the canister's commodity; later slots carry their own number.
constexpr std::array<std::uint16_t, 33> kCanisterCommodities = {0,  1,  30, 30, 4,  5,  30, 7,  8,  9,  10,
                                                                 4,  9,  30, 14, 15, 16, 17, 18, 19, 20, 21,
                                                                 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

constexpr double kRecordUnit = 9700.0;  // DOS position units per record unit

// Runs whenever the player leaves a ship behind as a derelict; a ship lost without escape keeps
// its alert state.
void clear_alert(navigation::Navigator& navigator) {
    navigator.legal.chase = 0;
    navigator.legal.wanted = false;
    navigator.legal.alert = false;
}

// The DOS flight state rebuilt for the record's new ship.
void rebuild(original_flight::OriginalFlight* dos_model, const flight::Flight& record,
             const std::optional<orv_core::ships::ShipStats>& stats, std::uint32_t acceleration) {
    // Overwrites the caller's object in place, and does nothing without one. The record must
    // already describe the vehicle, since from_flight reads it.
    if (dos_model)
        *dos_model = original_flight::OriginalFlight::from_flight(record, stats).with_time_acceleration(acceleration);
}

}  // namespace

ShipPose ship_pose(const original_flight::OriginalFlight* dos_model, const flight::Flight& record) {
    ShipPose pose;
    pose.position = ship_position(dos_model, record);
    // A record velocity of 2.0 on one axis becomes 19,400 position units per second.
    for (std::size_t i = 0; i < 3; ++i) pose.velocity[i] = record.velocity[i] * kRecordUnit;
    pose.axes = record.ship_axes();
    return pose;
}

std::optional<orv_core::ships::ShipStats> model_stats(const model_viewer::ModelViewer* model_front,
                                                      std::uint32_t model) {
    // The bound is tested before indexing; an entry within the table may itself be empty and is
    // then returned as none.
    if (!model_front || model >= model_front->ship_stats.size()) return std::nullopt;
    return model_front->ship_stats[model];
}

std::optional<bool> playership_destroyed(flight::Flight& record, original_flight::OriginalFlight* dos_model,
                                         navigation::Navigator& navigator,
                                         const model_viewer::ModelViewer* model_front, camera::ViewInputs& view,
                                         std::uint32_t acceleration) {
    // The pose and statistics must be those of the dying ship, so they are taken before
    // death::begin changes the record.
    const ShipPose pose = ship_pose(dos_model, record);
    const std::optional<orv_core::ships::ShipStats> stats = model_stats(model_front, record.ship);
    // Unknown statistics give an explosion of mass 0 and no cargo; a capacity of zero or below
    // also counts as no cargo.
    const auto mass = static_cast<std::uint16_t>(stats ? stats->mass : 0);
    const auto cargo = static_cast<std::uint32_t>(stats && stats->capacity > 0 ? stats->capacity : 0);
    std::vector<orv_core::effects::Effect> burst =
        death::player_explosion_of(mass, pose.position, pose.velocity, cargo, pose.axes, navigator.random);
    // Done before the burst is moved into the table, after which the local vector can no longer be
    // used.
    if (dos_model)
        for (orv_core::effects::Effect& e : burst) e.fraction = dos_model->player.motion.fraction;
    const std::optional<std::size_t> flash = navigator.push_burst(std::move(burst));

    // The outer optional says whether a vehicle is fitted and the inner bool which one, so a
    // capsule is a present false. Test presence, not the value.
    const std::optional<bool> vehicle = death::escape_vehicle(record.loadout.general);
    const std::optional<orv_core::ships::ShipStats> vehicle_stats =
        vehicle ? model_stats(model_front, death::vehicle_model(*vehicle)) : std::nullopt;
    // Kept for the derelict, because after an escape record.ship names the vehicle.
    const std::uint32_t old_model = record.ship;
    const std::optional<bool> escaped = death::begin(record, vehicle_stats);

    // Tests for an absent value; an escape by capsule holds false and passes on to the derelict
    // below.
    if (!escaped) {
        view.mode = camera::ViewMode::External;
        view.external.distance = kExplosionDistance;
        // Tracking needs a slot from push_burst, a death record, and an effect still in that slot.
        // If one is lacking, the death sequence goes on without a tracked explosion.
        if (flash && record.death)
            if (const std::optional<orv_core::effects::Effect>& effect = navigator.effects.slot(*flash))
                record.death->track_explosion(*effect);
        return std::nullopt;
    }
    navigator.effects.push(orv_core::effects::derelict(old_model, pose.position, pose.velocity, pose.axes));
    clear_alert(navigator);
    // The DOS state gets the vehicle's statistics, not those of the destroyed ship read above.
    rebuild(dos_model, record, vehicle_stats, acceleration);
    view.mode = camera::ViewMode::Front;
    return escaped;
}

void announce_destruction(std::optional<bool> escaped, std::string_view destroyer, sound::GameAudio& audio,
                          PendingLog& log) {
    // A capsule escape, present but false, must not end here: it has its own sounds and message. A
    // lost ship gets sounds only and no log line.
    if (!escaped) {
        death::play_destroyed_audio(audio);
        return;
    }
    death::play_destroyed_escape_audio(audio);
    log.add(death::escaped_message(destroyer, *escaped), kEscapeChannel);
}

bool manual_escape(flight::Flight& record, original_flight::OriginalFlight* dos_model,
                   navigation::Navigator& navigator, const model_viewer::ModelViewer* model_front,
                   camera::ViewInputs& view, std::uint32_t acceleration, sound::GameAudio& audio, PendingLog& log) {
    // Settled before anything is changed, so a refusal leaves the ship, the view and the alert
    // state as they were.
    const std::optional<bool> vehicle = death::escape_vehicle(record.loadout.general);
    if (!vehicle) {
        log.add("No escape capsule fitted.", kEscapeChannel);
        return false;
    }
    const ShipPose pose = ship_pose(dos_model, record);
    const std::optional<orv_core::ships::ShipStats> stats = model_stats(model_front, death::vehicle_model(*vehicle));
    // Must come before death::board, while record.ship is still the ship being left.
    leave_derelict(navigator, record.ship, pose.position, pose.velocity, pose.axes);
    death::board(record, *vehicle, stats);
    view.mode = camera::ViewMode::Front;
    rebuild(dos_model, record, stats, acceleration);
    death::play_escape_audio(audio);
    log.add(death::launched_message(*vehicle), kEscapeChannel);
    return true;
}

bool apply_misjump(std::uint8_t kind, std::uint8_t outcome, flight::Flight& record, PendingLog& log,
                   camera::ViewInputs& view) {
    // The outcome is not looked at for these kinds: kind 2 with outcome 5 returns false and logs
    // nothing.
    if (kind >= 2) return false;
    switch (outcome) {
        case 0:
            log.add(kind == 0 ? "ATTENTION: Mis-Jump" : "WARNING: Forced Mis-Jump", kMisjumpChannel);
            return false;
        case 1:
            log.add("ATTENTION: Mis-Jump - Drive Destroyed", kMisjumpChannel);
            record.misjump_drive();
            return false;
        default:
            // Sets the death record directly instead of through death::begin, so a fitted escape
            // vehicle is not consulted. No burst is pushed and no explosion tracked, and the
            // external camera keeps its current distance.
            record.death = death::Death{
                .phase = death::DeathPhase::Exploding, .remaining = death::kExplosionSeconds, .reference = std::nullopt};
            view.mode = camera::ViewMode::External;
            return true;
    }
}

void leave_derelict(navigation::Navigator& navigator, std::uint32_t model, const orv_core::effects::Triple64& position,
                    const orv_core::effects::Vector& velocity, const orv_core::effects::Axes& axes) {
    navigator.effects.push(orv_core::effects::derelict(model, position, velocity, axes));
    clear_alert(navigator);
}

std::uint16_t canister_commodity(std::size_t slot) {
    // Slot 2 gives commodity 30 and slot 11 gives 4, while slot 33 is past the table and gives 33.
    if (slot < kCanisterCommodities.size()) return kCanisterCommodities[slot];
    // Clamped before narrowing, so slot 70,000 gives 65,535 instead of wrapping to 4,464.
    return static_cast<std::uint16_t>(std::min<std::size_t>(slot, 65535));
}

void jettison_canister(navigation::Navigator& navigator, const original_flight::OriginalFlight* dos_model,
                       const flight::Flight& record, const model_viewer::ModelViewer* model_front, std::size_t slot) {
    const ShipPose pose = ship_pose(dos_model, record);
    // Without a model front or a known radius the canister starts at the ship's own position.
    const double radius = model_front ? static_cast<double>(model_front->model_radius(record.ship).value_or(0)) : 0.0;
    const orv_core::effects::Vector& forward = pose.axes[2];

    orv_core::effects::Triple64 start{};
    // With forward (0, 0, 1) and radius 500, a ship at z 10,000 puts the canister at z 9,500. Near
    // the 64-bit limits the result stops at the limit instead of wrapping.
    for (std::size_t i = 0; i < 3; ++i)
        start[i] = orv_core::fixed::saturating_sub(
            pose.position[i], orv_core::decimal::round_saturating<std::int64_t>(forward[i] * radius));

    orv_core::effects::Vector kick{};
    for (std::size_t i = 0; i < 3; ++i) {
        // One draw per axis, in axis order, giving -32,768 to 32,767. Along an axis where forward
        // is 1 the kick is about 248 to 264 velocity units; where it is 0, about -8 to 8.
        const double jitter = static_cast<double>(navigator.random.pick_step()) - 32768.0;
        kick[i] = (jitter + forward[i] * 1048575.0) / 4096.0 * orv_core::effects::kVelocityUnit;
    }
    // The canister's own draws continue on the navigator's words.
    navigator.effects.push(orv_core::effects::canister(start, pose.velocity, pose.axes, kick,
                                                       canister_commodity(slot), navigator.random));
}

}  // namespace orvane
