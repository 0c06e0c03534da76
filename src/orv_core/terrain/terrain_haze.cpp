/*
 * Turns one planet's atmosphere into draw-queue records and the haze values for its surface. haze
 * chooses a pivot order, solves for the camera in the planet's frame, shrinks it to 14-bit
 * components and derives two ring axes and a ring centre; rotate carries each ring sample back to
 * camera space for project, and segment lights, rejects and queues each pair of neighbours. In the
 * planet's frame one radius is 32,768, or 2^30 for vectors given to rotate. Returns without a code
 * either come before queue.open or follow queue.close.
 */
#include "orv_core/terrain/terrain_haze.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/terrain/x87.hpp"

#include <algorithm>

namespace orv_core::terrain_haze {

using namespace orv_core::fixed;
using model_math::Vec3;
using terrain::Code;
using terrain::Coded;
using terrain::kCodeDivide;
using terrain::kGoOn;
using x87::Ext;

namespace {

constexpr std::size_t kRejectFlags = 15;  // + 4 n for n = 1..15
constexpr std::size_t kRejectFlagsEnd = 79;
constexpr std::uint32_t kGradientMode = 67;
constexpr std::uint32_t kHazeHeader = 0xFFFFFFFF;

using Axes = std::array<Vec3, 3>;

std::int32_t& at(Vec3& v, std::size_t k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
std::int32_t at(const Vec3& v, std::size_t k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// A planet-frame vector in camera space: component k = 2 x sum_j (B_j x P_j[k]) >> 31.
Vec3 rotate(const Vec3& b, const Axes& p) {
    Vec3 out;
    for (std::size_t k = 0; k < 3; ++k) {
        std::int64_t sum = 0;
        // Each product loses one bit more than the final scale and the sum is doubled, so a
        // component of 2^30 returns the axis with its lowest bit cleared: 5 gives 2, then 4.
        for (std::size_t j = 0; j < 3; ++j) sum = wrapping_add(sum, mul_wide(at(b, j), at(p[j], k)) >> 31);
        at(out, k) = low32(wrapping_mul(sum, std::int64_t{2}));
    }
    return out;
}

std::uint32_t top_bit_or_zero(const Vec3& v) {
    const std::uint32_t m = unsigned_abs(v.x) | unsigned_abs(v.y) | unsigned_abs(v.z);
    return highest_bit(m == 0 ? 1u : m);
}

std::uint32_t squares(std::int32_t x, std::int32_t y, std::int32_t z) {
    // The sum is cut to 32 unsigned bits, so callers first shift the components down: three
    // squares of 15-bit values stay below 2^32.
    return static_cast<std::uint32_t>(mul_wide(x, x) + mul_wide(y, y) + mul_wide(z, z));
}

std::int32_t haze_length(const Vec3& v) {
    const std::uint32_t b = top_bit_or_zero(v);
    // Shifting to 14 bits gives up the low s bits. For (49152, 65536, 0) s is 3, and the root of
    // 6144 and 8192, about 10240, is shifted back to about 81920.
    const std::uint32_t s = b > 13 ? b - 13 : 0;
    const std::uint32_t root = model_math::table_root(squares(sar32(v.x, s), sar32(v.y, s), sar32(v.z, s)));
    return static_cast<std::int32_t>(shl32(root, s));
}

std::int32_t sin16(const model_math::SineTable& sine, std::uint32_t angle) { return sine.sin32(angle) / 65536; }

std::uint32_t rgb_word(const Rgb& c) {
    return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16;
}

// --- the linear system in single precision ----------------------------------------------------

std::uint32_t single(std::int32_t v) { return x87::single_from_int(v); }
// a / b, extended and rounded to single.
std::uint32_t quotient(std::uint32_t a, std::uint32_t b) {
    return Ext::div(Ext::from_single(a), Ext::from_single(b)).to_single();
}
// a - b x c: an extended product, an extended sum, one rounding to single.
std::uint32_t less_product(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Ext product = Ext::mul(Ext::from_single(b), Ext::from_single(c));
    return Ext::add(Ext::from_single(a), product.negated()).to_single();
}
std::int32_t scaled(std::uint32_t v) { return Ext::mul(Ext::from_single(v), Ext::from_int(32768)).to_int(); }

// The screen word of a camera-space point, kBehind nearer than depth 64.
std::uint32_t project(const Vec3& p) { return model_instance::project(p).value_or(kBehind); }

// The side codes of a point word: x against 0..319, y against 0..157.
std::uint32_t side(std::uint16_t c, std::uint16_t limit) {
    if (c == 0x8002) return 8;
    if (c < limit) return 2;
    return static_cast<std::int16_t>(c) >= 0 ? 4 : 1;
}

bool rejected(std::span<const std::uint8_t> tables, const std::array<std::uint32_t, 4>& points) {
    std::uint32_t nx = 0, ny = 0;
    for (std::uint32_t p : points) {
        // Each axis gathers the codes of all four points. A mix of points left of the screen and
        // on it gives 1 | 2 = 3 and reads the word at byte 27; a set word on either axis drops the
        // quadrilateral.
        nx |= side(static_cast<std::uint16_t>(p), 320);
        ny |= side(static_cast<std::uint16_t>(p >> 16), 158);
    }
    return le::u32(tables, kRejectFlags + 4 * nx) != 0 || le::u32(tables, kRejectFlags + 4 * ny) != 0;
}

std::uint32_t ramp_word(const Rgb& c, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ((c.red + r) & 0xFF) * 256 + ((c.green + g) & 0xFF) * 16 + ((c.blue + b) & 0xFF);
}

}  // namespace

Rgb shade(const Vec3& light, const ShadeTable& shades, const Vec3& v) {
    const std::uint32_t b = top_bit_or_zero(v);
    Vec3 u = v;
    if (b > 14) u = {sar32(v.x, b - 14), sar32(v.y, b - 14), sar32(v.z, b - 14)};
    // The added 1 keeps the divisor above zero; a zero vector then gives a zero product and comes
    // out black.
    const auto f = static_cast<std::int32_t>(model_math::table_root(squares(u.x, u.y, u.z)) + 1);
    const Vec3 n{div_trunc(wrapping_mul(u.x, 32768), f), div_trunc(wrapping_mul(u.y, 32768), f),
                 div_trunc(wrapping_mul(u.z, 32768), f)};
    const std::int32_t m = wrapping_add(wrapping_add(wrapping_mul(n.x, light.x), wrapping_mul(n.y, light.y)),
                                        wrapping_mul(n.z, light.z));
    if (m >= 0) return {};
    const auto word = static_cast<std::uint32_t>(m);
    // Lit products are negative, with -2^30 head-on. Eight bands of 2^27 run from entry 0 head-on
    // to entry 7 grazing: -2^29 is 0xE0000000 and picks entry 4. Rounding past -2^30 also takes
    // entry 0.
    return shades[word >= 0xC0000000u ? (word >> 27) & 7 : 0];
}

std::uint8_t segment(std::span<const std::uint8_t> tables, terrain_emit::Queue& queue, const Vec3& light,
                     const ShadeTable& shades, const Triple& p, const Triple& q, const Ramp& ramp, const Vec3& normal) {
    // Both quadrilaterals use the limb points, so one that cannot be projected drops the pair
    // without a code.
    if (p.limb == kBehind || q.limb == kBehind) return kGoOn;
    const Rgb& second = ramp[1];
    // Light is added only when the second ramp colour is dim, at most 8 in each channel.
    const Rgb lit = second.red <= 8 && second.green <= 8 && second.blue <= 8 ? shade(light, shades, normal) : Rgb{};
    const std::uint32_t flat = ramp_word(ramp[0], lit.red, lit.green, lit.blue);

    if (!rejected(tables, {p.limb, p.outer, q.outer, q.limb})) {
        // The light fades toward the top of the atmosphere.
        auto w = [&](std::size_t k, std::uint32_t x) -> std::uint32_t {
            // The factors are about 5/6, 2/3, 1/2, 1/3 and 1/6, then 0, in step with the ramp: 12
            // becomes 10, 8, 6, 4, 2, 0.
            switch (k) {
                case 1: return (x * 54615) >> 16;
                case 2: return (x * 43692) >> 16;
                case 3: return x / 2;
                case 4: return x / 3;
                case 5: return x / 6;
                default: return 0;
            }
        };
        const Coded<std::size_t> e = queue.entry(0, 13);
        if (!e.ok()) return e.code();
        std::uint32_t* out = &queue.words[e.value()];
        const std::array<std::uint32_t, 7> head{terrain_emit::kQuadRecord, p.outer, p.limb, q.limb, q.outer, kGradientMode, flat};
        std::copy(head.begin(), head.end(), out);
        for (std::size_t k = 1; k <= 6; ++k)
            out[6 + k] = ramp_word(ramp[k], w(k, lit.red), w(k, lit.green), w(k, lit.blue));
    }
    if (!rejected(tables, {p.limb, p.inner, q.inner, q.limb})) {
        const Coded<std::size_t> e = queue.entry(0, 6);
        if (!e.ok()) return e.code();
        const std::array<std::uint32_t, 6> record{terrain_emit::kInnerHazeRecord, p.limb, p.inner, q.inner, q.limb, flat};
        std::copy(record.begin(), record.end(), queue.words.begin() + static_cast<std::ptrdiff_t>(e.value()));
    }
    return kGoOn;
}

Coded<HazeResult> haze(const HazeParameters& in, std::span<const std::uint8_t> tables, const model_math::SineTable& sine,
                       Sky& sky, terrain_emit::Queue& queue) {
    const auto colour = static_cast<std::int32_t>(rgb_word(in.atmosphere_colour));
    if (in.atmosphere == 0) return HazeResult{0, 0, 0, in.step_base};
    if (tables.size() < kRejectFlagsEnd) return Code{terrain::kCodeOutsideData};

    // Pivot: the axis order whose diagonal magnitudes all beat the order taken before.
    constexpr std::array<std::array<std::size_t, 3>, 6> kOrders{{{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    std::array<std::uint32_t, 3> best{};
    std::optional<Axes> pivot;
    for (const auto& order : kOrders) {
        const std::array<std::uint32_t, 3> m{unsigned_abs(in.axes[order[0]].x), unsigned_abs(in.axes[order[1]].y),
                                             unsigned_abs(in.axes[order[2]].z)};
        // All three must be strictly larger, so diagonals 9, 9, 4 do not replace 5, 5, 5. Starting
        // from zero also means that a chosen pivot has no zero on its diagonal.
        if (m[0] > best[0] && m[1] > best[1] && m[2] > best[2]) {
            best = m;
            pivot = Axes{in.axes[order[0]], in.axes[order[1]], in.axes[order[2]]};
        }
    }
    if (!pivot) return HazeResult{in.atmosphere, 0, colour, in.step_base};
    // cam is solved along these reordered axes, so each later rotate must take P, not in.axes.
    const Axes& P = *pivot;

    // The camera in the planet's frame: x0 P0 + x1 P1 + x2 P2 = -centre, by the DOS
    // engine's fixed elimination, each step rounded to single precision.
    std::array<std::array<std::uint32_t, 3>, 3> p{};
    for (std::size_t m = 0; m < 3; ++m)
        for (std::size_t c = 0; c < 3; ++c) p[m][c] = single(at(P[m], c));
    std::array<std::uint32_t, 3> r{};
    for (std::size_t c = 0; c < 3; ++c) {
        const std::int32_t v = at(in.centre, c);
        // Flipping the sign bit avoids an integer negation that would overflow for the lowest
        // value; zero is kept apart so that it does not become negative zero.
        r[c] = v == 0 ? 0 : single(v) ^ 0x80000000u;  // the negation is exact
    }
    // Column 2 gives x2 = q2 - x0 q0 - x1 q1. Putting that into columns 1 and 0 leaves a1 x0 + b1
    // x1 = s1 and a0 x0 + b0 x1 = s0.
    const std::uint32_t q0 = quotient(p[0][2], p[2][2]), q1 = quotient(p[1][2], p[2][2]), q2 = quotient(r[2], p[2][2]);
    const std::uint32_t a1 = less_product(p[0][1], q0, p[2][1]), a0 = less_product(p[0][0], q0, p[2][0]);
    const std::uint32_t b1 = less_product(p[1][1], q1, p[2][1]), b0 = less_product(p[1][0], q1, p[2][0]);
    const std::uint32_t s1 = less_product(r[1], q2, p[2][1]), s0 = less_product(r[0], q2, p[2][0]);
    // Column 1 now gives x1 = h - g x0, which turns column 0 into d0 x0 = c0; x1 and x2 follow by
    // back substitution. Every step rounds, so regrouping them can change the last bits.
    const std::uint32_t g = quotient(a1, b1), h = quotient(s1, b1);
    const std::uint32_t d0 = less_product(a0, g, b0), c0 = less_product(s0, h, b0);
    const std::uint32_t x0 = quotient(c0, d0);
    const std::uint32_t x1 = less_product(h, x0, g);
    const std::uint32_t w = less_product(q2, x0, q0);
    const std::uint32_t x2 = less_product(w, x1, q1);
    Vec3 cam{scaled(x0), scaled(x1), scaled(x2)};  // the radius is 32,768

    const std::uint64_t spread = std::uint64_t{unsigned_abs(cam.x)} + unsigned_abs(cam.y) + unsigned_abs(cam.z);
    const std::uint32_t n = top_bit_or_zero(cam);
    // Haze is dropped when the coordinates add up to 256 radii or more, or when each is below half
    // a radius. What passes has n from 14 to 22, so s is 1 to 9.
    if (spread > 8388607 || n < 14) return HazeResult{0, 0, colour, in.step_base};
    const std::uint32_t s = n - 13;
    cam = {sar32(cam.x, s), sar32(cam.y, s), sar32(cam.z, s)};
    const auto root = static_cast<std::int32_t>(model_math::table_root(squares(cam.x, cam.y, cam.z)));
    const std::int32_t dist = shl32(root, s);
    std::int32_t d, d2;
    if (dist <= 0x87FF) {
        // Nearer than radius 1.0625: the camera is taken to stand there.
        if (dist == 0) return Code{kCodeDivide};
        // Dividing by the unshifted distance leaves cam in its shifted units, now with length
        // 0x8800 >> s. 0x48400000 is 0x8800 squared, hence its shift by 2 s.
        cam = {div_trunc(wrapping_mul(cam.x, 0x8800), dist), div_trunc(wrapping_mul(cam.y, 0x8800), dist),
               div_trunc(wrapping_mul(cam.z, 0x8800), dist)};
        d = sar32(0x8800, s);
        d2 = sar32(0x48400000, 2 * s);
    } else {
        d = root;
        d2 = static_cast<std::int32_t>(squares(cam.x, cam.y, cam.z));
    }
    const auto [X, Y, Z] = cam;

    std::int32_t u0 = 32768, u1 = 0;
    // (u0, u1, 0) is a unit vector at right angles to the camera direction. Close to the frame's z
    // axis X and Y are too small to fix it, so the preset x direction stays.
    if (wrapping_add(wrapping_abs(X), wrapping_abs(Y)) > 500) {
        const auto q = static_cast<std::int32_t>(model_math::table_root(squares(X, Y, 0)));
        if (q == 0) return Code{kCodeDivide};
        u0 = div_trunc(shl32(Y, 15), q);
        u1 = div_trunc(wrapping_neg(shl32(X, 15)), q);
    }
    // The squared sight line to the limb is the squared distance less the squared radius, both in
    // shifted units.
    const std::int32_t tangent_square = wrapping_sub(d2, sar32(0x40000000, 2 * s));
    if (tangent_square < 0) return HazeResult{in.atmosphere, 0, colour, in.step_base};
    const auto t = static_cast<std::int32_t>(model_math::table_root(static_cast<std::uint32_t>(tangent_square)));
    const std::int32_t d_plus = wrapping_add(d, 1);
    // t / d is the ring's radius in planet radii, and the 1 added to d keeps the divisor above
    // zero. At two radii t is about 7094 and d 8192, giving about 28372 of 32,768, or 0.866.
    const Vec3 a1_axis{div_trunc(wrapping_mul(t, u0), d_plus), div_trunc(wrapping_mul(t, u1), d_plus), 0};
    const Vec3 w_axis{sar32(wrapping_mul(u1, Z), 15), sar32(wrapping_neg(wrapping_mul(Z, u0)), 15),
                      sar32(wrapping_sub(wrapping_mul(u0, Y), wrapping_mul(u1, X)), 15)};
    // w_axis is a cross product with cam and so has length d, which is why its scaling divides by
    // the squared distance.
    const std::int32_t e = wrapping_add(sar32(d2, 15), 1);
    const Vec3 a2_axis{div_trunc(wrapping_mul(w_axis.x, t), e), div_trunc(wrapping_mul(w_axis.y, t), e),
                       div_trunc(wrapping_mul(w_axis.z, t), e)};

    const std::int32_t height = sar32(in.atmosphere, 16);
    const std::int32_t reach = shl32(d, s);
    const bool outside = reach > wrapping_add(height, 32768);
    std::int32_t origin = 0, step = in.step_base, a = 0;
    Rgb ramp_end = sky.sky_colour;
    Rgb sky_colour{};
    if (outside) {
        if (d == 0) return Code{kCodeDivide};
        // o is one radius plus the atmosphere height, with 2^30 as one radius. lift stretches the
        // camera direction to it, so f is the top of the atmosphere straight below the camera.
        const std::int32_t o = wrapping_add(sar32(in.atmosphere, 1), 0x40000000);
        auto lift = [&](std::int32_t c) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(low32(mul_wide(div_trunc(shl32(c, 15), d), o) >> 15)) &
                                             0xFFFF0000u);
        };
        const Vec3 f = add(rotate({lift(X), lift(Y), lift(Z)}, P), in.centre);
        origin = haze_length(f);
        const std::int32_t c = haze_length(in.centre);
        // c - origin is the distance from the centre to the top of the atmosphere. With the centre
        // 5 radii away and a height of 0.25, the step is 5 / 1.25 = 4 times the base.
        const Ext raw = Ext::div(Ext::mul(Ext::from_int(in.step_base), Ext::from_int(c)),
                                 Ext::from_int(wrapping_sub(c, origin)));
        step = raw.to_int();
        if (step <= 0) step = 1;
    } else {
        if (height == 0) return Code{kCodeDivide};
        // a runs from 0 at the surface to 32,768 at the top. Halfway up, a colour part of 4 gives
        // 4 x 16384 x 3 >> 15 = 6, while blue comes to 8.
        a = div_trunc(wrapping_sub(wrapping_mul(reach, 32768), 0x40000000), height);
        const auto depth = static_cast<std::uint32_t>(wrapping_sub(32768, a));
        const Rgb& ac = in.atmosphere_colour;
        sky_colour = {static_cast<std::uint8_t>((ac.red * depth * 3) >> 15),
                      static_cast<std::uint8_t>((ac.green * depth * 3) >> 15),
                      static_cast<std::uint8_t>((ac.blue * depth * 3 + 4 * static_cast<std::uint32_t>(a)) >> 15)};
    }

    // The ring centre is cam divided by its squared distance in radii. The shift 28 - n equals 15
    // - s and cancels cam's scale: at two radii Z is 8192, f is 16385 and the result 16383, about
    // half a radius.
    const std::int32_t f = wrapping_add(sar32(d2, 28 - n), 1);
    if (f == 0) return Code{kCodeDivide};
    const Vec3 limb_centre{div_trunc(shl32(X, 15), f), div_trunc(shl32(Y, 15), f), div_trunc(shl32(Z, 15), f)};
    const Vec3 limb_lifted{shl32(limb_centre.x, 15), shl32(limb_centre.y, 15), shl32(limb_centre.z, 15)};

    if (!outside) {
        const Rgb lit = shade(in.light, in.shades, rotate(limb_lifted, P));
        // On the dark side the computed colour is dropped: sky keeps the caller's colour and the
        // ramp ends in it.
        if (lit != Rgb{}) {
            const std::int32_t fade = wrapping_sub(32768, a);
            auto brighten = [&](std::uint8_t base, std::uint8_t l) {
                // The light counts double at the surface and fades to nothing at the top: base 6,
                // light 3 and fade 16384 give 9.
                const auto sum = static_cast<std::uint8_t>(base + div_trunc(wrapping_mul(std::int32_t{l}, fade), 16384));
                return std::min<std::uint8_t>(sum, 15);
            };
            sky_colour = {brighten(sky_colour.red, lit.red), brighten(sky_colour.green, lit.green),
                          brighten(sky_colour.blue, lit.blue)};
            sky.sky_set = 0xFFFFFFFF;
            sky.sky_colour = sky_colour;
            ramp_end = sky_colour;
        }
    }

    if (const std::uint8_t code = queue.open(kHazeHeader); code != kGoOn) return Code{code};
    const Rgb& A = in.atmosphere_colour;
    const Rgb& B = ramp_end;
    auto mix = [&](int ka, int kb, int div) {
        auto part = [&](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((ka * x + kb * y) / div); };
        return Rgb{part(A.red, B.red), part(A.green, B.green), part(A.blue, B.blue)};
    };
    // Entry k holds k sixths of the end colour, rounded down: red from 12 to 0 gives 12, 10, 8, 6,
    // 4, 2, 0.
    const Ramp ramp{A, mix(5, 1, 6), mix(2, 1, 3), mix(1, 1, 2), mix(1, 2, 3), mix(1, 5, 6), B};

    Triple previous{}, first{};
    Vec3 normal{};
    for (std::uint32_t i = 0; i < 32; ++i) {
        // 65,536 is a full turn, so 32 steps of 2048 close the ring and 0x4000 is the quarter turn
        // for the cosine.
        const std::uint32_t angle = 2048 * i;
        const std::int32_t co = sin16(sine, angle + 0x4000), si = sin16(sine, angle);
        Vec3 bp;
        for (std::size_t k = 0; k < 3; ++k)
            at(bp, k) = wrapping_add(wrapping_add(wrapping_mul(co, at(a1_axis, k)), wrapping_mul(si, at(a2_axis, k))),
                                     at(limb_lifted, k));
        normal = rotate(bp, P);
        const Vec3 limb = add(in.centre, normal);
        Vec3 outer, inner;
        for (std::size_t k = 0; k < 3; ++k) {
            // atmosphere / 2^31 is the height as part of a radius: 0x08000000 is 1/16, so a normal
            // component of 160000 moves out by 10000. The inner point lies an eighth of a radius
            // in.
            at(outer, k) = wrapping_add(at(limb, k), low32(mul_wide(at(normal, k), in.atmosphere) >> 31));
            at(inner, k) = wrapping_sub(at(limb, k), sar32(at(normal, k), 3));
        }
        const Triple current{project(inner), project(limb), project(outer)};
        if (i == 0) {
            first = current;
        } else if (const std::uint8_t code = segment(tables, queue, in.light, in.shades, previous, current, ramp, normal);
                   code != kGoOn) {
            return Code{code};
        }
        previous = current;
    }
    // The loop handled 31 segments; this one joins the last sample to the first and reuses the
    // last sample's normal.
    if (const std::uint8_t code = segment(tables, queue, in.light, in.shades, previous, first, ramp, normal); code != kGoOn)
        return Code{code};
    if (const std::uint8_t code = queue.close(); code != kGoOn) return Code{code};
    return HazeResult{in.atmosphere, origin, colour, step};
}

}  // namespace orv_core::terrain_haze
