/*
 * Steers a ship by block scaling: each vector is held as small integers with one shared shift, so
 * the products stay within 32 bits. guide_detail() fits the offset to the target and the velocity
 * difference, passes both with their shifts to request(), then clamps the thrust and derives the
 * turn words from the same offset. request() joins the two vectors at a common exponent and
 * rotates the sum to the ship's axes. The braking, axis-matching and turn-away functions stand
 * apart from that path, and the functions keep no state between calls.
 */
#include "orv_core/world/autopilot.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::autopilot {

using namespace orv_core::fixed;
using physics::Matrix;
using physics::Triple16;
using physics::Triple32;

namespace {

// The signed high 16 bits of a 1.31 entry, and the signed low 16 bits of a word.
i32 hi(i32 v) { return v >> 16; }
i32 r16(i32 v) { return static_cast<std::int16_t>(v); }

// Row j of the orientation (its high halves) dotted with the low halves of x.
i32 dot_high(const Matrix& m, std::size_t row, const Triple32& x) {
    // An entry's high half has 15 fraction bits, so the sum is the component along the row times
    // 32768. The components of x must fit 16 signed bits, since r16 drops the rest.
    i32 sum = 0;
    for (std::size_t i = 0; i < 3; ++i) sum = wrapping_add(sum, wrapping_mul(hi(m[row][i]), r16(x[i])));
    return sum;
}

std::int16_t bits_16_31(i32 v) { return static_cast<std::int16_t>(static_cast<u32>(v) >> 16); }
// Takes dot_high's 15 fraction bits off again; bit 30 becomes the sign and bit 31 is lost.
std::int16_t bits_15_30(i32 v) { return static_cast<std::int16_t>(static_cast<u32>(v) >> 15); }

}  // namespace

Guidance guide(const physics::Motion& motion, const physics::Triple64& own, const physics::Triple64& target,
               const Triple32& target_velocity, const thrust::Limits& limits, std::int32_t gain) {
    return guide_detail(motion, own, target, target_velocity, limits, gain, 0);
}

Guidance guide_to_radius(const physics::Motion& motion, const physics::Triple64& own,
                         const physics::Triple64& target, const Triple32& target_velocity,
                         const thrust::Limits& limits, std::int32_t gain, std::int64_t radius) {
    return guide_detail(motion, own, target, target_velocity, limits, gain, radius);
}

Guidance guide_detail(const physics::Motion& motion, const physics::Triple64& own, const physics::Triple64& target,
                      const Triple32& target_velocity, const thrust::Limits& limits, std::int32_t gain,
                      std::int64_t radius) {
    Guidance out;
    physics::Triple64 o{};
    // The offset may need 64 bits; one shift for its three components keeps the direction, and the
    // distance is about |x| * 2^s.
    for (std::size_t i = 0; i < 3; ++i) o[i] = wrapping_sub(target[i], own[i]);
    const physics::Fitted fitted = physics::fit(o, 13);
    const i32 s = fitted.shift;
    Triple32 x = fitted.low();

    if (radius > 99999999) {
        const Triple32 u = physics::normalise(x);
        // The radius must be brought to the offset's scale before it is taken off along the unit
        // vector.
        const i64 r = low32(radius >> s);
        for (std::size_t i = 0; i < 3; ++i) {
            const i64 unit = static_cast<i32>(static_cast<u32>(u[i]) & 0xFFFF0000u);
            x[i] = wrapping_sub(x[i], low32((unit * r) >> 31));
        }
    }

    Triple32 dv{};
    for (std::size_t i = 0; i < 3; ++i) dv[i] = wrapping_sub(target_velocity[i], motion.velocity[i]);
    const i32 sv = normalise_velocity(dv);

    // request() takes x by value, so the turn below and out.offset still use the fitted offset,
    // not its square-root form.
    const Request r = request(motion.orientation, dv, sv, x, s, gain);

    const i32 Y = dot_high(motion.orientation, 0, x);
    const i32 P = dot_high(motion.orientation, 1, x);
    const i32 F = dot_high(motion.orientation, 2, x);
    const i32 minus_2p = wrapping_mul(P, -2);
    // Both words have the scale of the offset: half of x = 4096 along an axis gives a sum of 2^26,
    // hence yaw 2048 or pitch -2048.
    std::int16_t yaw, pitch;
    if (F >= 0) {
        yaw = bits_15_30(Y);
        pitch = bits_16_31(minus_2p);
    } else {
        // Behind: a quarter turn, its sign from the target's side.
        yaw = static_cast<std::int16_t>((Y & 0x40000000) != 0 ? 0xC000 : 0x4000);
        pitch = static_cast<std::int16_t>(minus_2p >= 0 ? 0x4000 : 0xC000);
    }

    for (std::size_t j = 0; j < 3; ++j) {
        const i32 t = r.request[j];
        out.thrust[j] = static_cast<std::int16_t>(t < limits.lower(j) ? limits.lower(j) : std::min(t, limits.upper(j)));
    }
    out.velocity_change = r.velocity_change;
    out.distance_shift = s;
    out.turn = {pitch, 0, yaw};
    out.offset = x;
    out.request = r.request;
    out.velocity_shift = sv;
    return out;
}

