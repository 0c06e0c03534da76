// The player's whole saved record: where the ship is and how it moves (in the prototype
// flight model's units, or copied back from the DOS-engine flight state), the cash, the
// cargo hold, the ship model, shields and hull, fitted equipment, weapons state, damage
// and death state, missions, mining machines, the mission-script runtime and the words
// that resume the DOS-engine flight exactly. The main loop owns one record for the whole
// game; the save file writes it as one JSON object and reads it back, after which
// `validate` must accept it before the game uses it.
//
// Also here (ship_rules.cpp): the DOS game's rules for the ship's systems on this record
// while the DOS-engine flight runs: hits on shields and hull and the systems a hit knocks
// out, the internal fuel tank that thrusters and lasers draw on, refuelling, the scoop,
// the once-a-second ship events, the mis-jump's drive loss, jettison and thrust limits.
// They change the record and return codes; messages and sounds are the main loop's.
//
// Also here (prototype.cpp): the prototype flight model, a small flight model of the
// record's own with one station at the origin of a flat space, a ship that turns by yaw
// and pitch and accelerates along its nose, launch and docking, and a one-commodity trade.
//
// Units: a position unit is 9,700 DOS-engine position units, the prototype station sits at
// the origin; angles are radians; credits are tenths of a credit; seconds are game seconds.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/missions/missions.hpp"
#include "orv_core/script/run.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/mining.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/combat/combat.hpp"
#include "orvane/damage/damage.hpp"
#include "orvane/death/death.hpp"
#include "orvane/original_flight/resume_state.hpp"
#include "orvane/scripts/action.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json
namespace orv_core::collision {
struct Sweep;
}
namespace orvane::input {
struct FlightDemand;
}

namespace orvane::flight {

enum class Mode : std::uint8_t {
    Docked = 0,
    Flight = 1,
};

// "Docked", "Flight": the JSON form and the debug text.
std::span<const std::string_view> mode_names();

using Vec3 = std::array<double, 3>;
using Axes = std::array<Vec3, 3>;  // rows: side, up, forward

// The DOS engine's velocity words (97.0703125 DOS position units a second each) in one
// record unit a second: the unit of the HUD's speeds and of the undercarriage warning.
inline constexpr double kVelocityWordsPerUnit = 9'700.0 / 97.0703125;

// The random words every record starts from, loaded ones included.
inline constexpr orv_core::RandomState kStartRandom{0x2545F491u, 0x9E3779B9u};

// What a hit did: code 0 the shields took it all, 1 the hull was hit and holds, 2 the hull
// is gone (255: a contact that did nothing); and the hull left.
struct HitResult {
    std::uint8_t code = 0;
    std::uint16_t hull = 0;
    friend bool operator==(const HitResult&, const HitResult&) = default;
};

// The once-a-second rules' outcome: the system events to report, and whether the internal
// tank has just run dry ("WARNING: Internal Fuel Tank Empty.").
struct PlayerEvents {
    std::vector<damage::SystemEvent> events;
    bool fuel_warning = false;
    friend bool operator==(const PlayerEvents&, const PlayerEvents&) = default;
};

// Refuelling by hand from the hold.
enum class Refuel : std::uint8_t {
    Moved = 0,        // one unit into the tank
    NowFull = 1,      // one unit in, and the tank is at capacity
    AlreadyFull = 2,  // within 5% of a unit of capacity (a drive without a tank counts as full)
    NoFuel = 3,       // no fuel of the drive's kind in the hold
};

// Thrust limits of the DOS-engine flight: left, right, bottom, top, main, reverse.
using ThrustLimits = std::array<std::int16_t, 6>;

// |t0| + |t1| + |t2|, each taken as a 16-bit magnitude (-32,768 counts 32,768).
std::uint32_t thrust_sum(std::int16_t t0, std::int16_t t1, std::int16_t t2);

// A hold shorter than 38 slots lengthened to 38 zero-filled slots before anything is added
// to it (a saved hold has none or 38; the DOS engine grew it only up to the slot it added
// to). Defined with the ship rules.
void lengthen_hold(std::vector<std::uint16_t>& hold);

// The missions book of a new record: the empty state, next mission id 1.
orv_core::missions::State new_missions();

struct Flight {
    Mode mode = Mode::Docked;
    std::optional<std::int32_t> set_speed;     // of the DOS-engine flight
    Vec3 position{0, 0, -60};
    Vec3 velocity{};                           // units per second
    double yaw = 0;                            // 0 <= yaw < 2 pi
    double pitch = 0;                          // -1.4 ..= 1.4
    std::uint32_t credits = 1000;              // tenths; at most 1,000,000,000
    std::uint32_t cargo = 0;                   // prototype trade: food carried, 0..10
    std::uint32_t stock = 50;                  // prototype trade: the station's food, 0..1000
    std::uint64_t ticks = 0;                   // prototype steps and DOS-engine write-backs
    bool docking_requested = false;
    std::uint32_t ship = 20;                   // the DOS game's ship model number, 14..71
    double thrust = 0;                         // throttle, -1..1
    std::optional<Axes> axes;                  // written by the DOS-engine flight
    bool system_flight = false;                // DOS-engine flight state, not prototype state
    std::vector<std::uint16_t> hold;           // units per commodity slot: none or 38 slots
    std::uint16_t gear = 0;                    // landing-gear word of the DOS-engine flight
    combat::Combat combat;
    std::array<std::uint16_t, 2> shields{};    // current, maximum
    std::array<std::uint16_t, 2> hull{};       // current, maximum
    orv_core::equipment::Loadout loadout;
    std::array<std::uint32_t, 2> service_days{};
    damage::Damage damage;
    std::optional<std::uint32_t> last_service_day;
    double scoop_cooldown = 0;                 // seconds of 49,700 game-clock units, 0..3.000603621730382
    std::uint32_t hull_heat = 0;
    std::uint32_t hull_display = 0;            // seconds left to show the hull strength
    std::optional<death::Death> death;
    orv_core::missions::State missions = new_missions();
    std::vector<orv_core::mining::Machine> mining;
    std::optional<orv_core::script::run::Scripts> scripts;
    std::int32_t script_seed = 0;
    std::optional<std::string> script_name;
    std::optional<original_flight::ResumeState> resume;

