/*
 * Decides whether a point with a margin is clear of a target shape by walking the shape's
 * collision program. `Scene::hit` squeezes the 64-bit offset into 32-bit components with a shared
 * shift, turns it into the target's axes and passes it to `stream`, which asks `outside` about
 * planes, calls itself for sub-models and runs the height query for terrain spheres. While a
 * surface mover's answer is clear, `hit` goes round again from the next probe point. Flags gather
 * in the caller's `HitState` across those rounds, because `hit` clears them once, before the
 * first.
 */
#include "orv_core/terrain/surface.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::surface {

using namespace orv_core::fixed;
using model_math::Vec3;

namespace {

constexpr std::uint8_t kTerrainSphere = 255;
constexpr std::size_t kTerrainHeader = 7;  // marker, centre vertex, three axis vertices, kind

// A target radius in the query's units: its low 32 bits after the shift.
std::int32_t scaled_radius(std::int64_t r, std::int32_t c) {
    // A positive c divides by 2^c and a negative one multiplies: a radius of 4096 gives 256 for c
    // = 4 and 65536 for c = -4.
    if (c > 0) return low32(sar64_sat(r, static_cast<std::uint32_t>(c)));
    if (c < 0) return low32(shl64_sat(r, static_cast<std::uint32_t>(-static_cast<std::int64_t>(c))));
    return low32(r);
}

// n / l as a 1.31 fraction, saturated at 0x7FFFFFFF.
std::int32_t fraction(std::int32_t n, std::uint32_t l) {
    const std::uint32_t m = unsigned_abs(n);
    std::int32_t f = 0x7FFFFFFF;
    // This test keeps out l = 0 and ratios of 2 or more, which stay saturated. Otherwise 3 / 4
    // gives 0x60000000, while n = l gives 0x80000000, which does not fit and saturates too.
    if (m / 2 < l) {
        const std::uint64_t q = (std::uint64_t{m} << 31) / l;
        if (q < 0x80000000ull) f = static_cast<std::int32_t>(q);
    }
    return n < 0 ? wrapping_neg(f) : f;
}

// Where a list of normal numbers ends: the byte after its zero.
std::optional<std::size_t> after_list(std::span<const std::uint8_t> p, std::size_t at) {
    for (; at < p.size(); ++at)
        if (p[at] == 0) return at + 1;
    return std::nullopt;
}

// Where a terrain sphere's feature data ends: two bytes past its zero key.
std::optional<std::size_t> after_features(std::span<const std::uint8_t> p, std::size_t body) {
    for (std::size_t at = body + kTerrainHeader; at + 2 <= p.size(); at += 16)
        if (le::u16(p, at) == 0) return at + 2;
    return std::nullopt;
}

}  // namespace

// Needs the whole record, since the span's indexing is not relied on to check lengths. The tail is
// kept as raw words because a program's conditions address it by word number; it overlaps fields
// decoded separately, such as the seed in tail words 2 and 3.
Hull Hull::from_object(std::span<const std::uint8_t> record) {
    Hull h;
    for (std::size_t k = 0; k < h.record_tail.size(); ++k) h.record_tail[k] = le::u16(record, 156 + 2 * k);
    h.radius_a = static_cast<std::int64_t>(le::u64(record, 312));
    h.radius_b = static_cast<std::int64_t>(le::u64(record, 320));
    for (std::size_t k = 0; k < 9; ++k) h.orientation[k] = static_cast<std::int32_t>(le::u32(record, 4 * k));
    h.seed = static_cast<std::int32_t>(le::u32(record, 160));
    h.surface = (record[332] & 0x80) != 0;
    h.slot = record[134];
    h.parent = record[86];
    h.rotating = record[87];
    return h;
}

