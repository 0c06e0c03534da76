#include "orv_core/render/model.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::model {
namespace {

using model_math::Vec3;
using orv_test::render::Bytes;
using orv_test::render::vertex_records;

constexpr std::int32_t kOne = 0x7FFFFFFF;

Vec3 at(ObjectCache& cache, std::uint8_t v, const model_image::InstanceImage& image) {
    auto r = cache.vertex(v, image, 0);
    EXPECT_TRUE(r.ok()) << "vertex " << int{v} << ": " << r.error().text;
    return r.ok() ? *r : Vec3{};
}

TEST(ModelVertices, LiteralPairUnderIdentity) {
    const Bytes records = vertex_records({{0, 1, 2, 3}});
    struct Case {
        std::uint32_t scale;
        Vec3 even, odd;
    };
    const Case cases[] = {
        {8, {255, 511, 767}, {-255, 511, 767}},  // each product with 0x7FFFFFFF loses one unit
        {0, {0, 1, 2}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        auto v = evaluate(records, 2, neutral_image(c.scale));
        ASSERT_TRUE(v.ok()) << v.error().text;
        EXPECT_EQ(*v, (std::vector<Vec3>{c.even, c.odd})) << "scale " << c.scale;
    }
}

TEST(ModelVertices, LiteralUsesTheFrameRowsAsColumns) {
    // Component i is x M0[i] + y M1[i] + z M2[i]: a frame whose rows 0 and 1 are swapped
    // swaps the x and y of the point; the partner mirrors along row 0.
    auto image = neutral_image(8);
    image.set_frame({0, kOne, 0, kOne, 0, 0, 0, 0, kOne});
    auto v = evaluate(vertex_records({{0, 1, 2, 3}}), 2, image);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v, (std::vector<Vec3>{{511, 255, 767}, {511, -255, 767}}));
}

TEST(ModelVertices, DerivedKinds) {
    const Bytes records = vertex_records({
        {0, 1, 2, 3},     // 0, 1: (255, 511, 767), (-255, 511, 767)
        {1, -2, 4, 0},    // 2, 3: (-512, 1023, 0), (512, 1023, 0)
        {5, 0, 0, 0},     // 4, 5: -(vertex 0), -(vertex 1)
        {11, 0, 0, 2},    // 6, 7: averages of 0 and 2, of 1 and 3
        {15, 4, 0, 2},    // 8, 9: vertex 0 - vertex 2 + vertex 4 (and the partners)
        {17, 0, 0, 2},    // 10, 11: sums
        {9, 1, 2, 3},     // 12, 13: literal, partner with x = 0
        {19, 0x60, 0, 2}, // 14, 15: halfway along 0 -> 2 (operand 0x60 = 32 << 10)
        {6, 0, 0, 3},     // 16, 17: -(vertex 3), -(vertex 2)
    });
    auto v = evaluate(records, 18, neutral_image(8));
    ASSERT_TRUE(v.ok()) << v.error().text;
    const std::vector<Vec3> want = {
        {255, 511, 767},    {-255, 511, 767},   {-512, 1023, 0},    {512, 1023, 0},
        {-255, -511, -767}, {255, -511, -767},
        {-128, 767, 383},   {128, 767, 383},    // the halving rounds toward zero
        {512, -1023, 0},    {-512, -1023, 0},
        {-257, 1534, 767},  {257, 1534, 767},
        {255, 511, 767},    {0, 511, 767},
        {-129, 767, 383},   {127, 767, 383},    // (B - A) / 2 rounded down, low bit cleared
        {-512, -1023, 0},   {512, -1023, 0},
    };
    EXPECT_EQ(*v, want);
}

TEST(ModelVertices, CubicAndCurveAtAnAngle) {
    const Bytes records = vertex_records({
        {0, 1, 0, 0},       // 0, 1: (255, 0, 0), (-255, 0, 0)
        {0, 0, 1, 0},       // 2, 3: (0, 255, 0)
        {0, 0, 0, 1},       // 4, 5: (0, 0, 255)
        {21, 0xC0, 0, 2},   // 6, 7: cubic through 0, 2, 4, 2 at local 0
        {23, 6, 0x20, 0},   // 8, 9: vertex 6's curve at local 0 plus the angle 0x4000
    });
    struct Case {
        std::uint32_t local0;
        Vec3 cubic;
    };
    const Case cases[] = {
        {0, {255, 0, 0}},            // u = 0: the start point
        {65536, {-3, 248, -4}},      // u = 1/2 under the engine's coefficients (4 and -2)
    };
    for (const auto& c : cases) {
        auto image = neutral_image(8);
        image.set_local(0, c.local0);
        auto cache = *ObjectCache::create(records, 10);
        EXPECT_EQ(at(cache, 6, image), c.cubic) << c.local0;
    }
    // 49,152 + the angle 0x4000 is again 65,536: both vertices of the pair get the point.
    auto image = neutral_image(8);
    image.set_local(0, 49152);
    auto cache = *ObjectCache::create(records, 10);
    EXPECT_EQ(at(cache, 9, image), (Vec3{-3, 248, -4}));
    EXPECT_EQ(at(cache, 8, image), (Vec3{-3, 248, -4}));
}

TEST(ModelVertices, UninitialisedLocalOperands) {
    const std::string want = "Local 5 is uninitialised in this child instance in the original.";
    auto image = neutral_image(8);
    image.set_mask(1u << 5);
    const Bytes base = vertex_records({{0, 1, 0, 0}, {0, 0, 1, 0}});
    struct Case {
        const char* name;
        Bytes extra;
    };
    const Case cases[] = {
        {"line parameter", vertex_records({{19, 0xC5, 0, 2}})},
        {"cubic parameter", vertex_records({{21, 0xC5, 0, 0}})},
        {"curve-at-angle variable", vertex_records({{23, 0, 0xC5, 0}, {19, 0, 0, 2}})},
    };
    for (const auto& c : cases) {
        Bytes records = base;
        records.insert(records.end(), c.extra.begin(), c.extra.end());
        auto cache = *ObjectCache::create(records, static_cast<std::uint32_t>(records.size() / 3));
        auto r = cache.vertex(4, image, 0);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, want) << c.name;
    }
    // Slots from 32 up are not covered by the mask.
    image.set_mask(0xFFFFFFFFu);
    EXPECT_TRUE(checked_variable(0xE0, image).ok());
    EXPECT_EQ(checked_variable(0xDF, image).error().text,
              "Local 31 is uninitialised in this child instance in the original.");
}

