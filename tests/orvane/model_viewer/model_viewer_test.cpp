// The model front's construction from the cache and its table services.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/render/model_math.hpp"
#include "support/model_viewer/front_assets.hpp"
#include "support/render/payloads.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::model_viewer {
namespace {

namespace fx = orv_test::model_viewer;
using orv_test::screen::AssetTable;
using Bytes = std::vector<std::uint8_t>;

fx::TestModel model(std::uint32_t index) { return fx::triangle_model(index, 0x0F00, {{{0, 10}, {10, 0}, {-10, 0}}}); }

// Gives the refusal text, or "made" when creation succeeds, so a wrongly accepted table fails the
// comparison with a readable word.
std::string refusal(const AssetTable& table) {
    auto viewer = ModelViewer::create(table);
    return viewer ? "made" : viewer.error().text;
}

TEST(ModelViewerCreate, Refusals) {
    const std::string sine_text = orv_core::model_math::SineTable::from_bytes(Bytes(10)).error().text;

    AssetTable no_sine(fx::front_assets({model(3)}));
    no_sine.remove("base:math/sine");
    EXPECT_EQ(refusal(no_sine), "The model viewer needs cache v6 or later (sine table).");

    AssetTable bad_sine(fx::front_assets({model(3)}));
    bad_sine.set_payload("base:math/sine", Bytes(10));
    EXPECT_EQ(refusal(bad_sine), sine_text);

    // A sound model beside it does not help; the commands record stays, its payload not.
    AssetTable no_program(fx::front_assets({model(2), model(3)}));
    no_program.drop_payload("base:model-commands/003");
    EXPECT_EQ(refusal(no_program), "Missing command payload.");

    EXPECT_EQ(refusal(AssetTable({fx::sine_asset()})), "The game content holds no models.");

    // Without a companion the model is skipped silently, even with its program gone.
    AssetTable no_companion(fx::front_assets({model(3)}));
    no_companion.remove("base:model-normals/003");
    no_companion.drop_payload("base:model-commands/003");
    EXPECT_EQ(refusal(no_companion), "The game content holds no models.");
}

// A companion that is absent, has no payload or is of the wrong kind drops its model without
// failing the creation. `table` breaks each of its three models in a different way, so none is
// left; `kept` breaks only model 12, so 20, 30 and 40 remain.
TEST(ModelViewerCreate, ModelsNeedBothCompanionsOfTheirKinds) {
    auto assets = fx::front_assets({model(12), model(20), model(30)});
    AssetTable table(assets);
    table.remove("base:model-normals/012");                   // no normals entry: no model 12
    table.drop_payload("base:model-vertices/020");            // a record without payload
    // The id still says normals while the kind says vertices, so finding the id is not enough.
    table.record_of("base:model-normals/030").asset = orv_content::AssetKind::ModelVertices{30, 6, 0, 0, 0};
    AssetTable kept(fx::front_assets({model(12), model(20), model(30), model(40)}));
    kept.remove("base:model-normals/012");

    auto viewer = ModelViewer::create(kept);
    ASSERT_TRUE(viewer.ok()) << viewer.error().text;
    std::vector<std::uint32_t> indices;
    for (const auto& m : viewer->models) indices.push_back(m.index);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{20, 30, 40}));
    EXPECT_EQ(refusal(table), "The game content holds no models.");
}

TEST(ModelViewerCreate, SortsByIndexKeepingManifestOrderOfEqualIndices) {
    const auto first = model(7);
    const auto second = fx::triangle_model(7, 0x00F0, {{{0, 10}, {10, 0}, {-10, 0}}});
    // The manifest order is 9, 7, 7. Sorting moves 9 to the end and must be stable, since `find`
    // returns the first model with the index and callers would otherwise get the other program.
    auto assets = fx::front_assets({model(9), first});
    // A second command program of model 7 under another id, after the first in the manifest.
    orv_content::Asset again = fx::model_assets(second)[0];
    again.id = "base:model-commands/007b";
    assets.push_back(again);
    AssetTable table(assets);
    const auto viewer = ModelViewer::create(table);
    ASSERT_TRUE(viewer.ok()) << viewer.error().text;
    ASSERT_EQ(viewer->models.size(), 3u);
    EXPECT_EQ(viewer->models[0].index, 7u);
    EXPECT_EQ(viewer->models[1].index, 7u);
    EXPECT_EQ(viewer->models[2].index, 9u);
    // Both take the companions of model 7; the first in the manifest is found.
    EXPECT_EQ(viewer->models[0].commands, first.program);
    EXPECT_EQ(viewer->models[1].commands, second.program);
    EXPECT_EQ(viewer->find(7), &viewer->models[0]);
    EXPECT_EQ(viewer->find(8), nullptr);
}

