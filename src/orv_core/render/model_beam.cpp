/*
 * Builds the filled outlines of a beam between two vertices. run decodes the axis and the two
 * radii from the command, ellipse turns each end into packed Bezier points, and the body is joined
 * either as one outline or, when the axis lies close to the scene vector, as two that share a cut
 * line. The split walks two Curve steppers part of the way, closes the first outline and resumes
 * the same steppers for the second, so the order of those calls matters. Caps follow the body. An
 * empty optional means nothing to draw, an Error a command that cannot be used.
 */
#include "orv_core/render/model_beam.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_depth.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::model_beam {

using namespace orv_core::fixed;
using model_math::Vec3;
using model_polygon::Entry;

namespace {

constexpr std::int32_t kBeamDepth = 65;
constexpr std::int32_t kSplitLimit = 4096;
// 32,768 / pi: radians to the 16-bit angles of the DOS engine's arc tables.
constexpr double kAngleUnits = 10430.060040584269;

// (a * b) >> 15 on the DOS engine's 32-bit product: a radius byte of 128 or more, or a
// very large scene vector, wraps it before the shift.
std::int32_t mul15(std::int32_t a, std::int32_t b) { return sar32(wrapping_mul(a, b), 15); }

// The cross product a x b, each component (product difference) >> 15, products and
// difference in 32 bits.
Vec3 cross15(const Vec3& a, const Vec3& b) {
    // The axis has components of at most about 32,768, standing for 1, so the shift by 15 keeps
    // the result in the scale of the other operand.
    auto diff = [](std::int32_t p, std::int32_t q, std::int32_t r, std::int32_t s) {
        return sar32(wrapping_sub(wrapping_mul(p, q), wrapping_mul(r, s)), 15);
    };
    return {diff(a.y, b.z, a.z, b.y), diff(a.z, b.x, a.x, b.z), diff(a.x, b.y, a.y, b.x)};
}

std::uint32_t length_squared(const Vec3& v) {
    // Unsigned arithmetic makes the squares right for negative components and lets a large sum
    // wrap without undefined behaviour.
    const auto x = static_cast<std::uint32_t>(v.x), y = static_cast<std::uint32_t>(v.y),
               z = static_cast<std::uint32_t>(v.z);
    return x * x + y * y + z * z;
}

// The dot product with 32-bit products and sum.
std::int32_t dot32(const Vec3& a, const Vec3& b) {
    return wrapping_add(wrapping_add(wrapping_mul(a.x, b.x), wrapping_mul(a.y, b.y)), wrapping_mul(a.z, b.z));
}

std::uint16_t word_at(const std::array<std::uint8_t, 8>& data, std::size_t i) {
    return le::u16(data, 2 * i);
}

// A radius byte (the high byte of w1 or w2) as the DOS engine widens it: the word sign
// extended, then shifted right logically, so a byte of 128 or more gives 0xFFFF80 or more.
std::int32_t radius(std::uint16_t word, std::int32_t size_shift) {
    const auto widened = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(word)));
    // A word of 0x1234 has radius byte 0x12 = 18, which a size shift of 2 turns into 72.
    return shl32(static_cast<std::int32_t>(widened >> 8), static_cast<std::uint32_t>(size_shift));
}

Entry curve_entry(const std::array<std::uint32_t, 8>& p, std::size_t first) {
    return Entry::curve(p[first], p[first + 1], p[first + 2], p[first + 3]);
}

void plain_body(const Ellipse& ea, const Ellipse& eb, std::vector<BeamFill>& fills) {
    const auto& a = ea.points;
    const auto& b = eb.points;
    // Runs along the +v half of A from c+u to c-u, across to B, back along B's half in reverse,
    // and closes at A's first point. The straight sides thus join c+u to c+u and c-u to c-u.
    fills.push_back({{curve_entry(a, 0), Entry::point(b[3]), Entry::curve(b[3], b[2], b[1], b[0]), Entry::point(a[0])},
                     0,
                     0});
}

