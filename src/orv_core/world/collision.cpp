/*
 * Sweeps one body against its parent and then its siblings, and applies each hit to its motion.
 * collide_with() hands the offset of each pair to pair(), where reach() sorts it into apart, near,
 * touching or needing the detailed shape test; hits go on to impact() or touched(). One HitState
 * and one Sweep gather the results, while nearest and surface_cache stay in Bodies. The parent
 * comes first because its code may move the body to another frame before the sibling offsets are
 * formed.
 */
#include "orv_core/world/collision.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/terrain/terrain.hpp"
#include "orv_core/world/landing.hpp"
#include "orv_core/world/object_record.hpp"

#include <algorithm>
#include <bit>

namespace orv_core::collision {

using namespace orv_core::fixed;
using physics::Triple32;
using physics::Triple64;

// The tag tells pair() what to do: 0 apart, 1 spheres touching, 2 detailed test needed, 3 near but
// not touching. The first radii set the early limit; the second ones count only in the close-range
// sphere test and in the flag.
Reach reach(const Triple64& d, std::int64_t ra_first, std::int64_t ra_second, std::int64_t rb_first,
            std::int64_t rb_second, bool detailed) {
    // Negating in unsigned arithmetic gives the lowest 64-bit value its true magnitude.
    auto magnitude = [](std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); };
    const std::uint64_t ax = magnitude(d[0]), ay = magnitude(d[1]), az = magnitude(d[2]);
    // Half the L1 distance against the first radii rejects most pairs at once.
    const auto h = wrapping_sub(static_cast<std::int64_t>((ax + ay + az) >> 1), ra_first);
    // Half the L1 distance is at most 0.87 of the true distance, so no touching pair is lost here.
    // For an offset (3000, 4000, 0) it is 3500: radii adding up to 3400 are rejected, while 4000
    // goes on although the true distance is 5000.
    if (h >= 0 && wrapping_sub(h, rb_first) >= 0) return {};
    if (detailed) return Reach{2, false, 0, 0};

    const std::uint64_t m = ax | ay | az | static_cast<std::uint64_t>(rb_first);
    // The shift brings the widest of the offset and rb_first to 30 bits. A component's square then
    // stays below 2^60, and the sum of the three high words fits 32 bits.
    const std::int32_t s = static_cast<std::int32_t>(std::bit_width(m)) - 30;
    std::array<std::int32_t, 3> x{};
    std::uint32_t e;
    if (s >= 0) {
        for (std::size_t i = 0; i < 3; ++i) x[i] = low32(sar64_sat(d[i], static_cast<std::uint32_t>(s)));
        e = static_cast<std::uint32_t>(low32(sar64_sat(wrapping_add(ra_first, rb_first), static_cast<std::uint32_t>(s))));
    } else {
        // Small values are scaled up instead, so that the high words of the squares keep their
        // precision. This branch takes the second radii.
        const auto up = static_cast<std::uint32_t>(-s);
        for (std::size_t i = 0; i < 3; ++i) x[i] = shl32(low32(d[i]), up);
        e = shl32(static_cast<std::uint32_t>(low32(wrapping_add(ra_second, rb_second))), up);
    }
    std::uint32_t g = 0;
    for (std::int32_t c : x) g += static_cast<std::uint32_t>(static_cast<std::uint64_t>(mul_wide(c, c)) >> 32);
    if (g < static_cast<std::uint32_t>(mul_wide(e, e) >> 32)) return Reach{1, false, g, 0};

    // Near but apart: the distance to about 30 significant bits.
    std::uint32_t p = 2 * landing::root(g >> 1);
    // A root with its top bit set reads as negative here and counts as 0.
    if (static_cast<std::int32_t>(p) <= 0) p = 0;
    // Undoes the scaling, so the distance is in the units of d.
    const std::int64_t distance = s >= 0 ? shl64_sat(std::int64_t{p}, static_cast<std::uint32_t>(s))
                                         : sar64_sat(std::int64_t{p}, static_cast<std::uint32_t>(-s));
    const bool flag = low32(rb_second) != low32(rb_first);
    return Reach{3, flag, 0, distance};
}