TEST(ModelVertices, JitterDependsOnFirstEvaluationOrder) {
    const Bytes records = vertex_records({{0, 0, 0, 0}, {7, 20, 0, 0}, {8, 20, 0, 0}});
    const auto image = neutral_image(0);
    // The first generator step from lo = 0x12345678, hi = 0x456789AB, shifted right by 20.
    const Vec3 first{1383, -510, -219}, second{1183, -128, -1949};

    auto in_order = *ObjectCache::create(records, 6);
    EXPECT_EQ(at(in_order, 2, image), first);
    EXPECT_EQ(at(in_order, 3, image), (Vec3{first.z, first.y, first.x}));  // the partner swaps x and z
    EXPECT_EQ(at(in_order, 4, image), second);

    auto same = *ObjectCache::create(records, 6);
    EXPECT_EQ(at(same, 2, image), first);  // two caches give identical offsets

    auto reversed = *ObjectCache::create(records, 6);
    EXPECT_EQ(at(reversed, 5, image), (Vec3{first.z, first.y, first.x}));
    EXPECT_EQ(at(reversed, 2, image), second);

    std::uint64_t seed = kJitterSeed;
    ASSERT_TRUE(evaluate_with_jitter(records, 6, image, seed).ok());
    EXPECT_EQ(seed, 0x863CCA81C28706CAull);  // two steps on
    std::uint64_t kept = 7;
    auto bad = evaluate_with_jitter(vertex_records({{5, 0, 0, 0}}), 2, image, kept);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(kept, 7u) << "a failed evaluation leaves the seed";
}

TEST(ModelVertices, EvaluationRefusals) {
    const auto image = neutral_image(0);
    struct Case {
        const char* name;
        Bytes records;
        std::uint8_t vertex;
        std::string want;
    };
    const Case cases[] = {
        {"negation of itself", vertex_records({{5, 0, 0, 0}}), 0, "Cyclic/deep vertex dependency at 0."},
        {"sum through each other", vertex_records({{17, 0, 2, 2}, {17, 0, 0, 0}}), 0,
         "Cyclic/deep vertex dependency at 0."},
        {"byte past the count", vertex_records({{0, 0, 0, 0}}), 5, "External/out-of-range vertex 5."},
        {"parent vertex of a top-level model", vertex_records({{5, 0, 0, 0xFF}}), 0,
         "External vertex -1 needs a parent instance (top-level model)."},
    };
    for (const auto& c : cases) {
        auto cache = *ObjectCache::create(c.records, static_cast<std::uint32_t>(c.records.size() / 3));
        auto r = cache.vertex(c.vertex, image, 0);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
        EXPECT_EQ(cache.busy, std::vector<std::uint8_t>(cache.busy.size(), 0)) << c.name << ": no busy flag left";
    }
}

