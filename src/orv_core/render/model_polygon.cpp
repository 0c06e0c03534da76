/*
 * Turns the byte-coded outline of a polygon into screen edges, clipping it at the near plane on
 * the way. The bytes are first decoded into typed segments; a run then walks these through one
 * working state that resolves vertices, tracks which side of the plane the path is on, and queues
 * edges, points and curves. A last step chains the queue into line pairs and splits curves by
 * forward differences. Segment order matters, since a continuing segment reads what earlier ones
 * left. The run also needs the very bytes that were decoded, because an abandoned circle rescans
 * them.
 */
#include "orv_core/render/model_polygon.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_normals.hpp"

namespace orv_core::model_polygon {

using namespace orv_core::fixed;
using model_instance::Vertex;
using model_math::Vec3;

namespace {

// Extra bytes after the segment word, by kind k = high byte >> 1 (k = 0 is the terminator).
constexpr std::size_t kExtraBytes[7] = {0, 4, 2, 0, 2, 0, 2};

// The largest segment high byte that the DOS engine's handler table DATA_007817 covers.
constexpr std::uint8_t kLastHighByte = 13;

Error table_error(std::uint16_t word) {
    // The DOS engine indexes its segment handler table with the high byte; the table's
    // label names it in the text.
    return Error{format("Polygon segment word {:#06x} indexes outside DATA_007817.", word)};
}

}  // namespace

Result<std::vector<Segment>> decode_segments(std::span<const std::uint8_t> bytes, std::uint32_t vertex_count) {
    const Error overrun{"Polygon segments run past their declared length."};
    if (bytes.size() < 2) return overrun;
    std::vector<Segment> out;
    std::size_t p = 0;
    for (;;) {
        const std::uint8_t lo = bytes[p], hi = bytes[p + 1];
        // This bound keeps k within 0..6, the range of kExtraBytes. The low bit of the high byte
        // is dropped, so 2 and 3 both mean k = 1.
        if (hi > kLastHighByte) return table_error(static_cast<std::uint16_t>(lo | hi << 8));
        const unsigned k = hi >> 1;
        if (k == 0) {
            // The terminator must be the last word; one found earlier is an error, not an early
            // end.
            if (p + 2 == bytes.size()) return out;
            return Error{"Polygon segment terminator does not end the declared length."};
        }
        const std::size_t n = kExtraBytes[k];
        if (p + 2 + n > bytes.size()) return overrun;
        const std::uint8_t* e = bytes.data() + p + 2;
        Segment s;
        std::array<std::uint8_t, 4> checked{};
        std::size_t check_count = 0;
        switch (k) {
            case 1:
                // End points are moved ahead of the controls: with 7, 4, 9, 8 after the word, the
                // curve runs from vertex 4 to vertex 9 with controls 7 and 8.
                s = {SegmentKind::Curve, {e[1], e[2], e[0], e[3]}};
                checked = s.operands;
                check_count = 4;
                break;
            case 2:
                s = {SegmentKind::Edge, {lo, e[0], 0, 0}};
                checked = s.operands;
                check_count = 2;
                break;
            case 3:
                s = {SegmentKind::LineTo, {lo, 0, 0, 0}};
                checked = s.operands;
                check_count = 1;
                break;
            case 4:
                s = {SegmentKind::CurveTo, {e[0], lo, e[1], 0}};
                checked = s.operands;
                check_count = 3;
                break;
            case 5:
                s = {SegmentKind::Close, {}};
                break;
            default:
                s = {SegmentKind::Circle, {lo, e[0], e[1], 0}};
                checked = s.operands;
                // Only the centre is a vertex number. The other two operands are a normal and a
                // radius, so the vertex limit does not apply to them.
                check_count = 1;
                break;
        }
        for (std::size_t i = 0; i < check_count; ++i) {
            if (checked[i] >= 128 || checked[i] >= vertex_count)
                return Error{"Polygon segment references external/out-of-range vertex."};
        }
        out.push_back(s);
        p += 2 + n;
        // Ensures that a whole word lies at p before the loop reads it again; the test ahead of
        // the loop does the same for p = 0.
        if (bytes.size() - p < 2) return overrun;
    }
}

namespace {

constexpr std::int32_t kNear = model_instance::kNearestDepth;

bool in_front(const Vertex& v) { return v.view.z >= kNear; }

// The screen point of a view-space point projected the way circles and beam ends are:
// far points are scaled down first so that the shift by 8 cannot overflow.
std::optional<std::uint32_t> view_projection(Vec3 p) {
    if (p.z < kNear) return std::nullopt;
    // The OR of the magnitudes is at least as large as either, so one value bounds both
    // coordinates.
    std::uint32_t m = unsigned_abs(p.x) | unsigned_abs(p.y);
    auto z = static_cast<std::uint32_t>(p.z);
    if (m >= 0x800001) {
        // Depth is halved along with x and y to keep their ratio. For x = 0x3000000, y = 0 and z =
        // 1000, three halvings give x = 0x600000 and z = 125. A small depth can reach 0 here,
        // which the test after the loop catches before the division.
        std::uint32_t before = 0;
        do {
            before = m;
            p.x = sar32(p.x, 1);
            p.y = sar32(p.y, 1);
            z >>= 1;
            m >>= 1;
        } while (before > 0x1000001);
        if (z == 0) return std::nullopt;
    }
    const auto zs = static_cast<std::int32_t>(z);
    std::int32_t sx = div_trunc(shl32(p.x, 8), zs);
    std::int32_t sy = div_trunc(shl32(p.y, 8), zs);
    // Both offsets are halved together, so a point far off screen moves inward but keeps its
    // direction from the centre (160, 79).
    while (sx < -16383 || sx > 16383 || sy < -16383 || sy > 16383) {
        sx = sar32(sx, 1);
        sy = sar32(sy, 1);
    }
    return pack(160 + sx, 79 - sy);
}

// The working state of one polygon run. The five optional fields stand for the DOS
// routine's work variables and keep their work-area offsets as names in messages: the
// routine reads whatever earlier code left there, so reading one this polygon has not
// set is refused.
class Outliner {
public:
    // The bytes, the context and the resolver are held by reference, so they must outlive the
    // outliner.
    Outliner(std::span<const std::uint8_t> bytes, bool abandon, const Context& context, const Resolver& resolver)
        : bytes_(bytes), abandon_(abandon), context_(context), resolver_(resolver) {}

