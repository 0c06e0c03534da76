/*
 * Clips screen lines to columns 0 to 319 and rows 0 to 157, and turns a thruster command with its
 * two vertices into flame entries. `line` finds which ends are outside and passes them to
 * `clip_end`, which first brings an end behind the near plane forward and then lets `to_edges`
 * move it to the view's edge. `entries` projects the flame's width and picks either a thin line,
 * which goes through `line`, or a halo, a band or both, whose corners are not clipped here.
 * Nothing is kept between calls.
 */
#include "orv_core/render/model_thruster.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_depth.hpp"
#include "orv_core/render/model_polygon.hpp"

namespace orv_core::model_thruster {

using namespace orv_core::fixed;
using model_instance::Vertex;
using model_lighting::Rgb;
using model_polygon::column;
using model_polygon::pack;
using model_polygon::row;

namespace {

constexpr std::int32_t kLastColumn = 319;
constexpr std::int32_t kLastRow = 157;
constexpr std::int32_t kNoProjection = -32766;  // each half of 0x80028002
constexpr std::int32_t kFlameDepth = 512;

bool inside(std::uint32_t p) {
    return column(p) >= 0 && column(p) <= kLastColumn && row(p) >= 0 && row(p) <= kLastRow;
}

// Routine F1666's divide without its fault: a divisor of 0x8000 or more is halved, with
// the dividend, until the value before the last halving fits 16 bits.
struct Division {
    std::int32_t a = 0;
    std::int32_t d = 0;
};
// A divisor of 0x8000 or more ends between 0x4000 and 0x7FFF: b = 0x20000 takes three halvings to
// 0x4000, and a shrinks to an eighth. Zero and negative divisors pass through unchanged, so
// callers must deal with them.
Division f1666_operands(std::int32_t a, std::int32_t b) {
    if (b < 0x8000) return {a, b};
    auto d = static_cast<std::uint32_t>(b);
    std::uint32_t before = 0;
    do {
        before = d;
        d >>= 1;
        a = sar32(a, 1);
    } while (before > 0xFFFF);
    return {a, static_cast<std::int32_t>(d)};
}

// One step of the edge clip: numerator * span / run, with the DOS routine's fault as text.
Result<std::int32_t> edge_quotient(std::int32_t numerator, std::int32_t span, std::int32_t run) {
    // The caller must make sure that run is not 0. The product wraps at 32 bits, and INT32_MIN /
    // -1 is the one quotient that would not fit.
    const std::int32_t product = wrapping_mul(numerator, span);
    if (product == INT32_MIN && run == -1) return Error{"F1562/F1563 division overflows (the original faults)."};
    return div_trunc(product, run);
}

std::int32_t as16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The edge steps of F1562/F1563: the column first, then the row, each toward q.
Result<std::uint32_t> to_edges(std::uint32_t p, std::uint32_t q) {
    // From (400, 100) toward (200, 50) the column becomes 319 and the row 50 + 119 * 50 / 200 =
    // 79. The row step then starts from this moved point.
    std::int32_t pc = column(p), pr = row(p);
    const std::int32_t qc = column(q), qr = row(q);
    if (pc < 0 || pc > kLastColumn) {
        // When q lies beyond the same edge, p takes q's column and stays outside, which `clip_end`
        // then reports as a rejection.
        const std::int32_t target = pc > kLastColumn ? (qc > kLastColumn ? qc : kLastColumn) : (qc < 0 ? qc : 0);
        if (pc != qc) {
            ORV_TRY(const std::int32_t d, edge_quotient(target - qc, pr - qr, pc - qc));
            pr = as16(qr + d);
        }
        pc = target;
    }
    if (pr < 0 || pr > kLastRow) {
        const std::int32_t target = pr > kLastRow ? (qr > kLastRow ? qr : kLastRow) : (qr < 0 ? qr : 0);
        if (pr != qr) {
            ORV_TRY(const std::int32_t d, edge_quotient(target - qr, pc - qc, pr - qr));
            pc = as16(qc + d);
        }
        pr = target;
    }
    return pack(pc, pr);
}

// Each code is a single bit, so two ends combine with OR: 1 | 1 stays 1, both off the low side,
// while 1 | 2 = 3 may cross the view. The unprojected value is tested first because it is negative
// too.
unsigned outcode(std::int32_t v, std::int32_t last) {
    if (v == kNoProjection) return 8;
    if (v < 0) return 1;
    return v <= last ? 2 : 4;
}
bool one_side(unsigned codes) { return codes == 1 || codes == 4 || codes == 8; }

std::uint8_t channel_scale(std::uint8_t c, std::uint32_t factor, std::uint32_t shift) {
    return static_cast<std::uint8_t>((c * factor) >> shift);
}
// The ramp's multipliers are sevenths rounded up, so exact results do not fall one short: a
// channel of 14 gives 4, 6, 8, 10 and 12.
Rgb scaled(Rgb c, std::uint32_t factor, std::uint32_t shift) {
    return {channel_scale(c.red, factor, shift), channel_scale(c.green, factor, shift),
            channel_scale(c.blue, factor, shift)};
}

std::array<std::int16_t, 2> corner(std::int32_t c, std::int32_t r) {
    return {static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)};
}

}  // namespace