std::array<std::uint8_t, 338> object_bytes(const frames::Body& body) {
    using namespace object_record::offset;
    // Bytes that no field below covers stay 0. The orientation goes in by rows: entry [1][2] lies
    // 20 bytes after kRows.
    std::array<std::uint8_t, 338> out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) le::set_u32(out, kRows + 12 * i + 4 * j, static_cast<std::uint32_t>(body.orientation[i][j]));
    for (std::size_t i = 0; i < 3; ++i) le::set_u64(out, kPosition + 8 * i, static_cast<std::uint64_t>(body.position[i]));
    le::set_u32(out, kModel, body.model);
    out[kSlot] = body.slot;
    out[kObjectType] = body.object_type;
    for (std::size_t i = 0; i < 3; ++i) le::set_u32(out, kVelocity + 4 * i, static_cast<std::uint32_t>(body.velocity[i]));
    for (std::size_t k = 0; k < body.record_tail.size(); ++k) le::set_u16(out, 156 + 2 * k, body.record_tail[k]);
    le::set_u64(out, kRadiusA, static_cast<std::uint64_t>(body.radius_a));
    le::set_u64(out, kRadiusB, static_cast<std::uint64_t>(body.radius_b));
    return out;
}

// Takes back only orientation, position and velocity; changes to any other byte of the record do
// not reach the body.
void store_object(std::span<const std::uint8_t> bytes, frames::Body& body) {
    using namespace object_record::offset;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) body.orientation[i][j] = static_cast<std::int32_t>(le::u32(bytes, kRows + 12 * i + 4 * j));
    for (std::size_t i = 0; i < 3; ++i) body.position[i] = static_cast<std::int64_t>(le::u64(bytes, kPosition + 8 * i));
    for (std::size_t i = 0; i < 3; ++i) body.velocity[i] = static_cast<std::int32_t>(le::u32(bytes, kVelocity + 4 * i));
}

}  // namespace orv_core::collision

