// The rest of the star system after the player's flight step, in the frame's order: the
// station traffic, the ships (handed the player's flight words first), the cargo scoop
// and the dust, the ship and missile events (damage, death and escape, incoming missiles,
// ECM, attacks), the flight state dropped once docked, the missile camera, the cockpit
// picture, the status pages' data and the console readouts, the launch completion, the
// traffic capture, the docking edge, the station videos, the ship's systems, heat and the
// fuel scoop, the player's lasers, and the combat words the view draws. Everything that
// tells the player something goes to the pending log or the status line, sounds to the
// game audio. Each step is a plain function of the loop state; `world_order` runs them in
// order. Without a navigator only the steps that need none run (the ship systems, the beam
// timer, the view's copies).
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/combat/beam.hpp"
#include "orvane/frame/flight_stage.hpp"
#include "orvane/frame/mission_stage.hpp"
#include "orvane/missile/field.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/status_view/status_builders.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {
struct RunState;
}

namespace orvane::frame {

// Message kinds of this stage.
inline constexpr std::uint8_t kTrafficKind = 3;
inline constexpr std::uint8_t kLaunchKind = 4;
inline constexpr std::uint8_t kShipKind = 5;
inline constexpr std::uint8_t kOffenceKind = 6;
inline constexpr std::uint8_t kCargoKind = 7;
inline constexpr std::uint8_t kWarningKind = 11;

// The laser's heat from which it refuses to fire: the scripts are not asked then.
inline constexpr std::uint16_t kLaserHeatLimit = 61'441;
// The time the beam stays drawn after a shot.
inline constexpr double kBeamSeconds = 1.0 / 18.0;

// What the stage keeps between frames and hands on: the kills for the mission stage, the
// drawn beam and its timer, the last offence, whether the player was docked at the
// previous frame (a launch from a starport, whose record stays in flight, sets it too, so
// that the launch completion runs), how long the status pages have been open (the ship
// panel turns the hull by it), and whether the traffic capture has been set up.
struct WorldOrderState {
    std::vector<Kill> destroyed;
    double beam_timer = 0;
    std::optional<combat::Beam> beam;
    std::optional<std::string> last_offence;
    bool docked_before = true;
    double status_seconds = 0;
    bool traffic_captured = false;
    // Another game in place: no kill, no beam, no offence, no status pages open; the
    // caller sets `docked_before` from the game now in place. The traffic capture is the
    // run's.
    void forget_game() {
        destroyed.clear();
        beam_timer = 0;
        beam.reset();
        last_offence.reset();
        status_seconds = 0;
    }
};

// The mission scripts' two questions of this stage; an empty function stands for scripts
// that cannot answer (the shot is permitted, the damage left as it is).
struct ScriptQuestions {
    // May the player go on: global `global` raised with `value`.
    std::function<bool(std::uint32_t global, std::int32_t value)> permits;
    // The damage left of a hit on `victim` (1 the player, 16 + serial a ship).
    std::function<std::uint32_t(std::int32_t victim, std::int32_t second, std::uint32_t amount)> damage;
};

struct WorldContext {
    std::uint32_t units = 0;  // the frame's game-clock units
    double step = 0;          // the simulation step, seconds
    bool focused = true;
    bool fire_held = false;   // the fire control (Space) is down
    bool viewer_open = false; // a developer viewer is open
    ScriptQuestions scripts{};
    // The flight stage's context; given, the launch completion runs on the frame the
    // record leaves the station.
    const FlightContext* flight = nullptr;
    // The text of a script contract's row on the contracts page; empty: the scripts give
    // none and their contracts have no rows.
    ContractText contract_text{};
    // Given, the station videos run at their place in the order: `new_input` (a key went
    // down or the left button was pressed) answers a playing link, and the links' failures
    // are written here.
    std::ostream* video_errors = nullptr;
    bool new_input = false;
    // `--capture-traffic`: once, the traffic is spawned anew and the player set behind the
    // first parked ship.
    bool capture_traffic = false;
    // The shot this frame is marked silent: a body in the beam is hit without a message.
    bool silent_shot = false;
};

// Game-clock units per second.
inline constexpr double kUnitsPerSecond = 49'700.0;

// The laser's name by laser code; "laser" for a code without one.
std::string_view laser_name(std::uint8_t code);

// The mount that fires in view `view`: front for the front, external and combat views,
// rear, the two turrets; none for the missile view.
std::optional<std::size_t> firing_mount(std::uint8_t view);

// The hull mass of the player's ship for the damage rules: its statistics' mass word, 25
// without them.
std::uint16_t player_mass(const RunState& state);

// Drops the time acceleration to 1x (and the flight state's rate word to 994).
void drop_to_normal_time(RunState& state);

// The scooped cargo codes: one unit each into the hold (lengthened to 38 slots, saturating
// at 65,535) and "Scooping {} into Cargo Bay." (kind 7), the name from the market tables
// or "cargo".
void stow_scooped(RunState& state, std::span<const std::uint16_t> codes);

// The ship tick's events: laser hits on the player, missiles launched at the player, ECM,
// attacks, a mission script's damage to the player; the others are dropped.
void ship_events(RunState& state, const WorldContext& ctx, std::span<const navigation::ShipEvent> events);

// The missile tick's events: hits on the player and on ships; the others are dropped.
void missile_events(RunState& state, std::span<const missile::MissileEvent> events);

// The player's hull is gone: nothing while a death sequence runs, else the ship is
// destroyed (or escapes) and the destruction is announced naming `killer`.
void hull_destroyed(RunState& state, std::string_view killer);

// The player's flight words for the ship tick, as 28 bytes: the time-acceleration shift
// (0, 3, 7, 10, 12 by acceleration index), the flight state's three velocity words and its
// three stored combat velocity words, toward which attackers match their speed (all zero
// without a flight state).
void hand_player_context(RunState& state);

// The cockpit picture of the record's hull, chosen by its statistics' mass word.
void select_cabin(RunState& state);

// The console readouts (the speed, the acceleration index, the paused flag), and, while
// the status pages are open, the data of the page shown (the others none) and the ship
// panel behind them; closed, no page data and no panel.
void status_and_readouts(RunState& state, const WorldContext& ctx);

// The traffic capture's set-up: the record in flight, the traffic spawned anew at the
// station's point, the player framed on the first parked ship, the flight state dropped.
void capture_traffic(RunState& state, const orv_content::AssetLookup& cache);
// The first ship in state Docked is held still, the player put 2,000,000 units behind it
// looking at it, and the ship locked; false when no ship is parked.
bool frame_parked_ship(RunState& state);

// The lasers while the fire control is held.
void fire_lasers(RunState& state, const WorldContext& ctx);

// The combat words the view draws: the laser codes, heat, energy and drive class, and the
// beam while it shows.
void combat_words(RunState& state);

// The whole stage, in order; its own state is the loop state's `world_order`. Fails only
// when the launch completion fails (that ends the game with its text).
orv_core::Result<void> world_order(RunState& state, const WorldContext& ctx);

}  // namespace orvane::frame