Parent three_parents() {
    Parent p;
    p.vertices[0] = ParentVertex{{10, 20, 300}, 0x00320064u};   // screen (100, 50)
    p.vertices[1] = ParentVertex{{30, 40, 200}, 0x0007FFFDu};   // screen (-3, 7)
    p.vertices[2] = ParentVertex{{50, 60, 400}, 0xFFFFFFFCu};   // screen (-4, -1)
    p.origin = {1, 2, 3};
    p.generation = 9;
    return p;
}

TEST(ModelVertices, ParentVertices) {
    const auto image = neutral_image(0);
    auto cache = *ObjectCache::create(vertex_records({{0, 0, 0, 0}}), 2);
    cache.parent = three_parents();
    auto slot = cache.external(0xFF);
    ASSERT_TRUE(slot.ok());
    EXPECT_EQ(*slot, (Entry{{9, 18, 297}, {10, 20, 300}, 0x00320064u, 9, false}));
    EXPECT_EQ(cache.slots[0], *slot);

    struct Case {
        std::uint8_t byte;
        std::string want;
    };
    const Case cases[] = {
        {0xF9, "External vertex -7 lies outside the six reserved slots."},
        {0x80, "External vertex -128 lies outside the six reserved slots."},
        {0xFA, "External vertex -6 has no parent vertex pointer in this call."},
        {0xFC, "External vertex -4 has no parent vertex pointer in this call."},
    };
    for (const auto& c : cases) EXPECT_EQ(cache.vertex(c.byte, image, 0).error().text, c.want) << int{c.byte};
}

TEST(ModelVertices, ScreenMidpoints) {
    const auto image = neutral_image(0);
    const Bytes records = vertex_records({{13, 0, 0xFF, 0xFE}, {3, 0, 0xFF, 0xFE}, {14, 0, 0xFD, 0xFD}});
    auto cache = *ObjectCache::create(records, 6);
    cache.parent = three_parents();
    ASSERT_TRUE(cache.vertex(0, image, 0).ok());
    // Kind 13: the whole entry; view x, y of the first, the nearer view z, the halved screen.
    EXPECT_EQ(cache.entries[0], (Entry{{0, 0, 0}, {10, 20, 200}, 0x001C0030u, 1, true}));
    // Kind 3: both vertices, (Q, R) and (Q ^ 1, R ^ 1), with view x and y zeroed.
    ASSERT_TRUE(cache.vertex(3, image, 0).ok());
    EXPECT_EQ(cache.entries[2], (Entry{{0, 0, 0}, {0, 0, 200}, 0x001C0030u, 1, true}));
    EXPECT_EQ(cache.entries[3], (Entry{{0, 0, 0}, {0, 0, 200}, 0x001C0030u, 1, true}));
    // Signed 16-bit halves round toward zero: (-4 + -4) / 2 and (-1 + -1) / 2 for vertex 0xFD
    // with itself; vertex 5 takes 0xFD ^ 1 = 0xFC, which the parent block lacks.
    ASSERT_TRUE(cache.vertex(4, image, 0).ok());
    EXPECT_EQ(cache.entries[4].screen, 0xFFFFFFFCu);
    EXPECT_EQ(cache.vertex(5, image, 0).error().text, "External vertex -4 has no parent vertex pointer in this call.");
}

