#include "orvane/frame/map_scenes.hpp"

#include "keys/map_rig.hpp"
#include "../maps/map_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using orv_test::app::key_frame;
using orv_test::keys::MapRig;
using orvane::input::WindowKey;
namespace galaxy_map = orvane::galaxy_map;
namespace frame = orvane::frame;

TEST(FrameMapScenes, TheGalaxyMapSceneDescribesTheSelectedStarWithTheFuelForItsJump) {
    MapRig m(false);
    ASSERT_TRUE(m.ready());
    m.run(key_frame({WindowKey::G}));
    ASSERT_TRUE(m.maps().galaxy.has_value());
    orvane::RunState& s = m.s();

    // The synthetic installation's own map models draw the map: no error on the status
    // line, and a picture that the models' shapes change.
    frame::map_scenes(s, std::nullopt);
    EXPECT_FALSE(s.status_line.starts_with("Map error")) << s.status_line;
    ASSERT_TRUE(s.screen.map_scene.has_value());
    ASSERT_FALSE(s.screen.map_scene->shapes.empty());
    const orvane::screen::MapScene drawn = *s.screen.map_scene;
    const auto picture = [&s](const orvane::screen::MapScene& scene) {
        s.screen.map_scene = scene;
        s.screen.draw(s.player, {}, &*s.model_viewer);
        return s.screen.rgb;
    };
    orvane::screen::MapScene bare = drawn;
    bare.shapes.clear();
    const std::vector<std::uint32_t> with_models = picture(drawn);
    EXPECT_NE(with_models, picture(bare));
    const std::set<std::uint32_t> colours(with_models.begin(), with_models.end());
    EXPECT_GT(colours.size(), 2u);

    // Without the background model a refused render tells the status line and makes no scene.
    std::erase_if(s.model_viewer->models, [](const auto& model) { return model.index == 0xA6; });
    frame::map_scenes(s, std::nullopt);
    EXPECT_EQ(s.status_line, "Map error: Model 0xa6 is not in the cache.");
    EXPECT_FALSE(s.screen.map_scene.has_value());

    // Through a model front that has every model: on the map's own system its description
    // and no fuel line for a jump of no distance; on the next star the fuel of that jump;
    // beyond the reach none. The planet page goes with the scene.
    orv_test::maps::FakeFront front;
    for (std::uint32_t k = 0; k < 4; ++k) front.names[MapRig::id(k)] = "Vantry " + std::to_string(k);
    for (std::uint16_t code = 0x8488; code < 0x84A8; ++code) front.strings[code] = "Dwarf";
    front.strings[0x849E] = "yonder";
    galaxy_map::GalaxyMap& map = *m.maps().galaxy;
    const orvane::map_pages::Page page{};
    const struct {
        std::uint32_t star;
        std::optional<std::string> fuel;
    } cases[] = {{0, std::nullopt}, {1, "Fuel Required: 3t"}, {2, "Out of Range"}};
    for (const auto& c : cases) {
        const auto p = m.position(c.star);
        map.cursor_x = static_cast<std::uint32_t>(p.x);
        map.cursor_y = static_cast<std::uint32_t>(p.y);
        map.moved = true;
        auto scene = frame::galaxy_scene(map, front, *s.galaxy_tables, nullptr, m.nav(), page);
        ASSERT_TRUE(scene.ok()) << c.star << " " << scene.error().text;
        EXPECT_FALSE(scene->shapes.empty()) << c.star;
        EXPECT_EQ(scene->name, map.sector_text()) << c.star;
        EXPECT_EQ(scene->caption, m.nav().date_text()) << c.star;
        EXPECT_EQ(scene->subtitle, c.fuel) << c.star;
        EXPECT_EQ(scene->description, "Vantry " + std::to_string(c.star) + " yonder\rDwarf") << c.star;
        EXPECT_TRUE(scene->page.has_value()) << c.star;
    }
}

TEST(FrameMapScenes, TheRouteMapSceneHasTheReachOnlyWhenTheDriveIsKnownAndCarriesThePage) {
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

TEST(FrameMapScenes, TheSystemMapSceneShowsTheRangeToTheSelectedBodyAndKeepsItsView) {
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