Result<void> split_body(const Vec3& axis, const Vec3& scene, std::int32_t g, const Ellipse& ea, const Ellipse& eb,
                        std::vector<BeamFill>& fills) {
    const std::int32_t d = dot32(axis, ea.u);
    // Both cases would be undefined in the division below; g can reach 0 because mul15 may wrap to
    // -3 before 3 is added.
    if (g == 0 || (d == INT32_MIN && g == -1)) return Error{"Beam split divides by zero."};
    const std::int32_t q = sar32(d / g, 9);
    ORV_TRY(const std::int32_t alpha, arc_angle(q));
    const std::int32_t s = dot32(scene, ea.u);
    // Twice alpha makes pi nearly 65,536, so shifting by 16 - s turns it into a step count. For 8
    // steps and alpha 16,384, 32,768 >> 13 = 4: the first emit writes the points for counts 7 to
    // 4, and the later emit(0) those for 3 to 0.
    const std::int32_t w = s >= 0 ? 2 * alpha : -2 * alpha;
    Curve c1 = Curve::create(eb.points[0], eb.points[1], eb.points[2], eb.points[3]);
    Curve c2 = Curve::create(ea.points[0], ea.points[1], ea.points[2], ea.points[3]);
    Outline out;
    out.edge(ea.points[0], eb.points[0]);
    c1.emit(sar32(w, c1.shift()), out);
    // The outline breaks off B's curve here; the pending start makes A's first point an edge from
    // c+u instead of a line from B.
    out.start_at(ea.points[0]);
    c2.emit(sar32(w, c2.shift()), out);
    const std::uint32_t p1 = c1.current();
    out.to(p1);
    out.fill(s < 0 ? 0x100 : 0, 0, fills);
    // Must be read before c2 moves on: p1 to p2 is the cut, and the second outline starts on it so
    // that both parts meet without a gap.
    const std::uint32_t p2 = c2.current();
    out.edge(p1, p2);
    c2.emit(0, out);
    out.to(eb.points[3]);
    out.start_at(p1);
    c1.emit(0, out);
    out.fill(s < 0 ? 0 : 0x100, 0, fills);
    return {};
}

Result<void> cap(std::uint16_t word, std::uint16_t extra, const Ellipse& e, const Context& context,
                 std::vector<BeamFill>& fills) {
    // Bit 7 of the low byte asks for the cap, and the low seven bits index the lit normals.
    if (!(word & 0x80)) return {};
    const std::size_t i = word & 0x7F;
    if (i >= context.lit.size()) return Error{format("Beam cap normal {} is out of range.", i)};
    const model_normals::Normal& n = context.lit[i];
    if (n.facing != 0) return {};
    const std::uint32_t style = std::uint32_t{n.blue} << 24 | std::uint32_t{n.green} << 16 |
                                std::uint32_t{n.red} << 8 | 1;
    // Both halves run from c+u to c-u, one on the +v side and one on the -v side, and together
    // enclose the whole ellipse.
    fills.push_back({{curve_entry(e.points, 0), curve_entry(e.points, 4)}, style, extra});
    return {};
}

}  // namespace

Result<std::int32_t> arc_angle(std::int32_t q) {
    double angle = 0;
    if (q >= -128 && q <= -1) {
        // Q = -128 gives 0 and Q = -64 gives atan(0.5), or 4,835 after rounding down.
        angle = std::atan((q + 128) / 128.0) * kAngleUnits;
    } else if (q == 64) {
        return 32766;
    } else if (q >= 0 && q <= 127) {
        // Values from 65 up stand for negative cosines: 32 gives acos(0.5) = 10,922, and 96
        // becomes -32 and gives 21,844.
        const std::int32_t c = q < 64 ? q : q - 128;
        angle = std::acos(c / 64.0) * kAngleUnits;
    } else {
        return Error{format("Beam split reads outside the arc tables ({}).", q)};
    }
    return static_cast<std::int32_t>(std::floor(std::clamp(angle, -32768.0, 32767.0)));
}

void Outline::to(std::uint32_t point) {
    // A pending start serves one point; the points after it continue from there as plain points.
    if (pending_) {
        entries_.push_back(Entry::edge(*pending_, point));
    } else {
        entries_.push_back(Entry::point(point));
    }
    pending_.reset();
}

void Outline::edge(std::uint32_t from, std::uint32_t to) {
    entries_.push_back(Entry::edge(from, to));
    pending_.reset();
}

void Outline::fill(std::uint32_t style, std::uint16_t extra, std::vector<BeamFill>& fills) {
    fills.push_back({std::move(entries_), style, extra});
    // A moved-from vector has no guaranteed content, so the clear is what makes the next outline
    // start empty.
    entries_.clear();
    pending_.reset();
}

Curve Curve::create(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    Curve c;
    c.steps_ = model_polygon::CurveSteps::create(p0, p1, p2, p3);
    // The count is the index of the last step, 7 for 8 steps, and -1 means that the end point has
    // been written.
    c.remaining_ = static_cast<std::int32_t>((1u << c.steps_.s) - 1);
    return c;
}

void Curve::emit(std::int32_t stop, Outline& outline) {
    // A curve past its end adds nothing, and a start set just before stays pending until the next
    // point, edge or fill.
    if (remaining_ < 0) return;
    for (std::int32_t i = remaining_;; --i) {
        steps_.advance();
        outline.to(steps_.point());
        remaining_ = i - 1;
        if (stop >= i) return;
    }
}

std::uint32_t Curve::current() const { return steps_.point(); }

std::uint32_t Curve::shift() const { return 16 - steps_.s; }

