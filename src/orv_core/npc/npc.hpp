// A non-player ship of the current star system: identity and hull, place and motion,
// weapons and equipment, behaviour state with its timers, its dealings with a station
// and the hyperspace words it leaves by. The live world owns the list and saves it one
// object per ship (83 keys in the order of the members below); five members that live
// only between the live world and the tick are not saved.
//
// Construction from a hull description and the translation between the mission
// scripts' AI codes and behaviour states are in construction.cpp; the per-frame tick with
// its station dealings and simple steering in tick.cpp; the DOS-engine flight, attack
// manoeuvres and obstacle avoidance in flight.cpp; the ships' laser fire in fire.cpp.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/laser.hpp"
#include "orv_core/world/autopilot.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/physics.hpp"
#include "orv_core/world/random_state.hpp"
#include "orv_core/world/thrust.hpp"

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

namespace orv_core::ships {
struct ShipSpec;
}  // namespace orv_core::ships

namespace orv_core::frames {
struct FrameBody;
}  // namespace orv_core::frames

namespace orv_core::spawn {
struct Outfit;
}  // namespace orv_core::spawn

namespace orv_core::npc {

using Triple16 = std::array<std::int16_t, 3>;
using Triple32 = std::array<std::int32_t, 3>;
using Triple64 = std::array<std::int64_t, 3>;
using Vector = std::array<double, 3>;
using Axes = std::array<Vector, 3>;  // rows: right, up, forward

// The behaviour state; saved by name.
enum class State : std::uint8_t {
    Transit, Trading, Approach, Docked, Launch, Depart, Hold, Escort,
    Attack, Pass, Evade, Flee, Jump, Dead, Escaped,
};
std::span<const std::string_view> state_names();  // "Transit" .. "Escaped"

// Fixed when the ship is made; saved by name.
enum class Role : std::uint8_t { Trader, Shuttle, Police, Pirate, Military, Videveze };
std::span<const std::string_view> role_names();  // "Trader" .. "Videveze"

// The mark of a ship's last laser shot, shown for a moment.
struct ShotMark {
    std::uint8_t code = 0;     // the laser code
    std::uint16_t length = 0;  // distance to the hit point >> 7; 65,535 for a miss
    double seconds = 0;        // time left to show it

    static constexpr std::uint16_t kMiss = 65535;
    static constexpr double kShown = 1.0 / 18.0;  // seconds a new mark is shown

    // A new mark: the distance truncated (at least 0) and shifted right by 7, kept to
    // its low 16 bits; no distance for a miss.
    static ShotMark of(std::uint8_t code, std::optional<double> distance);

    void write_json(json::Writer& out) const;
    static Result<ShotMark> read_json(json::Reader& in);

    friend bool operator==(const ShotMark&, const ShotMark&) = default;
};

// A missile launch the ship asks the live world for.
struct MissileLaunch {
    std::uint32_t owner = 0;
    std::uint32_t target = 0;  // 0xFFFFFFFF: none named
    std::uint8_t code = 0;     // the missile code taken from the pylon
    std::uint64_t pylon = 0;   // counted from 1
    Triple64 position{};
    Axes axes{};
    std::int64_t launcher_radius = 0;

    void write_json(json::Writer& out) const;
    static Result<MissileLaunch> read_json(json::Reader& in);

    friend bool operator==(const MissileLaunch&, const MissileLaunch&) = default;
};

// The two-word generator state that the live world keeps in its station offers ("rng"):
// the same words and JSON form as any saved generator.
using Random = RandomState;

// The view of a ship's station that the live world builds before each tick.
struct Station {
    std::optional<Triple64> pad_point;  // the pad of the bay the ship holds, when known
    std::uint64_t index = 0;            // the station's body index
    Triple64 centre{};
    Vector axis{};             // unit vector of the port direction
    double port_radius = 0;    // depth of the port
    double radius = 0;
    std::optional<std::uint16_t> bay;  // the bay the starport gave the ship
    bool holds_clearance = false;      // the starport's clearance holder is this ship
    bool docking_busy = false;         // the starport is in docking mode (3)
    bool door_clear = false;           // the starport's door word is 0

    // centre + axis x (2 radius + port_radius + 2,000,000), rounded.
    Triple64 launch_point() const;
    // pad_point, else centre + axis x 0.9 port_radius, rounded.
    Triple64 bay_point() const;
};

// What a tick asks of the station's starport; the live world answers after all ships ticked.
struct DockEvent {
    enum class Kind : std::uint32_t {
        RequestDocking = 0,
        Arrived = 1,
        EndClearance = 2,
        RequestLaunch = 3,
        ReleaseBay = 4,
        LeaveSystem = 5,
    };
    Kind kind = Kind::RequestDocking;
    std::uint32_t ship = 0;     // the ship's id
    std::uint64_t station = 0;  // the station's body index