TEST(ModelViewerCreate, InitialValues) {
    const ModelViewer v = fx::viewer_of(fx::front_assets({model(1)}));
    EXPECT_EQ(v.yaw, 30);
    EXPECT_EQ(v.pitch, -20);
    EXPECT_EQ(v.zoom_step, 0);
    EXPECT_EQ(v.clock, 0x80000000u);
    EXPECT_EQ(v.random_now, 0x456789AB12345678u);
    EXPECT_EQ(v.random_next, 0x456789AB12345678u);
    EXPECT_EQ(v.surface_word, 1u);
    EXPECT_EQ(v.registration, 0u);
    EXPECT_EQ(v.lighting.direction, (orv_core::model_math::Vec3{13107, -16384, 24576}));
    EXPECT_EQ(v.lighting.shades[0], (orv_core::model_lighting::Rgb{7, 7, 7}));
    EXPECT_EQ(v.default_shades[7], (orv_core::model_lighting::Rgb{0, 0, 0}));
    // With no optional asset supplied each table stays unset, and the functions that need one
    // answer with an empty value or an error.
    EXPECT_FALSE(v.terrain || v.galaxy || v.char_widths || v.dot_tables || v.object_dots || v.star_tables);
    EXPECT_TRUE(v.descriptors.empty() && v.ship_stats.empty() && v.model_names.empty() && v.record_scales.empty());
}

TEST(ModelViewerCreate, OptionalTablesKeptOnlyWhenValid) {
    struct Case {
        const char* what;
        std::vector<orv_content::Asset> extra;
        bool widths, lighting;
    };
    const Bytes shades = orv_test::render::shade_table_bytes();
    // Widths need exactly 256 entries: one short and one over are both refused. The lighting
    // tables differ only in the direction's z: 32767 alone gives a vector of full length, 100 does
    // not.
    const Case kCases[] = {
        {"255 widths", {fx::char_widths_asset(Bytes(255, 4))}, false, false},
        {"257 widths", {fx::char_widths_asset(Bytes(257, 4))}, false, false},
        {"256 widths", {fx::char_widths_asset(Bytes(256, 4))}, true, false},
        {"valid lighting", {fx::lighting_asset(orv_test::render::default_lighting_bytes(0, 0, 32767, shades))}, false,
         true},
        {"lighting not normalised", {fx::lighting_asset(orv_test::render::default_lighting_bytes(0, 0, 100, shades))},
         false, false},
    };
    for (const Case& c : kCases) {
        auto assets = fx::front_assets({model(1)});
        assets.insert(assets.end(), c.extra.begin(), c.extra.end());
        const ModelViewer v = fx::viewer_of(assets);
        EXPECT_EQ(v.char_widths.has_value(), c.widths) << c.what;
        // The default direction has z 24576, so 32767 can only come from the asset. Direction and
        // default shades are taken together or not at all.
        EXPECT_EQ(v.lighting.direction.z == 32767, c.lighting) << c.what;
        EXPECT_EQ(v.default_shades[0] == (orv_core::model_lighting::Rgb{0, 1, 2}), c.lighting) << c.what;
    }
}

TEST(ModelViewerCreate, ModelNamesSplitAtZeroBytes) {
    struct Case {
        Bytes payload;
        std::vector<Bytes> want;
    };
    // A zero ends a name, so a zero at the very end adds no further empty one. The last name may
    // lack its zero, and a lone zero is one empty name.
    const Case kCases[] = {
        {{'A', 0, 'B', 0}, {{'A'}, {'B'}}},
        {{'A', 0, 'B'}, {{'A'}, {'B'}}},
        {{0}, {{}}},
    };
    for (const Case& c : kCases) {
        auto assets = fx::front_assets({model(1)});
        assets.push_back(fx::names_asset(c.payload));
        EXPECT_EQ(fx::viewer_of(assets).model_names, c.want);
    }
}

