#include "orv_core/render/model_polygon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::model_polygon {
namespace {

TEST(ModelPolygon, DecodeSegments) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<Segment> want;
    };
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

}  // namespace
}  // namespace orv_core::model_polygon
