/*
 * Checks the viewer for the two station models, 74 and 75, from loading to display. Creation reads
 * the model records from an asset table, and the version decides whether vertices alone, also
 * commands, or normals too are required. Each model is built up in that order, and a face that
 * names a normal beyond the table is refused once both parts are present. The finished lab holds
 * the selected model, face, view and two angles; turns, steps and selections change them, and the
 * points and normals are computed from them.
 */
#include "orvane/model_lab/model_lab.hpp"

#include "support/flight_view/station_models.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::model_lab {
namespace {

namespace fv = orv_test::flight_view;
using orv_content::AssetKind;
using orv_test::screen::AssetTable;

// Returns an empty text for success, so a case that should have been refused fails as a plain text
// comparison and the error of a good result is never read.
std::string error_of(const orv_core::Result<ModelLab>& r) { return r.ok() ? "" : r.error().text; }

// The lab over the stations of `version`, with a change to the assets first.
orv_core::Result<ModelLab> lab_with(std::uint32_t version, const std::function<void(AssetTable&)>& change) {
    // Each call starts from fresh assets, so the damage done by one case cannot reach the next.
    AssetTable table(fv::lab_assets());
    change(table);
    return ModelLab::create(table, version);
}

// Each case damages one thing in otherwise good assets and names the exact message. The version is
// chosen so that the damaged record is one that gets read.
TEST(ModelLab, Refusals) {
    struct Case {
        std::uint32_t version;
        std::function<void(AssetTable&)> change;
        const char* want;
    };
    // The accessors return references into the table, so an assignment through them changes the
    // stored descriptor in place. Vertices and normals are taken from model 75 and commands from
    // model 74, so both models are covered.
    const auto vertices = [](AssetTable& t) -> AssetKind::ModelVertices& {
        return std::get<AssetKind::ModelVertices>(t.record_of("base:model-vertices/075").asset.value);
    };
    const auto commands = [](AssetTable& t) -> AssetKind::ModelCommands& {
        return std::get<AssetKind::ModelCommands>(t.record_of("base:model-commands/074").asset.value);
    };
    const auto normals = [](AssetTable& t) -> AssetKind::ModelNormals& {
        return std::get<AssetKind::ModelNormals>(t.record_of("base:model-normals/075").asset.value);
    };
    // Per record type the cases separate a record that is absent, a descriptor that does not fit,
    // and a descriptor whose payload is gone. Missing vertices give the v3 message even when
    // version 5 is asked for, since each version needs them.
    const Case cases[] = {
        {3, [](AssetTable& t) { t.remove("base:model-vertices/074"); },
         "Model lab requires cache v3 content (the model records from the game files)."},
        {5, [](AssetTable& t) { t.remove("base:model-vertices/075"); },
         "Model lab requires cache v3 content (the model records from the game files)."},
        {3, [&](AssetTable& t) { vertices(t).index = 74; }, "Invalid model vertex descriptor."},
        {3, [](AssetTable& t) { t.record_of("base:model-vertices/074").asset = AssetKind::ModelCommands{74, 6, 0, 0}; },
         "Invalid model vertex descriptor."},
        {3, [](AssetTable& t) { t.drop_payload("base:model-vertices/074"); }, "Missing model payload."},
        {4, [](AssetTable& t) { t.remove("base:model-commands/075"); },
         "Cache v4 is missing station drawing commands; rebuild the generated cache."},
        {4, [&](AssetTable& t) { commands(t).vertex_count = 8; }, "Command/vertex descriptor mismatch."},
        {4, [&](AssetTable& t) { commands(t).descriptor_offset = 0; }, "Command/vertex descriptor mismatch."},
        {4, [&](AssetTable& t) { commands(t).index = 75; }, "Command/vertex descriptor mismatch."},
        {4, [](AssetTable& t) { t.record_of("base:model-commands/074").asset = AssetKind::ModelVertices{74, 6, 0, 0x14A, 0}; },
         "Command/vertex descriptor mismatch."},
        {4, [](AssetTable& t) { t.drop_payload("base:model-commands/074"); }, "Missing command payload."},
        {5, [](AssetTable& t) { t.remove("base:model-normals/074"); },
         "Cache v5 is missing station normals; rebuild the generated cache."},
        {5, [&](AssetTable& t) { normals(t).vertex_count = 4; }, "Normal/vertex descriptor mismatch."},
        {5, [&](AssetTable& t) { normals(t).descriptor_offset = 1; }, "Normal/vertex descriptor mismatch."},
        {5, [](AssetTable& t) { t.drop_payload("base:model-normals/075"); }, "Missing normal payload."},
        // The normal table's own check: an anchor beyond the vertices.
        {5, [](AssetTable& t) { t.set_payload("base:model-normals/074", orv_test::render::normal_records({{9, 0, 0, 1}})); },
         "Normal pair 1 has an external/out-of-range anchor."},
        // A face whose normal lies beyond the table.
        {5, [](AssetTable& t) { t.set_payload("base:model-commands/074", fv::station_commands(4)); },
         "Face references an out-of-range normal."},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(lab_with(c.version, c.change)), c.want) << c.want;
}

TEST(ModelLab, WhatEachVersionLoads) {
    const auto none = [](AssetTable&) {};
    // Version 3 reads vertices only, even with everything else missing.
    const auto v3 = lab_with(3, [](AssetTable& t) {
        // The whole set of commands and normals goes, for both models. If version 3 looked for any
        // of them, creation would fail.
        for (const char* id : {"base:model-commands/074", "base:model-commands/075", "base:model-normals/074",
                               "base:model-normals/075"})
            t.remove(id);
    });
    ASSERT_TRUE(v3.ok()) << error_of(v3);
    EXPECT_FALSE(v3->models[0].commands);
    EXPECT_FALSE(v3->models[1].normals);
    // Without commands there are no faces to draw, so the lab opens on the points. With commands,
    // as in version 4, it opens on the faces.
    EXPECT_EQ(v3->view, kPoints);

    const auto v4 = lab_with(4, none);
    ASSERT_TRUE(v4.ok());
    EXPECT_EQ(v4->models[1].faces().size(), 3u);
    // The normals are present in the assets here, yet version 4 does not load them.
    EXPECT_FALSE(v4->models[0].normals);
    EXPECT_EQ(v4->view, kFaces);

    const auto v5 = lab_with(5, none);
    ASSERT_TRUE(v5.ok());
    // The models keep a fixed order, 74 at index 0 and 75 at index 1, which are also the numbers
    // that select takes.
    EXPECT_EQ(v5->models[0].model, 74u);
    EXPECT_EQ(v5->models[1].model, 75u);
    EXPECT_EQ(v5->models[1].normals->count, fv::kStationNormals);
    EXPECT_EQ(v5->models[0].radius, 99);

    // A verified cache of the current version holds all three.
    const orv_content::VerifiedCache cache = orv_test::screen::verified_cache(fv::lab_assets());
    // This form takes no version from the caller, and the normals and faces must load all the
    // same.
    const auto full = ModelLab::create(cache);
    ASSERT_TRUE(full.ok()) << error_of(full);
    EXPECT_TRUE(full->models[0].normals);
    EXPECT_EQ(full->models[0].faces().size(), 3u);
}

TEST(ModelLab, StationVerticesRecords) {
    const auto other = StationVertices::create(76, 6, 0, fv::station_vertices());
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().text, "Model lab supports only station vertex programs 74/75.");
    // An evaluation message passes up.
    EXPECT_FALSE(StationVertices::create(74, 5, 0, fv::station_vertices()).ok());