TEST(ModelViewerCreate, RecordScalesDescriptorsAndStatistics) {
    orv_test::world::ModelTables tables;
    // The second word is a signed exponent of two: 3 gives 8.0, 0xFFFFFFFE is -2 and gives 0.25,
    // and the untouched records hold 0 and give 1.0.
    tables.model(0, {0, 3, 0, 0, 0, 0, 0, 0}).model(1, {0, 0xFFFFFFFE, 0, 0, 0, 0, 0, 0});
    // The thrust word 0xFF00 is read as signed 16 bits: 65280 - 65536 = -256.
    tables.stats(5, {100, 0xFF00, 4, 50, 10, 0, false});
    auto records = tables.records();
    records.resize(records.size() + 19);  // a short tail is ignored
    auto assets = fx::front_assets({model(1)});
    assets.push_back(fx::records_asset(records));
    assets.push_back(fx::stats_asset(tables.stats_blocks()));
    assets.push_back(fx::descriptors_asset({{2, {-3, 40}}}));
    const ModelViewer v = fx::viewer_of(assets);
    ASSERT_EQ(v.record_scales.size(), 466u);
    EXPECT_EQ(v.record_scales[0], 8.0);
    EXPECT_EQ(v.record_scales[1], 0.25);
    EXPECT_EQ(v.record_scales[2], 1.0);
    // Only model 2 was given a descriptor, yet the table spans all 466 models; the others are
    // filler entries, not absent ones. Statistics differ: a block of zeros becomes an empty value.
    ASSERT_EQ(v.descriptors.size(), 466u);
    EXPECT_EQ(v.descriptors[2], (Descriptor{-3, 40}));
    ASSERT_EQ(v.ship_stats.size(), 466u);
    EXPECT_FALSE(v.ship_stats[4].has_value());  // all zero
    ASSERT_TRUE(v.ship_stats[5].has_value());
    EXPECT_EQ(v.ship_stats[5]->gun_mountings, 4u);
    EXPECT_EQ(v.ship_stats[5]->reverse_thrust(), -256);
}

TEST(ModelViewerCreate, GlyphSets) {
    const Bytes program = {0, 0, 0, 0};
    struct Case {
        const char* what;
        orv_content::Asset asset;
        bool kept;
    };
    auto wrong_kind = fx::glyph_asset(1, {0}, program, 6, 0, std::nullopt);
    wrong_kind.kind = orv_content::AssetKind::ModelNames{1, 0};
    auto zero_count = fx::glyph_asset(1, {0}, program, 6, 0, std::nullopt);
    std::get<orv_content::AssetKind::GlyphPrograms>(zero_count.kind.value).count = 0;
    // A sound set comes back split into its starts and its programs. With nothing behind the
    // starts, with another kind or with a count of 0 the set is left out, and the viewer is still
    // made.
    const Case kCases[] = {
        {"sound", fx::glyph_asset(1, {0, 2}, program, 6, 2, 4u), true},
        {"only starts", fx::glyph_asset(1, {0, 2}, {}, 6, 2, 4u), false},
        {"wrong kind", wrong_kind, false},
        {"count 0", zero_count, false},
    };
    for (const Case& c : kCases) {
        auto assets = fx::front_assets({model(1)});
        assets.push_back(c.asset);
        const ModelViewer v = fx::viewer_of(assets);
        // Sets sit at their own number, so set 1 leaves entry 0 empty. The `continue` below guards
        // the reads of a set that was refused.
        EXPECT_FALSE(v.glyph_sets[0].has_value()) << c.what;
        ASSERT_EQ(v.glyph_sets[1].has_value(), c.kept) << c.what;
        if (!c.kept) continue;
        EXPECT_EQ(v.glyph_sets[1]->starts, (std::vector<std::uint32_t>{0, 2}));
        EXPECT_EQ(v.glyph_sets[1]->programs, program);
        EXPECT_EQ(v.glyph_sets[1]->newline_vertex, 4u);
        EXPECT_EQ(v.glyph_sets[1]->vertex_count, 6u);
        EXPECT_EQ(v.glyph_sets[1]->scale, 2u);
    }
}

TEST(ViewerModel, RadiusAndDeepestFromTheEvaluatedVertices) {
    // Literal records at scale 0 under the identity frame: a positive coordinate loses one
    // unit in the 1.31 product, a negative one keeps its value.
    const Bytes vertices = orv_test::render::vertex_records({{0, 4, 0, 0}, {0, 0, -6, 9}});
    // Two records make four vertices. They evaluate to (3, 0, 0) and (0, -6, 8), with lengths 3
    // and 10, so the radius is 10 and the deepest z is 8.
    const ViewerModel m = ViewerModel::create(5, 4, 0, vertices, {}, {}, 2);
    ASSERT_TRUE(m.radius.ok());
    EXPECT_DOUBLE_EQ(*m.radius, std::sqrt(36.0 + 64.0));
    EXPECT_EQ(m.deepest, 8.0);

    const ViewerModel flat = ViewerModel::create(5, 2, 0, orv_test::render::vertex_records({{0, 0, 0, 0}}), {}, {}, 2);
    ASSERT_TRUE(flat.radius.ok());
    EXPECT_EQ(*flat.radius, 0.0);
    EXPECT_EQ(flat.deepest, 0.0);

    // Five bytes cannot hold the vertices, yet the model is still made: the radius keeps the error
    // and the deepest value is empty. `with_scale` gives a copy with the new scale and works on
    // such a model too.
    const ViewerModel broken = ViewerModel::create(5, 4, 0, Bytes(5), {}, {}, 2);
    EXPECT_FALSE(broken.radius.ok());
    EXPECT_FALSE(broken.deepest.has_value());
    EXPECT_EQ(broken.with_scale(9).scale, 9u);
    EXPECT_EQ(broken.with_scale(9).index, 5u);
}