namespace orv_core::frames {

using namespace orv_core::fixed;
using collision::Sweep;
using physics::Triple32;
using physics::Triple64;

namespace {

constexpr std::uint32_t kPairedModel = 153;  // bodies of this model only meet each other
constexpr std::uint32_t kFirstShipModel = 14;
// Counted down by half a step per sweep: with a step of 100 it goes 127, 77, 27, 0, and the third
// sweep may switch again.
constexpr std::int32_t kSwitchHoldOff = 127;

}  // namespace

// An empty result means the sweep could not be completed. Velocities and frames already changed by
// earlier pairs are not put back.
std::optional<Sweep> Bodies::collide_with(std::size_t a, const surface::Context* context, bool strike) {
    // A body or a parent byte past the table (only a save holds one) cannot be swept.
    if (a >= kEntries || bodies[a].parent >= kEntries) return std::nullopt;
    Sweep result;
    surface::HitState state;
    // The surface distance carries over from the last detailed test, which may belong to an
    // earlier sweep.
    state.distance = static_cast<std::int64_t>(surface_cache);
    // Only the low word is reset. Unless a pair replaces the value, it stays at or above
    // 0x80000000 and is reported as 0xFFFFFFFF.
    nearest = (nearest & 0xFFFFFFFF00000000ull) | 0xFFFFFFFFull;
    std::uint8_t parent_flags = 0;

    const std::uint8_t parent = bodies[a].parent;
    if (parent != 0) {
        // The position is relative to the parent, so it serves as the offset to it unchanged.
        const std::optional<std::uint8_t> code = pair(state, context, bodies[a].position, a, parent, strike, result);
        if (!code) return std::nullopt;
        Body& body = bodies[a];
        // The delay is reduced before it is tested, so the sweep in which it reaches 0 can already
        // switch frames.
        if (body.switch_delay != 0) body.switch_delay = std::max(0, wrapping_sub(body.switch_delay, step / 2));
        if (body.switch_delay == 0) {
            // Near the surface the body moves into its parent's rotating frame, and back out
            // when it leaves, with a hold-off between switches.
            const bool near = (*code & 2) != 0;
            if (near && body.rotating == 0) {
                to_rotating(a, parent);
                bodies[a].switch_delay = kSwitchHoldOff;
            } else if (!near && body.rotating != 0) {
                to_linear(a, parent);
                bodies[a].switch_delay = kSwitchHoldOff;
            }
        }
        // touched() replaces state.flags outright, so the parent's flags are kept aside and merged
        // in at the end.
        parent_flags = state.flags;
    }

    // Entry 0 is left out, as parent 0 stands for none. The references are taken anew for each
    // entry because pair() may change the mover.
    for (std::size_t i = kEntries - 1; i >= 1; --i) {
        const Body& mover = bodies[a];
        const Body& other = bodies[i];
        if (i == mover.slot || collision_candidates[i] == 0 || other.ignored != 0 || other.parent != mover.parent) continue;
        if ((mover.model == kPairedModel) != (other.model == kPairedModel)) continue;
        Triple64 d;
        // Positions can be subtracted directly only within one frame; a rotating and a
        // non-rotating body are compared by absolute position.
        if (mover.rotating == other.rotating) {
            d = difference(mover.position, other.position);
        } else {
            // A parent chain that leaves the table or loops gives no position: the body
            // cannot be met.
            const std::optional<Triple64> pa = absolute(a), pi = absolute(i);
            if (!pa || !pi) continue;
            d = difference(*pa, *pi);
        }
        if (!pair(state, context, d, a, i, strike, result)) return std::nullopt;
    }

    result.nearest = nearest < 0x80000000ull ? static_cast<std::uint32_t>(nearest) : 0xFFFFFFFFu;
    result.flags = parent_flags | state.flags;
    result.touched = state.touched;
    result.surface_code = state.code & 0x1F;
    return result;
}

// Returns the flags after this pair, or nothing when data needed for the test is absent. Bit 1 of
// the code is what collide_with() reads as being near the parent.
std::optional<std::uint8_t> Bodies::pair(surface::HitState& state, const surface::Context* context, const Triple64& d,
                                         std::size_t a, std::size_t o, bool strike, Sweep& result) {
    const Body& mover = bodies[a];
    const Body& other = bodies[o];
    const collision::Reach r =
        collision::reach(d, mover.radius_a, mover.radius_b, other.radius_a, other.radius_b, (other.class_ & 0x80) != 0);
    switch (r.tag) {
        case 0:
            // Returns 0 rather than the gathered flags, so a distant parent reads as not near.
            return 0;
        case 1:
            // Touching the sphere of the parent is a contact with its surface, which needs the
            // context; touching a sibling is a plain collision.
            if (mover.parent == other.slot) {
                if (context == nullptr) return std::nullopt;
                return touched(state, context, d, a, o, strike, landing::ContactInfo{1, r.g, 0}, result);
            }
            return impact(state, context, a, o, strike, result);
        case 2: {
            if (context == nullptr || context->shapes == nullptr) return std::nullopt;
            const std::optional<surface::Shape> mover_shape = context->shapes->shape(mover.model);
            const std::optional<surface::Shape> other_shape = context->shapes->shape(other.model);
            if (!mover_shape || !other_shape) return std::nullopt;
            terrain::Terrain terrain = terrain::Terrain::create(context->tables, context->maps);
            // The scene works on copies of nearest and the surface distance. They are written back
            // only after the error check, so a failed test leaves both members as they were.
            state.nearest = static_cast<std::int64_t>(nearest);
            state.kind = 0;
            surface::Scene scene{terrain, *context->shapes, context->detail_bias};
            const std::uint64_t w = scene.hit(state, surface::Hull::from_body(mover), *mover_shape,
                                              surface::Hull::from_body(other), *other_shape, d);
            if (surface::is_error(w)) return std::nullopt;
            nearest = static_cast<std::uint64_t>(state.nearest);
            surface_cache = static_cast<std::uint64_t>(state.distance);
            // A negative side means no contact. Otherwise the kind picks the handler: 0 a
            // collision, 1 a surface contact, and anything else ends the sweep without a result.
            if (surface::side(w) < 0) return state.flags;
            if (state.kind == 0) return impact(state, context, a, o, strike, result);
            if (state.kind == 1)
                return touched(state, context, d, a, o, strike, landing::ContactInfo{0, 0, state.distance}, result);
            return std::nullopt;
        }
        default:
            // Sets 2 for near, or 3 when the low words of the other body's two radii differ.
            state.flags |= static_cast<std::uint8_t>(2 | (r.flag ? 1 : 0));
            nearest = static_cast<std::uint64_t>(r.distance);
            return state.flags;
    }
}

// Changes velocities and computes the damage; positions stay as they are. Without a context the
// bounce off a parent or station still works, but a hit between two ships has no effect on their
// motion.
std::uint8_t Bodies::impact(surface::HitState& state, const surface::Context* context, std::size_t a, std::size_t o,
                            bool strike, Sweep& result) {
    state.flags |= 0x80;
    Body& mover = bodies[a];
    Body& other = bodies[o];
    std::int32_t damage = 0;
    if (mover.parent == other.slot || other.object_type == 1) {
        // Off a parent, station or starport: a quarter of the speed back.
        const Triple32 old = mover.velocity;
        // The old velocity is kept because the damage is computed from it afterwards. A ship at
        // (1000, -400, 0) leaves at (-250, 100, 0) with damage 250 + 100 + 0 + 10 = 360; models
        // below 14 bounce without damage.
        for (std::size_t i = 0; i < 3; ++i) mover.velocity[i] = wrapping_neg(sar32(old[i], 2));
        if (mover.model >= kFirstShipModel)
            damage = wrapping_add(wrapping_add(wrapping_add(wrapping_abs(sar32(old[0], 2)), wrapping_abs(sar32(old[1], 2))),
                                               wrapping_abs(sar32(old[2], 2))),
                                  10);
    } else if (context != nullptr && context->shapes != nullptr && strike && mover.model >= kFirstShipModel &&
               other.model >= kFirstShipModel) {
        const std::optional<objects::ModelInfo> im = context->shapes->model(mover.model);
        const std::optional<objects::ModelInfo> io = context->shapes->model(other.model);
        if (im && io && im->stats && io->stats) {
            // The body with the smaller s6 word takes the velocity change (the other one on a tie).
            const std::uint16_t sm = le::u16(*im->stats, 6), so = le::u16(*io->stats, 6);
            Body& light = sm < so ? mover : other;
            const Body& heavy = sm < so ? other : mover;
            const std::uint16_t m = sm < so ? sm : so;
            // The unit vector runs from the heavy body to the light one, so a negative closing
            // value means that they approach.
            const Triple32 u =
                physics::normalise(physics::fit(difference(light.position, heavy.position), 29).low());
            std::int32_t closing = 0;
            for (std::size_t i = 0; i < 3; ++i)
                closing = wrapping_add(closing, mul_1_31(wrapping_sub(light.velocity[i], heavy.velocity[i]), u[i]));
            // Twice the approach speed reverses the light body's motion along the line. At closing
            // -500, v is 1000 and the relative speed becomes about +500; with m = 40 the damage is
            // 40 * 1000 / 5000 = 8. Bodies already separating give a negative v and are left
            // alone.
            const std::int32_t v = wrapping_mul(-2, closing);
            if (v >= 0) {
                const auto speed = static_cast<std::uint32_t>(v);
                for (std::size_t i = 0; i < 3; ++i)
                    light.velocity[i] = wrapping_add(light.velocity[i], low32((std::int64_t{u[i]} * std::int64_t{speed}) >> 31));
                damage = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::uint64_t{m} * speed / 5000));
            }
        }
    }
    result.outcome = 1;
    // The value is that of the latest hit, while the total adds up over the sweep.
    result.value = damage;
    result.total = wrapping_add(result.total, std::int64_t{damage});
    return state.flags;
}