    friend bool operator==(const DockEvent&, const DockEvent&) = default;
};

// A ship's laser shot that hit.
struct LaserHit {
    std::string name;  // the firing ship's
    Triple64 point{};
    double distance = 0;
    std::uint32_t ship = 0;  // the firing ship's id
    std::uint32_t power = 0;
    bool beam = false;
    std::uint8_t code = 0;

    friend bool operator==(const LaserHit&, const LaserHit&) = default;
};

// A sphere on a ship's path, and the one that blocks it.
struct Sphere {
    Triple64 centre{};
    double radius = 0;
};
struct Obstruction {
    Triple64 centre{};
    double reach = 0;  // the two radii summed

    friend bool operator==(const Obstruction&, const Obstruction&) = default;
};

struct NpcShip {
    std::uint32_t id = 0;   // unique in the system's list; scripts see id + 16
    std::uint8_t slot = 0;  // its slot in the object list; 0 when it holds none
    std::uint32_t model = 0;
    Role role = Role::Trader;
    std::string name;
    std::string type_name;  // the hull's model name
    Triple64 position{};
    Vector velocity{};  // position units per second
    Vector forward{};
    Vector up{};
    std::int64_t radius = 0;
    orv_core::laser::DamageState damage{};
    std::int16_t shield_strength = 0;  // the hull's whole shield word
    std::int16_t rating = 0;           // combat points for destroying it
    std::uint16_t cargo = 0;           // the hull's cargo capacity
    State state = State::Transit;
    Triple64 anchor{};
    double orbit_radius = 0;
    double phase = 0;  // radians on the Hold orbit
    double max_speed = 0;
    double accel = 0;
    double turn_rate = 0;
    std::optional<thrust::Limits> limits;  // present: the DOS-engine flight
    physics::Motion motion{};
    double speed = 0;
    bool hostile = false;
    std::optional<std::uint8_t> laser;  // the laser code; 0 is a laser
    orv_core::laser::State guns{};
    std::uint32_t general = 0;  // equipment flags in the high half
    std::array<std::uint8_t, 10> pylons{};
    RandomState missile_rng{};
    double control_clock = 0;
    std::uint32_t think_tics = 0;
    bool scrambled = false;
    std::uint8_t attack_phase = 0;
    bool in_fudge = false;
    std::uint8_t pass_hits = 0;
    Triple32 combat_velocity{};
    Triple16 waypoint{};
    std::uint32_t scramble_tics = 0;
    bool turned = false;
    std::optional<std::uint32_t> missile_target;
    bool ecm_attempted = false;
    std::optional<MissileLaunch> launch;
    std::optional<bool> ecm_burst;  // true: the kind of bit 23; false: of bit 19
    std::uint32_t bounty = 0;
    std::optional<std::uint32_t> leader;
    Triple64 formation{};
    double pass = 0;
    bool responding = false;
    bool in_combat = false;
    bool alert = false;
    std::optional<std::uint32_t> npc_target;  // none: the player
    std::optional<std::uint32_t> contract;
    double flee = 0;
    double flash = 0;
    std::optional<ShotMark> shot;
    double death = 0;
    std::optional<std::uint64_t> station;  // body index
    std::optional<std::uint16_t> bay;
    std::optional<Triple64> pad;
    double dock_timer = 0;
    double dock_span = 0;
    double dock_retry = 0;
    double dock_wait = 0;
    std::int32_t seed = 0;
    std::int32_t script_target = 0;  // 1 the player, 16 + id a ship, else none
    std::optional<std::uint8_t> ai_code;
    std::uint8_t class_flags = 0;
    std::int64_t collision_radius = 0;
    std::uint8_t drive = 0;
    std::uint8_t cargo_fuel = 0;
    std::uint32_t damaged = 0;
    std::uint8_t retro = 0;
    std::uint8_t for_timeout = 0;
    std::uint8_t smoke_timeout = 0;
    std::uint8_t ecm_timeout = 0;
    std::uint8_t avoid_timeout = 0;
    std::uint8_t frame_parent = 0;
    Triple64 frame_position{};
    object_record::HyperspaceWords jump{};
    std::array<std::uint32_t, 2> jump_clock{};  // fraction of a day in 1/2^32, whole days
    double timer_clock = 0;

    // Not saved: read as none, false or zero.
    std::optional<Triple64> avoid_goal;
    std::array<std::int32_t, 7> player_words{};
    bool placed = false;
    bool frame_due = false;
    bool avoid_due = false;

    // --- construction and AI codes (construction.cpp) ---