// The result is the velocity difference plus an approach velocity along x, the latter held as x *
// 2^E. At short range (m below 0) x is used as it is, so the approach speed is proportional to the
// distance instead of its root.
Request request(const Matrix& orientation, const Triple32& dv, std::int32_t sv, Triple32 x, std::int32_t s,
                std::int32_t gain) {
    const i32 k = wrapping_add(s, gain);
    const i32 m = k - 8;
    i32 E;
    if (m >= 0) {
        i32 h = m >> 1;
        // Only an even exponent can be halved exactly. For k = 11, m is 3 and h goes from 1 to 2,
        // while halving x makes up for the extra half power of two.
        if ((k & 1) != 0) {
            h += 1;
            for (i32& xi : x) xi >>= 1;
        }
        u32 q = 0;
        for (i32 xi : x) q = wrapping_add(q, static_cast<u32>(wrapping_mul(xi, xi)));
        const u32 t1 = model_math::table_root(q);
        const u32 t2 = model_math::table_root(t1 << 16);
        // x becomes about 128 sqrt(|x|) along the offset.
        if (t2 != 0)
            for (i32& xi : x) xi = div_trunc(shl32(xi, 15), static_cast<i32>(t2));
        E = h - 2;
    } else {
        E = m - 2;
    }

    // The term with the smaller exponent is shifted right to meet the other: with sv = 3 and E =
    // 1, x drops by 2 bits and the sum has exponent 3.
    const i32 c = wrapping_sub(sv, E);
    Triple32 w{};
    i32 e;
    if (c >= 0) {
        for (std::size_t i = 0; i < 3; ++i) w[i] = wrapping_add(sar32(x[i], static_cast<u32>(c)), dv[i]);
        e = sv;
    } else {
        for (std::size_t i = 0; i < 3; ++i) w[i] = wrapping_add(sar32(dv[i], 0u - static_cast<u32>(c)), x[i]);
        e = E;
    }

    Request out;
    for (std::size_t i = 0; i < 3; ++i)
        out.velocity_change[i] = e <= 0 ? w[i] : shl32(w[i], static_cast<u32>(std::min(e, 12)));
    // The request carries a factor of 4 over w * 2^e, but the left shift stops at 2 bits: e = -5
    // shifts right by 3, e = -2 not at all, and 0 or more left by 2.
    for (std::size_t j = 0; j < 3; ++j) {
        i32 t = 0;
        for (std::size_t i = 0; i < 3; ++i) t = wrapping_add(t, mul_1_31(orientation[j][i], w[i]));
        if (e < -2)
            t = sar32(t, static_cast<u32>(-e - 2));
        else
            t = shl32(t, static_cast<u32>(std::min(e + 2, 2)));
        out.request[j] = t;
    }
    return out;
}

