/*
 * Makes the effects, steps them and turns them to and from their saved form. The makers fill an
 * Effect by value and a push copies it into a slot. A tick turns game-clock units into whole
 * seconds crossed, then the sweep steps each held effect, removes finished or distant ones and
 * stores any spark thrown. Makers and sweep share one RandomState, so adding, dropping or
 * reordering a draw changes what later draws give. Velocities made or changed here stay whole DOS
 * velocity words, and hits_ is kept in step by allocate and free_slot.
 */
#include "orv_core/npc/effects.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/world/physics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orv_core::effects {

namespace {

// Kept in the order of the Kind enumerators, because the codec for Kind below takes its names from
// this list.
constexpr std::string_view kKindNames[] = {"Hit", "Explosion", "Debris", "Cloud", "Derelict"};

constexpr std::uint32_t kSparkModel = 158;
constexpr std::uint32_t kFlashModel = 155;
constexpr std::uint32_t kCanisterModel = 153;
// Compared in hit with the speed argument, not with the length of the velocity passed beside it.
constexpr double kKeepVelocitySpeed = 40000;
// An untagged Debris or Derelict farther than this from the player on any axis goes.
constexpr std::int64_t kSweepReach = 0x3FFFFFF;
// An Explosion throws sparks while its timer lies in this window.
constexpr std::uint16_t kSparkWindowLow = 0xBC00;
// The timer starts at 0xFFFF and loses a quarter of dt, so the window opens after about 57,344
// clock units (1.15 s) and closes after about 69,600 (1.4 s).
constexpr std::uint16_t kSparkWindowHigh = 0xC7FF;
constexpr std::uint16_t kExplosionCommodity = 15;
// The commodity of an explosion's extra canisters, by the XOR draw modulo 32.
constexpr std::uint16_t kDebrisCommodities[32] = {0,  30, 30, 30, 4,  5,  30, 7,  8,  9,  10, 4,  9,  30, 14, 15,
                                                  16, 17, 18, 30, 29, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// Only the low 16 bits count, as a fraction of a full turn: 0x4000 gives a quarter turn, π/2.
double turn(std::uint32_t draw) { return static_cast<double>(draw & 0xFFFF) / 65536.0 * 2.0 * std::numbers::pi; }

Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vector& a) { return std::sqrt(dot(a, a)); }

// A unit vector; `fallback` for one shorter than 1e-9.
Vector normalised(const Vector& v, const Vector& fallback = {0, 0, 1}) {
    const double n = norm(v);
    if (n < 1e-9) return fallback;
    return {v[0] / n, v[1] / n, v[2] / n};
}

// Saturation keeps a huge velocity at the end of the 32-bit range, where a plain cast would be
// undefined.
std::int32_t velocity_word(double v) { return decimal::round_saturating<std::int32_t>(v / kVelocityUnit); }

physics::Triple32 velocity_words(const Vector& v) {
    return {velocity_word(v[0]), velocity_word(v[1]), velocity_word(v[2])};
}

Vector quantised(const Vector& v) { return {quantise(v[0]), quantise(v[1]), quantise(v[2])}; }

// The flash and the spark share their turn: forward in the xz plane by β, up tipped by α.
void set_turn(Effect& e, std::uint32_t a, std::uint32_t b) {
    // With these formulas forward and up have unit length and are square to each other for every α
    // and β, so no normalising is needed.
    const double alpha = turn(a);
    const double beta = turn(b);
    e.forward = {std::sin(beta), 0.0, std::cos(beta)};
    e.up = {-std::cos(beta) * std::sin(alpha), std::cos(alpha), std::sin(beta) * std::sin(alpha)};
}

// The spark an effect throws from where it was before its step.
std::optional<Effect> thrown_spark(const Effect& thrower, const Triple64& position, const Vector& velocity,
                                   double speed, RandomState& rng) {
    // This draw is used up even when no spark comes; a thrown spark costs two more in hit.
    if (rng.xor_step() & 0x8000) return std::nullopt;  // one chance in two
    Effect spark = hit(position, velocity, speed, rng);
    spark.size = thrower.kind == Kind::Explosion ? 0xFFFF : thrower.size;
    // The sum goes through an unsigned byte so that it wraps as an 8-bit value: a shift of 127
    // plus 2 becomes -127.
    const std::int32_t step = thrower.kind == Kind::Debris ? -1 : 2;
    spark.shift = static_cast<std::int8_t>(static_cast<std::uint8_t>(thrower.shift + step));
    spark.fresh = true;
    return spark;
}

// Tests a cube, not a sphere: an offset of exactly kSweepReach on an axis still counts as inside.
// The 128-bit difference cannot overflow, even for positions at opposite ends of the 64-bit range.
bool beyond_reach(const Triple64& position, const Triple64& reference) {
    for (std::size_t i = 0; i < 3; ++i) {
        const __int128 d = __int128{position[i]} - reference[i];
        if (d > kSweepReach || d < -kSweepReach) return true;
    }
    return false;
}

// One table serves both reading and writing, so a member added here changes both at once.
const auto kParentMembers = json::Members{
    "Parent",
    json::member("centre", &Parent::centre),
    json::member("mass", &Parent::mass),
};

}  // namespace

