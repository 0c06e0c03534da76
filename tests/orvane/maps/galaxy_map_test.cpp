/*
 * Drives GalaxyMap through its cursor, render and text calls against a small synthetic galaxy and
 * a fake model front. A cursor position leads to a selected star; the current position, range and
 * selection then decide which models are run and which fuel and description texts come back.
 * Selection depends on the moved flag, so the tests set it, or rely on a new map having it set,
 * before asking for an update. Star tables are built on first use, so the stars in the blob are
 * edited before the first stop or stars call.
 */
#include "orvane/maps/galaxy_map.hpp"

#include "map_fixture.hpp"
#include "orv_core/base/little_endian.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using orv_core::sector::Position;
using orv_core::sector::Star;
using orvane::galaxy_map::GalaxyMap;
using orvane::galaxy_map::ModelRun;
using orv_test::maps::FakeFront;
namespace galaxy_map = orvane::galaxy_map;
namespace le = orv_core::le;

// The row's sector y as it sits in a system id: x fills bits 0 to 12, y bits 13 to 25 and the star
// index the bits from 26 up. Or-ing in a sector x gives the id of that sector with star index 0.
constexpr std::uint32_t kRowIdBits = 8000u << 13;

// The cursor on offset (u, v) of sector (x, y).
void put_cursor(GalaxyMap& map, std::uint32_t x, std::uint32_t y, std::int32_t u = 0, std::int32_t v = 0) {
    // The high 16 bits hold the sector and the low 16 the place inside it, with 0x8000 as the
    // centre. One offset step is 512 units, so u = 5 gives 0x0A00 ^ 0x8000 = 0x8A00 and u = -1
    // gives 0xFE00 ^ 0x8000 = 0x7E00. The mask stops a negative offset from running into the
    // sector bits.
    map.cursor_x = (x << 16) | ((static_cast<std::uint32_t>(u << 9) & 0xFFFF) ^ 0x8000);
    map.cursor_y = (y << 16) | ((static_cast<std::uint32_t>(v << 9) & 0xFFFF) ^ 0x8000);
    // Without the flag update_selection would leave the earlier selection as it is.
    map.moved = true;
}

// The attribute 9 is a recognisable value: the tests can tell it from the type word and find it
// again in the packed star data.
Star at_offset(std::int8_t x, std::int8_t y, std::uint16_t type = 0) {
    return {.attribute = 9, .height = 0, .y_offset = y, .x_offset = x, .extra = 0, .type = type};
}

TEST(GalaxyMap, Selection) {
    orv_test::maps::Galaxy galaxy;
    // Special sector 0 (100, 8000): star 0 far off, stars 1 and 2 at equal scores.
    galaxy.blob->special_star(0, at_offset(40, 40));
    // Scores are the sum of the two offset differences, so (5, 0) and (0, 5) both score 5 from the
    // centre, while (40, 40) scores 80.
    galaxy.blob->special_star(1, at_offset(5, 0, 0x0201));
    galaxy.blob->special_star(2, at_offset(0, 5));
    // Special sector 1 (101, 8000): one star at score 32 from the centre, one at 31.
    galaxy.blob->special_star(3, at_offset(16, 16));
    // From the centre this star scores 16 + 15 = 31, one under the limit, and its neighbour at
    // (16, 16) scores exactly 32.
    galaxy.blob->special_star(4, at_offset(16, 15));
    galaxy.blob->special_star(5, at_offset(-60, -60));

    GalaxyMap map(galaxy.stop(0, 0).position, 0);
    put_cursor(map, 100, 8000);
    map.update_selection(galaxy.stars());
    ASSERT_TRUE(map.selection.has_value());
    EXPECT_EQ(map.selection->id, galaxy.stop(0, 1).id) << "the earlier of two equal scores";
    EXPECT_EQ(map.selection->position, galaxy.stop(0, 1).position);
    // The selection's attribute is the star's type word, not its attribute field, which is 9 here.
    EXPECT_EQ(map.selection->attribute, 0x0201);
    EXPECT_FALSE(map.moved);

    put_cursor(map, 101, 8000);
    map.update_selection(galaxy.stars());
    ASSERT_TRUE(map.selection.has_value());
    EXPECT_EQ(map.selection->id, galaxy.stop(1, 1).id) << "31 selects, 32 never";

    put_cursor(map, 101, 8000, 60, 60);  // nearest is the 16,16 star at 88: nothing
    map.update_selection(galaxy.stars());
    EXPECT_FALSE(map.selection.has_value());

    put_cursor(map, 100, 8000);
    map.update_selection(galaxy.stars());
    // The flag is cleared by hand after the cursor has gone to an empty sector, so the old
    // selection has to survive the first update and go at the second.
    put_cursor(map, 99, 8000);  // an empty sector
    map.moved = false;
    map.update_selection(galaxy.stars());
    EXPECT_TRUE(map.selection.has_value()) << "nothing happens until the cursor moves";
    map.moved = true;
    map.update_selection(galaxy.stars());
    EXPECT_FALSE(map.selection.has_value());
}