// The landing code works on record bytes, so both bodies are written out as records and the
// mover's motion is read back afterwards. The other body is not changed.
std::optional<std::uint8_t> Bodies::touched(surface::HitState& state, const surface::Context* context,
                                            const Triple64& d, std::size_t a, std::size_t o, bool strike,
                                            const landing::ContactInfo& info, Sweep& result) {
    if (context == nullptr || context->shapes == nullptr) return std::nullopt;
    Body& mover = bodies[a];
    const Body& other = bodies[o];
    const std::optional<objects::ModelInfo> im = context->shapes->model(mover.model);
    const std::optional<objects::ModelInfo> io = context->shapes->model(other.model);
    if (!im || !io) return std::nullopt;
    std::array<std::uint8_t, 338> mover_bytes = collision::object_bytes(mover);
    const std::array<std::uint8_t, 338> other_bytes = collision::object_bytes(other);
    const landing::Contact c =
        landing::contact(landing::Context{mover_bytes, other_bytes, *im, *io}, d, info, state.flags, strike, player_index);
    state.flags = c.code;
    // Keeps the first body touched in the sweep; 0 stands for none so far.
    if (state.touched == 0) state.touched = other.slot;
    collision::store_object(mover_bytes, mover);
    result.outcome = c.flag;
    result.value = c.value;
    // Only outcome 1, the one impact() also reports, adds to the total.
    if (c.flag == 1) result.total = wrapping_add(result.total, std::int64_t{c.value});
    return c.code;
}

}  // namespace orv_core::frames