std::span<const std::string_view> kind_names() { return kKindNames; }

}  // namespace orv_core::effects

namespace orv_core::json {

// The specialisation has to be declared before kEffectMembers first uses a Kind member, which is
// why the effects namespace is closed and opened again around it.
template <>
struct Codec<effects::Kind> : NamedCodec<effects::Kind, &effects::kind_names, kAnyValue> {};

}  // namespace orv_core::json

namespace orv_core::effects {

namespace {

using json::member;

// Lists every field of Effect but fresh, which matters only inside a sweep. A new field that must
// survive a save has to be added here.
const auto kEffectMembers = json::Members{
    "Effect",
    member("kind", &Effect::kind),
    member("model", &Effect::model),
    member("position", &Effect::position),
    member("velocity", &Effect::velocity),
    member("forward", &Effect::forward),
    member("up", &Effect::up),
    member("timer", &Effect::timer),
    member("countdown", &Effect::countdown),
    member("think", &Effect::think),
    member("alive", &Effect::alive),
    member("shift", &Effect::shift),
    member("cargo", &Effect::cargo, json::Presence::Optional),
    member("size", &Effect::size),
    member("life", &Effect::life),
    member("exit", &Effect::exit),
    member("tag", &Effect::tag, json::Presence::Optional),
    member("parent", &Effect::parent, json::Presence::Optional),
    member("fraction", &Effect::fraction, json::Presence::Defaulted),
};

}  // namespace

// For example 40,000 is 412.07 words, held as 412, which gives 39,992.96875. Quantising a second
// time changes nothing.
double quantise(double v) { return static_cast<double>(velocity_word(v)) * kVelocityUnit; }

// --- the effect --------------------------------------------------------------------------

Axes Effect::axes() const { return {normalised(cross(up, forward)), up, forward}; }

// Two separate rules. With a tractor beam the canister must lie within a box and a cone ahead, and
// neither the radius nor the scoop conversion is asked for; without one, the conversion, a place
// ahead and closeness are all needed.
bool Effect::scooped_by(const ScoopProbe& probe) const {
    if (!alive || !cargo) return false;
    Vector d{};
    for (std::size_t i = 0; i < 3; ++i)
        d[i] = static_cast<double>(__int128{position[i]} - probe.position[i]);
    // The distance ahead along the nose, which holds only while probe.forward is a unit vector;
    // the 60-degree test below relies on that too.
    const double along = dot(d, probe.forward);
    const double distance = norm(d);
    if (!probe.tractor_beam) return probe.scoop_conversion && along > 0 && distance <= probe.radius + 1664;
    for (double c : d)
        if (std::abs(c) >= 32768) return false;
    // At almost no distance the direction means nothing, and at zero the division below would
    // fail.
    if (distance < 1) return true;
    return along / distance >= 0.5;  // within 60 degrees of the nose
}

// The move comes first, with the velocity from before this step; gravity then changes the velocity
// for the next one. A dt of 0 changes nothing, not even fresh.
bool Effect::step(std::uint32_t dt, std::uint32_t seconds) {
    if (!alive || dt == 0) return false;
    // A spark thrown into a lower slot is reached again by the same sweep. Fresh keeps it where it
    // was made, though its timer already runs.
    if (!fresh) physics::advance_position(position, velocity_words(velocity), dt);
    fresh = false;

    // The DOS engine's timers are 16-bit words: the decrements wrap to 16 bits.
    const auto half = static_cast<std::uint16_t>(dt / 2);
    // Both shares are cut to 16 bits, so a dt of 131,072 has a half of 0 and takes nothing off a
    // timer.
    const auto quarter = static_cast<std::uint16_t>(dt / 4);
    switch (kind) {
        case Kind::Hit:
            // Testing before subtracting keeps the timer from wrapping below 0. A spark made by
            // hit starts at 0x8000 to 0xFFFF and so lives about 1.3 to 2.6 seconds.
            if (timer < half)
                alive = false;
            else
                timer = static_cast<std::uint16_t>(timer - half);
            return false;
        case Kind::Explosion:
            if (timer < quarter) {
                alive = false;
                return false;
            }
            timer = static_cast<std::uint16_t>(timer - quarter);
            // Tested on the timer after the decrement. The window is 3,072 wide, so a step above
            // 12,288 units can jump over it and throw nothing.
            return timer >= kSparkWindowLow && timer <= kSparkWindowHigh;
        case Kind::Debris:
            fall(dt);
            // One down per second crossed while it is 0 or more, ending at -1.
            if (countdown >= 0)
                countdown = seconds > static_cast<std::uint32_t>(countdown)
                                ? std::int8_t{-1}
                                : static_cast<std::int8_t>(countdown - static_cast<std::int32_t>(seconds));
            // With a countdown of 2, crossing two seconds leaves 0 and still throws; crossing
            // three leaves -1 and stops for good.
            return countdown >= 0;
        case Kind::Cloud:
            // Growth stops at 0xFFFF and shrinking at 0 instead of wrapping. Size moves by half of
            // dt while life runs down by all of it, and a size of 0 does not end the cloud.
            size = exit ? static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{size} + half, 0xFFFF))
                        : static_cast<std::uint16_t>(size > half ? size - half : 0);
            if (life <= dt)
                alive = false;
            else
                life -= dt;
            return false;
        case Kind::Derelict: fall(dt); return false;
    }
    return false;
}

