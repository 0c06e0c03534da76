/*
 * Turns a laser code and a bank's state into either a shot or a refusal, and tests a beam against
 * cubes. Firing looks the type up in a table, works out power and heat, and only then checks the
 * bank, which is written once all checks have passed. The hit test and the range calculation keep
 * no state and do not depend on firing. Cooling, recharging and counting down the refire delay are
 * left to the caller, as is applying the reported power to a target.
 */
#include "orv_core/npc/laser.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/physics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orv_core::laser {

namespace {

enum class Kind : std::uint8_t { Pulse, Beam };

// Pulse types have a fixed power and a refire delay; beam types have no delay, and their base
// power is multiplied by the length of the frame.
struct Type {
    std::uint32_t base_power;
    Kind kind;
    std::uint16_t refire;  // the refire value a shot sets
    std::uint32_t heat_shift;
};

// The DOS game's laser types 0..10, by bits 3..6 of the laser code.
constexpr Type kTypes[] = {
    {10, Kind::Pulse, 31068, 0},  {50, Kind::Pulse, 31068, 0}, {250, Kind::Pulse, 31068, 0},
    {1500, Kind::Pulse, 65535, 0}, {1, Kind::Beam, 0, 2},       {4, Kind::Beam, 0, 3},
    {20, Kind::Beam, 0, 7},        {100, Kind::Beam, 0, 8},     {300, Kind::Beam, 0, 10},
    {600, Kind::Beam, 0, 18},      {900, Kind::Beam, 0, 26},
};

std::uint16_t saturate16(std::uint64_t v) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 65535)); }

// Reading and writing share this table, so a key added here changes both directions of the saved
// form.
const auto kStateMembers = json::Members{
    "State",
    json::member("refire", &State::refire),
    json::member("heat", &State::heat),
    json::member("energy", &State::energy),
};

const auto kDamageMembers = json::Members{
    "DamageState",
    json::member("shields", &DamageState::shields),
    json::member("shields_max", &DamageState::shields_max),
    json::member("hull", &DamageState::hull),
    json::member("mass", &DamageState::mass),
};

}  // namespace

void State::write_json(json::Writer& out) const { kStateMembers.write(out, *this); }

Result<State> State::read_json(json::Reader& in) {
    State s;
    ORV_TRY_VOID(kStateMembers.read(in, s));
    return s;
}

void DamageState::write_json(json::Writer& out) const { kDamageMembers.write(out, *this); }

Result<DamageState> DamageState::read_json(json::Reader& in) {
    DamageState d;
    ORV_TRY_VOID(kDamageMembers.read(in, d));
    return d;
}

std::variant<Shot, Refusal> fire(std::uint8_t code, State& state, std::uint32_t factor) {
    // The low three bits do not affect the type: codes 1 to 7 are type 0 and code 8 is type 1. Bit
    // 7 is dropped as well.
    const std::uint32_t t = (code >> 3) & 0xF;
    if (code == 0 || t >= std::size(kTypes)) return Refusal::NoLaser;
    const Type& type = kTypes[t];

    std::uint32_t power = type.base_power;
    std::uint64_t heat = 0;
    if (type.kind == Kind::Pulse) {
        heat = std::uint64_t{power} * 8;
    } else {
        // The frame's units over 128, cut to a 16-bit word; the product saturates.
        const std::uint64_t scale = (factor >> 7) & 0xFFFF;
        // A frame of 828 units gives a scale of 6, so type 7 fires with power 600, drains 9,600
        // and adds 4,800 >> 8 = 18 heat. Below 128 units the scale and the power are 0.
        power = saturate16(std::uint64_t{power} * scale);
        heat = (std::uint64_t{power} * 8) >> type.heat_shift;
    }

    // The order decides which refusal is reported when several apply; the reload comes first.
    if (state.refire != 0) return Refusal::Refire;
    if (state.heat > kHeatLimit) return Refusal::TooHot;
    if (state.energy == 0) return Refusal::NoEnergy;

    // Cannot overflow, as power is at most 65,535.
    const std::uint32_t drain = power * 16;
    const std::uint16_t added = saturate16(heat);
    state.heat = saturate16(std::uint64_t{state.heat} + added);
    // Any energy above zero is enough for a full shot: with 100 left and a drain of 160 the laser
    // fires and the bank ends at 0.
    state.energy = state.energy > drain ? state.energy - drain : 0;
    state.refire = type.refire;

    Shot shot;
    shot.kind = static_cast<std::uint8_t>(t);
    shot.power = power;
    shot.drain = drain;
    shot.heat = added;
    shot.refire = type.refire;
    shot.effect_word = static_cast<std::uint16_t>((type.kind == Kind::Pulse ? 0x0A00 : 0x0B00) | code);
    shot.beam = type.kind == Kind::Beam;
    return shot;
}