TEST(ModelViewerTables, SystemStringsAndNames) {
    auto assets = fx::front_assets({model(1)});
    const ModelViewer without = fx::viewer_of(assets);
    EXPECT_FALSE(without.system_string(1).has_value());
    EXPECT_FALSE(without.system_name(0x1AA51717).has_value());

    assets.push_back(fx::galaxy_assets_tables(orv_test::world::GalaxyBlob().bytes()));
    assets.push_back(fx::system_strings_asset(orv_test::world::system_strings()));
    const ModelViewer v = fx::viewer_of(assets);
    // Numbers count from 1 and bit 0x200 is ignored: 0x20B leaves 11, the eleventh string, "S10".
    // 0x200 leaves 0, which names nothing.
    EXPECT_FALSE(v.system_string(0x200).has_value());
    EXPECT_EQ(v.system_string(1), "S0");
    EXPECT_EQ(v.system_string(0x20B), "S10");
    EXPECT_EQ(v.system_name(0x1AA51717), "Gateway");

    // Both tables are checked at every call.
    auto broken = assets;
    // The strings asset was added last, so `back` replaces it. A bad strings table also stops
    // `system_name`, which needs it beside the galaxy data; the viewer itself is still made.
    broken.back() = fx::system_strings_asset(Bytes{'A', 0});
    EXPECT_FALSE(fx::viewer_of(broken).system_string(1).has_value());
    EXPECT_FALSE(fx::viewer_of(broken).system_name(0x1AA51717).has_value());
}

TEST(ModelViewerTables, RadiusCameraMinimumAndDistanceExponent) {
    auto low = model(2);
    auto high = model(3);
    high.scale = 31;
    auto assets = fx::front_assets({low, high, model(500)});
    assets.push_back(fx::descriptors_asset({{2, {-4, 5}}, {3, {7, 3}}}));
    const ModelViewer v = fx::viewer_of(assets);
    EXPECT_EQ(v.model_radius(2), 5u);
    EXPECT_EQ(v.camera_minimum(2), 5u << 8);
    EXPECT_EQ(v.model_distance_exponent(2), 6);
    // The radius is the descriptor's second value shifted left by the scale, in 32 bits: 3 << 31
    // keeps only 0x80000000. The camera minimum shifts by 8 more.
    EXPECT_EQ(v.model_radius(3), 0x80000000u);
    EXPECT_EQ(v.camera_minimum(3), 3u << 7);  // 31 + 8 wraps to a shift of 7
    // Both expected exponents equal the first descriptor value plus the scale plus 10: -4 + 0 + 10
    // = 6 and 7 + 31 + 10 = 48.
    EXPECT_EQ(v.model_distance_exponent(3), 48);
    // Model 500 exists but the descriptor table ends at 465; model 4 has a table entry but no
    // model. Either gap gives an empty value.
    EXPECT_FALSE(v.model_radius(500).has_value());  // beyond the descriptor table
    EXPECT_FALSE(v.camera_minimum(4).has_value());  // no such model
    EXPECT_FALSE(v.model_distance_exponent(500).has_value());
}

TEST(ModelViewerTables, ObjectDescriptor) {
    Bytes dots = orv_test::render::object_dot_bytes_valid(4);  // record m filled with byte m
    auto assets = fx::front_assets({model(0), model(2), model(3), model(4)});
    assets.push_back(fx::object_dots_asset(dots, 4));
    assets.push_back(fx::descriptors_asset({{2, {9, 11}}}));
    const ModelViewer v = fx::viewer_of(assets);
    // The last two values come from dot record 2, whose bytes are all 2, and the pair from the
    // descriptor table. An answer needs the model itself, a dot record for it and a first byte
    // other than 0.
    EXPECT_EQ(v.object_descriptor(2), (ObjectDescriptor{0, {9, 11}, 2, 2}));
    EXPECT_FALSE(v.object_descriptor(0).has_value());  // its first byte is 0
    EXPECT_FALSE(v.object_descriptor(1).has_value());  // no model 1
    EXPECT_FALSE(v.object_descriptor(4).has_value());  // beyond the dot records
    const ModelViewer no_dots = fx::viewer_of(fx::front_assets({model(2)}));
    EXPECT_FALSE(no_dots.object_descriptor(2).has_value());
}