// Does nothing without a parent. Otherwise the velocity goes to whole words, is pulled, and comes
// back as whole words; fraction carries what is smaller than a word, so that a weak pull adds up
// over many steps.
void Effect::fall(std::uint32_t dt) {
    if (!parent) return;
    physics::Motion motion;
    // Gravity is given the offset from the parent's centre, not the position in the system.
    for (std::size_t i = 0; i < 3; ++i) motion.position[i] = fixed::wrapping_sub(position[i], parent->centre[i]);
    motion.velocity = velocity_words(velocity);
    motion.fraction = fraction;
    motion.parent = 1;  // the gravity flag: any parent index but 0
    // A step longer than the engine's signed word is held to its largest value.
    const auto step = static_cast<std::int32_t>(std::min<std::uint32_t>(dt, std::numeric_limits<std::int32_t>::max()));
    // When gravity reports false, velocity and fraction both stay as they were.
    if (!motion.gravity(parent->mass, step)) return;
    for (std::size_t i = 0; i < 3; ++i) velocity[i] = static_cast<double>(motion.velocity[i]) * kVelocityUnit;
    fraction = motion.fraction;
}

void Effect::write_json(json::Writer& out) const { kEffectMembers.write(out, *this); }

// Model and cargo limits are not checked here; validate_saved does that for a whole list.
Result<Effect> Effect::read_json(json::Reader& in) {
    Effect e;
    ORV_TRY_VOID(kEffectMembers.read(in, e));
    return e;
}

void Parent::write_json(json::Writer& out) const { kParentMembers.write(out, *this); }

Result<Parent> Parent::read_json(json::Reader& in) {
    Parent p;
    ORV_TRY_VOID(kParentMembers.read(in, p));
    return p;
}

// --- makers ------------------------------------------------------------------------------

