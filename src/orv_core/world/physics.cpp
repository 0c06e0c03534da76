/*
 * Steps one body's motion in wrapping integer arithmetic, so the same record and inputs give the
 * same bits. Thrust and gravity both add to velocity and share the 16-bit remainder in fraction;
 * advance then turns velocity into position. A capped thrust step is bounded by cap, which
 * set_speed_request derives from the velocity at that moment, so the request belongs before the
 * step. Turning spends the pending rate words in fixed steps and renormalises the rows when the
 * drift counter runs out, since thrust and the speed request read those rows as axes. The JSON
 * functions address fields by their index in a name table.
 */
#include "orv_core/world/physics.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/render/model_math.hpp"

#include <algorithm>

namespace orv_core::physics {

using namespace orv_core::fixed;

namespace {

model_math::Vec3 vec3(const Triple32& v) { return {v[0], v[1], v[2]}; }

// An increment clamped toward the cap: into [0, cap] for a cap of 0 or more, into
// [cap, 0] for a negative cap.
i32 clamp_toward(i32 increment, i32 cap) {
    return cap >= 0 ? std::clamp(increment, 0, cap) : std::clamp(increment, cap, 0);
}

// One row of the turn-step table: a pending turn l above `above` takes a step of u with
// the rows turned by about 2^-v radians, and costs `drift_cost` of the drift counter.
// The DOS table also lists costs for v = 10 and 11 (1 and 1), which no turn reaches.
struct TurnStep {
    i32 above;
    // Close to the angle whose tangent is 2^-v, in 65,536ths of a turn: for v = 4, atan(1/16) is
    // 0.0624 radians, or 651.
    i32 u;
    u32 v;
    i32 drift_cost;
};
// Ordered from large to small, because orient takes the first row whose `above` is exceeded. A
// pending 700 passes 2554 and 1296 and stops at 650, so it turns by 651 and leaves 49.
constexpr TurnStep kTurnSteps[] = {
    {2554, 2555, 2, 18}, {1296, 1297, 3, 3}, {650, 651, 4, 3}, {325, 326, 5, 3},
    {162, 163, 6, 5},    {81, 82, 7, 2},     {40, 41, 8, 1},   {14, 20, 9, 1},
};

// Rate word w turns rows a (A) and b (B), in this order.
struct TurnPair {
    std::size_t word, a, b;
};
// The row not named in a pair is the axis of that turn and stays as it is. The order matters: a
// later pair works on rows the earlier ones have already turned.
constexpr TurnPair kTurnPairs[] = {{0, 2, 1}, {1, 1, 0}, {2, 0, 2}};

}  // namespace

// Keeps the sign and value of a component that fit brought below 2^31; the one measured as 0,
// -2^32, comes out as 0.
Triple32 Fitted::low() const { return {low32(value[0]), low32(value[1]), low32(value[2])}; }

Fitted fit(const Triple64& v, std::int32_t bits) {
    bool narrow = true;
    for (i64 c : v) {
        const u32 high = static_cast<u32>(static_cast<u64>(c) >> 32);
        if (high != 0 && high != 0xFFFFFFFFu) narrow = false;
    }
    u32 n = 0;
    if (narrow) {
        // The low word negated for a negative component: the DOS engine's measure, which
        // takes -2^32 (high word all ones, low word 0) for 0.
        u32 m = 0;
        for (i64 c : v) {
            const u32 low = static_cast<u32>(static_cast<u64>(c));
            // ORing the magnitudes is enough, since the top bit of the result is the top bit of
            // the largest one.
            m |= c < 0 ? wrapping_neg(low) : low;
        }
        n = highest_bit(m);
    } else {
        u32 m = 0;
        for (i64 c : v) m |= unsigned_abs(static_cast<i32>(static_cast<u32>(static_cast<u64>(c) >> 32)));
        n = highest_bit(m) + 32;
    }
    Fitted out{v, 0};
    // Example with bits = 13: {40000, -3, 0} has its top bit at 15, so the shift is 2 and the
    // result {10000, -1, 0}. The right shift rounds negative components down.
    if (static_cast<i32>(n) > bits) {
        out.shift = static_cast<i32>(n) - bits;
        for (i64& c : out.value) c = sar64_sat(c, static_cast<u32>(out.shift));
    }
    return out;
}

void Motion::integrate(std::int32_t dt, bool capped, std::int32_t shift) {
    // A capped step shifts dt as unsigned, so a negative dt becomes a large positive e and takes
    // the long path; an uncapped step keeps the sign.
    i32 e = capped ? static_cast<i32>(static_cast<u32>(dt) >> 3) : dt >> 3;
    i32 k = -1;
    if (e >= 32768) {
        // Halving e while lowering the shift by one keeps the scale. With shift 16 and dt =
        // 524,288, e goes 65,536, 32,768, 16,384 and k ends at 14. With e at most 32,767, the
        // product with a 16-bit row element stays inside 32 bits.
        while (e > 32767) {
            e = static_cast<i32>(static_cast<u32>(e) >> 1);
            shift = wrapping_sub(shift, 1);
        }
        k = shift;
    }

    Triple32 acc{};
    for (std::size_t j = 0; j < 3; ++j) {
        if (thrust[j] == 0) continue;
        for (std::size_t i = 0; i < 3; ++i) {
            const i32 scaled = wrapping_mul(orientation[j][i] >> 16, e) >> 15;
            acc[i] = wrapping_add(acc[i], wrapping_mul(i32{thrust[j]}, scaled));
        }
    }
    for (i32& a : acc) a = wrapping_mul(a, 2);

    for (std::size_t i = 0; i < 3; ++i) {
        i32 increment;
        // k is still -1 for a short step. It is also negative when the halvings used up the whole
        // shift, and then the fraction path below runs instead.
        if (k >= 0) {
            // A long step: the shift sets the scale and the fraction is left alone.
            increment = sar32(acc[i], static_cast<u32>(k));
            if (capped) increment = clamp_toward(increment, cap[i]);
        } else {
            // Thrust 1000 along an element of 0x7F000000 with dt = 800 gives e = 100, a scaled
            // value of 99 and acc = 198,000: velocity gains 3 and 1,392 is carried. The arithmetic
            // shift rounds down, so a sum of -1 gives an increment of -1 and a fraction of 65,535.
            const i32 t = wrapping_add(acc[i], i32{fraction[i]});
            fraction[i] = static_cast<std::uint16_t>(t);
            increment = t >> 16;
            // The DOS engine bounds short steps only from 0x4014 on.
            if (capped && e >= 0x4014) increment = clamp_toward(increment, cap[i]);
        }
        // cap is not lowered by what was applied, so it bounds this one call, not a series of
        // calls.
        velocity[i] = wrapping_add(velocity[i], increment);
    }
}

std::optional<Triple32> Motion::gravity(std::uint32_t mass_word, std::int32_t dt) {
    if ((mass_word & 0xFFFF) == 0 || parent == 0) return std::nullopt;
    const Fitted fitted = fit(position, 13);
    const Triple32 x = fitted.low();
    i32 s = fitted.shift;

    // A position fitted into 13 bits has a length below 2^15.
    i32 L = static_cast<i32>(model_math::length(vec3(x)) & 0xFFFF);
    // At the parent's centre there is no direction to pull in. Returning here leaves the velocity
    // alone and keeps the division below away from a zero length.
    if (L == 0) return x;
    while ((L & 0x4000) == 0 && L != 0) {
        L = (L << 1) & 0xFFFF;
        s -= 1;
    }
    // The cube of the length, cut back to 16 bits. L is in 0x4000..0x7FFF here, so C is at least
    // 4,096 and q's divisor cannot be 0: L = 16,384 gives 8,192, then 4,096, which the loop
    // doubles twice to 16,384.
    i32 C = ((L * ((L * L) >> 15)) >> 15) & 0xFFFF;
    i32 E = 2 * s;
    while ((C & 0x4000) == 0 && C != 0) {
        C = (C << 1) & 0xFFFF;
        E -= 1;
    }

    const i32 m = static_cast<std::int16_t>(mass_word & 0xFFFF);
    const i32 ex = static_cast<i32>(mass_word >> 16);
    const i32 q = div_trunc(m * 16384, C);
    i32 i = ex - E;
    i32 G;
    const auto q16 = static_cast<std::int16_t>(q);
    // Doubles a quotient that has lost its top bit, so 15 significant bits remain for the product
    // with t. A mantissa of 16,384 over C = 32,000 gives 8,388, used as 16,776; a larger quotient
    // is kept and the exponent goes up by one instead.
    if (q16 >= -16383 && q16 <= 16383) {
        G = wrapping_mul(q, 2);
    } else {
        G = q;
        i += 1;
    }

    i32 t = dt;
    // Brings dt into 16 bits so that G times t fits 32 bits; each halving is paid back in the
    // exponent. The second loop does the same for a negative dt.
    while (t >= 32768) {
        t = static_cast<i32>(static_cast<u32>(t) >> 1);
        i += 1;
    }
    while (t <= -32768) {
        t >>= 1;
        i += 1;
    }
    // Negated because x points from the parent to the body and the pull goes the other way.
    const i32 H = wrapping_neg(wrapping_mul(i32{static_cast<std::int16_t>(G)}, t) >> 15);

    const auto exponent = static_cast<std::int16_t>(i);
    for (std::size_t c = 0; c < 3; ++c) {
        const i32 d = wrapping_mul(H, x[c]);
        // A positive exponent makes the step coarse enough to go straight into the velocity,
        // without touching the fraction. From 16 on, d is added unshifted.
        if (exponent > 0) {
            const i32 step = exponent < 16 ? d >> (16 - exponent) : d;
            velocity[c] = wrapping_add(velocity[c], step);
        } else if (exponent >= -31) {
            // Here d counts 65,536ths of a velocity unit. With exponent -2 and d = -100,000 the
            // shift gives -25,000; from a fraction of 0 the velocity drops by 1 and the fraction
            // becomes 40,536. Below -31 the shift would be 32 or more, so the pull is dropped.
            const i32 carried = wrapping_add(i32{fraction[c]}, d >> -exponent);
            fraction[c] = static_cast<std::uint16_t>(carried);
            velocity[c] = wrapping_add(velocity[c], carried >> 16);
        }
    }
    return x;
}

void Motion::orient(std::int32_t budget, bool apply_autopilot, std::int32_t scale, Scanner& scanner) {
    // 59 has to be tested first, since such a model would also pass the test for 53.
    if (model >= 59)
        budget >>= 2;
    else if (model >= 53)
        budget >>= 1;

    if (apply_autopilot) {
        const i32 c = std::min(scale, 32767);
        for (std::size_t i = 0; i < 3; ++i) {
            const u32 product = static_cast<u32>(wrapping_mul(i32{autopilot[i]}, c));
            // Adds the high word of the product modulo 2^16, which is autopilot x c / 65,536
            // rounded down. At the full scale of 32,767 a request of 1,000 adds 499 and one of
            // -1,000 adds -500.
            rate[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(rate[i]) + (product >> 16));
        }
    }

    for (const TurnPair& pair : kTurnPairs) {
        const std::int16_t h = rate[pair.word];
        const i32 a = h < 0 ? -i32{h} : i32{h};
        const i32 l = std::min(budget, a);
        // A remainder under 15 stays pending. This test also ends the table search below, whose
        // last row takes anything above 14.
        if (l < 15) continue;
        const TurnStep* step = &kTurnSteps[0];
        while (l <= step->above) ++step;
        const u32 v = step->v;

        // The step goes against the sign of h, so the pending turn shrinks. In the last row it can
        // overshoot: a pending 15 takes a step of 20 and leaves -5, which then rests below the
        // threshold.
        const i32 d = h >= 0 ? -step->u : step->u;
        rate[pair.word] = static_cast<std::int16_t>(i32{h} + d);

        Triple32& A = orientation[pair.a];
        Triple32& B = orientation[pair.b];
        // The turn below lengthens both rows by about 1 + 2^-(2v+1), so they are shortened by that
        // much first. For v = 2 that is 1/32 against a growth of 3.1%. From v = 6 on the growth is
        // under 0.013% and is left to renormalise.
        if (v < 6) {
            for (i32& x : A) x = wrapping_sub(x, x >> (2 * v + 1));
            for (i32& x : B) x = wrapping_sub(x, x >> (2 * v + 1));
        }
        // Both rows must be built from the values before the turn; without the copies B would be
        // computed from the already turned A.
        const Triple32 a0 = A, b0 = B;
        for (std::size_t k = 0; k < 3; ++k) {
            if (h >= 0) {
                A[k] = wrapping_sub(a0[k], b0[k] >> v);
                B[k] = wrapping_add(b0[k], a0[k] >> v);
            } else {
                A[k] = wrapping_add(a0[k], b0[k] >> v);
                B[k] = wrapping_sub(b0[k], a0[k] >> v);
            }
        }

        // The counter is a byte and wraps as the DOS engine's does: a saved value near
        // -128 comes out positive and waits for its next turn to renormalise.
        drift = static_cast<std::int8_t>(drift - step->drift_cost);
        // From 60, the costliest step (18) brings a renormalisation on the fourth turn: 42, 24, 6,
        // -12.
        if (drift < 0) {
            renormalise();
            drift = 60;
        }
        // Word 2 turns rows 0 and 2 about row 1, and that is the turn the scanner follows. It gets
        // the same signed d as the rate word, modulo 2^16.
        if (pair.word == 2 && scanner.player == craft)
            scanner.rotation = static_cast<std::uint16_t>(scanner.rotation + d);
    }
}

void Motion::renormalise() {
    // Row 1 is rebuilt from the cross product of rows 2 and 0, so whatever it held is discarded.
    // Rows 0 and 2 are scaled first so that the 1.31 products keep their precision.
    const Triple32 a = normalise(orientation[0]);
    const Triple32 c = normalise(orientation[2]);
    const Triple32 b = normalise({
        wrapping_sub(mul_1_31(a[2], c[1]), mul_1_31(c[2], a[1])),
        wrapping_sub(mul_1_31(c[2], a[0]), mul_1_31(a[2], c[0])),
        wrapping_sub(mul_1_31(a[1], c[0]), mul_1_31(a[0], c[1])),
    });
    // Row 1 x row 2 is perpendicular to both. It is not scaled again, so row 0 ends near 127/128
    // of the other rows' length.
    orientation[0] = {
        wrapping_sub(mul_1_31(b[1], c[2]), mul_1_31(b[2], c[1])),
        wrapping_sub(mul_1_31(b[2], c[0]), mul_1_31(c[2], b[0])),
        wrapping_sub(mul_1_31(b[0], c[1]), mul_1_31(b[1], c[0])),
    };
    orientation[1] = b;
    orientation[2] = c;
}

Triple32 Motion::set_speed_request(std::int32_t speed) {
    // The extra hundredth nearly cancels the rows' length of about 127/128. Below 100 the division
    // gives 0 and nothing is added.
    const i32 s = wrapping_add(speed, speed / 100);
    const u32 a = unsigned_abs(s);
    for (std::size_t i = 0; i < 3; ++i) {
        const i64 h = orientation[2][i] >> 16;
        // Multiplies in two halves so that just the low half is truncated, toward zero. For speed
        // 1,000 and an element of 0x7F000000, s = 1,010, p = 501 and w = 1,002; at velocity 900
        // the cap is 102.
        const i64 p = h * i64{a >> 16} + (h * i64{a & 0xFFFF}) / 65536;
        i32 w = wrapping_mul(low32(p), 2);
        if (s < 0) w = wrapping_neg(w);
        cap[i] = wrapping_sub(w, velocity[i]);
    }
    Triple32 out{};
    for (std::size_t j = 0; j < 3; ++j) {
        i32 sum = 0;
        for (std::size_t i = 0; i < 3; ++i) sum = wrapping_add(sum, mul_1_31(orientation[j][i], cap[i]));
        // The change along row j leaves here multiplied by 4.
        out[j] = wrapping_mul(sum, 4);
    }
    return out;
}

void Motion::advance(std::int64_t dt) { advance_position(position, velocity, dt); }

void advance_position(Triple64& position, const Triple32& velocity, std::int64_t dt) {
    // Negating as unsigned is defined even for the lowest 64-bit value.
    const u64 a = dt < 0 ? 0 - static_cast<u64>(dt) : static_cast<u64>(dt);
    const u64 u = a >> 7;
    const u32 length = u == 0 ? 0 : highest_bit(u) + 1;
    const u32 S = length > 15 ? length - 15 : 0;
    // dt / 128 cut to its top 15 bits; with the shift by 2 below this makes the division by 512.
    // For dt = 5,000,000, u = 39,062, S = 1 and t = 19,531, so velocity 1,000 moves 9,765,500
    // where exact arithmetic gives 9,765,625. A dt under 128 moves nothing.
    const i64 t = static_cast<i64>(u >> S);
    for (std::size_t c = 0; c < 3; ++c) {
        // The sign is applied after the shift, so a negative step mirrors the positive one.
        const i64 d = shl64_sat((i64{velocity[c]} * t) >> 2, S);
        position[c] = dt >= 0 ? wrapping_add(position[c], d) : wrapping_sub(position[c], d);
    }
}

Triple32 normalise(const Triple32& v) {
    // The added 1 keeps a zero vector from dividing by zero; its components stay 0.
    const u32 n = wrapping_add(model_math::length(vec3(v)), 1u);
    const u32 p = highest_bit(n);
    const u32 N = n << (31 - p);
    u32 r;
    if (N < 0x3F800002u)
        r = 0x7FFFFFFEu;  // only when the length + 1 wrapped to 0
    else
        r = (static_cast<u32>(0x1FC0000000000000ull / (N >> 1)) >> 1) - 1;
    Triple32 out{};
    // r carries the reciprocal of the length with its top bit moved to bit 31, and the left shift
    // by 32 - p undoes that move. A short vector therefore comes out coarse, with 32 - p zero bits
    // at the bottom.
    for (std::size_t c = 0; c < 3; ++c) out[c] = shl32(low32((i64{v[c]} * i64{r}) >> 31), 32 - p);
    return out;
}

// --- JSON forms ------------------------------------------------------------------------

namespace {

constexpr json::Field kScannerFields[] = {{"player"}, {"rotation"}};

// The index in this table is the case number in both Motion::write_json and Motion::read_json, so
// a new or moved name needs both switches changed together. The last entry is handled by their
// default branch.
constexpr json::Field kMotionFields[] = {
    {"orientation"}, {"thrust"}, {"velocity"}, {"fraction"}, {"cap"},      {"drift"},     {"rate"},         {"model"},
    {"craft"},       {"autopilot"}, {"parent"}, {"position"}, {"gun_mounts"}, {"rotating"}, {"switch_delay"}, {"updated"},
};

}  // namespace

void Scanner::write_json(json::Writer& out) const {
    json::write_record(out, kScannerFields, [&](json::Writer& w, std::size_t field) {
        if (field == 0)
            w.integer(player);
        else
            w.integer(rotation);
    });
}

Result<Scanner> Scanner::read_json(json::Reader& in) {
    Scanner s;
    const json::RecordShape shape{"Scanner", kScannerFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        if (field == 0) {
            ORV_TRY(s.player, r.read_integer<std::uint32_t>());
        } else {
            ORV_TRY(s.rotation, r.read_integer<std::uint16_t>());
        }
        return {};
    }));
    return s;
}