// Every one-byte change of a payload that uses every kind either fails validation or
// evaluates (as a child with one parent vertex) to positions or a text; the sanitizer
// build shows that nothing is read outside the records.
TEST(ModelVertices, MalformedRecordsStayInBounds) {
    Bytes records;
    for (int kind = 0; kind <= 24; ++kind) {
        const int base = 2 * kind;
        const Bytes r = vertex_records({{kind, kind >= 23 ? 38 : (kind == 7 || kind == 8 ? 3 : 0xFF),
                                         base > 0 ? base - 2 : 0, base > 4 ? base - 4 : 0}});
        records.insert(records.end(), r.begin(), r.end());
    }
    const std::uint8_t values[] = {0x00, 0x01, 0x02, 0x13, 0x17, 0x18, 0x30, 0x7F, 0x80, 0xFE, 0xFF};
    auto image = neutral_image(5);
    image.set_local(0, 0x12345);
    std::size_t evaluated = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::uint8_t v : values) {
            Bytes changed = records;
            changed[i] = v;
            auto cache = ObjectCache::create(changed, 50);
            if (!cache.ok()) continue;
            cache->parent = three_parents();
            for (std::uint8_t vertex = 0; vertex < 50; ++vertex) {
                auto r = cache->vertex(vertex, image, 0);
                if (r.ok()) ++evaluated;
            }
        }
    }
    EXPECT_GT(evaluated, 0u);
}

TEST(ModelVertices, RecordRefusals) {
    const std::string size = "Expected 1..64 six-byte vertex pairs (2..128 vertices).";
    const auto bad_ref = [](int k) {
        return "Vertex pair " + std::to_string(k) + ": external/out-of-range vertex reference.";
    };
    const Bytes lit = vertex_records({{0, 0, 0, 0}});
    auto with = [&](std::initializer_list<orv_test::render::VertexRecord> more) {
        Bytes b = lit;
        const Bytes m = vertex_records(more);
        b.insert(b.end(), m.begin(), m.end());
        return b;
    };
    struct Case {
        const char* name;
        Bytes records;
        std::uint32_t vertices;
        std::string want;
    };
    const Case cases[] = {
        {"count 0", {}, 0, size},
        {"odd count", Bytes(9, 0), 3, size},
        {"count 130", Bytes(390, 0), 130, size},
        {"payload short of 3v", Bytes(5, 0), 2, size},
        {"kind 25", vertex_records({{25, 0, 0, 0}}), 2, "Vertex pair 0: unsupported opcode 0x19."},
        {"kind 255 in pair 1", with({{255, 0, 0, 0}}), 4, "Vertex pair 1: unsupported opcode 0xff."},
        {"midpoint past the count", with({{3, 0, 4, 0}}), 4, bad_ref(1)},
        {"negation past the count", with({{5, 0, 0, 0x7F}}), 4, bad_ref(1)},
        {"difference P past the count", with({{15, 4, 0, 0}}), 4, bad_ref(1)},
        {"cubic takes no parent", with({{21, 0, 0x80, 0}}), 4, bad_ref(1)},
        {"cubic Q + 2 past the count", with({{21, 0, 2, 0}}), 4, bad_ref(1)},
        {"curve at an angle of a far vertex", with({{23, 4, 0, 0}}), 4, bad_ref(1)},
        {"curve at an angle of a line to a parent", with({{23, 4, 0, 0}, {19, 0, 0, 0xFE}}), 6, bad_ref(1)},
        {"curve at an angle of a literal read as a cubic", with({{23, 4, 0, 0}, {0, 0, 9, 0}}), 6, bad_ref(1)},
    };
    for (const auto& c : cases) {
        auto r = validate_records(c.records, c.vertices);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
    // Parent bytes pass where a kind allows them.
    EXPECT_TRUE(validate_records(with({{3, 0, 0xFF, 0xFA}}), 4).ok());
    EXPECT_TRUE(validate_records(with({{23, 4, 0, 0}, {19, 0, 0, 2}}), 6).ok());
}

TEST(ModelVertices, ValidateProgram) {
    // A vertex that needs a parent is no fault of a model checked alone.
    const Bytes child = vertex_records({{0, 1, 1, 1}, {5, 0, 0, 0xFF}});
    EXPECT_TRUE(validate_program(child, 4, 31).ok());
    EXPECT_EQ(evaluate(child, 4, neutral_image(0)).error().text,
              "External vertex -1 needs a parent instance (top-level model).");
    EXPECT_EQ(validate_program(child, 4, 32).error().text, "Vertex scale must be in 0..31.");
    EXPECT_EQ(validate_program(vertex_records({{0, 0, 0, 0}, {5, 0, 0, 2}}), 4, 0).error().text,
              "Cyclic/deep vertex dependency at 2.");
    EXPECT_EQ(validate_program(Bytes(6, 0), 4, 0).error().text,
              "Expected 1..64 six-byte vertex pairs (2..128 vertices).");
}

}  // namespace
}  // namespace orv_core::model