Effect hit(const Triple64& position, const Vector& velocity, double speed, RandomState& rng) {
    const std::uint32_t a = rng.xor_step();
    const std::uint32_t b = rng.xor_step();
    Effect e;
    e.kind = Kind::Hit;
    e.model = kSparkModel;
    e.position = position;
    // Below the limit the spark stands still, as velocity keeps its zero default.
    if (speed >= kKeepVelocitySpeed) e.velocity = quantised(velocity);
    set_turn(e, a, b);
    // The first draw sets both the tilt and the timer. The high bit is forced on, so 0x1234
    // becomes 0x9234 and no spark starts with less than half the timer range.
    e.timer = static_cast<std::uint16_t>((a & 0xFFFF) | 0x8000);
    return e;
}

// The random direction decides only which way the canister faces. Its motion is the given velocity
// less kick.
Effect canister(const Triple64& position, const Vector& velocity, const Axes& axes, const Vector& kick,
                std::uint16_t cargo, RandomState& rng) {
    const std::uint32_t x = rng.pick_step();
    const std::uint32_t y = rng.pick_step();
    const double phi = turn(x);
    const double theta = static_cast<double>(y) / 65536.0 * std::numbers::pi;

    const Vector& f = axes[2];
    // Crossing f with an axis almost parallel to it would give a vector near zero, so the x axis
    // stands in when f points nearly straight up or down.
    const Vector h = std::abs(f[1]) < 0.9 ? Vector{0, 1, 0} : Vector{1, 0, 0};
    const Vector a = normalised(cross(h, f));
    // a, b and f are now square to each other. theta tips the direction away from f and phi turns
    // it around f: a y of 0 gives f itself, 0x8000 a direction square to it.
    const Vector b = normalised(cross(f, a));
    Vector d{};
    for (std::size_t i = 0; i < 3; ++i)
        d[i] = std::sin(theta) * (std::sin(phi) * b[i] + std::cos(phi) * a[i]) + std::cos(theta) * f[i];
    d = normalised(d);
    const Vector h2 = std::abs(d[1]) < 0.9 ? Vector{0, 1, 0} : Vector{1, 0, 0};

    Effect e;
    e.kind = Kind::Debris;
    e.model = kCanisterModel;
    e.position = position;
    e.velocity = quantised({velocity[0] - kick[0], velocity[1] - kick[1], velocity[2] - kick[2]});
    e.forward = d;
    e.up = cross(normalised(d), normalised(cross(h2, d)));  // the world's up made square to d
    e.cargo = cargo;
    e.countdown = -1;  // throws no sparks
    return e;
}

// Carries no cargo, so scooped_by refuses it, and no parent, so fall leaves it alone until one is
// set.
Effect derelict(std::uint32_t model, const Triple64& position, const Vector& velocity, const Axes& axes) {
    Effect e;
    e.kind = Kind::Derelict;
    e.model = model;
    e.position = position;
    e.velocity = quantised(velocity);
    e.forward = axes[2];
    e.up = axes[1];
    return e;
}