Hull Hull::from_body(const frames::Body& body) {
    Hull h;
    h.record_tail = body.record_tail;
    h.radius_a = body.radius_a;
    h.radius_b = body.radius_b;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) h.orientation[3 * r + c] = body.orientation[r][c];
    h.seed = body.hull_word;
    h.surface = (body.class_ & 0x80) != 0;
    h.slot = body.slot;
    h.parent = body.parent;
    h.rotating = body.rotating;
    return h;
}

std::optional<Vec3> vertex(const Query& q, std::uint32_t v) {
    const std::size_t at = 6 * std::size_t{v / 2};
    if (at + 6 > q.vertices.size()) return std::nullopt;
    std::int32_t x = static_cast<std::int8_t>(q.vertices[at + 2]);
    const std::int32_t y = static_cast<std::int8_t>(q.vertices[at + 3]);
    const std::int32_t z = static_cast<std::int8_t>(q.vertices[at + 4]);
    if ((v & 1) != 0) x = -x;
    // The result is in units of 2^shift: coordinate 5 with scales adding up to 20 becomes 40 at
    // shift 17 and, losing low bits, 1 at shift 22.
    const std::int32_t s = wrapping_sub(static_cast<std::int32_t>(q.scale_a + q.scale_b), q.shift);
    auto scale = [s](std::int32_t k) {
        return s >= 0 ? shl32(k, static_cast<std::uint32_t>(s)) : sar32(k, static_cast<std::uint32_t>(wrapping_neg(s)));
    };
    return Vec3{scale(x), scale(y), scale(z)};
}

std::optional<bool> outside(std::int32_t e, std::uint8_t n, const Query& q) {
    if (n < 2) return std::nullopt;
    const std::size_t end = 6 * std::size_t{n / 2u};
    if (end > q.normals.size()) return std::nullopt;
    const std::uint8_t anchor = q.normals[end - 6];
    const std::int32_t nx = static_cast<std::int8_t>(q.normals[end - 4]);
    const std::int32_t ny = static_cast<std::int8_t>(q.normals[end - 3]);
    const std::int32_t nz = static_cast<std::int8_t>(q.normals[end - 2]);
    // `vertex` has already mirrored an odd anchor. Flipping x again when the parities differ makes
    // its sign follow n alone, whichever number of the pair the anchor was stored under.
    std::optional<Vec3> a = vertex(q, anchor);
    if (!a) return std::nullopt;
    // Odd normals mirror even ones in x, their anchor with them.
    if (((n ^ anchor) & 1) != 0) a->x = wrapping_neg(a->x);
    Vec3 v = model_math::sub(*a, q.position);
    const std::uint32_t spread = unsigned_abs(v.x) | unsigned_abs(v.y) | unsigned_abs(v.z);
    const std::uint32_t u = highest_bit(spread == 0 ? 1u : spread);
    // Brings the components to about 14 bits, so that a product with a normal byte and the factor
    // 512 stays within about 2^30. The margin moves by the same amount to keep the comparison in
    // proportion: a highest bit of 16 shifts both by 3.
    if (u > 13) {
        const std::uint32_t s = u - 13;
        v = {sar32(v.x, s), sar32(v.y, s), sar32(v.z, s)};
        e = sar32(e, s);
    }
    const std::int32_t big_n = (n & 1) != 0 ? wrapping_mul(256, nx) : wrapping_mul(-256, nx);
    const std::int32_t yz = wrapping_add(wrapping_mul(v.y, ny), wrapping_mul(v.z, nz));
    // This is 512 times the dot product of the normal and the way from anchor to point. For normal
    // (0, 127, 0), even n and a point 3 above the anchor, yz is -381 and d is 195072, near 3 x
    // 65536; the margin therefore carries 16 fraction bits.
    const std::int32_t d = wrapping_mul(2, wrapping_sub(wrapping_mul(v.x, big_n), wrapping_mul(256, yz)));
    return d >= e;
}