std::optional<Ellipse> ellipse(const Vec3& c, const Vec3& n, std::int32_t r) {
    std::uint32_t m = unsigned_abs(c.x) | unsigned_abs(c.y) | unsigned_abs(c.z);
    std::uint32_t h = 0;
    // Keeps the cross product and its squared length within 32 bits. Dropping low bits costs
    // little, since u0 is rescaled to the radius below and gives just the direction.
    while (m >= 0x4000) {
        m >>= 1;
        ++h;
    }
    const Vec3 shifted{sar32(c.x, h), sar32(c.y, h), sar32(c.z, h)};
    const Vec3 u0 = cross15(shifted, n);
    const auto l = static_cast<std::int32_t>(model_math::table_root(length_squared(u0)));
    Ellipse e;
    e.centre = c;
    if (l == 0) {
        // Looking straight along the axis: a round circle, 43,690 / 32,768 being 4/3.
        e.u = {r, 0, 0};
        e.v = {0, mul15(r, 43690), 0};
    } else {
        // Scales u0 to length r: with r = 100 and u0 = (0, 50, 0) of length 50, k is 65,536 and
        // u.y is 100. As u is at right angles to the axis and to the line of sight, c+u and c-u
        // lie on the outline of the body.
        const std::int32_t k = div_trunc(shl32(r, 15), l);
        e.u = {mul15(u0.x, k), mul15(u0.y, k), mul15(u0.z, k)};
        const Vec3 w = cross15(e.u, n);
        // A cubic with both handles at v reaches 3/4 of v at its middle, so 4/3 of the half-axis
        // brings the curve to the true width.
        e.v = {mul15(w.x, 43690), mul15(w.y, 43690), mul15(w.z, 43690)};
    }
    const auto points = model_polygon::circle_points(c, e.u, e.v);
    if (!points) return std::nullopt;
    e.points = *points;
    return e;
}

Result<std::optional<BeamResult>> run(const model_commands::Beam& command, const model_instance::Vertex& a,
                                      const model_instance::Vertex& b, const Context& context) {
    if (a.view.z < kBeamDepth || b.view.z < kBeamDepth) return std::optional<BeamResult>{};
    const std::uint16_t w1 = word_at(command.data, 0), w2 = word_at(command.data, 1);
    const std::uint16_t w3 = word_at(command.data, 2), w4 = word_at(command.data, 3);
    const std::uint32_t n = (w1 >> 1) & 0x3F;
    // Byte 4 is the last one read from a record, so the final record may lack its sixth byte.
    // Number 0 has no record.
    if (n == 0 || 6 * n - 1 > context.normal_records.size())
        return Error{format("Beam axis normal {} is not a model normal record.", n)};
    const std::uint8_t* rec = context.normal_records.data() + 6 * (n - 1);
    std::int32_t x = static_cast<std::int8_t>(rec[2]) * 256;
    const std::int32_t y = static_cast<std::int8_t>(rec[3]) * 256, z = static_cast<std::int8_t>(rec[4]) * 256;
    if (w1 & 1) x = -x;  // the mirrored twin
    const model_math::Rows& m = context.frame;
    auto row = [&](std::size_t i) {
        // Uses the columns of the frame, the reverse of transform_rows, and so takes the axis from
        // model to view coordinates.
        return wrapping_add(wrapping_add(mul_1_31(x, m[i]), mul_1_31(y, m[i + 3])), mul_1_31(z, m[i + 6]));
    };
    const Vec3 axis{row(0), row(1), row(2)};
    const std::int32_t ra = radius(w1, context.size_shift), rb = radius(w2, context.size_shift);
    const auto ea = ellipse(a.view, axis, ra);
    const auto eb = ellipse(b.view, axis, rb);
    if (!ea || !eb) return std::optional<BeamResult>{};

    BeamResult out;
    out.a = *ea;
    out.b = *eb;
    const Vec3 mid{div_trunc(wrapping_add(a.view.x, b.view.x), 2), div_trunc(wrapping_add(a.view.y, b.view.y), 2),
                   div_trunc(wrapping_add(a.view.z, b.view.z), 2)};
    out.key = model_depth::key(mid, context.depth_shift);

    bool split = false;
    std::int32_t g = 0;
    // Parameter bit 0x2000 keeps the body in one piece. Otherwise a short cross product, meaning
    // an axis nearly parallel to the scene vector, asks for the split.
    if (!(command.param & 0x2000)) {
        const Vec3 t = cross15(axis, context.scene);
        const auto lambda = static_cast<std::int32_t>(model_math::table_root(length_squared(t)));
        if (lambda < kSplitLimit) {
            split = true;
            // The added 3 gives split_body a divisor even when the product rounds to 0.
            g = wrapping_add(mul15(ra, lambda), 3);
        }
    }
    if (split) {
        ORV_TRY_VOID(split_body(axis, context.scene, g, *ea, *eb, out.fills));
    } else {
        plain_body(*ea, *eb, out.fills);
    }
    ORV_TRY_VOID(cap(w1, w3, *ea, context, out.fills));
    ORV_TRY_VOID(cap(w2, w4, *eb, context, out.fills));
    return std::optional<BeamResult>{std::move(out)};
}

}  // namespace orv_core::model_beam
