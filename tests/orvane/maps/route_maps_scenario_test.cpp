// A route planned across a generated stretch of the galaxy, end to end: the route map
// plots a course to a far star, its scene shows the course through stand-in navigator
// services, two missions mark their systems, and the galaxy map moved to the same star
// selects and describes it.
#include "orvane/maps/enhanced_map.hpp"
#include "orvane/maps/galaxy_map.hpp"
#include "orvane/maps/mission_tracker.hpp"

#include "map_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orv_core::sector::Position;
using orvane::enhanced_map::Clicked;
using orvane::enhanced_map::EnhancedMap;
using orvane::navigation::RouteCheck;
using orvane::navigation::RouteLeg;
namespace enhanced_map = orvane::enhanced_map;

// Position units across one sector: the low 16 bits of a coordinate are the place within it.
constexpr std::int32_t kSector = 65536;

TEST(RouteMapsScenario, PlanMarkAndSelect) {
    orv_test::maps::Galaxy galaxy;
    // Has to come before the first stars() call, which builds the tables from the blob once and
    // hands out the same ones afterwards.
    galaxy.blob->fill_density(20);  // five generated stars a sector
    const auto& stars = galaxy.stars();
    // The generated places aren't written down here, so the stops are read from the tables; star 0
    // of a sector exists as long as its list isn't empty.
    const auto first_star = [&](std::uint32_t x, std::uint32_t y) {
        const auto list = stars.stars(x, y);
        EXPECT_FALSE(list.empty());
        return orvane::course::stop_of(x, y, 0, list.at(0));
    };
    const auto start = first_star(5000, 5000);
    const auto far = first_star(5008, 5001);
    const auto other = first_star(4998, 5003);

    orv_test::maps::Systems systems;
    // Only the far star gets a filled record. Population 6 makes it populated, and the first
    // details byte, 2, is what the panel later shows as "Danger: Low".
    systems.block.record(0) = {.id = far.id, .population = 6, .tech_level = 3, .details6 = {2, 0, 0}, .detail9 = 0,
                               .class_word = 0x80, .danger = 0, .stock = {}, .control = 0, .byte45 = 0, .tail = {}};
    // get() turns the block into tables at the time of the call, so the record has to be filled in
    // first.
    const auto* tables = systems.get();
    const auto names = [&](std::uint32_t id) -> std::optional<std::string> {
        if (id == start.id) return "Maddow";
        if (id == far.id) return "Tessir";
        if (id == other.id) return "Ulm";
        return std::nullopt;
    };

    // Stand-in navigator: the reach is two sectors, every leg in reach takes a tonne,
    // ten tonnes aboard.
    const std::int32_t reach = orv_core::sector::distance({0, 0, 0}, {2 * kSector, 0, 0});
    // No value means that the leg can't be flown, which keeps the course search to jumps of at
    // most two sectors.
    const orvane::course::LegFuel leg_fuel = [&](std::int32_t d) {
        return d <= reach ? std::optional<std::int32_t>(1) : std::nullopt;
    };
    // Measures each leg from the stop before it, the first one from the start, and charges a tonne
    // for each. It never answers with a problem, so a plotted course always reads as flyable and
    // uses as many tonnes as it has jumps.
    const auto check_route = [&](std::span<const RouteLeg> legs) -> enhanced_map::RouteCheck {
        RouteCheck check{.distances = {}, .seconds = 0, .fuel_used = 0, .fuel_aboard = 10};
        Position at = start.position;
        for (const RouteLeg& leg : legs) {
            check.distances.push_back(orv_core::sector::distance(at, leg.position));
            check.fuel_used += 1;
            at = leg.position;
        }
        return check;
    };

    EnhancedMap map(start.position, reach);
    // The constructor takes a position and a range, so the id of the current system is set
    // separately.
    map.current_id = start.id;
    // A click on a star beyond reach plots a course to it and leaves the course in the map as its
    // route, which the scene below draws.
    const Clicked clicked = map.click_star(far, {stars, leg_fuel, tables});
    ASSERT_EQ(clicked.kind, Clicked::Kind::Plotted) << clicked.message("Tessir", 0, names);
    const std::size_t k = clicked.course.size();
    // The two stars are more than seven sectors apart in x, wherever they lie in their own
    // sectors. Three jumps of two sectors cover six, so at least four are needed.
    ASSERT_GE(k, 4u);
    EXPECT_EQ(clicked.course.back(), far);
    for (std::size_t i = 0; i < k; ++i) {
        const Position from = i == 0 ? start.position : clicked.course[i - 1].position;
        EXPECT_LE(orv_core::sector::distance(from, clicked.course[i].position), reach) << i;
    }

    // At this scale a sector is 65,536 / 4,096 = 16 pixels wide, so the far star, about 128 pixels
    // right of the centre, is inside the window. The scale has to be set before the projection, or
    // the pointer would miss the star.
    map.scale = 1.0 / 4096;
    const auto far_point = map.project(far.position.x, far.position.y);
    // The pointer rests on the far star, so the scene fills its hover panel. The text and jump
    // report services answer with nothing, which leaves the panel with the lines that the system
    // record can supply.
    const enhanced_map::SceneContext context{
        .date = "9-Sep-3252 08:00:00",
        .stars = stars,
        .systems = tables,
        .names = names,
        .text = [](std::uint16_t) { return std::optional<std::string>{}; },
        .jump_report = [](std::int32_t) { return std::optional<orv_core::hyperspace::Plan>{}; },
        .check_route = check_route,
        .leg_fuel = leg_fuel,
        .pointer = far_point,
        .fuel_in_hold = 10,
    };
    auto scene = enhanced_map::scene(map, context);
    const auto& g = scene.galaxy;
    // One point more than there are jumps, because the line starts at the current system.
    ASSERT_EQ(g.route_points.size(), k + 1);
    EXPECT_EQ(g.route_points.back(), far_point);
    EXPECT_EQ(g.route_flags, std::vector<std::uint8_t>(k, 1));
    ASSERT_TRUE(g.danger_line.has_value());
    // rfind from position 0 matches at the start of the text only, so this is a test for a prefix;
    // the distance that follows depends on the generated stars.
    EXPECT_EQ(g.danger_line->text.rfind("Course OK: " + std::to_string(k) + " jumps, ", 0), 0u) << g.danger_line->text;
    EXPECT_NE(g.danger_line->text.find(std::to_string(k) + " of 10 t fuel. H to jump"), std::string::npos);
    ASSERT_GE(g.panel.size(), 3u);
    EXPECT_EQ(g.panel[0].text.rfind("Tessir  ", 0), 0u);
    EXPECT_EQ(g.panel[1].text, "Populated");
    EXPECT_EQ(g.panel.back().text, "Danger: Low") << "on the route: no jump line";
    EXPECT_EQ(g.selection.selected, 1);

    // Two missions, the more urgent one to the far star, give a mark each.
    orv_core::missions::State state;
    // Kind and status keep their defaults, and a mission in that state still counts as a target.
    const auto mission = [](std::uint32_t id, std::uint32_t destination, const char* name, std::uint32_t deadline) {
        orv_core::missions::Mission m;
        m.id = id;
        m.destination = destination;
        m.destination_name = name;
        m.deadline_day = deadline;
        return m;
    };
    // Listed with the later deadline first. Day 30 sorts ahead of day 40, so the Ulm mark comes
    // first and the far star's second.
    state.missions = {mission(1, far.id, "Tessir Down", 40), mission(2, other.id, "Ulm Yard", 30)};
    const auto targets = orvane::mission_tracker::targets(state);
    // map_marks turns the targets into positions and texts, and mission_marks projects these with
    // the map's scale and centre. The far star's mark therefore lands on far_point, and its last
    // field says that it's inside the window.
    const auto marks = enhanced_map::mission_marks(map, orvane::mission_tracker::map_marks(targets, stars, names));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].text, "Mission: Ulm");
    EXPECT_EQ(marks[1], (enhanced_map::MissionMark{"Mission: Tessir", far_point.x, far_point.y, true}));
    scene.galaxy.waypoints = enhanced_map::scene_marks(marks);
    EXPECT_EQ(scene.galaxy.waypoints[1].name, "Mission: Tessir");

    // The galaxy map moved to the same star selects and describes it.
    orvane::galaxy_map::GalaxyMap galaxy_map(start.position, reach);
    // A position uses the cursor's layout, sector in the high 16 bits and place in the low, so a
    // plain cast puts the cursor exactly on the star.
    galaxy_map.cursor_x = static_cast<std::uint32_t>(far.position.x);
    galaxy_map.cursor_y = static_cast<std::uint32_t>(far.position.y);
    galaxy_map.moved = true;
    galaxy_map.update_selection(stars);
    ASSERT_TRUE(galaxy_map.selection.has_value());
    EXPECT_EQ(galaxy_map.selection->id, far.id);
    orv_test::maps::FakeFront front;
    front.names[far.id] = "Tessir";
    front.strings[0x849E] = "\xFF\x30\x01";
    const std::uint16_t type = stars.stars(5008, 5001)[0].type;
    // The generated type isn't known in advance, so the texts are registered under codes worked
    // out from it. A kind text is needed only when bits 8 to 10 are set, and the expected
    // description below follows the same condition.
    if (type & 0x700) front.strings[((type >> 8) & 7) | 0x8498] = "Twin ";
    front.strings[(type & 0x1F) + 0x8488] = "yellow star";
    const std::int32_t d = orv_core::sector::distance(start.position, far.position);
    EXPECT_EQ(galaxy_map.describe(front, tables),
              "Tessir " + std::to_string(d) + "\r" + std::string(type & 0x700 ? "Twin " : "") + "yellow star");
    const auto shapes = galaxy_map.render(front, stars);
    ASSERT_TRUE(shapes.ok()) << shapes.error().text;
    // The selection is drawn last, on top of the rest.
    EXPECT_EQ(front.runs.back().model, 0xA9u);
}

}  // namespace