// Runs the records in order until one settles the matter or a zero opcode ends the program.
// Sub-models share the caller's state, so flags gathered inside them survive into the outer
// program. An error leaves `op` as it was.
std::uint64_t Scene::stream(HitState& state, std::uint8_t& op, const Query& q, std::span<const std::uint8_t> p,
                            const Hull& target, std::int32_t e, int depth) {
    const std::int32_t c = q.shift;
    const std::int32_t r1 = scaled_radius(target.radius_a, c);
    const std::int32_t r2 = scaled_radius(target.radius_b, c);
    const std::int32_t best0 = sar32(2000000000, static_cast<std::uint32_t>(c));
    const std::int32_t g = sar32(e, 16);
    const std::uint64_t bad = error_word(kCodeOutsideShape);

    std::size_t pc = 0;
    for (;;) {
        if (pc >= p.size()) return bad;  // no end byte
        const std::uint8_t o = p[pc];
        if (o == 0) {
            op = 0;
            return kPassed;
        }
        const bool conditional = (o & 0x20) != 0;
        // A record is an opcode, a flag byte, two condition bytes if bit 0x20 is set, then its
        // body: 0x60 is a conditional record of type 1 with its body at pc + 4. The size test that
        // follows covers the header bytes read below.
        const std::size_t body = pc + (conditional ? 4 : 2);
        if (body > p.size()) return bad;
        const std::uint8_t f = p[pc + 1];
        const std::uint8_t type = o >> 6;
        // A type 0 list whose first byte is 255 is a terrain sphere instead, so normal 255 cannot
        // stand first in such a list.
        const bool terrain_sphere = type == 0 && body < p.size() && p[body] == kTerrainSphere;

        if (conditional) {
            const std::uint8_t k = p[pc + 2], selector = p[pc + 3];
            const std::uint32_t word = k < target.record_tail.size() ? target.record_tail[k] : 0;
            const std::uint32_t bit = selector & 31;
            // Selector 0x83 asks for bit 3 of the word to be 1, and 0x03 for it to be 0. Bits 16
            // to 31 and words past the tail read as 0.
            const std::uint32_t value = bit < 16 ? (word >> bit) & 1 : 0;
            if (value != (selector >> 7)) {
                // Stepped over whole.
                std::optional<std::size_t> next;
                if (type == 2)
                    next = body + 4 <= p.size() ? std::optional<std::size_t>(body + 4) : std::nullopt;
                else if (terrain_sphere)
                    next = after_features(p, body);
                else
                    next = after_list(p, body);
                if (!next) return bad;
                pc = *next;
                continue;
            }
        }

        if (terrain_sphere) {
            if (body + kTerrainHeader > p.size()) return bad;
            const std::optional<std::size_t> next = after_features(p, body);
            if (!next) return bad;
            state.kind = 0xFF;
            const std::optional<Vec3> x = vertex(q, p[body + 1]);
            const std::optional<Vec3> a0 = vertex(q, p[body + 2]), a1 = vertex(q, p[body + 3]), a2 = vertex(q, p[body + 4]);
            if (!x || !a0 || !a1 || !a2) return bad;
            const std::uint32_t kind = le::u16(p, body + 5);
            const Vec3 d = model_math::sub(*x, q.position);
            const std::uint32_t length = model_math::length(d);
            if (static_cast<std::int32_t>(length - static_cast<std::uint32_t>(r1)) >= e) {
                // Outside the outer sphere.
                state.kind = 0;
                state.running |= f & 0x7F;
                pc = *next;
                continue;
            }
            if (static_cast<std::int32_t>(length - static_cast<std::uint32_t>(r2)) <= e) {
                state.kind = 1;
                state.running |= f;
                op = o;
                return kContact;
            }
            // The frame that turns d onto the positive z axis.
            std::int32_t s = 0, k = 0x7FFFFFFF, b = d.y;
            // The first turn brings d into the plane x = 0: for (3, 4, 12), s is 0.6 and k is 0.8,
            // giving (0, 5, 12).
            if (d.x != 0) {
                const std::uint32_t l1 = model_math::length({d.x, d.y, 0});
                s = fraction(d.x, l1);
                k = fraction(d.y, l1);
                b = static_cast<std::int32_t>(l1);
            }
            physics::Matrix r{{{k, s, 0}, {wrapping_neg(s), k, 0}, {0, 0, 0x7FFFFFFF}}};
            // The second turn removes y: (0, 5, 12) has length 13, so fp is 5/13, fq is 12/13 and
            // the result is (0, 0, 13). Both turns are multiplied into one matrix.
            if (b != 0) {
                const std::uint32_t l2 = model_math::length({0, b, d.z});
                const std::int32_t fp = fraction(b, l2), fq = fraction(d.z, l2);
                r[0][1] = mul_1_31(s, fq);
                r[0][2] = mul_1_31(s, fp);
                r[1][1] = mul_1_31(k, fq);
                r[1][2] = mul_1_31(k, fp);
                r[2][1] = wrapping_neg(fp);
                r[2][2] = fq;
            }
            std::array<Vec3, 3> axes{};
            // The axes are turned by the same matrix as d, so the query sees the planet's attitude
            // unchanged relative to a point at the origin and a centre at (0, 0, length).
            for (std::size_t j = 0; j < 3; ++j) {
                const Vec3 from = model_math::sub(*(j == 0 ? a0 : j == 1 ? a1 : a2), *x);
                const physics::Triple32 turned = frames::vec_mat_mul({from.x, from.y, from.z}, r);
                axes[j] = {turned[0], turned[1], turned[2]};
            }
            const terrain::Coded<terrain::Depth> depth_found =
                terrain.distance(target.seed, best0, p.subspan(body + kTerrainHeader), {0, 0, static_cast<std::int32_t>(length)},
                                 axes, kind, detail_bias);
            if (!depth_found.ok()) return error_word(depth_found.code());
            const terrain::Depth& found = depth_found.value();
            if (found.best < best0) {
                state.nearest = c >= 0 ? shl64_sat(std::int64_t{found.best}, static_cast<std::uint32_t>(c))
                                       : sar64_sat(std::int64_t{found.best}, static_cast<std::uint32_t>(-std::int64_t{c}));
            }
            // Copied before a touch sets `nearest` to 0, so `distance` still holds the measured
            // value.
            state.distance = state.nearest;
            if (found.best < g) {
                state.nearest = 0;
                state.kind = 1;
                state.running |= f;
                op = o;
                return kContact;
            }
            state.running |= f & 0x7F;
            pc = body + kTerrainHeader + found.consumed;
            continue;
        }

        switch (type) {
            case 0: {  // the point is clear in front of any one plane
                std::size_t at = body;
                for (;; ++at) {
                    if (at >= p.size()) return bad;
                    if (p[at] == 0) break;
                    const std::optional<bool> out = outside(e, p[at], q);
                    if (!out) return bad;
                    if (*out) {
                        state.running |= f & 0x7F;
                        op = o;
                        return kClear;
                    }
                }
                pc = at + 1;
                break;
            }
            case 1: {  // clear only in front of every plane
                std::size_t at = body;
                bool all = true;
                for (; at < p.size() && p[at] != 0; ++at) {
                    const std::optional<bool> out = outside(e, p[at], q);
                    if (!out) return bad;
                    if (!*out) {
                        all = false;
                        break;
                    }
                }
                if (all) {
                    if (at >= p.size()) return bad;
                    state.running |= f & 0x7F;
                    op = o;
                    return kClear;
                }
                const std::optional<std::size_t> next = after_list(p, at);
                if (!next) return bad;
                pc = *next;
                break;
            }
            case 2: {  // a sub-model at an anchor vertex
                if (body + 4 > p.size()) return bad;
                // High byte first, unlike the little-endian words elsewhere: bytes 01 2C name
                // model 300.
                const std::uint32_t model = std::uint32_t{p[body]} << 8 | p[body + 1];
                const std::uint8_t placement = p[body + 2];
                const std::optional<Shape> sub = shapes.shape(model);
                if (!sub) return error_word(kCodeNoShape);
                const std::optional<Vec3> anchor = vertex(q, p[body + 3]);
                if (!anchor) return bad;
                Vec3 v = model_math::sub(q.position, *anchor);
                // Mirroring comes before the exchange of axes, so its bits refer to the outer
                // model's axes. Placement 0x21 takes (1, 2, 3) to (-1, 2, 3) and then to (3, -1,
                // 2).
                if ((placement & 0x20) != 0) v.x = wrapping_neg(v.x);
                if ((placement & 0x10) != 0) v.y = wrapping_neg(v.y);
                if ((placement & 0x08) != 0) v.z = wrapping_neg(v.z);
                switch (placement & 7) {
                    case 0: break;
                    case 1: v = {v.z, v.x, v.y}; break;
                    case 2: v = {v.y, v.z, v.x}; break;
                    case 3: v = {v.z, v.y, v.x}; break;
                    case 4: v = {v.y, v.x, v.z}; break;
                    case 5: v = {v.x, v.z, v.y}; break;
                    default: return error_word(kCodePlacement);
                }
                // The outermost call has depth 0, so at most sixteen programs are open at once.
                if (depth + 1 >= kMaxNesting) return bad;
                std::uint8_t inner = 0;
                const std::uint64_t r = stream(state, inner, Query{sub->vertices, sub->normals, sub->scale_a, sub->scale_b, v, c},
                                               sub->program, target, e, depth + 1);
                if (is_error(r)) return r;
                state.code |= inner;
                // Clear of the sub-model is clear of the whole. A touch ends the walk when flag
                // bit 7 is set and otherwise just leaves its flags behind; a sub-model that ran to
                // its end decides nothing.
                if (side(r) < 0) {
                    state.running |= f & 0x7F;
                    op = o;
                    return kClear;
                }
                if (side(r) == 0) {
                    state.running |= f;
                    if ((f & 0x80) != 0) {
                        op = o;
                        return kContact;
                    }
                }
                pc = body + 4;
                break;
            }
            default: {  // a touch when the point lies behind every plane
                std::size_t at = body;
                bool any = false;
                for (; at < p.size() && p[at] != 0; ++at) {
                    const std::optional<bool> out = outside(e, p[at], q);
                    if (!out) return bad;
                    if (*out) {
                        any = true;
                        break;
                    }
                }
                if (any) {
                    const std::optional<std::size_t> next = after_list(p, at);
                    if (!next) return bad;
                    pc = *next;
                    break;
                }
                if (at >= p.size()) return bad;
                state.running |= f;
                if ((f & 0x80) == 0) return error_word(kCodeAllPlanes);
                op = o;
                return kContact;
            }
        }
    }
}

