// The galaxy map over the synthetic installation's own galaxy and models: at the systems
// that new games start in, every model run of the map draws.
#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/maps/galaxy_map.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

namespace {

namespace galaxy_map = orvane::galaxy_map;

TEST(SyntheticGalaxyMap, TheMapDrawsAtTheStartSystems) {
    const auto& archive = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    const orv_content::CacheLookup lookup(*cache);
    auto viewer = orvane::model_viewer::ModelViewer::create(*cache);
    ASSERT_TRUE(viewer.ok()) << viewer.error().text;
    const auto blob = cache->asset("base:world/galaxy-tables");
    ASSERT_TRUE(blob.has_value());
    const auto stars = orv_core::sector::Tables::from_bytes(*blob);
    ASSERT_TRUE(stars.ok()) << stars.error().text;

    // Type 1's system has no port for a start on this installation.
    for (const std::uint8_t type : {0, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(type));
        const auto nav = orvane::navigation::Navigator::for_new_game(lookup, type);
        ASSERT_TRUE(nav.ok()) << nav.error().text;
        const auto here = nav->current_position();
        ASSERT_TRUE(here.has_value());
        galaxy_map::GalaxyMap map(*here, 1600);
        map.update_selection(*stars);
        EXPECT_TRUE(map.selection.has_value()) << "the start star under the cursor";
        galaxy_map::ViewerFront front(*viewer);
        const auto shapes = map.render(front, *stars);
        ASSERT_TRUE(shapes.ok()) << shapes.error().text;
        EXPECT_FALSE(shapes->empty());
        // Turned, the view still draws.
        map.angle_a = 40;
        map.angle_b = -25;
        const auto turned = map.render(front, *stars);
        ASSERT_TRUE(turned.ok()) << turned.error().text;
        EXPECT_FALSE(turned->empty());
    }
}

}  // namespace