Result<std::int32_t> special_divide(std::int32_t a, std::int32_t b) {
    // A zero divisor gives a back without the factor 256.
    if (b == 0) return a;
    const Division d = f1666_operands(a, b);
    const std::int32_t n = shl32(d.a, 8);
    if (n == INT32_MIN && d.d == -1) return Error{"F1666 division overflows (the original faults)."};
    return div_trunc(n, d.d);
}

Result<bool> clip_end(std::uint32_t& point, const Vertex& outside, const Vertex& inside_end) {
    std::uint32_t p = outside.screen;
    // The near-plane point is worked out from view positions, so it must come before the edge
    // steps, which see screen positions alone.
    if (outside.view.z < model_instance::kNearestDepth) {
        if (inside_end.view.z < model_instance::kNearestDepth) return true;
        p = model_polygon::near_point(outside.view, inside_end.view);
    }
    ORV_TRY(p, to_edges(p, inside_end.screen));
    // Stored even when the edge steps end in a rejection, so callers must check the result before
    // using the point.
    point = p;
    return !inside(p);
}

Result<void> clip_toward(std::uint32_t& point, std::uint32_t other) {
    ORV_TRY(point, to_edges(point, other));
    return {};
}

Result<ClippedLine> line(const Vertex& a, const Vertex& b) {
    std::uint32_t pa = a.screen, pb = b.screen;
    const bool ia = inside(pa), ib = inside(pb);
    bool rejected = false;
    if (!ia && ib) {
        ORV_TRY(rejected, clip_end(pa, a, b));
    } else if (ia && !ib) {
        ORV_TRY(rejected, clip_end(pb, b, a));
    } else if (!ia && !ib) {
        // Both ends off the same side (or both unprojected): invisible without a divide.
        if (one_side(outcode(column(pa), kLastColumn) | outcode(column(pb), kLastColumn)) ||
            one_side(outcode(row(pa), kLastRow) | outcode(row(pb), kLastRow)))
            return ClippedLine{};
        // Each end is aimed at the other's original screen position, so the second clip does not
        // depend on where the first put pa.
        ORV_TRY(rejected, clip_end(pa, a, b));
        if (!rejected) {
            ORV_TRY(rejected, clip_end(pb, b, a));
        }
    }
    if (rejected) return ClippedLine{};
    // The DOS engine reports a visible line's columns one less, 0 staying 0 (columns 1 to
    // 319 become 0 to 318). Kept: the flame and line drawing of the model front use them.
    auto reported = [](std::int32_t c) { return c == 0 ? 0 : c - 1; };
    return ClippedLine{true, reported(column(pa)), row(pa), reported(column(pb)), row(pb)};
}

