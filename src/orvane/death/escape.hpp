// The end of the player's ship: the escape that turns the record into a "Dezedirezo"
// fighter or an escape capsule, the death sequence started when neither is fitted, the
// flash of the player's explosion, the death countdown, and the sounds and message of
// destruction and escape. The main loop calls these; the pushes into the navigator's
// effects table and the view changes are its actions' (orvane/actions/death_actions.hpp).
#pragma once

#include "orv_core/npc/effects.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/death/death.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::flight {
struct Flight;
}
namespace orvane::sound {
class GameAudio;
}

namespace orvane::death {

// General equipment bits of the escape vehicles; the fighter wins when both are fitted.
inline constexpr std::uint32_t kFighterBit = 1u << 3;
inline constexpr std::uint32_t kCapsuleBit = 1u << 27;
inline constexpr std::uint32_t kFighterModel = 16;
inline constexpr std::uint32_t kCapsuleModel = 14;
// What the vehicle keeps of the general equipment: the automatic pilot (bit 21) and the
// atmospheric shielding (bit 30).
inline constexpr std::uint32_t kVehicleGeneral = 0x40200000;

// Sample ids and the volume of the death sounds.
inline constexpr std::uint8_t kShipExplodes = 5;
inline constexpr std::uint8_t kBoom = 31;
inline constexpr std::uint8_t kLaunch = 32;
inline constexpr std::uint8_t kDeathVolume = 63;

// The vehicle that a general equipment word carries: true the fighter, false the capsule,
// none without either.
std::optional<bool> escape_vehicle(std::uint32_t general);
std::uint32_t vehicle_model(bool fighter);
// "\"Dezedirezo\" fighter" or "Escape Capsule".
std::string_view vehicle_name(bool fighter);

// The ship is lost. With an escape vehicle the record becomes it (`board`) and the answer
// is true for the fighter, false for the capsule; without one the death sequence starts
// (Exploding, kExplosionSeconds, no reference) and the answer is none. A record already in
// a death sequence is left as it is: none. `stats` are the vehicle model's.
std::optional<bool> begin(flight::Flight& record, const std::optional<orv_core::ships::ShipStats>& stats);

// Turns the record into the escape vehicle and ends any death sequence: the vehicle's
// model, equipment and weapons, shields (0, 0), hull (h, h) with h = 4 x the vehicle's
// mass (65,535 from a mass of 16,384; 0 without statistics), in flight, no docking asked.
// The fighter has a class 2 drive, 2 cabins and the 1MW pulse laser in front; the capsule
// keeps its cabins and takes the drive of its statistics' drive word when that word's top
// bit is set, else keeps its drive.
void board(flight::Flight& record, bool fighter, const std::optional<orv_core::ships::ShipStats>& stats);

// The burst of the player's explosion (effects::explosion); below a hull mass of 10 its
// flashes are one scale step smaller.
std::vector<orv_core::effects::Effect> player_explosion_of(std::uint16_t mass, const orv_core::effects::Triple64& position,
                                                           const orv_core::effects::Vector& velocity,
                                                           std::uint32_t cargo, const orv_core::effects::Axes& axes,
                                                           orv_core::RandomState& rng);

// "{destroyer} destroys your ship. {vehicle} launched."
std::string escaped_message(std::string_view destroyer, bool fighter);
// "{vehicle} launched."
std::string launched_message(bool fighter);

// The sounds, each sample at kDeathVolume and the sample's own rate.
void play_escape_audio(sound::GameAudio& audio);             // launch
// Ends the battle music first, then the ship's explosion and three booms.
void play_destroyed_audio(sound::GameAudio& audio);
void play_destroyed_escape_audio(sound::GameAudio& audio);  // explosion, two booms, launch

// One frame of the explosion countdown, for a finite frame time `seconds` > 0 while the
// sequence is Exploding (else nothing): the external camera's yaw turns by
// floor(min(seconds x 49,700, 4,294,967,295)) / 4 (mod 65,536), the reference moves by its
// velocity, and `remaining` drops, to no lower than 0, where the phase becomes GameOver.
void count_down(Death& death, std::uint16_t& camera_yaw, double seconds);

}  // namespace orvane::death