std::uint64_t Scene::hit(HitState& state, const Hull& m, const Shape& ms, const Hull& t, const Shape& ts,
                         const physics::Triple64& d0) {
    state.running = 0;
    // A mover riding in the target's rotating frame brings an offset already in the target's axes,
    // so the turn below is left out.
    const bool attached = m.rotating != 0 && m.parent == t.slot;
    std::int32_t e = low32(m.radius_b);
    // With the shift at least this large, `vertex` moves the target's own coordinates left by at
    // most 23 bits, and 128 x 2^23 = 2^30 still fits. For scales adding up to 27 the least shift
    // is 4.
    const std::int32_t floor_shift = static_cast<std::int32_t>(ts.scale_a + ts.scale_b - 23);
    physics::Triple64 d = d0;
    physics::Triple32 previous{};
    for (std::size_t i = 0;; ++i) {
        const physics::Fitted fitted = frames::truncate(d, 28);
        Vec3 v{low32(fitted.value[0]), low32(fitted.value[1]), low32(fitted.value[2])};
        std::int32_t w = fitted.shift;
        if (w < floor_shift) {
            const auto s = static_cast<std::uint32_t>(wrapping_sub(floor_shift, w));
            v = {sar32(v.x, s), sar32(v.y, s), sar32(v.z, s)};
            w = floor_shift;
        }
        // The margin must be in the same units as v. It enters each round unshifted, because the
        // end of the loop sets it anew.
        if (w > 0) e = sar32(e, static_cast<std::uint32_t>(w));
        if (w < 0) e = shl32(e, static_cast<std::uint32_t>(wrapping_neg(w)));
        if (!attached) {
            const auto& o = t.orientation;
            auto row = [&](std::size_t r) {
                return wrapping_add(wrapping_add(mul_1_31(o[3 * r], v.x), mul_1_31(o[3 * r + 1], v.y)),
                                    mul_1_31(o[3 * r + 2], v.z));
            };
            v = {row(0), row(1), row(2)};
        }
        std::uint8_t op = 0;
        const std::uint64_t r = stream(state, op, Query{ts.vertices, ts.normals, ts.scale_a, ts.scale_b, v, w}, ts.program, t, e);
        if (is_error(r)) return error_word(error_code(r));
        // A program that ran to its end never called the point clear, which counts as a touch and
        // is marked with bit 7.
        if (side(r) == 1) state.running |= 0x80;
        if (side(r) == 1 || state.running != 0) {
            state.touched = t.slot;
            state.flags = state.running;
            state.code = op;
        }
        if (side(r) >= 0) return kContact;
        if (!m.surface) return kClear;

        // The next probe, read backwards from the end of the list: its length H first,
        // whose zero ends the list. The list begins with that zero word, which has no
        // axis word before it, so the axis word is read only for a probe that exists.
        const std::size_t n = ms.probes.size();
        // In a list of 10 bytes the lengths lie at 8 and 4 and their axis words at 6 and 2; the
        // third round reads the zero at 0 and ends. An empty list has no such zero and gives code
        // 7.
        if (n < 4 * i + 2) return error_word(kCodeOutsideShape);
        const auto h = static_cast<std::int16_t>(le::u16(ms.probes, n - 2 - 4 * i));
        if (h == 0) return kClear;
        if (n < 4 * i + 4) return error_word(kCodeOutsideShape);
        const std::uint16_t word = le::u16(ms.probes, n - 4 - 4 * i);
        // Bit 0 reverses the axis, bits 1 and 2 choose it and the rest is the margin: 0x0145 means
        // the reverse of axis 2 with margin 0x0140. Choice 3 goes on along the last probe's
        // offset, which is zero before the first.
        const std::uint32_t choice = (word >> 1) & 3;
        physics::Triple32 axis = previous;
        if (choice < 3)
            for (std::size_t k = 0; k < 3; ++k) axis[k] = m.orientation[3 * choice + k];
        physics::Triple32 delta{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int32_t a = (word & 1) != 0 ? wrapping_neg(axis[k]) : axis[k];
            delta[k] = wrapping_mul(std::int32_t{h}, sar32(a, 16));
        }
        // Puts the margin in the form `outside` compares with: 0x0140 becomes 160 x 65536. The
        // largest, 0xFFF8, still fits a signed word.
        e = wrapping_mul(static_cast<std::int32_t>(word & 0xFFF8), 32768);
        // Offset and margin were formed for a scale_a of 23; at 20 both go down by 3 bits, the
        // offset keeping its sign.
        if (ms.scale_a != 23) {
            const std::uint32_t s = 23 - ms.scale_a;
            for (std::int32_t& c : delta) c = sar32(c, s);
            e = static_cast<std::int32_t>(shr32(static_cast<std::uint32_t>(e), s));
        }
        previous = delta;
        // Probes are measured from the mover's own offset d0, not from the probe before.
        for (std::size_t k = 0; k < 3; ++k) d[k] = wrapping_add(d0[k], std::int64_t{delta[k]});
    }
}

}  // namespace orv_core::surface