    // Only the origin: the radius stays 1.
    const auto origin = StationVertices::create(74, 2, 0, orv_test::render::vertex_records({{0, 0, 0, 0}}));
    // The largest distance from the origin would be 0 here. The floor of 1 keeps the later
    // division by the radius defined.
    ASSERT_TRUE(origin.ok());
    EXPECT_EQ(origin->radius, 1);

    // The face check runs in either order of adding commands and normals.
    const auto base = StationVertices::create(75, 6, 0, fv::station_vertices());
    ASSERT_TRUE(base.ok());
    // Adding a part returns a new value and leaves base untouched, so the same base can serve both
    // orders below.
    const auto with_normals = base->with_normals(fv::station_normals(), fv::kStationNormals);
    ASSERT_TRUE(with_normals.ok());
    const auto bad = with_normals->with_commands(fv::station_commands(4));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text, "Face references an out-of-range normal.");
    const auto commands_first = base->with_commands(fv::station_commands(4));
    // Commands alone are accepted with any normal number, because there is no table yet to compare
    // with. The check falls to whichever part is added second.
    ASSERT_TRUE(commands_first.ok());
    EXPECT_EQ(commands_first->with_normals(fv::station_normals(), fv::kStationNormals).error().text,
              "Face references an out-of-range normal.");
    // Two records, counted as 6 normals, reach far enough for a face that names number 4, so the
    // same commands now pass.
    EXPECT_TRUE(commands_first->with_normals(orv_test::render::normal_records({{0, 0, 0, 1}, {1, 1, 0, 0}}), 6).ok());
}