    // Never saved; a loaded record has these values.
    std::vector<scripts::Action> script_actions;
    orv_core::RandomState random = kStartRandom;

    // Success, or "save contains out-of-range prototype state: {}" (the first member past
    // its bounds, with its value), "save was made after the ship's destruction" or "save has
    // inconsistent docked state".
    orv_core::Result<void> validate() const;

    // JSON form: one object of the 34 saved keys in declaration order; an absent `axes` or
    // `resume` leaves its key out, other absent values are written as null. Reading refuses
    // an unknown key; ten keys are required (`mode`, `position`, `velocity`, `yaw`, `pitch`,
    // `credits`, `cargo`, `stock`, `ticks`, `docking_requested`), the others take the
    // default record's values when missing.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Flight> read_json(orv_core::json::Reader& in);

    // The ship's right, up and forward rows: `axes`, or without them the rows of `yaw` and
    // `pitch`.
    Axes ship_axes() const;

    // --- ship rules (ship_rules.cpp) ---
    // Hull masses are the statistics' unsigned mass word (the main loop passes 25 when the
    // ship has no statistics).

    // A hit of `amount`; amounts above 65,535 count as 65,535 (the words are 16-bit).
    HitResult take_damage(std::uint32_t amount, std::uint16_t mass);
    // A contact of the flight step: its `total` as the amount (capped at 4,294,967,295);
    // an amount of 0 or less changes nothing and gives code 255.
    HitResult take_contact_damage(const orv_core::collision::Sweep& contact, std::uint16_t mass);
    // A hit that may also knock out a ship system: code | kind << 8 | detail << 16, kind
    // 255 when no system was struck.
    std::uint32_t take_damage_with_systems(std::uint32_t amount, std::uint16_t mass);
    // Strikes the system that `roll` picks (thruster `index` 0..5 for a thruster); none
    // when nothing was struck.
    std::optional<damage::SystemEvent> apply_subsystem_roll(std::uint16_t roll, std::uint8_t index);
    // Pays a laser shot of `cost` from `charge`, the tank as it stood before the shot;
    // true when the tank has just run dry for the first time.
    bool charge_shot(std::uint32_t charge, std::uint32_t cost);
    // Pays the thrusters' fuel for `seconds`; as `charge_shot`.
    bool spend_thrust_energy(std::uint32_t seconds, std::int16_t mass, std::uint32_t thrust);
    Refuel refuel_from_hold();
    // One unit of hydrogen into slot 19 while the hold's total is below `limit`.
    bool scoop_hydrogen(std::uint32_t limit);
    // The rules of `seconds` whole seconds of game time in flight-mode `flight_mode` (2:
    // no shields, hull repair, laser cooling or fuel use); nothing when seconds is 0.
    PlayerEvents player_events(std::uint32_t seconds, std::uint8_t flight_mode, const orv_core::ships::ShipStats& stats,
                               std::uint32_t thrust);
    // The servicing countdown; at most one equipment or drive failure.
    std::optional<damage::SystemEvent> service_events(std::uint32_t seconds);
    // The drive's loss on a mis-jump: a class 1 drive remains.
    void misjump_drive();
    // One unit out of hold slot `slot`; false when there is no such slot or it is empty.
    bool jettison(std::size_t slot);
    ThrustLimits limits(const std::optional<orv_core::ships::ShipStats>& stats) const;

    // --- the prototype flight model (prototype.cpp) ---

    // The default record in free flight at (0, 0, -1500).
    static Flight free_flight();
    // One 0.02 s step with the frame's controls: a message of the end-of-step rules, or
    // "Invalid flight control input." with the record unchanged.
    orv_core::Result<std::optional<std::string_view>> step(const input::FlightDemand& controls);
    // The end-of-step rules (boundary, docking, unsafe approach); called by `step` only.
    std::optional<std::string_view> finish_step();
    double speed() const;
    orv_core::Result<std::string_view> launch();
    orv_core::Result<std::string_view> request_docking();
    orv_core::Result<std::string_view> buy();
    orv_core::Result<std::string_view> sell();

    friend bool operator==(const Flight&, const Flight&) = default;
};

}  // namespace orvane::flight