// Clips the beam against the three pairs of cube faces; it is inside the cube between the latest
// entry and the earliest exit. From the origin along x, a cube centred at x = 1,000 with half size
// 100 is entered at 900 and left at 1,100.
std::optional<Hit> hit(const Triple64& origin, const std::array<double, 3>& direction, std::span<const Target> targets) {
    std::optional<Hit> held;
    for (const Target& target : targets) {
        if (target.half_size < 1) continue;
        double entry = -std::numeric_limits<double>::infinity();
        double exit = std::numeric_limits<double>::infinity();
        bool outside = false;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // 128-bit ends: a cube near the edge of the 64-bit range must not wrap.
            const __int128 o = origin[axis];
            const __int128 lo = __int128{target.centre[axis]} - target.half_size;
            const __int128 hi = __int128{target.centre[axis]} + target.half_size;
            const double d = direction[axis];
            // A beam parallel to a pair of faces never crosses them, so it can hit only if it
            // already runs between them.
            if (std::abs(d) < 1e-12) {
                if (o < lo || o > hi) outside = true;
                continue;
            }
            double t1 = static_cast<double>(lo - o) / d;
            double t2 = static_cast<double>(hi - o) / d;
            if (t1 > t2) std::swap(t1, t2);
            entry = std::max(entry, t1);
            exit = std::min(exit, t2);
        }
        // A negative entry means the origin is inside the cube or the cube is behind. The negated
        // test also drops NaN and the minus infinity left by a zero direction.
        if (outside || !(entry >= 0)) continue;
        if (entry > kBeamReach || exit < entry) continue;
        if (held && held->distance <= entry) continue;
        Hit h;
        h.id = target.id;
        h.distance = entry;
        for (std::size_t axis = 0; axis < 3; ++axis)
            h.point[axis] =
                decimal::round_saturating<std::int64_t>(static_cast<double>(origin[axis]) + direction[axis] * entry);
        held = h;
    }
    return held;
}

RangeWords range_words(const Triple64& from, const Triple64& to) {
    physics::Triple64 d{};
    for (std::size_t i = 0; i < 3; ++i) d[i] = fixed::wrapping_sub(to[i], from[i]);
    // The largest component brought down to 14 bits, as the engine fits a position.
    const physics::Fitted fitted = physics::fit(d, 13);
    const physics::Triple32 x = fitted.low();
    const std::uint32_t length = model_math::length({x[0], x[1], x[2]});
    const std::int32_t s = fitted.shift;
    // Must come before the shift below: a zero length has 32 leading zeros, and shifting a 32-bit
    // word by 32 is undefined.
    if (length == 0) return {0, static_cast<std::int16_t>(s - 22)};
    const auto n = static_cast<std::int32_t>(std::countl_zero(length));
    // Moves the highest set bit to bit 31, so the mantissa always has bit 14 set. Length 10,000
    // gives mantissa 20,000 and exponent s - 1, the same value.
    const std::uint32_t top = length << n;
    return {static_cast<std::uint16_t>(top >> 17), static_cast<std::int16_t>(s + (32 - n) - 15)};
}

}  // namespace orv_core::laser