ModelLab full_lab() {
    auto lab = lab_with(5, [](AssetTable&) {});
    // An ASSERT would return without a value, which this function cannot do, so the check is an
    // EXPECT.
    EXPECT_TRUE(lab.ok());
    return std::move(*lab);
}

TEST(ModelLab, TurnsSelectionsFacesAndViews) {
    ModelLab lab = full_lab();
    EXPECT_EQ(lab.yaw, 5);
    EXPECT_EQ(lab.pitch, -3);
    // A full circle has 72 steps of 5 degrees. Even a turn by nothing brings the angles into
    // range: -3 + 72 = 69.
    ASSERT_TRUE(lab.turn(0, 0).ok());
    EXPECT_EQ(lab.pitch, 69);  // brought into 0..71 by the turn
    lab.yaw = 0;
    // Below 0 the yaw wraps to 71, and the pitch goes on from 69 to 70.
    ASSERT_TRUE(lab.turn(-1, 1).ok());
    EXPECT_EQ(lab.yaw, 71);
    EXPECT_EQ(lab.pitch, 70);
    EXPECT_EQ(lab.turn(2, 0).error().text, "Model lab turn must be in -1..1.");
    EXPECT_EQ(lab.turn(0, -2).error().text, "Model lab turn must be in -1..1.");

    // Faces round the list.
    ASSERT_TRUE(lab.step_face(-1).ok());
    EXPECT_EQ(lab.face, 2u);
    ASSERT_TRUE(lab.step_face(1).ok());
    EXPECT_EQ(lab.face, 0u);
    EXPECT_EQ(lab.step_face(2).error().text, "Face step must be in -1..1.");

    // Views: with normals 1 -> 2 -> 0 -> 3 -> 1.
    EXPECT_EQ(lab.view, kFaces);
    const std::uint8_t order[] = {kSingleFace, kPoints, kNormalFaces, kFaces};
    for (const std::uint8_t want : order) {
        lab.cycle_view();
        EXPECT_EQ(lab.view, want);
    }

    // Selection: face back to 0; the normal view stays only while the model has normals.
    lab.view = kNormalFaces;
    lab.face = 2;
    // The face goes back to 0 because the new model may have fewer faces than the old one.
    ASSERT_TRUE(lab.select(1).ok());
    EXPECT_EQ(lab.face, 0u);
    EXPECT_EQ(lab.view, kNormalFaces);
    // Taken from the model that is not selected at the moment, so nothing changes until the
    // selection below meets it.
    lab.models[0].normals.reset();
    ASSERT_TRUE(lab.select(0).ok());
    EXPECT_EQ(lab.view, kFaces);
    // From all faces the cycle goes to the single face and then to the points.
    lab.cycle_view();
    lab.cycle_view();
    EXPECT_EQ(lab.view, kPoints);
    lab.cycle_view();
    EXPECT_EQ(lab.view, kFaces);  // without normals the points go to all faces
    // Without commands the selected model has no faces, so the single face view must give way to
    // the points.
    lab.models[1].commands.reset();
    lab.view = kSingleFace;
    ASSERT_TRUE(lab.select(1).ok());
    EXPECT_EQ(lab.view, kPoints);
    lab.cycle_view();  // no faces: nothing
    EXPECT_EQ(lab.view, kPoints);
    // With an empty face list a step succeeds and leaves the face at 0, which keeps the wrap from
    // dividing by zero.
    ASSERT_TRUE(lab.step_face(1).ok());
    EXPECT_EQ(lab.face, 0u);
    EXPECT_EQ(lab.select(2).error().text, "Invalid model lab selection.");
    EXPECT_EQ(lab.select(-1).error().text, "Invalid model lab selection.");
}

