/*
 * Moves missiles and mines through space and decides when each one detonates or expires. A tick
 * checks for contact, steers on a fixed 0.4-second rhythm, then integrates velocity and position;
 * thrust and axes persist between updates and keep acting every tick. Contact is tested either at
 * the starting point before the move or along the whole path after it, as the caller chooses. Once
 * an outcome is returned the missile is spent, and later ticks do nothing. The save tables at the
 * top define the stored form of the same fields.
 */
#include "orv_core/npc/missile.hpp"

#include "orv_core/json/members.hpp"
#include "orv_core/npc/vector_math.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::missile {

// Declared ahead of the codec, which takes its address as a template argument; the codec in turn
// must be specialised before the member tables below use it.
std::span<const std::string_view> state_names();

}  // namespace orv_core::missile

namespace orv_core::json {

template <>
struct Codec<missile::State> : NamedCodec<missile::State, &missile::state_names> {};

}  // namespace orv_core::json

namespace orv_core::missile {

using namespace orv_core::vector_math;

namespace {

constexpr std::string_view kStateNames[] = {"Flying", "Spent"};

// Indexed by model number.
constexpr std::uint32_t kDamage[14] = {250, 300, 400, 500, 10, 100, 200, 300, 400, 600, 800, 1000, 100, 111};

constexpr double kUpdateSeconds = 0.4;
// The homing missile expires on update 61, after about 24.4 seconds of flight.
constexpr std::uint32_t kHomingUpdates = 60;
constexpr double kProximity = 131072.0;
constexpr double kMineLeash = 67108864.0;  // a guided mine farther from the player expires
constexpr double kLeadLimit = 2.0;         // seconds of lead at most
// Equals 4,360 / 32,768. It keeps some forward thrust when the target is square to the nose;
// reverse starts only once the cosine falls below about -0.133.
constexpr double kForwardBias = 0.133056640625;

using json::member;

const auto kSpecMembers = json::Members{
    "Spec",
    member("model", &Spec::model),
    member("damage", &Spec::damage),
    member("forward", &Spec::forward),
    member("reverse", &Spec::reverse),
    member("side", &Spec::side),
    member("turn", &Spec::turn),
    member("radius", &Spec::radius),
};

const auto kMissileMembers = json::Members{
    "Missile",
    member("spec", &Missile::spec),
    member("ai_state", &Missile::ai_state),
    member("id", &Missile::id),
    member("owner", &Missile::owner),
    member("target", &Missile::target, json::Presence::Optional),
    member("position", &Missile::position),
    member("velocity", &Missile::velocity),
    member("axes", &Missile::axes),
    member("age", &Missile::age),
    member("guidance", &Missile::guidance),
    member("updates", &Missile::updates),
    member("thrust", &Missile::thrust),
    member("state", &Missile::state),
};

const auto kDecoyMembers = json::Members{
    "Decoy",
    member("id", &Decoy::id),
    member("position", &Decoy::position),
    member("radius", &Decoy::radius),
};

// Added as doubles so two large radii cannot overflow; a negative sum counts as 0.
double reach_of(const Spec& spec, const Target& t) {
    return std::max(0.0, static_cast<double>(spec.radius) + static_cast<double>(t.radius));
}

Vector unit_z(const Vector& v) { return unit_or(v, {0, 0, 1}); }

}  // namespace

std::span<const std::string_view> state_names() { return kStateNames; }

// Models beyond the table do no damage.
std::uint32_t model_damage(std::uint32_t model) { return model < 14 ? kDamage[model] : 0; }

bool retargetable(std::uint32_t model) { return model >= 6 && model <= 11; }

// With no thrust and no turn rate the nose keeps its direction and the velocity never changes.
Spec Spec::ballistic(std::uint32_t model, std::int64_t radius) {
    return Spec{.model = model, .damage = model_damage(model), .forward = 0, .reverse = 0, .side = 0, .turn = 0,
                .radius = radius};
}

void Spec::write_json(json::Writer& out) const { kSpecMembers.write(out, *this); }

Result<Spec> Spec::read_json(json::Reader& in) {
    Spec s;
    ORV_TRY_VOID(kSpecMembers.read(in, s));
    return s;
}

void Missile::write_json(json::Writer& out) const { kMissileMembers.write(out, *this); }

Result<Missile> Missile::read_json(json::Reader& in) {
    Missile m;
    ORV_TRY_VOID(kMissileMembers.read(in, m));
    return m;
}

void Decoy::write_json(json::Writer& out) const { kDecoyMembers.write(out, *this); }

Result<Decoy> Decoy::read_json(json::Reader& in) {
    Decoy d;
    ORV_TRY_VOID(kDecoyMembers.read(in, d));
    return d;
}

// Every state not listed homes, including 0 and those above 27.
Behaviour behaviour_of(std::uint8_t ai_state) {
    switch (ai_state) {
        case 20: return Behaviour::Mine;
        case 22: return Behaviour::GuidedMine;
        case 21:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27: return Behaviour::Inert;
        default: return Behaviour::Homing;
    }
}

// Returns an outcome only on the tick that ends the missile. `skip_owner` matters only when
// `swept` is set; the test at the starting point always leaves the owner out. A zero, negative or
// NaN dt changes nothing.
std::optional<Outcome> Missile::tick_with(std::span<const Target> targets, bool skip_owner, bool swept, double dt) {
    if (!(dt > 0) || state == State::Spent) return std::nullopt;
    const Behaviour behaviour = behaviour_of(ai_state);
    if (behaviour == Behaviour::Inert) return std::nullopt;
    const auto detonate = [&](std::uint32_t id) {
        state = State::Spent;
        return Outcome{Outcome::Kind::Detonated, id, spec.damage};
    };
    const auto expire = [&] {
        state = State::Spent;
        // Reports the missile's own target, if any, and no damage.
        return Outcome{Outcome::Kind::Expired, target, 0};
    };

    age += dt;
    guidance += dt;
    const Triple64 start = position;

    if (!swept)
        for (const Target& t : targets)
            if (t.id != owner && distance(start, t.position) <= reach_of(spec, t)) return detonate(t.id);

    // Stays null when the target is the owner or is missing from the list; the missile then flies
    // on with its last thrust and axes.
    const Target* tracked = nullptr;
    if (target && *target != owner)
        for (const Target& t : targets)
            if (t.id == *target) {
                tracked = &t;
                break;
            }

    if (behaviour == Behaviour::GuidedMine) {
        // Only the first player entry is looked at.
        for (const Target& t : targets)
            if (t.id == kPlayerId) {
                // Without a player in the list the leash is not applied.
                if (distance(start, t.position) > kMineLeash) return expire();
                break;
            }
    }

    Vector acceleration{};
    if (behaviour != Behaviour::Mine) {
        if (guidance >= kUpdateSeconds) {
            // At most one update per call; whatever is left over stays for later ticks, so a slow
            // frame delays updates but does not lose them.
            guidance -= kUpdateSeconds;
            ++updates;
            if (behaviour == Behaviour::Homing && updates > kHomingUpdates) return expire();
            if (tracked) {
                const Vector d = difference(start, tracked->position);
                // Checked only at an update and only for homing missiles, with a fixed distance in
                // place of the radii.
                if (behaviour == Behaviour::Homing && length(d) <= kProximity) return detonate(tracked->id);
                // Lead point: where the target will be, at most two seconds ahead.
                const double lead = std::min(kLeadLimit, length(d) / std::max(length(velocity), 1.0));
                const Vector aim = sum(d, scaled(tracked->velocity, lead));
                const Vector l = unit_or(aim, {0, 0, 1});

                // Copies of the old axes, needed for the thrust after `axes` has been overwritten.
                const Vector r0 = axes[0], u0 = axes[1], f0 = axes[2];
                const double c = dot(f0, l);
                const double theta = std::acos(std::clamp(c, -1.0, 1.0));
                Vector f1 = f0;
                if (theta >= 1e-6) {
                    const double s = std::sin(theta);
                    // Almost directly behind: the sine is too small to divide by and the turning
                    // plane is undefined, so the nose goes straight to the aim in one update.
                    if (std::fabs(s) < 1e-9) {
                        f1 = l;
                    } else {
                        // The share of the angle covered in one update: a turn rate of 0.5 and an
                        // angle of 1 radian give 0.2. Capped at 1 so the nose never swings past
                        // the aim.
                        const double f = std::clamp(spec.turn * kUpdateSeconds / theta, 0.0, 1.0);
                        f1 = unit_z(scaled(sum(scaled(f0, std::sin((1 - f) * theta)), scaled(l, std::sin(f * theta))), 1 / s));
                    }
                }
                // Never rolls: the right axis is rebuilt level with the world's y axis.
                Vector r1 = cross({0, 1, 0}, f1);
                // With the nose straight up or down the cross product vanishes, so the old right
                // axis is kept.
                if (length(r1) < 1e-6) r1 = r0;
                r1 = unit_z(r1);
                const Vector u1 = unit_z(cross(f1, r1));
                f1 = unit_z(f1);
                axes = {r1, u1, f1};

                // Thrust from the axes as they were before the turn.
                const double s = spec.side / kThrustScale, r = spec.reverse / kThrustScale,
                             fw = spec.forward / kThrustScale;
                thrust = {std::clamp(32768.0 * dot(r0, l), -s, s), std::clamp(32768.0 * dot(u0, l), -s, s),
                          std::clamp(32768.0 * (c + kForwardBias), r, fw)};
            }
        }
        // Recomputed on every tick from the current axes, so the thrust keeps pushing between
        // updates. Mines skip this and drift at constant velocity.
        for (std::size_t i = 0; i < 3; ++i)
            acceleration[i] =
                kThrustScale * (thrust[0] * axes[0][i] + thrust[1] * axes[1][i] + thrust[2] * axes[2][i]);
    }

    Vector step{};
    for (std::size_t i = 0; i < 3; ++i) {
        velocity[i] += acceleration[i] * dt;
        // Rounded exactly like the position change, so the path tested below is the one really
        // flown.
        step[i] = static_cast<double>(decimal::round_saturating<std::int64_t>(velocity[i] * dt));
        position[i] = fixed::wrapping_add(position[i], decimal::round_saturating<std::int64_t>(velocity[i] * dt));
    }

    // Catches a fast missile that would jump over a small target within one tick. The first target
    // in list order within reach is the one reported.
    if (swept) {
        const double step2 = dot(step, step);
        for (const Target& t : targets) {
            if (skip_owner && t.id == owner) continue;
            Vector point{static_cast<double>(start[0]), static_cast<double>(start[1]), static_cast<double>(start[2])};
            if (step2 >= 1e-12) {
                // The fraction of the step nearest to the target, held to the segment: on a step
                // of 1,000 a target 400 ahead and 30 aside gives 0.4 and a miss distance of 30.
                const double s = std::clamp(dot(difference(start, t.position), step) / step2, 0.0, 1.0);
                point = sum(point, scaled(step, s));
            }
            Vector off{};
            for (std::size_t i = 0; i < 3; ++i) off[i] = static_cast<double>(t.position[i]) - point[i];
            if (length(off) <= reach_of(spec, t)) return detonate(t.id);
        }
    }
    return std::nullopt;
}

}  // namespace orv_core::missile