void Motion::write_json(json::Writer& out) const {
    json::write_record(out, kMotionFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: json::write_integer_rows(w, orientation); break;
            case 1: json::write_integers(w, thrust); break;
            case 2: json::write_integers(w, velocity); break;
            case 3: json::write_integers(w, fraction); break;
            case 4: json::write_integers(w, cap); break;
            case 5: w.integer(drift); break;
            case 6: json::write_integers(w, rate); break;
            case 7: w.integer(model); break;
            case 8: w.integer(craft); break;
            case 9: json::write_integers(w, autopilot); break;
            case 10: w.integer(parent); break;
            case 11: json::write_integers(w, position); break;
            case 12: w.integer(gun_mounts); break;
            case 13: w.integer(rotating); break;
            case 14: w.integer(switch_delay); break;
            default: w.integer(updated); break;
        }
    });
}

Result<Motion> Motion::read_json(json::Reader& in) {
    Motion m;
    const json::RecordShape shape{"Motion", kMotionFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: return json::read_integer_rows(r, m.orientation);
            case 1: return json::read_integers(r, m.thrust);
            case 2: return json::read_integers(r, m.velocity);
            case 3: return json::read_integers(r, m.fraction);
            case 4: return json::read_integers(r, m.cap);
            case 5: { ORV_TRY(m.drift, r.read_integer<std::int8_t>()); return {}; }
            case 6: return json::read_integers(r, m.rate);
            case 7: { ORV_TRY(m.model, r.read_integer<std::uint32_t>()); return {}; }
            case 8: { ORV_TRY(m.craft, r.read_integer<std::uint8_t>()); return {}; }
            case 9: return json::read_integers(r, m.autopilot);
            case 10: { ORV_TRY(m.parent, r.read_integer<std::uint8_t>()); return {}; }
            case 11: return json::read_integers(r, m.position);
            case 12: { ORV_TRY(m.gun_mounts, r.read_integer<std::int8_t>()); return {}; }
            case 13: { ORV_TRY(m.rotating, r.read_integer<std::uint8_t>()); return {}; }
            case 14: { ORV_TRY(m.switch_delay, r.read_integer<std::int32_t>()); return {}; }
            default: { ORV_TRY(m.updated, r.read_integer<std::uint8_t>()); return {}; }
        }
    }));
    return m;
}

}  // namespace orv_core::physics
