/*
 * Exercises polygon outlining from raw bytes to screen edges. Segment bytes are decoded into typed
 * segments, run turns those into a queue of edge, point and curve entries, and edges expands a
 * queue into straight edges. Vertices reach run through a resolver callback, so a small map of
 * view positions replaces a whole model. Many cases turn on the near plane at depth 64, where
 * near_point supplies the point at which a line is cut.
 */
#include "orv_core/render/model_polygon.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orv_core::model_polygon {
namespace {

// A segment starts with a low byte and then a high byte. The high byte, with bit 0 dropped,
// selects the kind: 2 curve, 4 edge, 6 line-to, 8 curve-to, 0x0A close, 0x0C circle, and 0 ends
// the list.
TEST(ModelPolygon, DecodeSegments) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<Segment> want;
    };
    // Operands are stored by role, not in byte order: a curve keeps start, end, then its two
    // controls. In the curve case e0 to e3 are 1, 2, 3, 4, which gives {2, 3, 1, 4}, and the low
    // byte 0x63 is ignored.
    const Case cases[] = {
        {"line to", {0x05, 0x06, 0x00, 0x00}, {{SegmentKind::LineTo, {5, 0, 0, 0}}}},
        {"terminator only", {0x00, 0x00}, {}},
        {"curve: start e1, end e2, controls e0 and e3", {0x63, 0x02, 1, 2, 3, 4, 0x00, 0x01},
         {{SegmentKind::Curve, {2, 3, 1, 4}}}},
        {"edge, bit 0 of the high byte ignored", {0x02, 0x05, 6, 0x99, 0x00, 0x00},
         {{SegmentKind::Edge, {2, 6, 0, 0}}}},
        {"curve to: end e0, controls lo and e1", {0x01, 0x08, 2, 3, 0x00, 0x00},
         {{SegmentKind::CurveTo, {2, 1, 3, 0}}}},
        {"close", {0x77, 0x0A, 0x00, 0x00}, {{SegmentKind::Close, {0, 0, 0, 0}}}},
        {"circle: only the centre is checked", {0x01, 0x0D, 200, 200, 0x00, 0x00},
         {{SegmentKind::Circle, {1, 200, 200, 0}}}},
        {"two segments", {0x01, 0x06, 0x02, 0x06, 0x00, 0x00},
         {{SegmentKind::LineTo, {1, 0, 0, 0}}, {SegmentKind::LineTo, {2, 0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        // A vertex count of 8 allows vertices 0 to 7. The 200s in the circle case pass because
        // they are a normal and a radius.
        auto s = decode_segments(c.bytes, 8);
        ASSERT_TRUE(s.ok()) << c.name << ": " << s.error().text;
        EXPECT_EQ(*s, c.want) << c.name;
    }
}

TEST(ModelPolygon, Refusals) {
    const std::string overrun = "Polygon segments run past their declared length.";
    const std::string out_of_range = "Polygon segment references external/out-of-range vertex.";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string want;
    };
    // The terminator must be the last word of the declared length. A curve needs four bytes after
    // its word, so {0x00, 0x02, 1, 2} overruns with only two. High byte 0x0e is the first even
    // value past the circle's 0x0C.
    const Case cases[] = {
        {"empty", {}, overrun},
        {"one byte", {0x00}, overrun},
        {"no terminator", {0x05, 0x06}, overrun},
        {"one byte after a segment", {0x05, 0x06, 0x00}, overrun},
        {"extra bytes past the end", {0x00, 0x02, 1, 2}, overrun},
        {"terminator before the end", {0x00, 0x00, 0x00, 0x00},
         "Polygon segment terminator does not end the declared length."},
        {"high byte 0x0e", {0x00, 0x0E, 0x00, 0x00}, "Polygon segment word 0x0e00 indexes outside DATA_007817."},
        {"high byte 0x1c", {0x05, 0x1C, 0x00, 0x00}, "Polygon segment word 0x1c05 indexes outside DATA_007817."},
        {"edge to vertex 128", {0x00, 0x04, 128, 0, 0x00, 0x00}, out_of_range},
        {"edge to the vertex count", {0x08, 0x04, 0, 0, 0x00, 0x00}, out_of_range},
        {"curve control", {0x00, 0x02, 9, 1, 2, 3, 0x00, 0x00}, out_of_range},
        {"circle centre", {0x08, 0x0C, 0, 0, 0x00, 0x00}, out_of_range},
    };
    for (const auto& c : cases) {
        auto s = decode_segments(c.bytes, 8);
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_EQ(s.error().text, c.want) << c.name;
    }
}

using model_instance::Vertex;
using model_math::Vec3;
using orv_test::render::normal_records;
using orv_test::render::SegmentBytes;

// A resolver over fixed view positions, projected as the live vertex set projects them.
struct Scene {
    std::map<std::uint8_t, Vec3> views;
    // Vertex numbers in the order requested, failed lookups included. The list is not cleared
    // between outlines.
    std::vector<std::uint8_t> asked;

    // The callback holds a pointer to this Scene, so the Scene must outlive it and stay in place.
    Resolver resolver() {
        return [this](std::uint8_t v) -> Result<Vertex> {
            asked.push_back(v);
            auto it = views.find(v);
            if (it == views.end()) return Error{"no such vertex"};
            return Vertex{it->second, it->second, model_instance::project(it->second).value_or(model_instance::kNoProjection), 2};
        };
    }
    // Call this only for vertices in front of the near plane, because project must yield a value
    // here.
    std::uint32_t screen(std::uint8_t v) const { return *model_instance::project(views.at(v)); }
    std::uint32_t crossing(std::uint8_t behind, std::uint8_t front) const {
        return near_point(views.at(behind), views.at(front));
    }
};

Context identity_context(std::span<const std::uint8_t> normals = {}) { return {normals, model_math::kIdentity, 0}; }

Result<Outline> outline(Scene& scene, const SegmentBytes& seg, bool abandon,
                        std::span<const std::uint8_t> normals = {}) {
    const auto segments = decode_segments(seg.bytes(), 8);
    EXPECT_TRUE(segments.ok()) << segments.error().text;
    // run gets the raw bytes beside the decoded segments because abandoning at a circle scans the
    // record's words again.
    return run(*segments, seg.bytes(), abandon, identity_context(normals), scene.resolver());
}

// Depths 100 and 200 lie in front of the plane at 64, and 10 and 20 behind it, so a line between
// an even and an odd vertex crosses it.
Scene near_plane_scene() {
    Scene s;
    s.views = {
        {0, {0, 0, 100}},      // in front
        {1, {100, 0, 10}},     // behind the near plane
        {2, {200, 100, 200}},  // in front
        {3, {0, 50, 20}},      // behind
    };
    return s;
}

TEST(ModelPolygonRun, EdgeIntoTheNearPlaneAndBackOut) {
    Scene s = near_plane_scene();
    auto o = outline(s, SegmentBytes().edge(0, 1).line_to(2).end(), false);
    ASSERT_TRUE(o.ok()) << o.error().text;
    const std::vector<Entry> want = {
        Entry::edge(s.screen(0), s.crossing(1, 0)),  // the edge stops at the near plane
        Entry::point(s.crossing(1, 2)),              // re-entry: the crossing, then the vertex
        Entry::point(s.screen(2)),
        Entry::point(s.screen(0)),                   // the closing line back to the start
    };
    EXPECT_EQ(o->entries, want);
    EXPECT_FALSE(o->abandoned);
}

// Vertices 3 and 1 are both behind, so the closing line has no crossing of its own. The outline
// instead joins the point where 0 to 3 leaves the view to the point where the first edge entered
// it.
TEST(ModelPolygonRun, CloseBehindRunsBackAlongTheNearPlane) {
    Scene s = near_plane_scene();
    auto o = outline(s, SegmentBytes().edge(1, 0).line_to(3).end(), false);
    ASSERT_TRUE(o.ok()) << o.error().text;
    const std::vector<Entry> want = {
        Entry::edge(s.crossing(1, 0), s.screen(0)),
        Entry::point(s.crossing(3, 0)),
        Entry::point(s.crossing(1, 0)),  // the entry point closes the outline
    };
    EXPECT_EQ(o->entries, want);
}

TEST(ModelPolygonRun, CurvesInFrontAndCurvesCut) {
    Scene s = near_plane_scene();
    s.views[4] = {50, 0, 300};
    s.views[5] = {-50, 20, 300};
    // The builder takes start, end, control 1, control 2, while the queue entry holds start,
    // control 1, control 2, end.
    auto whole = outline(s, SegmentBytes().curve(0, 2, 4, 5).end(), false);
    ASSERT_TRUE(whole.ok()) << whole.error().text;
    EXPECT_EQ(whole->entries, (std::vector<Entry>{Entry::curve(s.screen(0), s.screen(4), s.screen(5), s.screen(2)),
                                                  Entry::point(s.screen(0))}));
    // Resolution order: start, control 1, control 2, end; the close reuses the start.
    EXPECT_EQ(s.asked, (std::vector<std::uint8_t>{0, 4, 5, 2}));

    // A control behind the near plane: the straight edge from start to end instead.
    auto cut = outline(s, SegmentBytes().curve(0, 2, 1, 5).end(), false);
    ASSERT_TRUE(cut.ok()) << cut.error().text;
    EXPECT_EQ(cut->entries, (std::vector<Entry>{Entry::edge(s.screen(0), s.screen(2)), Entry::point(s.screen(0))}));
}

TEST(ModelPolygonRun, Abandon) {
    Scene s = near_plane_scene();
    // The first edge that touches the near plane abandons the polygon.
    auto o = outline(s, SegmentBytes().edge(0, 2).edge(0, 1).end(), true);
    ASSERT_TRUE(o.ok()) << o.error().text;
    // Edge 0 to 2 is wholly in front, yet nothing of it remains: an abandoned outline has no
    // entries.
    EXPECT_EQ(*o, (Outline{{}, true}));
    // Without the flag the same polygon is outlined.
    EXPECT_FALSE(outline(s, SegmentBytes().edge(0, 2).edge(0, 1).end(), false)->abandoned);
}

TEST(ModelPolygonRun, Circles) {
    Scene s;
    s.views = {{0, {0, 0, 64}}, {2, {0, 0, 65}}, {4, {0, 0, 256}}};
    const auto normals = normal_records({{0, 0, 0, 127}});  // normal pair 2, 3
    // A centre at depth 64 is not drawn; the outline is left empty.
    auto at64 = outline(s, SegmentBytes().circle(0, 2, 64).end(), false, normals);
    ASSERT_TRUE(at64.ok()) << at64.error().text;
    EXPECT_EQ(*at64, Outline{});
    auto at65 = outline(s, SegmentBytes().circle(2, 2, 1).end(), false, normals);
    ASSERT_TRUE(at65.ok()) << at65.error().text;
    EXPECT_EQ(at65->entries.size(), 2u);

    // Facing the eye at depth 256 with radius 64: a = (64, 0, 0), b = (0, 85, 0).
    auto round = outline(s, SegmentBytes().circle(4, 3, 64).end(), false, normals);
    ASSERT_TRUE(round.ok()) << round.error().text;
    const auto p = [](int x, int y) { return pack(x, y); };
    // The centre projects to (160, 79), and at depth 256 one unit spans one pixel. The curves end
    // at columns 160 + 64 = 224 and 160 - 64 = 96. Their controls sit 85 rows away, about 4/3 of
    // the radius, at 79 - 85 = -6 and 79 + 85 = 164, so each entry draws half the circle.
    EXPECT_EQ(round->entries,
              (std::vector<Entry>{Entry::curve(p(224, 79), p(224, -6), p(96, -6), p(96, 79)),
                                  Entry::curve(p(224, 79), p(224, 164), p(96, 164), p(96, 79))}));
}

TEST(ModelPolygonRun, CircleAbandonmentScan) {
    Scene s;
    s.views = {{0, {0, 0, 64}}};
    // The scan reads the circle's operand word (normal, radius) as a segment word.
    struct Case {
        const char* name;
        int radius;  // the high byte of the word the scan reads
        std::string error;
    };
    // The record is the circle word, the operand word and the terminator. With radius 2 the
    // operand word is 0x0202, which reads as a curve wanting four more bytes where only two
    // remain. With radius 6 it reads as a line-to, which has no extra bytes, so the scan meets the
    // real terminator.
    const Case cases[] = {
        {"a line-to word, then the terminator at the end", 6, ""},
        {"a terminator before the end", 0, "Polygon circle abandonment skips to a misaligned terminator."},
        {"a curve word whose extra bytes pass the end", 2, "Polygon abandonment skips past the record."},
        {"outside the handler table", 14, "Polygon segment word 0x0e02 indexes outside DATA_007817."},
    };
    for (const auto& c : cases) {
        const auto bytes = SegmentBytes().circle(0, 2, c.radius).end();
        const std::vector<Segment> segments = {{SegmentKind::Circle, {0, 2, static_cast<std::uint8_t>(c.radius), 0}}};
        // No normals are passed, yet normal 2 raises no error: abandonment is decided before the
        // circle's normal is needed.
        auto o = run(segments, bytes.bytes(), true, identity_context(), s.resolver());
        if (c.error.empty()) {
            ASSERT_TRUE(o.ok()) << c.name << ": " << o.error().text;
            EXPECT_EQ(*o, (Outline{{}, true})) << c.name;
        } else {
            ASSERT_FALSE(o.ok()) << c.name;
            EXPECT_EQ(o.error().text, c.error) << c.name;
        }
    }
}

TEST(ModelPolygonRun, Refusals) {
    Scene s = near_plane_scene();
    s.views[4] = {0, 0, 300};
    const auto normals = normal_records({{0, 0, 0, 127}});
    struct Case {
        const char* name;
        SegmentBytes segments;
        std::string want;
    };
    // These sequences all decode, and run is what refuses them. Line-to, curve-to and close
    // continue from values that an earlier segment of the same polygon must have set. Vertex 7 is
    // within the decoder's count of 8 but is absent from the scene.
    const Case cases[] = {
        {"line-to first", SegmentBytes().line_to(0).end(),
         "Polygon segment reads +0x10c before this polygon set it (left by earlier code)."},
        {"curve-to first", SegmentBytes().curve_to(0, 2, 4).end(),
         "Polygon segment reads +0x114 before this polygon set it (left by earlier code)."},
        {"close first", SegmentBytes().close().end(),
         "Polygon segment reads +0x104 before this polygon set it (left by earlier code)."},
        {"circle normal 1 (normals 0 and 1 have no record)", SegmentBytes().circle(4, 1, 8).end(),
         "Polygon circle normal 1 is not a model normal record."},
        {"circle normal 4 past the one record", SegmentBytes().circle(4, 4, 8).end(),
         "Polygon circle normal 4 is not a model normal record."},
        {"resolver failure", SegmentBytes().edge(0, 7).end(), "no such vertex"},
    };
    for (const auto& c : cases) {
        auto o = outline(s, c.segments, false, normals);
        ASSERT_FALSE(o.ok()) << c.name;
        EXPECT_EQ(o.error().text, c.want) << c.name;
    }
}

TEST(ModelPolygonEdges, QueueToEdges) {
    const std::uint32_t a = pack(10, 10), b = pack(20, 10), c = pack(20, 30);
    // A point entry makes an edge from the end of the previous entry, so a queue has to open with
    // an edge or a curve.
    auto e = edges(std::vector<Entry>{Entry::edge(a, b), Entry::point(c), Entry::point(a)});
    ASSERT_TRUE(e.ok()) << e.error().text;
    EXPECT_EQ(*e, (std::vector<Edge>{{a, b}, {b, c}, {c, a}}));
    EXPECT_TRUE(edges(std::vector<Entry>{})->empty());
    EXPECT_EQ(edges(std::vector<Entry>{Entry::point(a)}).error().text,
              "A polygon edge continues from its queue header, not a point.");
    // A curve entry gives its flattened edges and ends on its fourth point.
    auto curved = edges(std::vector<Entry>{Entry::curve(a, a, a, a), Entry::point(c)});
    ASSERT_EQ(curved->size(), 6u);
    EXPECT_EQ(curved->back(), (Edge{a, c}));
}

TEST(ModelPolygonEdges, CurveFlattening) {
    // One point: 4 steps; a spread of 30: 16 steps (29: 8); each curve closes with one more edge.
    EXPECT_EQ(curve_edges(pack(5, 5), pack(5, 5), pack(5, 5), pack(5, 5)).size(), 5u);
    // The step count grows with the spread: moving the first column from 0 to 1 lowers the spread
    // from 30 to 29 and halves the steps from 16 to 8. The huge curve below still gets only 32
    // steps.
    EXPECT_EQ(curve_edges(pack(0, 0), pack(40, 0), pack(40, 0), pack(40, 0)).size(), 17u);   // spread 30
    EXPECT_EQ(curve_edges(pack(1, 0), pack(40, 0), pack(40, 0), pack(40, 0)).size(), 9u);    // spread 29
    EXPECT_EQ(curve_edges(pack(-30000, -30000), pack(30000, 30000), pack(30000, 30000), pack(30000, 30000)).size(),
              33u);

    // A straight curve with controls at its thirds: spread 15, 8 steps of 3.75 columns.
    const auto line = curve_edges(pack(0, 0), pack(10, 0), pack(20, 0), pack(30, 0));
    std::vector<int> ends;
    for (const Edge& e : line) ends.push_back(column(e.to));
    // Fractions are dropped: the steps reach 3.75, 7.5 and 11.25, giving 3, 7 and 11. Step 8
    // already lands on 30, so the closing edge adds the second 30.
    EXPECT_EQ(ends, (std::vector<int>{3, 7, 11, 15, 18, 22, 26, 30, 30}));
    EXPECT_EQ(line.front().from, pack(0, 0));
}

// At depth 64 one view unit covers 4 pixels, so x = 130 gives column 160 + 520 = 680. In the last
// case 100000 x 4 halved six times is 6250 and 50000 x 4 halved six times is 3125. Both
// coordinates must be halved equally often, or the direction would change. Rows grow downwards, so
// the negative y lands below row 79.
TEST(ModelPolygonNearPoint, HalvingSearch) {
    // The search ends at depth 64 with x = 130 (the true crossing is 128), scaled by 4.
    EXPECT_EQ(near_point({0, 0, 0}, {256, 0, 128}), pack(680, 79));
    EXPECT_EQ(near_point({0, 0, 10}, {0, 0, 100}), pack(160, 79));
    // Far off the axis the point is halved, keeping its direction from the centre.
    EXPECT_EQ(near_point({100000, -50000, 0}, {100000, -50000, 128}), pack(160 + 6250, 79 + 3125));
}

}  // namespace
}  // namespace orv_core::model_polygon