std::vector<Effect> explosion(const Triple64& position, const Vector& velocity, std::uint32_t cargo, const Axes& axes,
                              RandomState& rng) {
    std::vector<Effect> out;
    {
        const std::uint32_t a = rng.xor_step();
        const std::uint32_t b = rng.xor_step();
        Effect flash;
        flash.kind = Kind::Explosion;
        flash.model = kFlashModel;
        flash.position = position;
        flash.velocity = quantised(velocity);
        set_turn(flash, a, b);
        flash.timer = 0xFFFF;
        flash.size = 0xFFFF;
        out.push_back(flash);
    }

    const std::uint32_t c = rng.pick_step();
    // A 16-bit draw times 6, shifted, gives 0 to 5; less 2 and held at 0, half the range gives no
    // canister and 65,535 gives 3. The subtraction must be signed, or 0 - 2 would wrap to a huge
    // count.
    const std::uint32_t fixed_count = static_cast<std::uint32_t>(std::max<std::int32_t>(static_cast<std::int32_t>(c * 6 >> 16) - 2, 0));
    // Cargo below 2 gives a k of 0 and skips the draw. Since 1 is taken off below, cargo 6 (k of
    // 3) is the least that can yield an extra canister, and 8 or more can yield two.
    const std::uint32_t k = std::min<std::uint32_t>(cargo / 2, 4);
    std::uint32_t extra = 0;
    if (k > 0) {
        const std::uint32_t d = rng.pick_step();
        extra = static_cast<std::uint32_t>(std::max<std::int32_t>(static_cast<std::int32_t>(d * k >> 16) - 1, 0));
    }

    const physics::Triple32 words = velocity_words(velocity);
    for (std::uint32_t i = 0; i < fixed_count + extra; ++i) {
        std::uint16_t commodity = kExplosionCommodity;
        // Extra canisters take one more draw than the fixed ones, before their offsets.
        if (i >= fixed_count) commodity = kDebrisCommodities[rng.xor_step() % 32];
        const std::uint32_t e1 = rng.xor_step();
        const std::uint32_t e2 = rng.xor_step();
        const std::uint32_t e3 = rng.b;  // rotl(e1, 13): the state the second step left
        const std::uint32_t draws[3] = {e1, e2, e3};

        Effect debris;
        debris.kind = Kind::Debris;
        debris.model = kCanisterModel;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // The same offset moves the position in units and the velocity in words, so canisters
            // fly apart from the centre: 100 puts one 100 units out, moving 9,707 units a second
            // faster on that axis.
            const std::int32_t offset = fixed::sar32(static_cast<std::int32_t>(draws[axis]), 22);  // -512..511
            debris.position[axis] = fixed::wrapping_add(position[axis], std::int64_t{offset});
            debris.velocity[axis] = static_cast<double>(fixed::wrapping_add(words[axis], offset)) * kVelocityUnit;
        }
        debris.forward = axes[2];
        debris.up = axes[1];
        debris.cargo = commodity;
        debris.size = commodity;
        // Six crossed seconds bring this to 0, which still throws; the seventh ends it. The sparks
        // take over the size set above.
        debris.countdown = 6;
        out.push_back(debris);
    }
    return out;
}

// --- the table ---------------------------------------------------------------------------

Effects Effects::from_saved(std::span<const Effect> saved) {
    // Goes backwards because allocate fills from the top: of three saved effects the last takes
    // slot 114 and the first 112. Allocation also rebuilds hits_, while clock and speed start at
    // 0.
    Effects table;
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        Effect e = *it;
        e.fresh = false;
        (void)table.allocate(e, 1);
    }
    return table;
}

// Slots 1 to 19 are thus left to single pushes and to the first effect of a burst. Later effects
// that find no room are dropped without a report.
std::optional<std::size_t> Effects::push_burst(std::span<const Effect> burst) {
    if (burst.empty()) return std::nullopt;
    const std::optional<std::size_t> first = allocate(burst.front(), 1);
    for (const Effect& e : burst.subspan(1)) (void)allocate(e, kBurstLowest);
    return first;
}

std::optional<std::size_t> Effects::allocate(const Effect& effect, std::size_t lowest) {
    // Besides guarding slot 0, this ends the loops below: with a lowest of 0 the unsigned i would
    // wrap past 0 and index far outside the table.
    lowest = std::max<std::size_t>(lowest, 1);
    std::optional<std::size_t> slot;
    for (std::size_t i = kSlots - 1; i >= lowest && !slot; --i)
        if (!slots_[i]) slot = i;
    // Runs only when no slot is empty. The spark is released through free_slot so that hits_ drops
    // before the slot is overwritten.
    for (std::size_t i = kSlots - 1; i >= lowest && !slot; --i)
        if (slots_[i]->kind == Kind::Hit && slots_[i]->alive) {
            slot = i;
            free_slot(i);  // a spark gives way
        }
    if (!slot) return std::nullopt;
    slots_[*slot] = effect;
    if (effect.kind == Kind::Hit) ++hits_;
    return slot;
}

// Slots should be emptied one at a time through here, or hits_ would go on counting a spark that
// is gone.
void Effects::free_slot(std::size_t i) {
    if (slots_[i] && slots_[i]->kind == Kind::Hit && hits_ > 0) --hits_;
    slots_[i].reset();
}

