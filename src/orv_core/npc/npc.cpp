/*
 * Converts ships, their shot marks and their missile launch requests to JSON and back, and builds
 * new shot marks. For each of the three types a table pairs a JSON key with a pointer to the
 * member it fills, and the write and read functions both go through that one table, so the two
 * directions share the same keys. The list functions wrap the ship's own pair in an array. States
 * and roles travel as names from the two arrays at the top. Reading builds a fresh object and
 * hands it over only when its table has been read without an error.
 */
#include "orv_core/npc/npc.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/json/members.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::npc {

namespace {

// Same order as the enumerators of State, so a name's index is its value: "Transit" is 0,
// "Escaped" 14. The array takes its length from the list, so nothing here stops an enumerator from
// being added without its name.
constexpr std::string_view kStateNames[] = {
    "Transit", "Trading", "Approach", "Docked", "Launch", "Depart", "Hold",    "Escort",
    "Attack",  "Pass",    "Evade",    "Flee",   "Jump",   "Dead",   "Escaped",
};
// In the order of Role, "Trader" 0 to "Videveze" 5. As with the states, a changed spelling changes
// what saves hold.
constexpr std::string_view kRoleNames[] = {"Trader", "Shuttle", "Police", "Pirate", "Military", "Videveze"};

}  // namespace

// The span views a constant array with static storage, so callers may keep it.
std::span<const std::string_view> state_names() { return kStateNames; }
std::span<const std::string_view> role_names() { return kRoleNames; }

}  // namespace orv_core::npc

namespace orv_core::json {

// Both enumerations: a variant name, or {"Name": null}.
template <>
struct Codec<npc::State> : NamedCodec<npc::State, &npc::state_names> {};
// The specialisations must be declared before anything instantiates the codec for these types, so
// they stand ahead of the member tables.
template <>
struct Codec<npc::Role> : NamedCodec<npc::Role, &npc::role_names> {};

}  // namespace orv_core::json

