// The placement half of the generator: the orbit step (mass, orbit, longitude, tilt and
// the heat of the ancestors), the orbital period, the pair step and the planet step.
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/soft_float.hpp"
#include "orv_core/world/sysgen.hpp"
#include "orv_core/world/sysgen_tables.hpp"

#include <algorithm>
#include <cstdlib>

namespace orv_core::sysgen {

using fixed::i32;
using fixed::sar32;
using fixed::shl32;
using fixed::u32;
using fixed::wrapping_add;
using fixed::wrapping_mul;
using fixed::wrapping_sub;

namespace {

// The planet step makes a star of a drawn mass above this; a pair's second star has at least this.
constexpr u32 kStarMass = 17000000;

// Looks only at the low 16 bits of v. A value that passes can be doubled and still fit a signed
// 16-bit mantissa: 16383 becomes 32766.
constexpr bool within_half_range(i32 v) {
    const auto low = static_cast<std::int16_t>(v);
    return low >= -16383 && low <= 16383;
}

// A soft-float sum of the ancestors' heat: a 16-bit mantissa and an exponent.
struct HeatSum {
    i32 mantissa = 0;
    i32 exponent = 0;

    // The term with the larger exponent sets the scale and the other is shifted down to it, or
    // dropped when the gap is over 31. For equal exponents, 0x6000 + 0x6000 = 0xC000 leaves the
    // signed 16-bit range, so it is stored as 0x6000 with the exponent one higher.
    void add(i32 mantissa2, i32 exponent2) {
        i32 m1 = mantissa, x1 = exponent;
        i32 m2 = static_cast<std::int16_t>(mantissa2), x2 = exponent2;
        if (x2 > x1) {
            std::swap(m1, m2);
            std::swap(x1, x2);
        }
        const i32 diff = x1 - x2;
        i32 s = diff > 31 ? m1 : m1 + sar32(m2, static_cast<u32>(diff));
        exponent = x1;
        if (s > 0x7FFF || s < -0x7FFF) {
            // A logical shift of the 16-bit register, as the DOS engine does it.
            s = static_cast<i32>((static_cast<u32>(s) & 0xFFFF) >> 1);
            ++exponent;
        }
        // Only sums from -0x3FFE to 0x3FFE need scaling up. Zero has to be kept out, because
        // doubling it would never end the loop.
        if (s != 0 && ((static_cast<u32>(s) + 0x3FFE) & 0xFFFF) <= 0x7FFC) {
            while (std::abs(static_cast<std::int16_t>(s)) < 0x3FFF) {
                s *= 2;
                --exponent;
            }
        }
        mantissa = static_cast<std::int16_t>(s);
    }
};

}  // namespace

// Kepler's third law in soft float: the square root of radius cubed over parent mass. v and w hold
// the mantissa and exponent of the squared period until the root is taken.
std::uint32_t orbit_period(std::uint32_t radius_exponent, std::uint32_t radius_mantissa, std::uint32_t parent_mass) {
    u32 v = 0x7FFF;
    i32 w = 0x7F;
    const auto mass_mantissa = static_cast<std::int16_t>(parent_mass & 0xFFFF);
    // A zero mass mantissa cannot be divided by, so v and w keep their very large starting values.
    if (mass_mantissa != 0) {
        w = static_cast<i32>(wrapping_sub(wrapping_mul(3u, radius_exponent), parent_mass >> 16));
        const u32 m = radius_mantissa;
        // With m = 0x4000 the cube comes to 0x4000000; divided by a mass mantissa of 0x4000 this
        // gives 0x1000, which is then doubled to 0x2000. A quotient too big to double raises the
        // exponent instead, which keeps both cases on one scale.
        const u32 cube = (wrapping_mul(wrapping_mul(m, m) >> 15, m) >> 1) & 0x1FFFC000;
        i32 q = fixed::div_trunc(static_cast<i32>(cube), i32{mass_mantissa});
        if (within_half_range(q)) q = fixed::wrapping_mul(q, 2);
        else w = fixed::wrapping_add(w, 1);
        v = static_cast<u32>(q);
    }
    // A root halves the exponent, so an odd w is rounded up and the mantissa is shifted one place
    // less to make up for it: w = 5 and w = 6 both give 3.
    const u32 r = model_math::table_root((w & 1) == 0 ? shl32(v, 17) : shl32(v, 16));
    const auto w16 = static_cast<std::int16_t>(w);
    const auto high = static_cast<std::uint16_t>((w16 >> 1) + (w16 & 1));
    const auto root = static_cast<std::int16_t>((r >> 1) & 0xFFFF);
    const auto low = static_cast<std::uint16_t>((i32{root} * 24283) >> 15);
    return soft_float::make(high, low);
}

// Parents are numbered from 1, with 0 for none, so the parent's record is slot parent - 1. The
// random state is not stepped here: phase, seed, longitude and tilt all come from the state the
// caller left. The parent's mass, tilt and body type must already be in its record.
Result<void> Generator::orbit(std::uint32_t index, std::uint16_t parent, std::uint32_t scale, std::uint32_t factor,
                              std::uint32_t mass) {
    ORV_TRY(const auto rec, slot(index));
    std::optional<body_record::MutableView> up;
    if (parent != 0) {
        ORV_TRY(const auto p, slot(parent - 1u));
        up = p;
    }

    const u32 f = factor & 0xFFFF;
    // This is scale x factor / 65536, done in halves so that no step needs more than 32 bits:
    // 0x20000 x 0x8000 gives 0x10000.
    const u32 raw = wrapping_add(((scale & 0xFFFF) * f) >> 16, wrapping_mul(scale >> 16, f));
    if (raw != 0) {
        const u32 w = soft_float::normalise(raw);
        const u32 n = w >> 16;
        const u32 m = w & 0xFFFF;
        rec.set_orbit_radius(((n + 25) << 16) | m);
        if (up) {
            // The two stars right after a barycentre orbit at twice the radius.
            const bool star_of_pair = up->body_type() == body_record::kBarycentre && index <= parent + 1u;
            // Only the period sees the doubled radius; the radius stored above keeps n + 25.
            rec.set_orbit_period(orbit_period(star_of_pair ? n + 26 : n + 25, m, up->mass()));
        } else {
            rec.set_orbit_period(0);
        }
        rec.set_orbit_phase(static_cast<std::uint16_t>(rng_.a));
    } else {
        // The period and phase keep what the record held.
        rec.set_orbit_radius(0);
    }
    rec.set_seed(rng_.b);
    ++orbit_counter_;
    rec.set_parent(parent);
    rec.set_mass(soft_float::add_exponent(soft_float::normalise(mass), 63));
    rec.set_aux_word(0);

    const u32 x = fixed::rotl16(static_cast<std::uint16_t>(rng_.a), 13);
    // The square is read as signed, so the offset runs from -2048 to 2047: x = 0x8000 gives 1024,
    // and x = 0xC000 gives -1792.
    const i32 q = sar32(static_cast<i32>(x * x), 20);
    rec.set_orbit_longitude(static_cast<std::uint16_t>(static_cast<u32>(q) + (up ? up->tilt() : 0u)));
    // The sign of B x B's low half, not the square itself: 0 or 0xFFFF.
    const auto tilt = static_cast<std::uint16_t>(static_cast<std::int16_t>(wrapping_mul(rng_.b, rng_.b)) >> 15);
    rec.set_tilt(tilt);
    rec.set_spin_exponent(static_cast<std::uint8_t>(tilt & 3));
    rec.set_name_style(style_);
    // This must come last, since heat() reads the parent and radius stored above. A body already
    // hotter than 999 takes no heat from its ancestors.
    if (rec.temperature() <= 999) return heat(index);
    return {};
}

// Climbs the parent chain and sums (luminosity / distance) squared for each luminous ancestor,
// then adds the fourth root of the sum to the body's temperature. The distance at each hop is the
// orbit radius of the body reached so far, so a moon is heated by the star at its planet's
// distance.
Result<void> Generator::heat(std::uint32_t index) {
    HeatSum sum;
    std::uint32_t cur = index;
    // A parent is always an earlier body; the bound only keeps a hand-fed loop finite.
    for (std::size_t hops = 0; hops < kRecords; ++hops) {
        ORV_TRY(const auto rec, slot(cur));
        const std::uint16_t p = rec.parent();
        if (p == 0) break;
        ORV_TRY(const auto parent, slot(p - 1u));
        u32 lum = parent.luminosity();
        if (lum != 0) {
            i32 e = 82;
            while (static_cast<i32>(lum) > 0) {
                lum <<= 1;
                --e;
            }
            const std::int16_t d = soft_float::mantissa(rec.orbit_radius());
            // A zero distance keeps these huge values. Squared, they give an exponent of 254,
            // which the two roots bring to 64; that fails the test below 32, so the temperature
            // stays as it was.
            i32 q = 0x7FFF;
            i32 e2 = 0x7F;
            if (d != 0) {
                e2 = e - soft_float::exponent(rec.orbit_radius());
                // Leaves the top 15 bits of the luminosity as the dividend. For 0x80000000 and d =
                // 0x4000, q is 16384 and the exponent goes up; for d = 0x7FFF, q is 8192 and is
                // doubled instead.
                q = fixed::div_trunc(static_cast<i32>((lum >> 3) & 0x1FFFC000), i32{d});
                if (within_half_range(q)) q = fixed::wrapping_mul(q, 2);
                else ++e2;
            }
            const i32 q16 = static_cast<std::int16_t>(q);
            sum.add(static_cast<i32>(static_cast<u32>(q16 * q16) >> 15), 2 * e2);
        }
        cur = p - 1u;
    }

    const i32 k = sum.exponent;
    // Two square roots make the fourth root, each with the odd-exponent correction used in
    // orbit_period().
    const u32 r1 = model_math::table_root(shl32(static_cast<u32>(sum.mantissa) & 0xFFFF, static_cast<u32>(17 - (k & 1))));
    const i32 k1 = (k & 1) + (k >> 1);
    const u32 r2 = model_math::table_root(shl32(r1 >> 1, static_cast<u32>(17 - (k1 & 1))));
    const i32 k2 = static_cast<i32>(wrapping_add(static_cast<u32>(k1) >> 1, static_cast<u32>(k1 & 1)));
    if (static_cast<std::int16_t>(k2) < 32) {
        ORV_TRY(const auto rec, slot(index));
        // For k2 from 0 to 31 this is r2 x 2^k2 / 65536: r2 = 0x8000 with k2 = 10 shifts right by
        // 21 and adds 512.
        const i32 rise = sar32(static_cast<i32>(shl32(r2 & ~1u, 15)), static_cast<u32>(~k2) & 31);
        rec.set_temperature(static_cast<std::uint16_t>(rec.temperature() + static_cast<u32>(rise)));
    }
    return {};
}

Result<std::uint32_t> Generator::pair(std::uint16_t parent, std::uint32_t mass, std::uint32_t scale,
                                      std::uint32_t factor, std::uint32_t star_factor, std::string_view name) {
    const auto saved_children = child_;
    // body() works on the child_ counters, so the stars start from cleared ones and the caller's
    // are put back at the end.
    child_ = {};
    listing_ = true;

    // The subtraction wraps for masses under 170000000 and so passes the test: 100000000 becomes
    // 4224967296. Apart from the very top of the range, only 170000000 to 174999999 takes the
    // close-pair branch.
    if (mass < 0xFFFFFFEF && mass - 170000000u >= 5000000u) {
        system_step(rng_);
        // The factor lies between 0xE000 and 0xFFFF, so the second star has from 7/8 to just under
        // all of the first one's mass before the minimum is applied.
        u32 second_mass = wrapping_mul((((rng_.a & 0xFFFF) >> 2) | 0xE000), mass >> 16);
        second_mass = std::max(second_mass, kStarMass);
        const std::uint32_t bary = count_;
        // The barycentre carries the mass of both stars, so the periods of bodies that orbit it
        // follow from the total. It does not go through body(), so its type, model, name and
        // count_ are set here.
        ORV_TRY_VOID(orbit(bary, parent, scale, factor, wrapping_add(mass, second_mass)));
        ORV_TRY(const auto rec, slot(bary));
        rec.set_body_type(body_record::kBarycentre);
        rec.set_model(23);
        std::string label(name);
        label += name.size() >= 12 ? '.' : ' ';
        label += static_cast<char>('A' + star_letter_);
        label += ',';
        label += static_cast<char>('B' + star_letter_);
        rec.set_name(label);
        ++count_;

        const auto bary_parent = static_cast<std::uint16_t>(bary + 1);
        u32 luminosity = 0;
        // The stars are put half the 16-bit range apart, on opposite sides of the barycentre.
        const std::uint16_t phases[2] = {0, 0x7FFF};
        const u32 masses[2] = {mass, second_mass};
        for (int s = 0; s < 2; ++s) {
            const std::uint32_t at = count_;
            ORV_TRY(const std::uint16_t made, body(masses[s], bary_parent, scale, star_factor, name));
            if (made == kRefused) continue;
            ORV_TRY(const auto star, slot(at));
            star.set_orbit_phase(phases[s]);
            luminosity = wrapping_add(luminosity, star.luminosity());
        }
        // With the summed light stored here, heat() warms the barycentre's later children by both
        // stars at once.
        rec.set_luminosity(luminosity);
    } else {
        // A close pair: a star, and a companion of a quarter of its mass that orbits it.
        const std::uint32_t star = count_;
        ORV_TRY_VOID(body(mass, parent, scale, factor, name));
        ORV_TRY_VOID(body(mass >> 2, static_cast<std::uint16_t>(star + 1), scale, star_factor, name));
    }

    listing_ = false;
    child_ = saved_children;
    return wrapping_mul(star_factor, 8u);
}

// Walks outward from first_position, drawing orbits until the next would pass 0xFFFF, and calls
// itself for the children of each body made. child_numbers packs three counters, one to a byte.
Result<void> Generator::planets(std::uint16_t parent, std::uint32_t spacing_seed, std::uint32_t first_position,
                                std::uint32_t scale, std::uint32_t mass_scale, std::string_view name,
                                std::uint32_t child_numbers) {
    const auto zone = [&](u32 position) -> u32 {
        // One table entry, 4 bytes apart, serves 64 positions: 0x1000 gives offset 0x100, the
        // entry numbered 64.
        return position > 0x4000 ? 0xFFFF : dos_u16(dos::kOrbitZones + ((position >> 4) & 0x7FC));
    };
    const u32 orbit_scale = static_cast<i32>(scale) >= 0 ? wrapping_mul(scale, 2u) : 0xFFFFFFFF;
    u32 z = zone(first_position);
    u32 t = first_position & 0xFFFF;
    u32 u = 0;
    u32 g = child_numbers;

    for (;;) {
        // Draw the next orbit.
        u32 o = 0;
        for (;;) {
            // t ^ 0xFFFF is the room left above t. This ends the walk both after a draw that
            // overshot and when the previous gap no longer fits, before another random step is
            // spent.
            if (u > (t ^ 0xFFFF)) return {};
            system_step(rng_);
            const u32 x = ((rng_.a >> 3) & 0x1FFF) + (spacing_seed & 0xFFFF);
            u = x >= 0x10000 ? t : (x * t) >> 16;
            // The gap lies between 3/8 and 11/8 of t. With t = 0x1000 and x = 0x8000 it is 0x800 +
            // 0x400 + 0x200 = 0xE00, so the next orbit is 0x1E00.
            u = u + (t >> 2) + (t >> 3);
            o = u + t;
            if (o <= 0xFFFF) break;
        }
        // The DOS engine goes on drawing from an orbit that does not move outward (from
        // t = 0, or a small t with a small spacing seed) and never ends; the walk ends
        // there instead, keeping the bodies made so far.
        if (o == t) return {};

        system_step(rng_);
        const u32 z2 = zone(o);
        const u32 a16 = rng_.a & 0xFFFF;
        const u32 sq = (a16 * a16) >> 16;
        // The fourth power of a random fraction favours small masses: a draw of 0x8000, one half,
        // leaves 0x1000, one sixteenth.
        const u32 s = (sq * sq) >> 16;
        const u32 d = wrapping_mul(wrapping_sub(z2, z), s) >> 16;
        const u32 mass = wrapping_add(wrapping_mul(d, mass_scale & 0xFFFF) >> 16, wrapping_mul(d, mass_scale >> 16));

        if (mass >= 33) {
            u32 g_mass = mass < 15000 ? mass >> 3 : mass;
            const std::uint32_t first = count_;
            // The body is placed midway between the old position t and the new one, t + u.
            const u32 orbit_factor = wrapping_add(t, u >> 1);
            u32 children_first = 0;
            const u32 half_start = start_mass_ >> 1;
            if (g_mass > kStarMass && companions_ >= 2) {
                g_mass = std::min(g_mass, half_start);
                system_step(rng_);
                ORV_TRY_VOID(pair(parent, g_mass, orbit_scale, orbit_factor, (rng_.b & 0xFFFF) >> 11, name));
                companions_ = static_cast<std::uint8_t>(companions_ - 2);
                // Children of a pair start far out at 0x3000, and a quarter of the mass sets their
                // scale.
                children_first = 0x3000;
                g_mass >>= 2;
            } else {
                if (g_mass > kStarMass) {
                    if (companions_ != 0) {
                        --companions_;
                        if (g_mass > half_start) g_mass = half_start > kStarMass ? half_start : kStarMass;
                    } else {
                        system_step(rng_);
                        // At most 65535 x 259 = 16973565, which stays below kStarMass.
                        g_mass = (rng_.a & 0xFFFF) * 259;  // a planet after all
                    }
                }
                child_ = {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g >> 8),
                          static_cast<std::uint8_t>(g >> 16)};
                ORV_TRY(const std::uint16_t made, body(g_mass, parent, orbit_scale, orbit_factor, name));
                // body() may have advanced the counters, so they are read back for the next
                // sibling.
                g = u32{child_[0]} | (u32{child_[1]} << 8) | (u32{child_[2]} << 16);
                children_first = made;
            }

            // The children: their steps never change this level's sequence.
            const u32 level_mass = g_mass <= 15000 ? g_mass * 8 : g_mass;
            const RandomState saved_state = rng_;
            const std::uint8_t saved_style = style_;
            style_ = level_mass > kStarMass ? 0 : static_cast<std::uint8_t>(style_ + 1);
            system_step(rng_);
            const std::string child_name = name_of(first);
            // first + 1 names the body just made, or the barycentre of a pair. The mass scale
            // falls to 1/128 at each level, and below a level_mass of 4224 no draw can reach 33,
            // which ends the recursion.
            ORV_TRY_VOID(planets(static_cast<std::uint16_t>(first + 1), rng_.a, children_first,
                                 std::min(level_mass, orbit_scale >> 6), level_mass >> 7, child_name, g));
            rng_ = saved_state;
            style_ = saved_style;
        }
        // Only the share d is used up, so the rest of the zone stays available to later orbits:
        // from 1000 towards 3000 with s = 0x1000, z moves to 1125.
        z = wrapping_add(z, d);
        t = o;
    }
}

}  // namespace orv_core::sysgen