Result<Flames> entries(const model_commands::Thruster& command, const Vertex& base, const std::optional<Vertex>& tip,
                       const Context& context) {
    // Past this test the base's depth is above 512, so the width's divide below has a positive
    // divisor and needs no guard.
    if (!tip || base.view.z <= kFlameDepth || tip->view.z <= kFlameDepth) return Flames{};
    Flames out;
    out.beyond_512 = true;
    std::int32_t f = static_cast<std::int16_t>(command.value);
    // A size shift of 6 keeps the value, 8 multiplies it by 4 and 4 divides it by 4. With shift 6,
    // a value of 100 at depth 2560 projects to 25600 / 2560 = 10.
    f = context.size_shift >= 6 ? shl32(f, static_cast<std::uint32_t>(context.size_shift - 6))
                                : sar32(f, static_cast<std::uint32_t>(6 - context.size_shift));
    const Division d = f1666_operands(f, base.view.z);
    f = div_trunc(shl32(d.a, 8), d.d);
    out.width = f;
    if (f == 0) return out;

    // Below 0x4000 the low three hex digits are the channels: 0x0F80 is red 15, green 8, blue 0.
    // Larger words start from black. The tint sums wrap at 8 bits.
    const std::uint16_t w = command.param;
    Rgb colour{};
    if (w < 0x4000) colour = {static_cast<std::uint8_t>((w >> 8) & 15), static_cast<std::uint8_t>((w >> 4) & 15),
                              static_cast<std::uint8_t>(w & 15)};
    if (w & 0x1000) {
        colour = {static_cast<std::uint8_t>(colour.red + context.tint.red),
                  static_cast<std::uint8_t>(colour.green + context.tint.green),
                  static_cast<std::uint8_t>(colour.blue + context.tint.blue)};
    }
    FlameEntry proto;
    proto.offset = command.offset;
    proto.base = base.view;
    proto.tip = tip->view;
    proto.key = model_depth::key(base.view, context.depth_shift);
    proto.word = w;

    // Negative widths come this way too.
    if (f < 5) {
        ORV_TRY(const ClippedLine l, line(base, *tip));
        if (l.visible) {
            FlameEntry e = proto;
            e.kind = kLineEntry;
            e.colours[0] = colour;
            e.line = l;
            out.entries.push_back(e);
        }
        return out;
    }

    proto.kind = kShapeEntry;
    // The ramp from 2/7 to 7/7 of the colour, darkest first.
    proto.colours = {scaled(colour, 9363, 15), scaled(colour, 28089, 16), scaled(colour, 9363, 14),
                     scaled(colour, 46815, 16), scaled(colour, 28089, 15), colour};
    const std::int32_t sc = column(base.screen), sr = row(base.screen);
    const std::int32_t tc = column(tip->screen), tr = row(tip->screen);
    const auto length_squared = static_cast<std::uint32_t>(wrapping_add(wrapping_mul(sc - tc, sc - tc),
                                                                        wrapping_mul(sr - tr, sr - tr)));
    const auto v = static_cast<std::int32_t>(model_math::table_root(length_squared));
    // Screen length v against width f picks the shapes. For f = 10, a v of 0 or 1 gives just the
    // halo, 2 to 9 the halo and the band, and 10 or more just the band.
    if (v < f) {
        // Seen nearly end-on: a square about a point a third of the way to the tip.
        const std::int32_t oc = (tc + 2 * sc) / 3, orow = (tr + 2 * sr) / 3;
        const auto q = static_cast<std::int32_t>(static_cast<std::uint32_t>(f) >> 2);
        const std::int32_t q_up = wrapping_neg(sar32(wrapping_neg(f), 2));
        FlameEntry e = proto;
        e.code = kHaloSquare;
        e.points = {corner(oc - q_up, orow + q), corner(oc + q, orow + q), corner(oc + q_up, orow - q),
                    corner(oc - q, orow - q)};
        out.entries.push_back(e);
        // This return also keeps v = 0 away from the divisions below, since f is at least 5 here.
        if (wrapping_mul(v, 8) < f) return out;
    }
    // A band of half-width f/4 along the flame.
    const std::int32_t across_r = static_cast<std::int16_t>(div_trunc((sr - tr) * 0x8000, v));
    const std::int32_t across_c = static_cast<std::int16_t>(div_trunc((sc - tc) * 0x8000, v));
    // across_r and across_c hold the direction times 0x8000, so shifting by 17 instead of 15 also
    // divides by 4. Swapping them and negating one gives the perpendicular. For 30 columns, 40
    // rows, v = 50 and f = 20, u = 20 * 26214 >> 17 = 3 and n = -3.
    const std::int32_t u = sar32(wrapping_mul(f, across_r), 17);
    const std::int32_t n = sar32(wrapping_neg(wrapping_mul(f, across_c)), 17);
    FlameEntry e = proto;
    e.code = kFlameQuad;
    e.points = {corner(sc + u, sr + n), corner(tc + u, tr + n), corner(tc - u, tr - n), corner(sc - u, sr - n)};
    out.entries.push_back(e);
    return out;
}

Result<Rgb> line_colour(std::uint16_t word, Rgb base, const model_texture::Descriptors& descriptors) {
    // The channel sums below wrap at 8 bits: 250 + 10 gives 4.
    if (!model_texture::is_texture(word)) return base;
    ORV_TRY(const model_texture::Descriptor* d, model_texture::lookup(word, descriptors));
    if (d->colours.empty()) return base;
    const Rgb& c = d->colours.front();
    return Rgb{static_cast<std::uint8_t>(base.red + c.red), static_cast<std::uint8_t>(base.green + c.green),
               static_cast<std::uint8_t>(base.blue + c.blue)};
}

}  // namespace orv_core::model_thruster