TEST(ModelLab, Points) {
    ModelLab lab = full_lab();
    struct Case {
        std::int32_t yaw, pitch;
        std::vector<LabPoint> want;
    };
    // The picture is centred on x 160 and y 74. In the first case x reaches 52 to each side, 108
    // and 212, and the raised points lie 17 higher at y 57. The vertices come in pairs mirrored in
    // x, so a quarter turn of 18 steps brings both of a pair to x 160.
    const Case cases[] = {
        {0, 0, {{212, 74, false}, {108, 74, false}, {160, 57, false}, {160, 57, false}, {108, 74, true}, {212, 74, true}}},
        // A quarter turn: x is seen end on.
        {18, 0, {{160, 74, false}, {160, 74, false}, {160, 57, false}, {160, 57, false}, {160, 74, true}, {160, 74, true}}},
        // Looking down a quarter turn: the up axis is seen end on.
        {0, 18, {{212, 74, false}, {108, 74, false}, {160, 74, false}, {160, 74, false}, {108, 74, true}, {212, 74, true}}},
    };
    for (const Case& c : cases) {
        lab.yaw = c.yaw;
        lab.pitch = c.pitch;
        const auto points = lab.points();
        ASSERT_TRUE(points.ok());
        EXPECT_EQ(*points, c.want) << c.yaw << "," << c.pitch;
    }
    // A program of only the origin divides by the stored radius 1.
    const auto origin = StationVertices::create(74, 2, 0, orv_test::render::vertex_records({{0, 0, 0, 0}}));
    // Builds a lab straight from models, without assets; the same model fills both places.
    ModelLab lone = ModelLab::from_models(*origin, *origin);
    // One record makes a vertex and its mirror image, and at the origin both land on the centre of
    // the picture.
    EXPECT_EQ(*lone.points(), (std::vector<LabPoint>{{160, 74, false}, {160, 74, false}}));
}

TEST(ModelLab, NormalsFaceTheViewer) {
    ModelLab lab = full_lab();
    lab.yaw = 0;
    lab.pitch = 0;
    // Seen from -z the pair along +z faces away; the two implicit normals always face.
    EXPECT_EQ(*lab.normals(), (std::optional<std::vector<bool>>{{false, false, true, true}}));
    // 36 of 72 steps is half a turn, after which the pair points at the viewer and its entries
    // become false.
    lab.yaw = 36;
    EXPECT_EQ(*lab.normals(), (std::optional<std::vector<bool>>{{false, false, false, false}}));
    // Without a normal table the call still succeeds and returns an empty optional, which a caller
    // can tell apart from an error.
    lab.models[0].normals.reset();
    EXPECT_EQ(*lab.normals(), std::nullopt);
}

}  // namespace
}  // namespace orvane::model_lab
