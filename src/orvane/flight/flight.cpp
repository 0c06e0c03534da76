#include "orvane/flight/flight.hpp"

#include "orv_core/json/members.hpp"

#include <cmath>
#include <cstdlib>

namespace orvane::flight {

namespace {

constexpr std::string_view kModeNames[] = {"Docked", "Flight"};

}  // namespace

std::span<const std::string_view> mode_names() { return kModeNames; }

orv_core::missions::State new_missions() {
    orv_core::missions::State state;
    state.next_id = 1;
    return state;
}

}  // namespace orvane::flight

namespace orv_core::json {

template <>
struct Codec<orvane::flight::Mode> : NamedCodec<orvane::flight::Mode, &orvane::flight::mode_names> {};

}  // namespace orv_core::json

namespace orvane::flight {

namespace {

using orv_core::json::member;
constexpr auto kRequired = orv_core::json::Presence::Required;
constexpr auto kNone = orv_core::json::Presence::Optional;
constexpr auto kLeftOut = orv_core::json::Presence::Omissible;
constexpr auto kDefault = orv_core::json::Presence::Defaulted;

// The saved keys in the save's order; a missing key is refused, reads as none, or keeps
// the default record's value.
const auto kMembers = orv_core::json::Members{
    "Flight",
    member("mode", &Flight::mode, kRequired),
    member("set_speed", &Flight::set_speed, kNone),
    member("position", &Flight::position, kRequired),
    member("velocity", &Flight::velocity, kRequired),
    member("yaw", &Flight::yaw, kRequired),
    member("pitch", &Flight::pitch, kRequired),
    member("credits", &Flight::credits, kRequired),
    member("cargo", &Flight::cargo, kRequired),
    member("stock", &Flight::stock, kRequired),
    member("ticks", &Flight::ticks, kRequired),
    member("docking_requested", &Flight::docking_requested, kRequired),
    member("ship", &Flight::ship, kDefault),
    member("thrust", &Flight::thrust, kDefault),
    member("axes", &Flight::axes, kLeftOut),
    member("system_flight", &Flight::system_flight, kDefault),
    member("hold", &Flight::hold, kDefault),
    member("gear", &Flight::gear, kDefault),
    member("combat", &Flight::combat, kDefault),
    member("shields", &Flight::shields, kDefault),
    member("hull", &Flight::hull, kDefault),
    member("loadout", &Flight::loadout, kDefault),
    member("service_days", &Flight::service_days, kDefault),
    member("damage", &Flight::damage, kDefault),
    member("last_service_day", &Flight::last_service_day, kNone),
    member("scoop_cooldown", &Flight::scoop_cooldown, kDefault),
    member("hull_heat", &Flight::hull_heat, kDefault),
    member("hull_display", &Flight::hull_display, kDefault),
    member("death", &Flight::death, kNone),
    member("missions", &Flight::missions, kDefault),
    member("mining", &Flight::mining, kDefault),
    member("scripts", &Flight::scripts, kNone),
    member("script_seed", &Flight::script_seed, kDefault),
    member("script_name", &Flight::script_name, kNone),
    member("resume", &Flight::resume, kLeftOut),
};
static_assert(decltype(kMembers)::size() == 34);

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPitchLimit = 1.4;
constexpr std::uint32_t kMaxCredits = 1'000'000'000;
constexpr std::size_t kHoldSlots = 38;
constexpr std::uint64_t kMaxHoldUnits = 100'000;
constexpr double kMaxScoopCooldown = 3.000603621730382;

double length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Steps 2 to 14 of the check: every number within the bounds of its field.
bool in_range(const Flight& f) {
    const double p_bound = f.system_flight ? 1e12 : 1'000'000.0;
    const double v_bound = f.system_flight ? 1e8 : 5000.0;
    for (std::size_t i = 0; i < 3; ++i)
        if (!std::isfinite(f.position[i]) || !std::isfinite(f.velocity[i])) return false;
    if (!std::isfinite(f.yaw) || !std::isfinite(f.pitch)) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(f.position[i]) > p_bound || std::abs(f.velocity[i]) > v_bound) return false;
    if (length(f.velocity) > v_bound * 1.0000001) return false;
    if (f.yaw < 0 || f.yaw >= kTwoPi || std::abs(f.pitch) > kPitchLimit) return false;
    if (f.cargo > 10 || f.stock > 1000 || f.credits > kMaxCredits || f.ship < 14 || f.ship > 71) return false;
    if (!std::isfinite(f.thrust) || std::abs(f.thrust) > 1) return false;
    if (f.axes) {
        for (const Vec3& row : *f.axes) {
            for (double c : row)
                if (!std::isfinite(c) || std::abs(c) > 1.5) return false;
            const double l = length(row);
            if (l < 0.9 || l > 1.1) return false;
        }
    }
    if (!f.hold.empty()) {
        if (f.hold.size() != kHoldSlots) return false;
        std::uint64_t units = 0;
        for (std::uint16_t n : f.hold) units += n;
        if (units > kMaxHoldUnits) return false;
    }
    if (f.shields[0] > f.shields[1] || f.hull[0] > f.hull[1]) return false;
    if (!f.loadout.validate()) return false;
    if (f.combat.drive > 14) return false;
    for (std::uint8_t code : f.combat.lasers)
        if ((code & 0x78) > 0x50) return false;  // laser type (bits 3..6) at most 10
    for (std::uint8_t code : f.combat.missiles)
        if ((code & 0x0E) > 9) return false;     // bits 1..3 at most 4
    if (!std::isfinite(f.scoop_cooldown) || f.scoop_cooldown < 0 || f.scoop_cooldown > kMaxScoopCooldown) return false;
    return f.missions.validate();
}

}  // namespace

orv_core::Result<void> Flight::validate() const {
    if (!in_range(*this)) return orv_core::Error{"save contains out-of-range prototype state"};
    if (death) return orv_core::Error{"save was made after the ship's destruction"};
    if (!system_flight && mode == Mode::Docked) {
        const bool docked_state = position == Vec3{0, 0, -60} && velocity == Vec3{0, 0, 0} && !docking_requested;
        if (!docked_state) return orv_core::Error{"save has inconsistent docked state"};
    }
    return {};
}

Axes Flight::ship_axes() const {
    if (axes) return *axes;
    const double y = yaw, p = pitch;
    return {{{std::cos(y), 0, -std::sin(y)},
             {-std::sin(y) * std::sin(p), std::cos(p), -std::cos(y) * std::sin(p)},
             {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)}}};
}

void Flight::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<Flight> Flight::read_json(orv_core::json::Reader& in) {
    // Keys that may be missing keep the default record's values; the unsaved fields keep
    // theirs too, so a loaded record restarts its random words from kStartRandom.
    Flight f;
    ORV_TRY_VOID(kMembers.read(in, f, orv_core::json::Unknown::Refuse));
    return f;
}

}  // namespace orvane::flight