std::vector<std::size_t> Effects::tick(std::uint32_t dt, const Triple64& reference, RandomState& rng) {
    // The 64-bit sum makes a wrap visible. Seconds are the multiples of kClockSecond crossed, not
    // dt divided: from 49,000 a dt of 1,000 crosses one, from 50,000 it crosses none.
    const std::uint64_t sum = std::uint64_t{clock_} + dt;
    // A clock that wraps counts one second, whatever the step.
    const std::uint32_t seconds =
        sum > 0xFFFFFFFFu ? 1 : static_cast<std::uint32_t>(sum / kClockSecond - clock_ / kClockSecond);
    clock_ = static_cast<std::uint32_t>(sum);
    std::vector<std::size_t> thrown;
    sweep(dt, reference, rng, seconds, thrown);
    return thrown;
}

void Effects::sweep(std::uint32_t dt, const Triple64& reference, RandomState& rng, std::uint32_t seconds,
                    std::vector<std::size_t>& thrown) {
    for (std::size_t i = kSlots - 1; i >= 1; --i) {
        if (!slots_[i]) continue;
        Effect& e = *slots_[i];
        // Copied before the step, since a spark starts from where its thrower was and with the
        // velocity it then had.
        const Triple64 position = e.position;
        const Vector velocity = e.velocity;
        const bool throws = e.step(dt, seconds);

        bool remove = !e.alive;
        // A tag protects only against removal by distance; a tagged effect that is no longer alive
        // still goes.
        if (e.alive && !e.tag && (e.kind == Kind::Debris || e.kind == Kind::Derelict))
            remove = beyond_reach(e.position, reference);

        std::optional<Effect> spark;
        // The order matters: e refers into the slot, so the spark is made before free_slot empties
        // it, and the slot is freed before allocate so that the spark may take it.
        if (throws) spark = thrown_spark(e, position, velocity, speed, rng);
        if (remove) free_slot(i);
        if (spark)
            if (const auto at = allocate(*spark, 1)) thrown.push_back(*at);
    }
    // Sparks put in slots the sweep had already passed were not stepped, so their mark is cleared
    // here and they move on the next tick.
    for (auto& s : slots_)
        if (s && s->alive) s->fresh = false;
}

void Effects::clear() {
    for (auto& s : slots_) s.reset();
    hits_ = 0;
}

std::uint32_t Effects::free_dead() {
    for (std::size_t i = 0; i < kSlots; ++i)
        if (slots_[i] && !slots_[i]->alive) free_slot(i);
    return hits_;
}

// Slot numbers are not kept: effects in slots 5, 60 and 114 come back through from_saved in 112,
// 113 and 114. Slot numbers held elsewhere do not survive a save.
std::vector<Effect> Effects::to_vec() const {
    std::vector<Effect> out;
    for (const auto& s : slots_)
        if (s) out.push_back(*s);
    return out;
}

// --- saved form --------------------------------------------------------------------------

void write_list(json::Writer& out, std::span<const Effect> effects) {
    out.begin_array();
    for (const Effect& e : effects) e.write_json(out);
    out.end_array();
}

Result<std::vector<Effect>> read_list(json::Reader& in) {
    std::vector<Effect> effects;
    ORV_TRY_VOID(in.read_list([&](json::Reader& r) -> Result<void> {
        ORV_TRY(Effect e, Effect::read_json(r));
        effects.push_back(std::move(e));
        return {};
    }));
    return effects;
}

// Stops at the first effect that fails. The limits themselves pass, so model 465 is accepted and
// 466 refused, and an effect without cargo skips the cargo test.
Result<void> validate_saved(std::span<const Effect> effects) {
    for (const Effect& e : effects) {
        for (const Vector* v : {&e.velocity, &e.forward, &e.up})
            for (double c : *v)
                if (!std::isfinite(c)) return Error{"Save has an effect with a non-finite motion."};
        if (e.model > kMaxModel) return Error{format("Save has an effect with model {} (at most {}).", e.model, kMaxModel)};
        if (e.cargo && *e.cargo > kMaxCargo)
            return Error{format("Save has an effect with cargo {} (at most {}).", *e.cargo, kMaxCargo)};
    }
    return {};
}

}  // namespace orv_core::effects