Braking retro_thrust(const thrust::Limits& limits, const Matrix& orientation, const std::array<double, 3>& velocity) {
    constexpr double kUnit = 1.0 / 2147483648.0;
    constexpr double K = 18.40360462665558;
    std::array<double, 3> b{};
    Braking out;
    for (std::size_t j = 0; j < 3; ++j) {
        const auto& o = orientation[j];
        // The 1.31 entries become fractions, giving the speed along ship axis j. A positive speed
        // calls for the lower limit, a negative one for the upper.
        b[j] = ((o[0] * kUnit) * velocity[0] + (o[1] * kUnit) * velocity[1]) + (o[2] * kUnit) * velocity[2];
        const i32 t = b[j] > 0 ? limits.lower(j) : b[j] < 0 ? limits.upper(j) : 0;  // NaN: 0
        out.thrust[j] = static_cast<std::int16_t>(t);
    }
    auto magnitude = [](std::int16_t t) { return static_cast<double>(unsigned_abs(i32{t})); };
    // The grouping fixes the order of rounding; adding the terms in another order can change the
    // last bits.
    out.measure = ((magnitude(out.thrust[0]) * std::fabs(b[0])) * K + (magnitude(out.thrust[1]) * std::fabs(b[1])) * K) +
                  (std::fabs(b[2]) * magnitude(out.thrust[2])) * K;
    return out;
}

Triple16 match_orientation(const Matrix& a, const Matrix& b, bool full) {
    auto dot = [](const Triple32& p, const Triple32& q) {
        i32 sum = 0;
        for (std::size_t i = 0; i < 3; ++i) sum = wrapping_add(sum, wrapping_mul(hi(p[i]), hi(q[i])));
        return sum;
    };
    // Unlike axes of aligned frames are perpendicular, so their products are 0 and no turn is
    // asked. A product of 1.0 is 2^30, which gives the word 0x4000.
    Triple16 out{};
    out[1] = bits_16_31(wrapping_neg(dot(a[0], b[1])));
    if (full) {
        out[0] = bits_16_31(dot(a[1], b[2]));
        out[2] = bits_16_31(dot(a[2], b[0]));
    }
    return out;
}

std::int32_t normalise_velocity(Triple32& v) {
    // The OR of the magnitudes has the same top bit as the largest. With 100000 that is bit 16, so
    // it becomes 25000 and 2 is returned; with 5 it becomes 20480 and -12 is returned.
    const i32 p = static_cast<i32>(highest_bit(unsigned_abs(v[0]) | unsigned_abs(v[1]) | unsigned_abs(v[2])));
    for (i32& c : v) c = p >= 14 ? c >> (p - 14) : shl32(c, static_cast<u32>(14 - p));
    return p - 14;
}

Triple16 face_away(const Matrix& orientation, const Triple16& direction) {
    const Triple32 d{direction[0], direction[1], direction[2]};
    const i32 Y = dot_high(orientation, 0, d);
    const i32 P = dot_high(orientation, 1, d);
    const i32 F = dot_high(orientation, 2, d);
    const i32 minus_2y = wrapping_mul(Y, -2);
    std::int16_t pitch, yaw;
    // With the point already behind, the words are proportional, with signs opposite to those in
    // guide_detail().
    if (F < 0) {
        pitch = bits_15_30(P);
        yaw = bits_16_31(minus_2y);
    } else {
        // Nearly a full turn away, its sign following the point's side.
        pitch = static_cast<std::int16_t>((r16(P >> 15) >> 8) ^ 0x3FFF);
        // The XOR turns small values of either sign into large words of the same sign: 0x12 gives
        // 0x3FED and -0x13 gives 0xC012.
        yaw = static_cast<std::int16_t>((minus_2y >> 24) ^ 0x3FFF);
    }
    return {pitch, 0, yaw};
}

}  // namespace orv_core::autopilot
