/*
 * Turns the player's record into JSON and back, and decides whether a loaded record is fit to use.
 * One member table drives both directions, so a key's name, order and missing-key rule are set in
 * a single place. Reading fills a default record and checks no bounds itself; `validate` is a
 * separate call, which tests number ranges first, then the death state, then whether a docked
 * prototype ship really is at its berth. The ship's orientation rows are also worked out here,
 * from stored axes or from yaw and pitch.
 */
#include "orvane/flight/flight.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/json/members.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace orvane::flight {

namespace {

// The order follows the values of `Mode`: index 0 is Docked, index 1 is Flight.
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

// Must be declared before `kMembers`, whose "mode" row needs it, and in the namespace of the
// primary template; hence the break in `orvane::flight`.
template <>
struct Codec<orvane::flight::Mode> : NamedCodec<orvane::flight::Mode, &orvane::flight::mode_names> {};

}  // namespace orv_core::json

namespace orvane::flight {

namespace {

using orv_core::json::member;
constexpr auto kRequired = orv_core::json::Presence::Required;
// An absent value is still written, as null; with `kLeftOut` the key itself is dropped from the
// output.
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
// Catches a row added or dropped by accident. It can't notice a new field of `Flight` that was
// given no row.
static_assert(decltype(kMembers)::size() == 34);

constexpr double kTwoPi = 6.283185307179586;
// `step` clamps pitch to the same 1.4 in prototype.cpp; a lower limit here would refuse saves that
// the model itself produced.
constexpr double kPitchLimit = 1.4;
constexpr std::uint32_t kMaxCredits = 1'000'000'000;
constexpr std::size_t kHoldSlots = 38;
constexpr std::uint64_t kMaxHoldUnits = 100'000;
constexpr double kMaxScoopCooldown = 3.000603621730382;

double length(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

using orv_core::format;

// Steps 2 to 14 of the check: the first number past the bounds of its field, named with
// its value; none when every number is within them.
std::optional<std::string> out_of_range(const Flight& f) {
    // The prototype bound equals the boundary at which `finish_step` sends the ship home;
    // DOS-engine flight covers far larger distances and speeds.
    const double p_bound = f.system_flight ? 1e12 : 1'000'000.0;
    const double v_bound = f.system_flight ? 1e8 : 5000.0;
    constexpr const char* kAxis[3] = {"x", "y", "z"};
    for (std::size_t i = 0; i < 3; ++i) {
        // NaN compares false with everything, so the magnitude test alone would let it through.
        if (!std::isfinite(f.position[i]) || std::abs(f.position[i]) > p_bound)
            return format("`position` {} is {:?}, outside -{:?} to {:?}", kAxis[i], f.position[i], p_bound, p_bound);
        if (!std::isfinite(f.velocity[i]) || std::abs(f.velocity[i]) > v_bound)
            return format("`velocity` {} is {:?}, outside -{:?} to {:?}", kAxis[i], f.velocity[i], v_bound, v_bound);
    }
    // Components can pass singly and still be too fast together: (4000, 4000, 0) has the length
    // 5657, above 5000. The small factor leaves room for rounding at the limit.
    if (length(f.velocity) > v_bound * 1.0000001)
        return format("`velocity` has the length {:?}, above {:?}", length(f.velocity), v_bound);
    // Written as a negated "within bounds" so that NaN, which fails every comparison, is refused;
    // the pitch, thrust, axes and scoop tests do the same.
    if (!(f.yaw >= 0 && f.yaw < kTwoPi)) return format("`yaw` is {:?}, not from 0 to below {:?}", f.yaw, kTwoPi);
    if (!(std::abs(f.pitch) <= kPitchLimit))
        return format("`pitch` is {:?}, outside -{:?} to {:?}", f.pitch, kPitchLimit, kPitchLimit);
    if (f.cargo > 10) return format("`cargo` is {}, above 10", f.cargo);
    if (f.stock > 1000) return format("`stock` is {}, above 1000", f.stock);
    if (f.credits > kMaxCredits) return format("`credits` is {}, above {}", f.credits, kMaxCredits);
    if (f.ship < 14 || f.ship > 71) return format("`ship` is {}, outside 14 to 71", f.ship);
    if (!(std::abs(f.thrust) <= 1)) return format("`thrust` is {:?}, outside -1.0 to 1.0", f.thrust);
    if (f.axes) {
        for (std::size_t r = 0; r < 3; ++r) {
            const Vec3& row = (*f.axes)[r];
            for (double c : row)
                if (!(std::abs(c) <= 1.5)) return format("`axes` row {} holds {:?}, outside -1.5 to 1.5", r, c);
            // The component test allows up to 1.5, so a row such as (1.5, 0, 0) is only stopped
            // here; rows should be close to unit length.
            const double l = length(row);
            if (l < 0.9 || l > 1.1) return format("`axes` row {} has the length {:?}, outside 0.9 to 1.1", r, l);
        }
    }
    // An empty hold is valid, as in a new record. The 64-bit sum can't overflow: 38 slots of
    // 65,535 make 2,490,330.
    if (!f.hold.empty()) {
        if (f.hold.size() != kHoldSlots) return format("`hold` has {} slots, not {}", f.hold.size(), kHoldSlots);
        std::uint64_t units = 0;
        for (std::uint16_t n : f.hold) units += n;
        if (units > kMaxHoldUnits) return format("`hold` holds {} units, above {}", units, kMaxHoldUnits);
    }
    // Both words 0 pass: that is a new record, whose strengths `take_damage` fills in on the first
    // hit.
    if (f.shields[0] > f.shields[1]) return format("`shields` {} is above their maximum {}", f.shields[0], f.shields[1]);
    if (f.hull[0] > f.hull[1]) return format("`hull` {} is above its maximum {}", f.hull[0], f.hull[1]);
    if (!f.loadout.validate()) return std::string("`loadout` holds equipment the game does not fit");
    // The drive table in ship_rules.cpp has rows for classes 0 to 14.
    if (f.combat.drive > 14) return format("`combat.drive` is {}, above 14", f.combat.drive);
    // The masked value is compared in place, without shifting: type 10 is 0x50, so 0x57 passes
    // whatever its low bits, while 0x58 is type 11 and is refused.
    for (std::size_t k = 0; k < f.combat.lasers.size(); ++k)
        if ((f.combat.lasers[k] & 0x78) > 0x50)  // laser type (bits 3..6) at most 10
            return format("`combat.lasers[{}]` is {:#04x}, a laser type above 10", k, f.combat.lasers[k]);
    // Bit 0 is masked off, so the value is even and "above 9" means 10 or more: 0x08 is 4 and
    // passes, 0x0A is 5 and fails.
    for (std::size_t k = 0; k < f.combat.missiles.size(); ++k)
        if ((f.combat.missiles[k] & 0x0E) > 9)  // bits 1..3 at most 4
            return format("`combat.missiles[{}]` is {:#04x}, a value above 4", k, f.combat.missiles[k]);
    if (!(f.scoop_cooldown >= 0 && f.scoop_cooldown <= kMaxScoopCooldown))
        return format("`scoop_cooldown` is {:?}, outside 0.0 to {:?}", f.scoop_cooldown, kMaxScoopCooldown);
    if (!f.missions.validate()) return std::string("`missions` holds more or longer records than the game keeps");
    return std::nullopt;
}

}  // namespace

orv_core::Result<void> Flight::validate() const {
    if (const auto found = out_of_range(*this))
        return orv_core::Error{orv_core::text::with_detail("save contains out-of-range prototype state", *found)};
    if (death) return orv_core::Error{"save was made after the ship's destruction"};
    if (!system_flight && mode == Mode::Docked) {
        // Exact comparison works because docking assigns these very constants. Changing `kDocked`
        // in prototype.cpp without this line would make docked saves unreadable.
        const bool docked_state = position == Vec3{0, 0, -60} && velocity == Vec3{0, 0, 0} && !docking_requested;
        if (!docked_state) return orv_core::Error{"save has inconsistent docked state"};
    }
    return {};
}

Axes Flight::ship_axes() const {
    // Stored axes win over the two angles, as they do in `nose` in prototype.cpp.
    if (axes) return *axes;
    const double y = yaw, p = pitch;
    // The rows are unit length and perpendicular for any angles. Yaw and pitch 0 give the
    // identity; yaw of a quarter turn gives side (0, 0, -1) and forward (1, 0, 0).
    return {{{std::cos(y), 0, -std::sin(y)},
             {-std::sin(y) * std::sin(p), std::cos(p), -std::cos(y) * std::sin(p)},
             {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)}}};
}

void Flight::write_json(orv_core::json::Writer& out) const { kMembers.write(out, *this); }

orv_core::Result<Flight> Flight::read_json(orv_core::json::Reader& in) {
    // Keys that may be missing keep the default record's values; the unsaved fields keep
    // theirs too, so a loaded record restarts its random words from kStartRandom.
    Flight f;
    // A refused key ends the read with an error, and the partly filled record is dropped.
    ORV_TRY_VOID(kMembers.read(in, f, orv_core::json::Unknown::Refuse));
    return f;
}

}  // namespace orvane::flight
