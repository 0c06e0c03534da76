/*
 * Settles what follows the loss of the player's ship. begin either moves the player into an escape
 * vehicle, by rewriting the flight record through board, or starts the death record that
 * count_down then runs to the end of the game. The record's death field links the steps: begin
 * does nothing while it is set, and board clears it. The explosion effects, messages and sounds
 * for each outcome are separate functions that leave the flight record alone.
 */
#include "orvane/death/escape.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/sound/game_audio.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::death {

namespace {

constexpr std::uint8_t kPulseLaser1MW = 0x88;
constexpr std::uint8_t kFighterDrive = 2;
constexpr std::uint16_t kFighterCabins = 2;
constexpr std::uint32_t kVehicleEnergy = 0x20000000;

// Hull strength of the vehicle: four points a tonne, the 16-bit word full from 16,384 t.
std::uint16_t vehicle_hull(const std::optional<orv_core::ships::ShipStats>& stats) {
    if (!stats) return 0;
    // Taken as 16 unsigned bits, so a word with its top bit set counts as a heavy vehicle and gets
    // the full hull.
    const auto mass = static_cast<std::uint16_t>(stats->mass);
    // 16,383 t gives 65,532, which still fits; 16,384 times 4 is 65,536, which would wrap to 0
    // without the cap.
    return mass >= 16384 ? 65535 : static_cast<std::uint16_t>(mass * 4u);
}

}  // namespace

// The fighter is tested first and wins when both bits are set. The result has three states: true
// for the fighter, false for the capsule, empty for neither. Callers must test for a value before
// looking at the flag, because a capsule is a present `false`.
std::optional<bool> escape_vehicle(std::uint32_t general) {
    if ((general & kFighterBit) != 0) return true;
    if ((general & kCapsuleBit) != 0) return false;
    return std::nullopt;
}

std::uint32_t vehicle_model(bool fighter) { return fighter ? kFighterModel : kCapsuleModel; }

std::string_view vehicle_name(bool fighter) { return fighter ? "\"Dezedirezo\" fighter" : "Escape Capsule"; }

// Turns the record of the lost ship into that of the vehicle, in place. Fields not assigned here
// carry over. The stats are used as the vehicle's own, for its hull and the capsule's drive, so
// they must not be those of the lost ship.
void board(flight::Flight& record, bool fighter, const std::optional<orv_core::ships::ShipStats>& stats) {
    record.ship = vehicle_model(fighter);

    orv_core::equipment::Loadout& loadout = record.loadout;
    loadout.general = kVehicleGeneral;
    loadout.missiles = {};
    loadout.mining = {};
    loadout.shield_generators = 0;
    if (fighter) loadout.cabins = kFighterCabins;
    // Runs after the cabin count is set: five occupied cabins become two in the fighter. The
    // capsule keeps the old cabin count, so there the occupied ones are only held to that.
    loadout.occupied_cabins = std::min(loadout.occupied_cabins, loadout.cabins);

    // Read before the combat record is overwritten, because a capsule without a built-in drive, or
    // without stats, keeps the lost ship's drive. A drive word of 0x8003 gives 3.
    std::uint8_t drive = record.combat.drive;
    if (fighter) {
        drive = kFighterDrive;
    } else if (stats && stats->drive < 0) {
        // A set top bit marks a built-in drive, whose code is the word's low byte.
        drive = static_cast<std::uint8_t>(static_cast<std::uint16_t>(stats->drive) & 0xFF);
    }
    loadout.drive = drive;

    record.combat.drive = drive;
    record.combat.lasers = {fighter ? kPulseLaser1MW : std::uint8_t{0}, 0, 0, 0};
    record.combat.energy = kVehicleEnergy;
    record.combat.missiles = {};
    record.combat.heat = 0;
    record.combat.refire = 0;
    record.combat.cooling_booster = false;

    const std::uint16_t hull = vehicle_hull(stats);
    record.shields = {0, 0};
    record.hull = {hull, hull};
    record.mode = flight::Mode::Flight;
    record.docking_requested = false;
    // Without this, a later loss of the vehicle would stop at begin's first check.
    record.death.reset();
}

