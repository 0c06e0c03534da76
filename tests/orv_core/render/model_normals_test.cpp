/*
 * Checks model normal records in stages: byte length and counts, the kind of vertex a record is
 * anchored to, and the shade and facing worked out from a light and an eye position. Normals come
 * in pairs; the first pair is implicit and takes no bytes, while each later pair takes one
 * six-byte record with an anchor and a direction. Refusals are compared by exact text, so
 * rewording a message in the implementation fails these tests.
 */
#include "orv_core/render/model_normals.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::model_normals {
namespace {

using orv_test::render::Bytes;
using orv_test::render::normal_records;
using orv_test::render::vertex_records;

TEST(ModelNormals, RecordRefusals) {
    const std::string count = "Expected 0..256 paired normals, with two implicit entries.";
    struct Case {
        const char* name;
        Bytes normals;
        std::uint32_t n, v;
        std::string want;
    };
    // The length must be 3 x (n - 2) bytes. The 258 normals come with their matching 768 bytes, so
    // only the count limit can refuse them. In the pair 2 case pair 1 has the valid anchor 1, so
    // the message must name the failing pair.
    const Case cases[] = {
        {"vertex count 0", {}, 0, 0, "Invalid normal anchor vertex count."},
        {"vertex count 129", {}, 0, 129, "Invalid normal anchor vertex count."},
        {"odd vertex count", {}, 0, 3, "Invalid normal anchor vertex count."},
        {"258 normals", Bytes(768, 0), 258, 2, count},
        {"odd normal count", Bytes(6, 0), 5, 2, count},
        {"4 normals need 6 bytes", {}, 4, 2, count},
        {"2 normals need none", Bytes(6, 0), 2, 2, count},
        {"anchor of pair 2 past the count", normal_records({{1, 0, 0, 0}, {2, 0, 0, 0}}), 6, 2,
         "Normal pair 2 has an external/out-of-range anchor."},
        {"parent anchor", normal_records({{0xFF, 0, 0, 0}}), 4, 2,
         "Normal pair 1 has an external/out-of-range anchor."},
    };
    for (const auto& c : cases) {
        auto r = validate_records(c.normals, c.n, c.v);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
    EXPECT_TRUE(validate_records(Bytes(6, 0), 4, 2).ok());
    EXPECT_TRUE(validate_records({}, 2, 2).ok());
    // Zero normals is legal and drops even the implicit pair.
    EXPECT_TRUE(validate_records({}, 0, 2).ok());
    EXPECT_TRUE(validate_records(Bytes(762, 0), 256, 2).ok());
}

TEST(ModelNormals, AnchorsMustBeLiteral) {
    // Vertices 0 and 1 come from a kind 0 record and 2 and 3 from a kind 3 record, so anchor 1 is
    // literal and anchor 2 is not.
    const Bytes vertices = vertex_records({{0, 1, 1, 1}, {3, 0, 0, 1}});
    EXPECT_TRUE(validate(normal_records({{1, 0, 0, 1}}), 4, vertices, 4).ok());
    EXPECT_EQ(validate(normal_records({{2, 0, 0, 1}}), 4, vertices, 4).error().text,
              "Normal pair 1 requires an unsupported nonliteral anchor.");
    // The vertex records are checked first.
    EXPECT_EQ(validate(normal_records({{2, 0, 0, 1}}), 4, vertex_records({{25, 0, 0, 0}}), 2).error().text,
              "Vertex pair 0: unsupported opcode 0x19.");
}

TEST(ModelNormals, Evaluate) {
    NormalLight light;
    // Each shade has its own red value, so a wrong shade index shows up as a wrong colour.
    for (std::uint8_t i = 0; i < 8; ++i) light.shades[i] = {i, static_cast<std::uint8_t>(i + 1), 9};
    const Bytes vertices = vertex_records({{0, 10, 0, 0}});
    struct Case {
        const char* name;
        int anchor;
        std::int32_t light_x, eye_x;
        std::uint32_t normal_scale, vertex_scale;
        Normal even, odd;
    };
    const model_lighting::Rgb black{};
    auto lit = [&](std::uint8_t facing, std::size_t shade) {
        const auto c = light.shades[shade];
        return Normal{facing, c.red, c.green, c.blue};
    };
    // Facing is 1 when f is zero or positive. With the eye at 100 the even normal gives (10 - 100)
    // x 1 = -90, so 0, and its partner (-10 - 100) x -1 = 110, so 1.
    const Case cases[] = {
        // d = 256 x light.x: negative picks shade bits 27..29 of d, else black.
        {"light from +x", 0, -1000, 0, 0, 0, lit(1, 7), {1, black.red, black.green, black.blue}},
        {"shade 6", 0, -0x100000, 0, 0, 0, lit(1, 6), {1, 0, 0, 0}},
        {"light from -x", 0, 1000, 0, 0, 0, {1, 0, 0, 0}, lit(1, 7)},
        // f = (X - eye.x) x: the anchor's x is 10 (negated for an odd anchor and for the partner).
        {"eye beyond the anchor", 0, -1000, 100, 0, 0, lit(0, 7), {1, 0, 0, 0}},
        {"odd anchor", 1, -1000, 100, 0, 0, lit(0, 7), {1, 0, 0, 0}},
        {"odd anchor, eye at -5", 1, -1000, -5, 0, 0, lit(0, 7), {0, 0, 0, 0}},
        {"even anchor, eye at -5", 0, -1000, -5, 0, 0, lit(1, 7), {1, 0, 0, 0}},
        {"normal scale above the vertex scale", 0, -1000, 40, 4, 2, lit(1, 7), {1, 0, 0, 0}},  // X = 40: f = 0
        {"... one unit further", 0, -1000, 41, 4, 2, lit(0, 7), {1, 0, 0, 0}},
        {"normal scale below the vertex scale", 0, -1000, 1, 0, 3, lit(1, 7), {1, 0, 0, 0}},  // X = 10 >> 3 = 1
    };
    for (const auto& c : cases) {
        light.light = {c.light_x, 0, 0};
        light.eye = {c.eye_x, 0, 0};
        light.normal_scale = c.normal_scale;
        light.vertex_scale = c.vertex_scale;
        // Results 0 and 1 are the implicit pair, which keeps shades 3 and 4 whatever the light; 2
        // and 3 come from the record.
        auto r = evaluate(normal_records({{c.anchor, 1, 0, 0}}), 4, vertices, 2, light);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text;
        ASSERT_EQ(r->size(), 4u);
        EXPECT_EQ((*r)[0], lit(0, 3)) << c.name << ": implicit normal 0";
        EXPECT_EQ((*r)[1], lit(0, 4)) << c.name << ": implicit normal 1";
        EXPECT_EQ((*r)[2], c.even) << c.name;
        EXPECT_EQ((*r)[3], c.odd) << c.name;
    }
    // The vertex scale left by the last case is 3, which is in range, so the normal scale alone
    // causes the refusal.
    light.normal_scale = 32;
    EXPECT_EQ(evaluate({}, 2, vertices, 2, light).error().text, "Normal coordinate scales must be in 0..31.");
    light.normal_scale = 0;
    EXPECT_TRUE(evaluate({}, 0, vertices, 2, light)->empty());
}

}  // namespace
}  // namespace orv_core::model_normals
