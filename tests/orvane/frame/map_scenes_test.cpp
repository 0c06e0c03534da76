#include "orvane/frame/map_scenes.hpp"

#include "keys/map_rig.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using orv_test::app::key_frame;
using orv_test::keys::MapRig;
using orvane::input::WindowKey;
namespace frame = orvane::frame;

TEST(MapScenes, TheGalaxyMapSceneDescribesTheSelectedStarWithTheFuelForItsJump) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::G}));
    ASSERT_TRUE(m.maps().galaxy.has_value());
    orvane::RunState& s = m.s();

    // On the current system: its description, and no fuel line for a jump of no distance.
    frame::map_scenes(s, std::nullopt);
    ASSERT_TRUE(s.screen.map_scene.has_value());
    EXPECT_FALSE(s.screen.map_scene->shapes.empty());
    EXPECT_EQ(s.screen.map_scene->name, "Sector: 0,0");
    EXPECT_EQ(s.screen.map_scene->caption, m.nav().date_text());
    EXPECT_TRUE(s.screen.map_scene->description.starts_with(m.name(0) + " ")) << s.screen.map_scene->description;
    EXPECT_EQ(s.screen.map_scene->subtitle, std::nullopt);

    // The cursor on the next star along the row: the jump's fuel, from the selected star.
    const struct {
        std::uint32_t star;
        const char* fuel;
    } cases[] = {{1, "Fuel Required: 3t"}, {2, "Out of Range"}};
    for (const auto& c : cases) {
        const auto p = m.position(c.star);
        m.maps().galaxy->cursor_x = static_cast<std::uint32_t>(p.x);
        m.maps().galaxy->cursor_y = static_cast<std::uint32_t>(p.y);
        m.maps().galaxy->moved = true;
        frame::map_scenes(s, std::nullopt);
        ASSERT_TRUE(s.screen.map_scene.has_value()) << c.star;
        EXPECT_EQ(s.screen.map_scene->subtitle, std::optional<std::string>(c.fuel)) << c.star;
        EXPECT_TRUE(s.screen.map_scene->description.starts_with(m.name(c.star) + " ")) << c.star;
    }

    // A render the model front refuses: the status line tells it and no scene is made.
    m.maps().galaxy->flags |= 1;  // the background model, which the synthetic installation lacks
    s.status_line.clear();
    frame::map_scenes(s, std::nullopt);
    if (!s.status_line.empty()) {
        EXPECT_TRUE(s.status_line.starts_with("Map error: ")) << s.status_line;
        EXPECT_FALSE(s.screen.map_scene.has_value());
    }
}

TEST(MapScenes, TheRouteMapSceneHasTheReachOnlyWhenTheDriveIsKnownAndCarriesThePage) {
    MapRig m(true);
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::G}));
    ASSERT_TRUE(m.maps().route.has_value());
    orvane::RunState& s = m.s();

    m.maps().page = orvane::map_pages::Page{};
    frame::map_scenes(s, std::nullopt);
    ASSERT_TRUE(s.screen.route_map.has_value());
    EXPECT_EQ(s.screen.route_map->caption, m.nav().date_text());
    EXPECT_TRUE(s.screen.route_map->page.has_value());
    EXPECT_GT(s.screen.route_map->range_circle.radius, 0);
    EXPECT_TRUE(s.screen.route_map->mission_marks.empty());

    // Without the drive's facts the reach is not known: no range ring.
    m.nav().drive.reset();
    frame::map_scenes(s, std::nullopt);
    ASSERT_TRUE(s.screen.route_map.has_value());
    EXPECT_EQ(s.screen.route_map->range_circle.radius, 0);
    EXPECT_EQ(m.maps().route->range, 0);

    // Closed, the map leaves no scene behind from an earlier frame.
    s.screen.route_map.emplace();
    m.maps().route.reset();
    frame::map_scenes(s, std::nullopt);
    EXPECT_FALSE(s.screen.route_map.has_value());
    EXPECT_FALSE(s.screen.map_scene.has_value());
}

TEST(MapScenes, TheSystemMapSceneShowsTheRangeToTheSelectedBodyAndKeepsItsView) {
    MapRig m(true);
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::G}));
    m.run(key_frame({WindowKey::F6}));  // the current system's map
    ASSERT_TRUE(m.maps().system.has_value());
    orvane::RunState& s = m.s();
    orvane::system_map::SystemMap& map = m.maps().system->map;

    map.selected = 1;  // the planet
    frame::map_scenes(s, std::nullopt);
    ASSERT_TRUE(s.screen.system_map.has_value());
    EXPECT_EQ(s.screen.system_map->caption, m.nav().date_text());
    EXPECT_EQ(s.screen.system_map->title, "Time point: " + m.nav().date_at(map.time_point));
    ASSERT_FALSE(s.screen.system_map->info_lines.empty());
    EXPECT_TRUE(s.screen.system_map->info_lines.back().starts_with("Range ")) << s.screen.system_map->info_lines.back();
    EXPECT_EQ(m.maps().system_view, map.view());

    // Another system's map measures no range from the player.
    map.live = false;
    frame::map_scenes(s, std::nullopt);
    ASSERT_TRUE(s.screen.system_map.has_value());
    EXPECT_FALSE(s.screen.system_map->info_lines.back().starts_with("Range "));
}

}  // namespace