    // A rule that abandons the polygon answers true.
    Result<bool> segment(const Segment& s, std::size_t at);
    Result<bool> close();
    std::vector<Entry> take() { return std::move(entries_); }

private:
    static Error unset(const char* offset) {
        return Error{format("Polygon segment reads {} before this polygon set it (left by earlier code).", offset)};
    }
    Result<Vertex> resolve(std::uint8_t v) { return resolver_(v); }
    Result<bool> edge_rule(const Vertex& a, const Vertex& b);
    Result<bool> line_to(const Vertex& v);
    Result<void> re_entry(const Vertex& v);
    Result<bool> circle_segment(const Segment& s, std::size_t at);
    Result<bool> abandonment_scan(std::size_t at);
    Result<Vec3> rotated_normal(std::uint8_t n);

    std::span<const std::uint8_t> bytes_;
    bool abandon_;
    const Context& context_;
    const Resolver& resolver_;

    std::vector<Entry> entries_;
    std::optional<Vertex> sub_start_;          // +0x110
    std::optional<Vertex> current_;            // +0x114
    // 1 once the current sub-path has put something into the queue, 0 while it lies wholly behind
    // the plane or after a circle; closing does nothing at 0.
    std::optional<int> started_;               // +0x104
    // 1 when the path's last vertex is behind the near plane, 0 when it is in front.
    std::optional<int> behind_;                // +0x10c
    // The screen point where the path first came out from behind the plane, kept so that closing
    // can return to it.
    std::optional<std::uint32_t> entry_point_;  // +0x108
    std::optional<std::pair<std::uint8_t, Vec3>> normal_cache_;
};

// Starts a stretch of outline with an edge of its own, clipped by which ends are in front, and
// sets the state that later continuing segments read. True means the polygon is abandoned, which
// happens here when either end is behind and the abandon flag is set.
Result<bool> Outliner::edge_rule(const Vertex& a, const Vertex& b) {
    current_ = b;
    started_ = 1;
    const bool fa = in_front(a), fb = in_front(b);
    if (fa && fb) {
        behind_ = 0;
        entries_.push_back(Entry::edge(a.screen, b.screen));
        return false;
    }
    if (abandon_) return true;
    if (fa) {
        behind_ = 1;
        // The end behind the plane is passed first, because near_point needs its second point to
        // be the deeper one.
        entries_.push_back(Entry::edge(a.screen, near_point(b.view, a.view)));
    } else if (fb) {
        const std::uint32_t c = near_point(a.view, b.view);
        entry_point_ = c;
        behind_ = 0;
        entries_.push_back(Entry::edge(c, b.screen));
    } else {
        started_ = 0;
        behind_ = 1;
    }
    return false;
}

Result<bool> Outliner::line_to(const Vertex& v) {
    if (!behind_) return unset("+0x10c");
    // From behind the plane, a further vertex behind it only moves the current position and queues
    // nothing; a vertex in front makes the path re-enter.
    if (*behind_ == 1) {
        if (!in_front(v)) {
            current_ = v;
        } else {
            ORV_TRY_VOID(re_entry(v));
        }
        return false;
    }
    if (!current_) return unset("+0x114");
    if (in_front(v)) {
        current_ = v;
        entries_.push_back(Entry::point(v.screen));
        return false;
    }
    if (abandon_) return true;
    // The crossing is computed before current_ is overwritten, since it lies between the old
    // vertex and the new one.
    const std::uint32_t c = near_point(v.view, current_->view);
    current_ = v;
    behind_ = 1;
    entries_.push_back(Entry::point(c));
    return false;
}

Result<void> Outliner::re_entry(const Vertex& v) {
    if (!current_) return unset("+0x114");
    const std::uint32_t c = near_point(current_->view, v.view);
    current_ = v;
    behind_ = 0;
    if (!started_) return unset("+0x104");
    // If the outline has already drawn something, a point for the crossing joins it to the earlier
    // exit along the near plane, and a second point leads on to the vertex. Otherwise this is the
    // first visible part, so it begins with an edge and its crossing is remembered for closing.
    if (*started_ == 1) {
        entries_.push_back(Entry::point(c));
        entries_.push_back(Entry::point(v.screen));
    } else {
        started_ = 1;
        entry_point_ = c;
        entries_.push_back(Entry::edge(c, v.screen));
    }
    return {};
}

Result<bool> Outliner::close() {
    if (!started_) return unset("+0x104");
    // Nothing visible was drawn, so there is nothing to close; false means only that the polygon
    // was not abandoned.
    if (*started_ == 0) return false;
    if (!sub_start_) return unset("+0x110");
    const Vertex start = *sub_start_;
    ORV_TRY(const bool abandoned, line_to(start));
    if (abandoned) return true;
    if (!behind_) return unset("+0x10c");
    // Still behind after returning to the start means that the start itself is behind. With A
    // behind and B and C in front, the queue is edge (c, B), point C, point d where C-A crosses
    // the plane, and then this point c, which closes the outline along the plane.
    if (*behind_ == 1) {
        if (!entry_point_) return unset("+0x108");
        entries_.push_back(Entry::point(*entry_point_));
    }
    return false;
}

Result<Vec3> Outliner::rotated_normal(std::uint8_t n) {
    // One result is enough of a cache for repeated use of a normal, and it stays valid because the
    // context's frame is not changed during the run.
    if (normal_cache_ && normal_cache_->first == n) return normal_cache_->second;
    const std::size_t records = context_.normal_records.size() / model_normals::kRecordBytes;
    // Normals 0 and 1 are implicit and have no record. Normal 5 uses record index 1, the same as
    // normal 4, but with x negated.
    if ((n >> 1) < 1 || static_cast<std::size_t>((n >> 1) - 1) >= records)
        return Error{format("Polygon circle normal {} is not a model normal record.", n)};
    const std::uint8_t* rec = context_.normal_records.data() + ((n >> 1) - 1) * model_normals::kRecordBytes;
    std::int32_t a = static_cast<std::int8_t>(rec[2]);
    const std::int32_t b = static_cast<std::int8_t>(rec[3]), c = static_cast<std::int8_t>(rec[4]);
    if (n & 1) a = -a;  // the mirrored twin
    const model_math::Rows& m = context_.frame;
    auto row = [&](std::size_t i) {
        // Takes the dot product with column i of the frame, not row i, so this applies the
        // transpose of what transform_rows would.
        return wrapping_add(wrapping_add(mul_1_31(a, m[i]), mul_1_31(b, m[i + 3])), mul_1_31(c, m[i + 6]));
    };
    const Vec3 v{row(0), row(1), row(2)};
    normal_cache_ = std::pair{n, v};
    return v;
}

Result<bool> Outliner::abandonment_scan(std::size_t at) {
    // The DOS routine skips the rest of the record from the circle's operand word on,
    // reading that word as if it were a segment word.
    const Error past{"Polygon abandonment skips past the record."};
    // The operand word holds the normal and then the radius, so the radius byte is read as a
    // segment's high byte. A radius of 6 gives k = 3 with no extra bytes and lands on the segment
    // after the circle; a radius of 2 gives k = 1 and skips four bytes more.
    std::size_t p = at + 2;
    for (;;) {
        if (p + 2 > bytes_.size()) return past;
        const std::uint8_t lo = bytes_[p], hi = bytes_[p + 1];
        if (hi > kLastHighByte) return table_error(static_cast<std::uint16_t>(lo | hi << 8));
        const unsigned k = hi >> 1;
        if (k == 0) {
            if (p + 2 == bytes_.size()) return true;
            return Error{"Polygon circle abandonment skips to a misaligned terminator."};
        }
        p += 2 + kExtraBytes[k];
        if (p > bytes_.size()) return past;
    }
}

Result<bool> Outliner::circle_segment(const Segment& s, std::size_t at) {
    ORV_TRY(const Vertex centre, resolve(s.operands[0]));
    // A centre exactly at the near depth is refused here, although in_front accepts that depth for
    // other vertices. Without the abandon flag the circle is merely left out.
    if (centre.view.z <= kNear) {
        if (abandon_) return abandonment_scan(at);
    } else {
        ORV_TRY(const Vec3 normal, rotated_normal(s.operands[1]));
        const std::int32_t radius = shl32(static_cast<std::int32_t>(s.operands[2]),
                                          static_cast<std::uint32_t>(context_.size_shift));
        if (auto points = circle(centre.view, normal, radius)) {
            const auto& q = *points;
            entries_.push_back(Entry::curve(q[0], q[1], q[2], q[3]));
            entries_.push_back(Entry::curve(q[4], q[5], q[6], q[7]));
        }
    }
    // A circle is complete in itself, so the close that follows must not add a line back to some
    // earlier start. This holds for an omitted circle too.
    started_ = 0;
    return false;
}

Result<bool> Outliner::segment(const Segment& s, std::size_t at) {
    const auto& o = s.operands;
    switch (s.kind) {
        case SegmentKind::Curve: {
            ORV_TRY(const Vertex start, resolve(o[0]));
            sub_start_ = start;
            ORV_TRY(const Vertex c1, resolve(o[2]));
            ORV_TRY(const Vertex c2, resolve(o[3]));
            ORV_TRY(const Vertex end, resolve(o[1]));
            // A curve is kept only when all four points are in front; otherwise it becomes a
            // straight edge between its end points, which can be clipped.
            if (in_front(start) && in_front(c1) && in_front(c2) && in_front(end)) {
                entries_.push_back(Entry::curve(start.screen, c1.screen, c2.screen, end.screen));
                current_ = end;
                started_ = 1;
                behind_ = 0;
                return false;
            }
            return edge_rule(start, end);
        }
        case SegmentKind::Edge: {
            ORV_TRY(const Vertex from, resolve(o[0]));
            sub_start_ = from;
            ORV_TRY(const Vertex to, resolve(o[1]));
            return edge_rule(from, to);
        }
        case SegmentKind::LineTo: {
            ORV_TRY(const Vertex v, resolve(o[0]));
            return line_to(v);
        }
        case SegmentKind::CurveTo: {
            if (!current_) return unset("+0x114");
            if (!in_front(*current_)) {
                // Behind the near plane only the first control is looked at.
                ORV_TRY(const Vertex c1, resolve(o[1]));
                if (in_front(c1)) {
                    ORV_TRY_VOID(re_entry(c1));
                } else {
                    current_ = c1;
                }
                return false;
            }
            // This must be a copy: edge_rule takes its arguments by reference and overwrites
            // current_ first, so passing *current_ would make both ends the same vertex.
            const Vertex from = *current_;
            ORV_TRY(const Vertex c1, resolve(o[1]));
            ORV_TRY(const Vertex c2, resolve(o[2]));
            ORV_TRY(const Vertex end, resolve(o[0]));
            if (in_front(c1) && in_front(c2) && in_front(end)) {
                entries_.push_back(Entry::curve(from.screen, c1.screen, c2.screen, end.screen));
                current_ = end;
                started_ = 1;
                behind_ = 0;
                return false;
            }
            return edge_rule(from, end);
        }
        case SegmentKind::Close:
            return close();
        case SegmentKind::Circle:
            return circle_segment(s, at);
    }
    return false;
}

}  // namespace

Result<Outline> run(std::span<const Segment> segments, std::span<const std::uint8_t> bytes, bool abandon,
                    const Context& context, const Resolver& resolver) {
    Outliner outliner(bytes, abandon, context, resolver);
    std::size_t at = 0;  // the segment's word in the raw bytes
    for (const Segment& s : segments) {
        ORV_TRY(const bool abandoned, outliner.segment(s, at));
        if (abandoned) return Outline{{}, true};
        // Advances past the word and its extra bytes so that `at` stays on the word of the next
        // segment. The lookup relies on the segment kinds being numbered from 0 in the order of k,
        // which starts at 1 for them.
        at += 2 + kExtraBytes[static_cast<std::size_t>(s.kind) + 1];
    }
    // The terminator closes the last sub-path. A list with no segments fails here, because nothing
    // has set the started state.
    ORV_TRY(const bool abandoned, outliner.close());
    if (abandoned) return Error{"Polygon close abandons past its terminator (F1726 would skip later commands)."};
    return Outline{outliner.take(), false};
}

Result<std::vector<Edge>> edges(std::span<const Entry> entries) {
    std::vector<Edge> out;
    if (entries.empty()) return out;
    if (entries.front().tag == EntryTag::Point)
        return Error{"A polygon edge continues from its queue header, not a point."};
    // Points continue from `last`, while edges and curves bring their own start: edge (A, B),
    // point C, point A become AB, BC and CA.
    std::uint32_t last = 0;
    for (const Entry& e : entries) {
        switch (e.tag) {
            case EntryTag::Edge:
                out.push_back({e.points[0], e.points[1]});
                last = e.points[1];
                break;
            case EntryTag::Point:
                out.push_back({last, e.points[0]});
                last = e.points[0];
                break;
            case EntryTag::Curve: {
                const auto c = curve_edges(e.points[0], e.points[1], e.points[2], e.points[3]);
                out.insert(out.end(), c.begin(), c.end());
                last = e.points[3];
                break;
            }
        }
    }
    return out;
}

CurveSteps CurveSteps::create(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    const std::int32_t x[4] = {column(p0), column(p1), column(p2), column(p3)};
    const std::int32_t y[4] = {row(p0), row(p1), row(p2), row(p3)};
    const std::int32_t mx = (x[0] + x[1] + x[2] + x[3]) / 4;
    const std::int32_t my = (y[0] + y[1] + y[2] + y[3]) / 4;
    // The distance of the first point from the mean of the four stands for the size of the curve
    // and sets its step count, 2 to the power s. An s of at most 5 also keeps the shift 16 - 3 * s
    // below from going negative.
    const std::uint32_t spread = unsigned_abs(x[0] - mx) + unsigned_abs(y[0] - my);
    CurveSteps c;
    c.s = spread < 4 ? 2 : spread < 30 ? 3 : spread < 25000 ? 4 : 5;
    const std::uint32_t s = c.s;
    struct Axis {
        std::int32_t pos, d1, d2, d3;
    };
    auto axis = [s](const std::int32_t* v) {
        // These are the linear, square and cubic terms of the Bezier polynomial for a step of 1 /
        // 2^s, in 16.16 fixed point. For columns 0, 10, 20, 30 on one row the spread is 15, so s =
        // 3; a is 30 << 13 = 245760, or 3.75 columns, the other two are 0, and eight steps cover
        // the 30 columns.
        const std::int32_t a = shl32(3 * (v[1] - v[0]), 16 - s);
        const std::int32_t b = shl32(3 * (v[0] - 2 * v[1] + v[2]), 16 - 2 * s);
        const std::int32_t cc = shl32(v[3] - v[0] + 3 * (v[1] - v[2]), 16 - 3 * s);
        return Axis{shl32(v[0], 16), wrapping_add(wrapping_add(a, b), cc),
                    wrapping_add(wrapping_mul(2, b), wrapping_mul(6, cc)), wrapping_mul(6, cc)};
    };
    const Axis ax = axis(x), ay = axis(y);
    c.x = ax.pos;
    c.dx1 = ax.d1;
    c.dx2 = ax.d2;
    c.dx3 = ax.d3;
    c.y = ay.pos;
    c.dy1 = ay.d1;
    c.dy2 = ay.d2;
    c.dy3 = ay.d3;
    return c;
}

void CurveSteps::advance() {
    // Each value takes the old value of the next difference, so the position must be updated first
    // and the second difference last.
    x = wrapping_add(x, dx1);
    dx1 = wrapping_add(dx1, dx2);
    dx2 = wrapping_add(dx2, dx3);
    y = wrapping_add(y, dy1);
    dy1 = wrapping_add(dy1, dy2);
    dy2 = wrapping_add(dy2, dy3);
}

std::uint32_t CurveSteps::point() const { return pack(sar32(x, 16), sar32(y, 16)); }

std::vector<Edge> curve_edges(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    CurveSteps c = CurveSteps::create(p0, p1, p2, p3);
    const std::uint32_t n = 1u << c.s;
    std::vector<Edge> out;
    out.reserve(n + 1);
    std::uint32_t prev = p0;
    for (std::uint32_t i = 0; i < n; ++i) {
        c.advance();
        out.push_back({prev, c.point()});
        prev = c.point();
    }
    // The list ends exactly at p3 and has 2^s + 1 edges; where the steps have already reached p3,
    // as in the example of create, this last edge has no length.
    out.push_back({prev, p3});
    return out;
}

std::uint32_t near_point(const Vec3& p, const Vec3& q) {
    std::int32_t cx = p.x, cy = p.y, z = p.z;
    // Half the depth from p to q. The subtraction is taken as unsigned, so q must be at least as
    // deep as p; at equal or adjacent depths the loop does not run and p itself is projected.
    std::uint32_t e = static_cast<std::uint32_t>(wrapping_sub(q.z, p.z)) >> 1;
    std::int32_t dx = wrapping_sub(q.x, p.x), dy = wrapping_sub(q.y, p.y);
    // Searches for the plane by halving: depth and position move together, forward at or before
    // kNear and back beyond it. With kNear 64, p at x = 0, z = 0 and q at x = 100, z = 256, the
    // depths run 128, 64, 96, 80, 72, 68, 66, 65 and x ends at 27, not the exact 25, since the
    // steps are rounded down.
    while (e != 0) {
        dx = sar32(dx, 1);
        dy = sar32(dy, 1);
        if (z <= kNear) {
            z = wrapping_add(z, static_cast<std::int32_t>(e));
            cx = wrapping_add(cx, dx);
            cy = wrapping_add(cy, dy);
        } else {
            z = wrapping_sub(z, static_cast<std::int32_t>(e));
            cx = wrapping_sub(cx, dx);
            cy = wrapping_sub(cy, dy);
        }
        e >>= 1;
    }
    // At depth 64 the focal length 256 is a factor of 4, applied only while it cannot
    // overflow.
    auto small = [](std::int32_t v) { return sar32(v, 29) == 0 || sar32(v, 29) == -1; };
    std::int32_t sx = cx, sy = cy;
    if (small(cx) && small(cy)) {
        sx = wrapping_mul(cx, 4);
        sy = wrapping_mul(cy, 4);
    }
    // Both offsets are halved in either loop, so limiting one keeps the direction of the point
    // from the screen centre.
    while (sx >= 7936 || sx <= -7936) {
        sx = sar32(sx, 1);
        sy = sar32(sy, 1);
    }
    while (sy >= 7936 || sy <= -7936) {
        sx = sar32(sx, 1);
        sy = sar32(sy, 1);
    }
    return pack(160 + sx, 79 - sy);
}

std::optional<std::array<std::uint32_t, 8>> circle(const Vec3& centre, const Vec3& n, std::int32_t r) {
    const std::int32_t s = wrapping_add(wrapping_mul(n.x, n.x), wrapping_mul(n.y, n.y));
    Vec3 a, b;
    // A nearly zero x and y part is handled apart, as the general case divides by its length. For
    // r = 48, b.y is 63, just under 4/3 of r because the shift rounds down.
    if (s <= 8) {
        // Facing the eye: a round circle, 43,690 / 32,768 being 4/3.
        a = {r, 0, 0};
        b = {0, sar32(wrapping_mul(r, 43690), 15), 0};
    } else {
        const auto l = static_cast<std::int32_t>(model_math::table_root(static_cast<std::uint32_t>(s)));
        const std::int32_t cy = div_trunc(shl32(n.y, 15), l);
        const std::int32_t cx = div_trunc(shl32(n.x, 15), l);
        // With the later shift by 15, k scales by r / 96, so a normal about 127 long makes b about
        // 1.32 r, close to the 4/3 of the other case. Here a lies in the screen plane at a right
        // angle to the normal, and b is at right angles to both.
        const std::int32_t k = div_trunc(shl32(r, 10), 3);
        a = {wrapping_neg(sar32(wrapping_mul(cy, r), 15)), sar32(wrapping_mul(cx, r), 15), 0};
        b = {sar32(wrapping_mul(div_trunc(wrapping_mul(n.x, n.z), l), k), 15),
             sar32(wrapping_mul(div_trunc(wrapping_mul(n.y, n.z), l), k), 15),
             sar32(wrapping_neg(wrapping_mul(l, k)), 15)};
    }
    return circle_points(centre, a, b);
}

std::optional<std::array<std::uint32_t, 8>> circle_points(const Vec3& c, const Vec3& a, const Vec3& b) {
    const Vec3 pa = add(c, a), na = sub(c, a);
    std::array<std::uint32_t, 6> q{};
    const Vec3 points[6] = {pa, add(pa, b), sub(pa, b), na, add(na, b), sub(na, b)};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto p = view_projection(points[i]);
        // One of the six points too near is enough to drop the whole circle, even when its centre
        // is in front.
        if (!p) return std::nullopt;
        q[i] = *p;
    }
    // Two cubic half circles, both from c + a to c - a, one bulging towards b and the other away
    // from it. Controls at 4/3 of the radius put the middle of each half at 3/4 * 4/3 = 1 radius.
    return std::array<std::uint32_t, 8>{q[0], q[1], q[4], q[3], q[0], q[2], q[5], q[3]};
}

}  // namespace orv_core::model_polygon