TEST(GalaxyMap, Runs) {
    orv_test::maps::Galaxy galaxy;
    galaxy.blob->special_star(1, at_offset(3, 4, 0x1207));
    FakeFront front;
    // A range of 1600 is half of the 3200 at which the range marker saturates.
    GalaxyMap map(galaxy.stop(0, 0).position, 1600);
    map.update_selection(galaxy.stars());  // the star at the cursor: star 0 of sector 100
    ASSERT_TRUE(map.selection.has_value());

    const auto shapes = map.render(front, galaxy.stars());
    ASSERT_TRUE(shapes.ok()) << shapes.error().text;
    // Background; sector 100 (special index 0) with its star field and feature; sector
    // 101 (special index 1) the same; no other sector of the nine holds stars; the
    // current system; the selection.
    std::vector<std::uint32_t> models;
    for (const ModelRun& run : front.runs) models.push_back(run.model);
    EXPECT_EQ(models, (std::vector<std::uint32_t>{0xA6, 0xAB, 0xA8, 0xAB, 0x155, 0xAA, 0xA9}));
    ASSERT_EQ(shapes->size(), models.size());
    // The fake front draws one pixel whose x is the model number, so this shows that the shapes
    // keep the order of the runs.
    for (std::size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(std::get<orvane::model_viewer::Shape::Pixel>((*shapes)[i].value).at.x, static_cast<std::int32_t>(models[i]));

    for (const ModelRun& run : front.runs) {
        // The block is 393 bytes long. Its first two parts take 128 + 256 = 384 bytes, which is
        // why the 64-bit value below is read at offset 384.
        ASSERT_EQ(run.input.size(), 128u + 256u + 8u + 8u + 1u);
        EXPECT_EQ(le::u16(run.input, 0), 0);
        EXPECT_EQ(le::u16(run.input, 2), 0x69);
        EXPECT_EQ(le::u64(run.input, 384), 0x456789AB12345678u);
        // The zero sine table puts each place on the view axis, so the depth is the view distance
        // for near and far models alike.
        EXPECT_EQ(run.place.z, GalaxyMap::kInitialDistance);
    }
    const ModelRun& field = front.runs[1];
    EXPECT_EQ(le::u32(field.input, 4), kRowIdBits | 100);
    // The number of stars in the sector, which is also the number of records packed in the run's
    // data.
    EXPECT_EQ(le::u16(field.input, 8), 3);
    // The star field's data is grouped by kind: one byte per star, then the sector id in four
    // bytes, one flag byte, and six bytes per star. Star 1 shows the mapping: 0x07 is the low byte
    // of its type 0x1207, and 9, 0, 0, 4, 3, 0 are its attribute, height, y, x and extra.
    const std::vector<std::uint8_t> data = {0x00, 0x07, 0x00,          // byte 6 of each star
                                            0x64, 0x00, 0x00, 0x0FA, 0x01,  // the id bits, flags bit 5
                                            0, 0, 0, 0, 0, 0, 9, 0, 0, 4, 3, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> want = data;
    // Writes the id over bytes 3 to 6, low byte first: 0x03E80064 is stored as 64 00 E8 03.
    le::set_u32(want, 3, kRowIdBits | 100);
    EXPECT_EQ(field.data, want);
    EXPECT_EQ(le::u32(front.runs[2].input, 4), kRowIdBits | 100) << "the feature takes the sector's inputs";
    EXPECT_TRUE(front.runs[2].data.empty());
    EXPECT_EQ(le::u32(front.runs[3].input, 4), kRowIdBits | 101);
    EXPECT_EQ(le::u16(front.runs[5].input, 8), 32767) << "the range marker of 1600";
    EXPECT_EQ(le::u32(front.runs[5].input, 4), 0u);
    EXPECT_EQ(le::u16(front.runs[6].input, 8), 0);

    // Range markers.
    for (const auto& [range, marker] : std::vector<std::pair<std::int32_t, std::uint16_t>>{
             {0, 0}, {1600, 32767}, {3199, 65514}, {3200, 65535}, {90000, 65535}}) {
        // A new map and front for each range. Since update_selection isn't called, there is no
        // selection model and the current system's marker is the last run. The marker is range *
        // 65535 / 3200 rounded down and held at 65535: 3199 gives 65514.
        FakeFront f;
        GalaxyMap m(galaxy.stop(0, 0).position, range);
        m.flags = 0x68;  // no background
        ASSERT_TRUE(m.render(f, galaxy.stars()).ok());
        EXPECT_EQ(f.runs.front().model, 0xABu);
        EXPECT_EQ(f.runs.back().model, 0xAAu);
        EXPECT_EQ(le::u16(f.runs.back().input, 8), marker) << range;
    }

    // Models behind the eye add nothing; the current system far from the cursor gets no marker.
    FakeFront behind;
    GalaxyMap far(galaxy.stop(0, 0).position, 0);
    // The fixture gives its models a radius of 100, so this one distance drops the whole scene,
    // background included.
    far.view_distance = -37;  // z + r = 63
    ASSERT_TRUE(far.render(behind, galaxy.stars()).ok());
    EXPECT_TRUE(behind.runs.empty());
    FakeFront away;
    GalaxyMap moved(galaxy.stop(0, 0).position, 0);
    // With the cursor in sector 103 the nine sectors drawn span x 102 to 104, which leaves the
    // current system in sector 100 outside.
    moved.cursor_x += 3u << 16;
    ASSERT_TRUE(moved.render(away, galaxy.stars()).ok());
    for (const ModelRun& run : away.runs) EXPECT_NE(run.model, 0xAAu);

    // A model missing from the cache ends the render.
    FakeFront missing;
    // The background model is still held, so the failure comes at the first star field, and the
    // caller gets an error in place of a partial list of shapes.
    missing.radii.erase(0xAB);
    const auto failed = map.render(missing, galaxy.stars());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "Model 0xab is not in the cache.");
}

TEST(GalaxyMap, Texts) {
    orv_test::maps::Galaxy galaxy;
    // Moved off the centre so that star 1 is at another position than star 0, the current system;
    // otherwise the two would coincide. Its type 0x0205 splits into kind 2 and type 5.
    galaxy.blob->special_star(1, at_offset(3, 4, 0x0205));
    GalaxyMap map(galaxy.stop(0, 0).position, 0);

    put_cursor(map, 5912, 5412);
    EXPECT_EQ(map.sector_text(), "Sector: 0,0");
    // The sector is counted from (5912, 5412): 5900 - 5912 = -12 and 5420 - 5412 = 8. The offsets
    // inside the sector don't change the text.
    put_cursor(map, 5900, 5420, -30, 12);
    EXPECT_EQ(map.sector_text(), "Sector: -12,8");

    using orv_core::hyperspace::Plan;
    const auto plan = [](std::int32_t reached, std::int32_t fuel) {
        Plan p;
        p.reached = reached;
        p.fuel_need = fuel;
        return std::optional<Plan>(p);
    };
    EXPECT_FALSE(map.fuel_text(plan(1, 5)).has_value()) << "no selection";
    map.selection = orvane::enhanced_map::Star{galaxy.stop(0, 0).position, galaxy.stop(0, 0).id, 9};
    EXPECT_FALSE(map.fuel_text(plan(1, 5)).has_value()) << "the current system";
    map.selection = orvane::enhanced_map::Star{galaxy.stop(0, 1).position, galaxy.stop(0, 1).id, 0x0205};
    EXPECT_EQ(map.fuel_text(plan(1, 5)), "Fuel Required: 5t");
    // A negative reached with a known fuel need means too little fuel. When the need is negative
    // as well, the star is out of range.
    EXPECT_EQ(map.fuel_text(plan(-1, 5)), "Insufficient Fuel (5t required)");
    EXPECT_EQ(map.fuel_text(plan(-1, -1)), "Out of Range");
    EXPECT_EQ(map.fuel_text(plan(1, 0)), "Fuel Required: -");
    EXPECT_FALSE(map.fuel_text(std::nullopt).has_value());
    // A text lookup that finds nothing gives no fuel line at all, not an empty one.
    EXPECT_FALSE(map.fuel_text_from(plan(1, 5), [](std::uint16_t) { return std::optional<std::string>{}; }).has_value());
    // 0xFF starts a code of two bytes, high byte first, so 84 AF asks the lookup for text 0x84AF
    // and its expansion is put in place.
    EXPECT_EQ(galaxy_map::expand_text("Fuel \xFF\x84\xAF", galaxy_map::fuel_string()), "Fuel Fuel Required: -");

    FakeFront front;
    const std::int32_t d = orv_core::sector::distance(galaxy.stop(0, 0).position, galaxy.stop(0, 1).position);
    front.names[galaxy.stop(0, 1).id] = "Vorn";
    // Code 0x3001 prints the first argument, the distance, as a whole number.
    front.strings[0x849E] = "\xFF\x30\x01 ly";
    // The kind text is 0x8498 | 2 = 0x849A and the type text 0x8488 + 5 = 0x848D, both taken from
    // the type word 0x0205.
    front.strings[0x849A] = "Binary ";  // kind 2
    front.strings[0x848D] = "red dwarf";  // type 5
    front.strings[0x8600] = "Quiet \xE9";
    const std::string head = "Vorn " + std::to_string(d) + " ly\rBinary red dwarf";
    EXPECT_EQ(map.describe(front, nullptr), head);

    orv_test::maps::Systems systems;
    systems.block.record(0).id = galaxy.stop(0, 1).id;
    // The two bytes are the description's text code, low byte first: 0x8600. In the expected
    // result below, its byte 0xE9 has become U+00E9.
    systems.block.record(0).tail = {0x00, 0x86};
    EXPECT_EQ(map.describe(front, systems.get()), head + ": Quiet \u00e9");
    systems.block.record(0).tail = {0x01, 0x86};  // a code without text adds nothing
    EXPECT_EQ(map.describe(front, systems.get()), head);

    struct Missing {
        std::uint32_t code;
        const char* what;
    };
    for (const Missing& m : {Missing{0x849E, "distance"}, Missing{0x849A, "kind"}, Missing{0x848D, "type"}}) {
        // A copy for each case, so that exactly one text is absent. The description needs all
        // three here and yields nothing rather than a text with a gap.
        FakeFront partial = front;
        partial.strings.erase(m.code);
        EXPECT_FALSE(map.describe(partial, nullptr).has_value()) << m.what;
    }
    map.selection->attribute = 0x0005;  // a single star: no kind text needed
    FakeFront single = front;
    single.strings.erase(0x849A);
    EXPECT_EQ(map.describe(single, nullptr), "Vorn " + std::to_string(d) + " ly\rred dwarf");
    single.names.clear();
    EXPECT_FALSE(map.describe(single, nullptr).has_value()) << "no name";
}

}  // namespace
