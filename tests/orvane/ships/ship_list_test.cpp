/*
 * Builds small model tables in memory and checks which names, list entries and ship specs come out
 * of them. hull fills a record and a statistics block, cache_of packs the tables with a name text
 * into a cache, and prepared and front_of make the viewer that ShipList also consults. To be
 * listed, a model needs a usable name from the cache and a viewer model without an error. The name
 * and spec tests work from the cache alone.
 */
#include "orvane/ships/ship_list.hpp"

#include "orvane/model_viewer/model_viewer.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/render/payloads.hpp"
#include "support/world/model_tables.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace orvane::ships {
namespace {

using orv_test::world::ModelTables;

// Copies by iterator range, so the zero bytes inside the text are kept.
std::vector<std::uint8_t> names_of(std::string_view text) { return {text.begin(), text.end()}; }

// Names 0..7, zero-separated: a name may be blank, start with a digit or a mark, or be
// "Unknown" alone or at the start of a longer name.
constexpr std::string_view kNames{"Tarnwing\0Unknown\0Unknown Raider\0  \0" "9Lives\0-Dash\0\xC3\x89" "clair\0 Plover \0",
                                  64};

// A model with a record and a statistics block whose name number is `name`.
void hull(ModelTables& t, std::uint32_t model, std::uint32_t name, std::uint8_t has_stats = 1) {
    // The block below is written even when `has_stats` is 0, so tests that pass 0 show that the
    // flag in the record decides, not the presence of a block.
    t.model(model, {.scale_a = 8, .scale_b = 0, .flags = 0, .surface = 0, .radius_a = 40, .radius_b = 30,
                    .has_stats = has_stats, .extent_high = 0});
    t.stats(model, {.s0 = 100, .s2 = 0, .byte4 = 0, .s6 = 0, .capacity = 0, .drive = 0, .includes_drive = false});
    // The name number is a two-byte word at offset 14 of the block.
    t.stat(model, 14, name, 2);
}

orv_test::navigation::Payloads cache_of(const ModelTables& t, std::string_view names = kNames) {
    orv_test::navigation::Payloads cache;
    cache.set("base:model/records", t.records());
    cache.set("base:ship/stats", t.stats_blocks());
    cache.set("base:text/model-names", names_of(names));
    return cache;
}

model_viewer::ViewerModel prepared(std::uint32_t model, bool ok = true) {
    // With `ok` false the vertex data is five zero bytes instead of a built record, which gives
    // the list test its hull with an evaluation error.
    return ok ? model_viewer::ViewerModel::create(model, 2, 0, orv_test::render::vertex_records({{0, 0, 0, 0}}), {}, {}, 2)
              : model_viewer::ViewerModel::create(model, 4, 0, std::vector<std::uint8_t>(5), {}, {}, 2);
}

model_viewer::ModelViewer front_of(std::vector<model_viewer::ViewerModel> models) {
    return std::move(*model_viewer::ModelViewer::from_models(std::move(models), {}));
}

TEST(NameAt, NumbersSelectTrimmedNames) {
    const auto names = names_of(kNames);
    EXPECT_EQ(name_at(names, 0), "Tarnwing");
    EXPECT_EQ(name_at(names, 0x4000), "Tarnwing");  // bits above the low 14 are ignored
    // The text stops at the space after Plover, so the last name is closed by the end of the data
    // and not by a zero. The spaces on both sides are trimmed.
    EXPECT_EQ(name_at(names, 7), "Plover");
    EXPECT_EQ(name_at(names, 3), std::nullopt);    // blank
    EXPECT_EQ(name_at(names, 8), std::nullopt);    // nothing after the last name
    EXPECT_EQ(name_at(names, 9), std::nullopt);
    // The byte 0xFF cannot occur in UTF-8, so it comes out as the replacement character U+FFFD,
    // which is EF BF BD.
    EXPECT_EQ(name_at(names_of("\xFFwing"), 0), "\xEF\xBF\xBDwing");
}

TEST(ShipList, OnlyNamedPreparedHulls) {
    ModelTables t;
    struct Case {
        std::uint32_t model;
        std::uint32_t name;
    };
    // 14 Tarnwing, 15 Unknown, 16 Unknown Raider, 17 blank, 18 9Lives, 19 -Dash, 20 Éclair,
    // 21 Tarnwing by a high name number, 23 with an evaluation error, 24 not prepared, 72
    // beyond the hulls.
    for (const auto& c : {Case{14, 0}, Case{15, 1}, Case{16, 2}, Case{17, 3}, Case{18, 4}, Case{19, 5}, Case{20, 6},
                          Case{21, 0xC000}, Case{23, 7}, Case{24, 7}, Case{72, 7}})
        hull(t, c.model, c.name);
    hull(t, 22, 7, 0);  // no statistics
    const auto cache = cache_of(t);
    std::vector<model_viewer::ViewerModel> models;
    // 22 and 72 get viewer models too, so they are left off the list for lack of statistics and
    // for their number, not for want of preparation. 24 has tables but no viewer model.
    for (std::uint32_t m : {14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 72u}) models.push_back(prepared(m));
    models.push_back(prepared(23, false));
    const auto front = front_of(std::move(models));

    const ShipList list = ShipList::from_cache(cache, front);
    // 15 is dropped for being exactly "Unknown", while 16 merely starts with it. 18 and 19 are
    // dropped for their first character; 20 starts with a two-byte UTF-8 letter and stays. 21 has
    // name number 0xC000, whose low 14 bits are 0, so two entries share a name and the model
    // number tells them apart.
    const std::vector<std::pair<std::uint32_t, std::string>> want = {
        {14, "Tarnwing"}, {16, "Unknown Raider"}, {20, "\xC3\x89" "clair"}, {21, "Tarnwing"}};
    EXPECT_EQ(list.entries(), want);
    EXPECT_EQ(list.name(16), "Unknown Raider");
    EXPECT_EQ(list.name(15), std::nullopt);

    // Steps count positions in the list and wrap at both ends. 16 is at position 1 of 4, so +5
    // gives (1 + 5) mod 4 = 2, which is model 20.
    EXPECT_EQ(list.step(21, +1), 14u);
    EXPECT_EQ(list.step(14, -1), 21u);
    EXPECT_EQ(list.step(16, +5), 20u);
    EXPECT_EQ(list.step(15, -3), 14u);  // not listed: the first, whatever the offset

    // A missing name text gives an empty list rather than an error, and an empty list has no model
    // to step to.
    orv_test::navigation::Payloads no_names = cache_of(t);
    no_names.remove("base:text/model-names");
    EXPECT_TRUE(ShipList::from_cache(no_names, front).entries().empty());
    EXPECT_EQ(ShipList().step(14, 1), std::nullopt);
}

TEST(ModelName, ModelsWithStatisticsOnly) {
    ModelTables t;
    hull(t, 30, 7);
    // 31 has the same name number as 30 and differs just in `has_stats`, so that flag alone costs
    // it the name.
    hull(t, 31, 7, 0);
    const auto cache = cache_of(t);
    EXPECT_EQ(model_name(cache, 30), "Plover");
    EXPECT_EQ(model_name(cache, 31), std::nullopt);
    EXPECT_EQ(model_name(cache, 5000), std::nullopt);
}

TEST(NpcSpec, EveryFieldFromRecordAndBlock) {
    ModelTables t;
    // The upper four bits of `flags` become the class bits: 0x5F gives 5 here, and 0x20 gives 2 in
    // the object test.
    t.model(30, {.scale_a = 8, .scale_b = 0, .flags = 0x5F, .surface = 1, .radius_a = 40, .radius_b = 30,
                 .has_stats = 1, .extent_high = 0});
    // Negative words are stored in two's complement, so the reader has to take s2 and the capacity
    // as signed; 0xFE in byte4 likewise reads as -2.
    t.stats(30, {.s0 = 900, .s2 = static_cast<std::uint16_t>(-300), .byte4 = 0xFE, .s6 = 120,
                 .capacity = static_cast<std::uint16_t>(-10), .drive = 5, .includes_drive = true});
    t.stat(30, 12, 777, 2);    // view distance
    t.stat(30, 14, 7, 2);      // name number
    t.stat(30, 18, 6, 2);      // missile pylons
    t.stat(30, 22, 0x123, 2);  // combat points
    const auto spec = npc_spec(cache_of(t), 30);
    ASSERT_TRUE(spec);
    // Fields left unset here keep their defaults, and the specs are compared as a whole.
    orv_core::ships::ShipSpec want;
    want.name = "Plover";
    want.radius = 40;
    want.collision_radius = 30;
    want.model = 30;
    want.kind = 1;
    // The third pair is s0 and s2 as stored, 900 and -300; the first two are even, 300 each way.
    want.limits.axes = {{{300, -300}, {300, -300}, {900, -300}}};
    want.mass = 120;
    want.shield = 777;
    want.thrust = 900;
    want.rating = 0x123;
    want.missile_mountings = 6;
    want.capacity = 0;         // negative capacity
    want.class_flags = 0x85;   // the surface flag, class bits 5
    want.drive = 5;            // low byte of the negative drive word 0x8005
    want.laser_mount = -2;
    EXPECT_EQ(*spec, want);
}

TEST(NpcSpec, ANamelessShipIsNamedByItsNumber) {
    ModelTables t;
    // Name 3 is two spaces and trims to nothing, so the model number takes its place.
    hull(t, 30, 3);
    EXPECT_EQ(npc_spec(cache_of(t), 30)->name, "Ship 30");
    EXPECT_EQ(npc_spec(cache_of(t), 31), std::nullopt);  // no statistics
}

TEST(ObjectSpec, APlainObjectWithRadiiOfAtLeast1) {
    ModelTables t;
    // A radius below 1 is raised to 1: -3 becomes 1, and 1 stays.
    t.model(200, {.scale_a = 8, .scale_b = 0, .flags = 0x20, .surface = 0, .radius_a = 1, .radius_b = -3,
                  .has_stats = 0, .extent_high = 0});
    hull(t, 30, 7);
    const auto cache = cache_of(t);
    orv_core::ships::ShipSpec want;
    want.name = "Object 200";
    want.radius = 1;
    want.collision_radius = 1;
    want.model = 200;
    want.mass = 55;
    want.class_flags = 2;
    EXPECT_EQ(object_spec(cache, 200, 55), want);
    EXPECT_EQ(object_spec(cache, 30, 55)->kind, 1);  // a ship: its own spec, its own mass
    // hull stores s6 as 0, so a mass of 0 shows that the 55 passed in is ignored for a ship.
    EXPECT_EQ(object_spec(cache, 30, 55)->mass, 0);
    // 466 has no record in these tables, so there is neither a ship nor an object to describe.
    EXPECT_EQ(object_spec(cache, 466, 55), std::nullopt);
}

}  // namespace
}  // namespace orvane::ships