namespace orv_core::npc {

namespace {

using json::member;
// Given to the std::optional members of a ship, where none differs from zero: laser code 0 is a
// laser, and no npc_target means the player.
constexpr auto kNone = json::Presence::Optional;
// For plain members whose key may be absent; the member then keeps the default of a new object.
constexpr auto kZero = json::Presence::Defaulted;

// The quoted key is separate from the member it points to: the C++ member can be renamed freely,
// but a changed key no longer matches existing saves.
const auto kShotMarkMembers = json::Members{
    "ShotMark",
    member("code", &ShotMark::code),
    member("length", &ShotMark::length),
    member("seconds", &ShotMark::seconds),
};

// A launch without a named target still carries the key, with 0xFFFFFFFF as its value, since
// target is a plain number here.
const auto kLaunchMembers = json::Members{
    "MissileLaunch",
    member("owner", &MissileLaunch::owner),
    member("target", &MissileLaunch::target),
    member("code", &MissileLaunch::code),
    member("pylon", &MissileLaunch::pylon),
    member("position", &MissileLaunch::position),
    member("axes", &MissileLaunch::axes),
    member("launcher_radius", &MissileLaunch::launcher_radius),
};

// The saved keys in the save's order; absent keys: required, none or zero.
const auto kShipMembers = json::Members{
    "NpcShip",
    member("id", &NpcShip::id),
    member("slot", &NpcShip::slot, kZero),
    member("model", &NpcShip::model),
    member("role", &NpcShip::role),
    member("name", &NpcShip::name),
    member("type_name", &NpcShip::type_name, kZero),
    member("position", &NpcShip::position),
    member("velocity", &NpcShip::velocity),
    member("forward", &NpcShip::forward),
    member("up", &NpcShip::up),
    member("radius", &NpcShip::radius),
    member("damage", &NpcShip::damage),
    member("shield_strength", &NpcShip::shield_strength),
    member("rating", &NpcShip::rating),
    member("cargo", &NpcShip::cargo),
    member("state", &NpcShip::state),
    member("anchor", &NpcShip::anchor),
    member("orbit_radius", &NpcShip::orbit_radius),
    member("phase", &NpcShip::phase),
    member("max_speed", &NpcShip::max_speed),
    member("accel", &NpcShip::accel),
    member("turn_rate", &NpcShip::turn_rate),
    member("limits", &NpcShip::limits, kNone),
    member("motion", &NpcShip::motion, kZero),
    member("speed", &NpcShip::speed),
    member("hostile", &NpcShip::hostile),
    member("laser", &NpcShip::laser, kNone),
    member("guns", &NpcShip::guns),
    member("general", &NpcShip::general),
    member("pylons", &NpcShip::pylons),
    member("missile_rng", &NpcShip::missile_rng),
    member("control_clock", &NpcShip::control_clock),
    member("think_tics", &NpcShip::think_tics, kZero),
    member("scrambled", &NpcShip::scrambled, kZero),
    member("attack_phase", &NpcShip::attack_phase, kZero),
    member("in_fudge", &NpcShip::in_fudge, kZero),
    member("pass_hits", &NpcShip::pass_hits, kZero),
    member("combat_velocity", &NpcShip::combat_velocity, kZero),
    member("waypoint", &NpcShip::waypoint, kZero),
    member("scramble_tics", &NpcShip::scramble_tics, kZero),
    member("turned", &NpcShip::turned, kZero),
    member("missile_target", &NpcShip::missile_target, kNone),
    member("ecm_attempted", &NpcShip::ecm_attempted),
    member("launch", &NpcShip::launch, kNone),
    member("ecm_burst", &NpcShip::ecm_burst, kNone),
    member("bounty", &NpcShip::bounty),
    member("leader", &NpcShip::leader, kNone),
    member("formation", &NpcShip::formation),
    member("pass", &NpcShip::pass),
    member("responding", &NpcShip::responding),
    member("in_combat", &NpcShip::in_combat),
    member("alert", &NpcShip::alert),
    member("npc_target", &NpcShip::npc_target, kNone),
    member("contract", &NpcShip::contract, kNone),
    member("flee", &NpcShip::flee),
    member("flash", &NpcShip::flash),
    member("shot", &NpcShip::shot, kNone),
    member("death", &NpcShip::death),
    member("station", &NpcShip::station, kNone),
    member("bay", &NpcShip::bay, kNone),
    member("pad", &NpcShip::pad, kNone),
    member("dock_timer", &NpcShip::dock_timer),
    member("dock_span", &NpcShip::dock_span),
    member("dock_retry", &NpcShip::dock_retry),
    member("dock_wait", &NpcShip::dock_wait),
    member("seed", &NpcShip::seed, kZero),
    member("script_target", &NpcShip::script_target, kZero),
    member("ai_code", &NpcShip::ai_code, kNone),
    member("class_flags", &NpcShip::class_flags, kZero),
    member("collision_radius", &NpcShip::collision_radius, kZero),
    member("drive", &NpcShip::drive, kZero),
    member("cargo_fuel", &NpcShip::cargo_fuel, kZero),
    member("damaged", &NpcShip::damaged, kZero),
    member("retro", &NpcShip::retro, kZero),
    member("for_timeout", &NpcShip::for_timeout, kZero),
    member("smoke_timeout", &NpcShip::smoke_timeout, kZero),
    member("ecm_timeout", &NpcShip::ecm_timeout, kZero),
    member("avoid_timeout", &NpcShip::avoid_timeout, kZero),
    member("frame_parent", &NpcShip::frame_parent, kZero),
    member("frame_position", &NpcShip::frame_position, kZero),
    member("jump", &NpcShip::jump, kZero),
    member("jump_clock", &NpcShip::jump_clock, kZero),
    member("timer_clock", &NpcShip::timer_clock, kZero),
};
// Counts the table's entries, not the struct's members. A member added to NpcShip alone still
// compiles and is simply not saved; one added to the table needs this number raised.
static_assert(decltype(kShipMembers)::size() == 83);

}  // namespace

// Starts as a miss and replaces the length only when a distance is given. A distance of 1,000,000
// gives 1,000,000 >> 7 = 7,812; anything under 128 gives 0.
ShotMark ShotMark::of(std::uint8_t code, std::optional<double> distance) {
    // Positional initialisers: code, length, seconds, in the order the struct declares them.
    ShotMark mark{code, kMiss, kShown};
    // Negative distances become 0 first. The saturating conversion matters because a plain cast of
    // a double beyond the integer's range is undefined. The cast to 16 bits keeps the low part
    // only: 8,389,608 >> 7 is 65,543, stored as 7.
    if (distance)
        mark.length = static_cast<std::uint16_t>(decimal::to_saturating<std::uint64_t>(std::max(*distance, 0.0)) >> 7);
    return mark;
}

void ShotMark::write_json(json::Writer& out) const { kShotMarkMembers.write(out, *this); }

Result<ShotMark> ShotMark::read_json(json::Reader& in) {
    return kShotMarkMembers.read_new(in);
}

void MissileLaunch::write_json(json::Writer& out) const { kLaunchMembers.write(out, *this); }

Result<MissileLaunch> MissileLaunch::read_json(json::Reader& in) {
    MissileLaunch m;
    // The table fills an existing object in place, so a failure part way through returns the error
    // and drops the half-filled launch.
    ORV_TRY_VOID(kLaunchMembers.read(in, m));
    return m;
}

void NpcShip::write_json(json::Writer& out) const { kShipMembers.write(out, *this); }

Result<NpcShip> NpcShip::read_json(json::Reader& in) {
    // Absent keys read as none or zero: a default ship holds exactly those values, and
    // the unsaved members stay none, false and zero.
    NpcShip ship;
    // Must start from a freshly made ship: reading into a used one would let old values stand
    // where keys are absent.
    ORV_TRY_VOID(kShipMembers.read(in, ship));
    return ship;
}

// Keeps the order of the span; an empty span gives an empty array.
void write_list(json::Writer& out, std::span<const NpcShip> ships) {
    out.begin_array();
    for (const NpcShip& ship : ships) ship.write_json(out);
    out.end_array();
}

// All or nothing: one ship that fails to read fails the whole list, and the ships read before it
// are discarded. On success they stand in the order of the array.
Result<std::vector<NpcShip>> read_list(json::Reader& in) {
    std::vector<NpcShip> ships;
    ORV_TRY_VOID(in.read_list([&](json::Reader& r) -> Result<void> {
        // An error here leaves only the lambda; the outer check then passes it on to the caller of
        // read_list.
        ORV_TRY(NpcShip ship, NpcShip::read_json(r));
        // Moved because a ship owns strings, and the local copy is not used again.
        ships.push_back(std::move(ship));
        return {};
    }));
    return ships;
}

}  // namespace orv_core::npc