// An empty result means that no vehicle was launched, whether the death record was started now or
// was already there. A second call during the explosion therefore does not restart the countdown.
std::optional<bool> begin(flight::Flight& record, const std::optional<orv_core::ships::ShipStats>& stats) {
    if (record.death) return std::nullopt;
    // Must be read before board, which replaces the general equipment word.
    const std::optional<bool> fighter = escape_vehicle(record.loadout.general);
    if (fighter) {
        board(record, *fighter, stats);
        return fighter;
    }
    record.death = Death{.phase = DeathPhase::Exploding, .remaining = kExplosionSeconds, .reference = std::nullopt};
    return std::nullopt;
}

std::vector<orv_core::effects::Effect> player_explosion_of(std::uint16_t mass,
                                                           const orv_core::effects::Triple64& position,
                                                           const orv_core::effects::Vector& velocity,
                                                           std::uint32_t cargo, const orv_core::effects::Axes& axes,
                                                           orv_core::RandomState& rng) {
    // The mass is not passed on, so it has no effect on the random numbers drawn. A mass below 10
    // only changes the shift of the Explosion effects afterwards; effects of other kinds in the
    // burst stay as made.
    std::vector<orv_core::effects::Effect> burst = orv_core::effects::explosion(position, velocity, cargo, axes, rng);
    if (mass < 10)
        for (orv_core::effects::Effect& e : burst)
            if (e.kind == orv_core::effects::Kind::Explosion) e.shift = -1;
    return burst;
}

std::string escaped_message(std::string_view destroyer, bool fighter) {
    return orv_core::format("{} destroys your ship. {} launched.", destroyer, vehicle_name(fighter));
}

std::string launched_message(bool fighter) { return orv_core::format("{} launched.", vehicle_name(fighter)); }

void play_escape_audio(sound::GameAudio& audio) { audio.engine().play_sample(kLaunch, kDeathVolume, -1); }

void play_destroyed_audio(sound::GameAudio& audio) {
    audio.end_battle();
    for (std::uint8_t id : {kShipExplodes, kBoom, kBoom, kBoom}) audio.engine().play_sample(id, kDeathVolume, -1);
}

// Unlike play_destroyed_audio, this does not end the battle, and the launch sample takes the place
// of the third boom.
void play_destroyed_escape_audio(sound::GameAudio& audio) {
    for (std::uint8_t id : {kShipExplodes, kBoom, kBoom, kLaunch}) audio.engine().play_sample(id, kDeathVolume, -1);
}

void count_down(Death& death, std::uint16_t& camera_yaw, double seconds) {
    // Drops calls after the countdown has ended and frame times that are zero, negative, infinite
    // or not a number, so none of them reaches the integer conversion below.
    if (death.phase != DeathPhase::Exploding || !std::isfinite(seconds) || seconds <= 0) return;
    // The cap keeps the value within 32 bits, as converting a larger double would be undefined.
    const double units = std::floor(std::min(seconds * 49700.0, 4294967295.0));
    // Half a second is 24,850 units, which turns the view by 6,212. The sum wraps at 16 bits, as a
    // full circle: 65,000 becomes 5,676.
    camera_yaw = static_cast<std::uint16_t>(camera_yaw + static_cast<std::uint32_t>(units) / 4);
    if (death.reference)
        for (std::size_t i = 0; i < 3; ++i) death.reference->position[i] += death.reference->velocity[i] * seconds;
    // A frame longer than the time left ends at exactly 0: 0.02 s left and a frame of 0.05 s give
    // 0 and GameOver in the same call. From then on the first check returns, so yaw and position
    // stay where they are.
    death.remaining = std::max(death.remaining - seconds, 0.0);
    if (death.remaining <= 0) death.phase = DeathPhase::GameOver;
}

}  // namespace orvane::death