TEST(ModelViewerTables, ObjectDotFrame) {
    auto assets = fx::front_assets({model(1)});
    const DotEntry entry{1, 0, {15, 0, 0}, true};
    const ModelViewer bare = fx::viewer_of(assets);
    EXPECT_EQ(bare.object_dot_frame(entry, 0, 1, 1).error().text, "The cache has no object dot tables.");

    assets.push_back(fx::object_dots_asset(orv_test::render::object_dot_bytes_valid(2), 2));
    const ModelViewer v = fx::viewer_of(assets);
    // Size 10 and more is a plain disc: here 20 x 256 / 256.
    const std::uint32_t centre = (50u << 16) | 100u;
    const auto frame = v.object_dot_frame(entry, static_cast<std::int32_t>(centre), 20, 256);
    // There are three outcomes: an error, success without a frame when nothing is visible, and
    // success with a frame.
    ASSERT_TRUE(frame.ok()) << frame.error().text;
    ASSERT_TRUE(frame->has_value());
    const Frame& f = **frame;
    ASSERT_FALSE(f.shapes.empty());
    EXPECT_EQ(f.keys, std::vector<std::uint32_t>(f.shapes.size(), 0xFFFFFFFF));
    for (const Shape& s : f.shapes) {
        const auto& runs = std::get<Shape::Runs>(s.value);
        EXPECT_EQ(runs.runs.size(), 1u);
        EXPECT_EQ(runs.colour, (Rgb{240, 0, 0}));
    }
    EXPECT_FALSE(f.error || f.missing || f.texts || f.random);

    const std::uint32_t outside = (50u << 16) | 2000u;
    const auto hidden = v.object_dot_frame(entry, static_cast<std::int32_t>(outside), 20, 256);
    ASSERT_TRUE(hidden.ok());
    EXPECT_FALSE(hidden->has_value());
    // Here the size is 0x800000 and the depth -1, so size x 256 reaches 0x80000000. The quotient
    // cannot be formed, and the call returns an error.
    EXPECT_EQ(v.object_dot_frame(entry, 0, 0x800000, -1).error().text,
              "F1666 division overflows (the original faults).");
}

TEST(ModelViewerPalette, RegistrationAndRebuild) {
    // One byte for each of the 4096 twelve-bit colours; 0 means the colour has no fixed palette
    // entry.
    Bytes fixed(4096, 0);
    fixed[0x0F00] = 5;  // in the fixed palette: never registered
    auto assets = fx::front_assets({model(1)});
    const ModelViewer without = fx::viewer_of(assets);
    EXPECT_FALSE(without.palette_rgb(0x0F00).has_value());

    assets.push_back(fx::fixed_map_asset(fixed));
    assets.push_back(fx::low_palette_asset(orv_test::screen::palette_bytes()));
    ModelViewer v = fx::viewer_of(assets);
    v.always_colour = 0x1123;
    v.background = Rgb{1, 2, 3};
    v.begin_registration();
    // The state goes from 0 to 1 while registering and to 2 when finished. A colour outside the
    // fixed palette has no value until the finishing step builds the palette.
    EXPECT_EQ(v.registration, 1u);
    EXPECT_FALSE(v.background.has_value());
    EXPECT_FALSE(v.palette_rgb(0x123).has_value());  // neither fixed nor built
    v.finish_registration();
    EXPECT_EQ(v.registration, 2u);
    EXPECT_EQ(v.palette_generation, 1u);
    // The always colour (low 12 bits) got a slot of its own; the fixed colour keeps its entry.
    const auto built = v.palette_rgb(0x123);
    ASSERT_TRUE(built.has_value());
    // Each digit n of 0x123 gives 4n + 1: 5, 9 and 13. The result is four times that: 20, 36 and
    // 52.
    EXPECT_EQ(*built, (Rgb{20, 36, 52}));  // its box's colour (5, 9, 13)
    EXPECT_EQ(v.palette_rgb(0x0F00), v.textures.rgb(0x0F00));

    v.registration = 0;
    // Rebuilding outside a registration leaves the state at 0 but raises the generation, which
    // therefore counts builds, not registrations.
    v.prepare_palette();
    EXPECT_EQ(v.registration, 0u);
    EXPECT_EQ(v.palette_generation, 2u);
}

}  // namespace
}  // namespace orvane::model_viewer
