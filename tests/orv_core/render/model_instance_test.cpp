/*
 * Checks how a view-space point becomes a packed screen word, and how a vertex set turns record
 * bytes into cached vertices. Resolving runs from the record to a model position, adds a
 * translation to get the view position, then projects it and stamps the entry with the caller's
 * generation. Several calls share one set, so later expectations depend on what earlier calls left
 * in its cache. A child set also reads its parent's vertices, and a refused call must leave the
 * cache as it was.
 */
#include "orv_core/render/model_instance.hpp"
#include "support/render/payloads.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace orv_core::model_instance {
namespace {

using model_math::Vec3;
using orv_test::render::vertex_records;

// The casts through uint16_t keep a negative x from sign-extending into the y half of the word.
constexpr std::uint32_t screen(std::int16_t x, std::int16_t y) {
    return std::uint32_t{static_cast<std::uint16_t>(x)} | std::uint32_t{static_cast<std::uint16_t>(y)} << 16;
}

TEST(ModelInstance, Project) {
    struct Case {
        Vec3 view;
        std::optional<std::uint32_t> want;
    };
    // The column is 160 + x * 256 / z and the row 79 - y * 256 / z, so {-1000, 500, 100} gives 160
    // - 2560 = -2400 and 79 - 1280 = -1201. Depth 64 is the nearest that projects. In the halved
    // case the centre shrinks as well: 400,160 / 64 = 6252 and 79 / 64 = 1.
    const Case cases[] = {
        {{0, 0, 63}, std::nullopt},
        {{0, 0, -100}, std::nullopt},
        {{0, 0, 64}, screen(160, 79)},
        {{1000, 0, 100}, screen(2720, 79)},
        {{-1000, 500, 100}, screen(-2400, -1201)},
        // X = 400,000: halved six times, with the OR value, until that is 7,936 or less.
        {{100000, 0, 64}, screen(6252, 1)},
        // Beyond depth 65,536 the coordinates are divided by z >> 8.
        {{1000, -2000, 100000}, screen(162, 84)},
        {{0, 0, 65536}, screen(160, 79)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(project(c.view), c.want) << c.view.x << "," << c.view.y << "," << c.view.z;
    }
}

model_image::InstanceImage image_at_scale(std::uint32_t scale) {
    model_image::InstanceImage image;
    image.set_frame(model_math::kIdentity);
    image.set_scale(scale);
    return image;
}

TEST(ModelInstance, ResolveOncePerGeneration) {
    auto set = *Vertices::create(vertex_records({{0, 1, 2, 3}}), 2);
    EXPECT_EQ(set.words, (std::array<std::uint64_t, 3>{1, 0, 0}));
    const auto image = image_at_scale(8);
    auto v = set.resolve(0, image, {0, 0, 1000}, 5, true);
    ASSERT_TRUE(v.ok()) << v.error().text;
    // The record's 1 is scaled to 1 << 8 = 256 and comes out as 255, because the product with the
    // identity's 0x7FFFFFFF rounds down. The column is 160 + 255 * 256 / 1767 = 196 and the row 79
    // - 511 * 256 / 1767 = 5.
    EXPECT_EQ(*v, (Vertex{{255, 511, 767}, {255, 511, 1767}, screen(196, 5), 5}));

    // The same generation returns the entry as it is, whatever else changed.
    v = set.resolve(0, image_at_scale(0), {7, 7, 7}, 5, true);
    EXPECT_EQ(*v, (Vertex{{255, 511, 767}, {255, 511, 1767}, screen(196, 5), 5}));

    // A new generation recomputes the view and screen, not the position.
    v = set.resolve(0, image_at_scale(0), {0, 0, -767}, 6, true);
    // View z is 767 - 767 = 0, nearer than the limit of 64, so there is no screen word, yet the
    // entry still takes stamp 6.
    EXPECT_EQ(*v, (Vertex{{255, 511, 767}, {255, 511, 0}, kNoProjection, 6}));

    // Without projection the view changes but the screen and stamp stay.
    v = set.resolve(0, image, {1, 1, 1}, 7, false);
    EXPECT_EQ(*v, (Vertex{{255, 511, 767}, {256, 512, 768}, kNoProjection, 6}));
}

TEST(ModelInstance, ScreenSpaceVerticesOnlyTakeTheStamp) {
    model::Parent parent;
    parent.vertices[0] = model::ParentVertex{{10, 20, 300}, screen(100, 50)};
    parent.generation = 3;
    auto set = *Vertices::child(vertex_records({{0, 1, 1, 1}, {13, 0, 0xFF, 0xFF}}), 4, parent);
    auto v = set.resolve(2, image_at_scale(0), {1000, 1000, 1000}, 9, true);
    ASSERT_TRUE(v.ok()) << v.error().text;
    // The view and screen are the parent's own; the translation of 1000 is not added.
    EXPECT_EQ(*v, (Vertex{{0, 0, 0}, {10, 20, 300}, screen(100, 50), 9}));
    // A parent byte gives the slot as it stands.
    v = set.resolve(0xFF, image_at_scale(0), {0, 0, 0}, 9, true);
    // Stamp 3 is the parent's generation, not the 9 passed in.
    EXPECT_EQ(*v, (Vertex{{10, 20, 300}, {10, 20, 300}, screen(100, 50), 3}));
}

TEST(ModelInstance, RefusalsLeaveTheSetUnchanged) {
    auto set = *Vertices::create(vertex_records({{0, 1, 2, 3}, {5, 0, 0, 0xFF}}), 4);
    const auto image = image_at_scale(8);
    // One copy serves all the refused calls below, so a change left behind by any of them shows up
    // in the comparisons after the loop.
    const model::ObjectCache before = set.cache;
    struct Case {
        const char* name;
        std::uint8_t byte;
        std::uint32_t scale, generation;
        std::string want;
    };
    const Case cases[] = {
        {"generation 0", 0, 8, 0, "Invalid live vertex index, generation or scale."},
        {"byte past the count", 4, 8, 1, "Invalid live vertex index, generation or scale."},
        {"scale 32", 0, 32, 1, "Invalid live vertex index, generation or scale."},
        {"parent byte, generation 0", 0xFF, 8, 0, "Invalid live vertex generation."},
        {"parent byte of a top-level set", 0xFF, 8, 1, "External vertex -1 needs a parent instance (top-level model)."},
        {"evaluation fails after vertex 0 was computed", 2, 8, 1,
         "External vertex -1 needs a parent instance (top-level model)."},
    };
    for (const auto& c : cases) {
        auto v = set.resolve(c.byte, image_at_scale(c.scale), {0, 0, 0}, c.generation, true);
        ASSERT_FALSE(v.ok()) << c.name;
        EXPECT_EQ(v.error().text, c.want) << c.name;
    }
    EXPECT_EQ(set.object(4, image).error().text, "Invalid live vertex index or scale.");
    EXPECT_EQ(set.object(0, image_at_scale(32)).error().text, "Invalid live vertex index or scale.");
    EXPECT_EQ(set.object(2, image).error().text, "External vertex -1 needs a parent instance (top-level model).");
    EXPECT_EQ(set.cache.entries, before.entries);
    EXPECT_EQ(set.cache.slots, before.slots);

    auto p = set.object(1, image);
    ASSERT_TRUE(p.ok());
    // Vertex 1 mirrors vertex 0 in x. The sign is applied after rounding: transforming -256
    // directly would round down to -256, not -255.
    EXPECT_EQ(*p, (Vec3{-255, 511, 767}));
    EXPECT_EQ(set.cache.entries[0].stamp, 1u) << "a successful call keeps its evaluation";
}

}  // namespace
}  // namespace orv_core::model_instance