    // A ship of hull `spec` and `role` at `position`, keeping to `anchor`. Draws from
    // `rng`: two, the laser's, the equipment's, one, and one more for a Pirate.
    static NpcShip create(const ships::ShipSpec& spec, Role role, const Triple64& position, const Triple64& anchor,
                          RandomState& rng);

    // A script target: none, the player, or a ship's id.
    struct ScriptTarget {
        enum class Kind : std::uint8_t { None, Player, Ship } kind = Kind::None;
        std::uint32_t ship = 0;

        // From a `script_target` word: 1 the player, 16..4,095 the ship v - 16.
        static ScriptTarget from_word(std::int32_t word);
    };
    // Puts the ship in the state that AI `code` stands for; an unmapped code changes
    // nothing, not even `ai_code`.
    void set_ai(std::uint8_t code, ScriptTarget target);
    // `ai_code` while that code stands for the current state, else the state's default.
    std::uint8_t ai_state() const;

    // Takes the outfit's laser, equipment, drive, fuel and missiles.
    void apply_outfit(const spawn::Outfit& outfit);

    // Rows right (up x forward, normalised; (1, 0, 0) when degenerate), up, forward.
    Axes axes() const;
    // hull x 250 / mass: 1,000 for a new ship's full hull; 0 without a mass.
    std::uint32_t hull_per_mille() const;
    // shields x 100 / shields_max; 0 without a maximum.
    std::uint32_t shield_percent() const;

    // --- the tick (tick.cpp) ---

    // One frame: timers, AI sub-steps, the behaviour states, station dealings and the
    // flight toward the state's goal. `elapsed` is the frame's game-clock units,
    // `target` the point the ship fights or trades with, `escort` its place beside its
    // leader. Requests to the starport are appended to `events`.
    void tick_with_station(std::uint32_t elapsed, const Triple64& target, const std::optional<Triple64>& escort,
                           const std::optional<Station>& station, std::vector<DockEvent>& events, double dt);
    // The simple steering of a ship without thrust limits, toward `goal` at distance `d`.
    void steer(const Triple64& goal, double d, double dt);
    // Whether the live world drops the ship now.
    bool finished(const Triple64& player) const;
    // Leaves by hyperspace at the game date `clock` (1/2^32 days): Flee until `flee` runs out.
    void jump_out(const object_record::HyperspaceWords& words, std::uint64_t clock);
    // One chance in eight of asking for a missile from one of the pylons 0..7.
    void attempt_launch();
    bool hits_ground(const Triple64& centre, double radius) const;
    // A trailing spark while the ship smokes.
    std::optional<effects::Effect> smoke_spark(RandomState& rng) const;

    // --- DOS-engine flight (flight.cpp) ---

    // Flies one frame toward `goal` in the DOS engine's fixed point; thinks once a game second.
    void fly(const Triple64& goal, const thrust::Limits& limits, double dt);
    // Turns the nose away from the goal of this think and picks the next attack phase.
    void break_away(const autopilot::Guidance& guidance, const thrust::Limits& limits);
    // A new waypoint beside the target from `missile_rng`; Attack, phase 0.
    void reposition();
    void place_at(const Triple64& at, const Triple32& velocity_words);
    // A one-tick goal around an obstacle; the next `fly` thinks at once.
    void steer_avoid(const Triple64& obstacle, double reach);
    // Re-selects `frame_parent` among `bodies` (without the ship's own slot); returns it.
    std::uint8_t update_frame_of_reference(std::span<const frames::FrameBody> bodies);

    // --- laser fire (fire.cpp) ---

    // At the player, whose cube is tested at half size min(size, 8,000).
    std::optional<LaserHit> fire(std::uint32_t factor, const Triple64& target, std::int64_t size);
    // At another ship, of the given half size.
    std::optional<LaserHit> fire_at(std::uint32_t factor, const Triple64& target, std::int64_t half_size);

    // --- saved form ---
    void write_json(json::Writer& out) const;
    static Result<NpcShip> read_json(json::Reader& in);

    friend bool operator==(const NpcShip&, const NpcShip&) = default;
};

// Straight-line distance of two positions.
double distance_between(const Triple64& a, const Triple64& b);
// Unit length; (1, 0, 0) below 1e-9.
Vector normalise(const Vector& v);
// The sphere that blocks the path from `position` along `heading` within braking reach.
std::optional<Obstruction> obstruction_along(const Triple64& position, const Vector& heading, double speed,
                                             double braking_rate, double own_radius, std::span<const Sphere> spheres);

// The list as the save holds it: an array of ship objects.
void write_list(json::Writer& out, std::span<const NpcShip> ships);
Result<std::vector<NpcShip>> read_list(json::Reader& in);

}  // namespace orv_core::npc
