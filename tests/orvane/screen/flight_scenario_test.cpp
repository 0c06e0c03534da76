// Whole flight frames through the composer: the prototype flight without a model front,
// and a system flight over a synthetic model front with discs, a station, a ship firing
// a beam, the markers and the HUD.
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"

#include "support/flight_view/world_front.hpp"
#include "support/player/records.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using camera::ViewMode;
using fixture::Box;
using model_viewer::ModelViewer;

std::string text_at(const Screen& s, int x, int y, std::uint8_t colour) {
    return fixture::read_text(s.rgb, x, y, fixture::colour(colour));
}

TEST(FlightScenario, PrototypeFlightWithoutModelFront) {
    Screen s = fixture::coded_screen();
    s.lasers = {1, 0, 0, 0};
    s.laser_sight = 1;
    s.player_beam = combat::Beam{};
    flight::Flight f = orv_test::player::in_flight();
    f.position = {0, 0, -200};
    s.draw(f, ViewRecord{}, nullptr);
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(12), {0, 0, 319, 157}), (Box{96, 15, 224, 143}));  // the cube
    EXPECT_EQ(fixture::drawn(s.rgb, fixture::colour(18), {0, 0, 319, 157}), (Box{137, 59, 182, 98}));  // the slot
    EXPECT_EQ(s.rgb[100 * 320 + 160], fixture::colour(95));  // the laser sight
    EXPECT_EQ(s.rgb[48 * 320 + 130], fixture::colour(97));   // the gunsight bitmap (64, 97) at (129, 48)
    EXPECT_TRUE(text_at(s, 2, 149, 15).starts_with("Act:"));
    ASSERT_TRUE(s.saved_view.has_value());
    EXPECT_EQ((*s.saved_view)[100 * 320 + 160], fixture::colour(95));  // the world without overlays
    EXPECT_NE((*s.saved_view)[48 * 320 + 130], fixture::colour(97));
}

struct SystemScene {
    ModelViewer viewer = orv_test::flight_view::world_front();
    Screen screen = fixture::coded_screen();
    flight::Flight player = orv_test::player::system_record({0, 0, 0}, {0, 0, 1});
    ViewRecord view;

    SystemScene() {
        Screen& s = screen;
        s.discs = {
            Disc{.position = {0, 0, 400}, .radius = 100, .sun_direction = {1, 0, 0}, .lit_colour = 12,
                 .dark_colour = 4},
            Disc{.position = {3000, 0, 5000}, .radius = 1000, .lit_colour = 17, .dark_colour = 17, .is_star = true},
        };
        s.stations = {SystemStation{.position = {0, 0, 300}, .model = 74, .clock = 5000, .spin = 4}};
        s.ships = {SystemShip{.position = {-20, 5, 120}, .model = 20, .flash = true}};
        s.lasers = {1, 0, 0, 0};
        s.targeter = 1;
        s.sight_style = 0;
        s.velocity_markers = 1;
        s.target_name = "TN";
        s.player_hud.speed = 1000;
        player.ticks = 77;
    }
    void refill_beams() { screen.beams = {ShipBeam{.position = {-20, 5, 120}, .model = 20, .word = 3, .colour = 9}}; }
};

TEST(FlightScenario, SystemFlightTwiceInOneTick) {
    SystemScene scene;
    ASSERT_EQ(model_scale(&scene.viewer), 2.0);
    Screen& s = scene.screen;
    const std::uint64_t seed = s.seed;

    scene.refill_beams();
    s.draw(scene.player, scene.view, &scene.viewer);
    const std::vector<std::uint32_t> first = s.rgb;
    const std::uint64_t first_seed = s.seed;
    EXPECT_TRUE(s.beams.empty());
    EXPECT_FALSE(s.object_queue.has_value());
    EXPECT_EQ(scene.viewer.registration, 0);
    EXPECT_FALSE(s.space_colour.has_value());
    ASSERT_TRUE(s.tick_cache.has_value());
    EXPECT_EQ(s.tick_cache->ticks, 77u);
    EXPECT_EQ(s.tick_cache->seed, seed);

    EXPECT_EQ(text_at(s, 235, 1, 15), "TN");
    EXPECT_TRUE(text_at(s, 2, 149, 15).starts_with("Act:"));
    EXPECT_EQ(fixture::count(s.rgb, fixture::colour(17), {156, 75, 164, 83}), 32u);  // the gunsight box
    EXPECT_EQ(s.rgb[61 * 320 + 141], fixture::colour(64));                          // the velocity marker

    // A second frame in the same tick, the beams refilled: the same frame, the same seed.
    scene.refill_beams();
    s.draw(scene.player, scene.view, &scene.viewer);
    EXPECT_EQ(s.rgb, first);
    EXPECT_EQ(s.seed, first_seed);
}

// The number of pixels of each colour in the world of a frame.
std::map<std::uint32_t, std::size_t> colour_counts(const std::vector<std::uint32_t>& world) {
    std::map<std::uint32_t, std::size_t> out;
    for (std::uint32_t w : world) ++out[w];
    return out;
}

TEST(FlightScenario, EveryObjectReachesTheWorld) {
    // The world's pixels per colour, of the whole scene and without any one object: what
    // an object covered goes back to the space colour or to what lies behind it.
    const auto world_of = [](const std::function<void(SystemScene&)>& change) {
        SystemScene scene;
        scene.refill_beams();
        change(scene);
        scene.screen.draw(scene.player, scene.view, &scene.viewer);
        return colour_counts(*scene.screen.saved_view);
    };
    const std::uint32_t space = 0x0C0C4C, lit = fixture::colour(12), dark = fixture::colour(4),
                        star = fixture::colour(17);
    // The models' unlit colours: station 0xF00, hull 0x0F0, beam 0x00F, flash 0xFF0 and
    // the background star field 0x0FF.
    const std::uint32_t station = 0xF00000, hull = 0x00F000, beam = 0x0000F0, flash = 0xF0F000, stars = 0x00F0F0;
    struct Case {
        const char* name;
        std::function<void(SystemScene&)> change;
        std::map<std::uint32_t, std::size_t> counts;
    };
    const Case cases[] = {
        {"whole scene", [](SystemScene&) {},
         {{space, 24402}, {lit, 3660}, {dark, 3576}, {star, 4772}, {station, 560}, {hull, 3816}, {beam, 90},
          {flash, 8746}, {stars, 938}}},
        {"planet", [](SystemScene& c) { c.screen.discs.erase(c.screen.discs.begin()); },
         {{space, 30912}, {star, 4772}, {station, 560}, {hull, 3816}, {beam, 90}, {flash, 8746}, {stars, 1664}}},
        {"star", [](SystemScene& c) { c.screen.discs.pop_back(); },
         {{space, 29174}, {lit, 3660}, {dark, 3576}, {station, 560}, {hull, 3816}, {beam, 90}, {flash, 8746},
          {stars, 938}}},
        {"background stars", [](SystemScene& c) { c.screen.backdrop = 0; },
         {{space, 25340}, {lit, 3660}, {dark, 3576}, {star, 4772}, {station, 560}, {hull, 3816}, {beam, 90},
          {flash, 8746}}},
        {"station", [](SystemScene& c) { c.screen.stations.clear(); },
         {{space, 24402}, {lit, 3935}, {dark, 3861}, {star, 4772}, {hull, 3816}, {beam, 90}, {flash, 8746},
          {stars, 938}}},
        {"ship", [](SystemScene& c) { c.screen.ships[0].destroyed = true; },
         {{space, 24402}, {lit, 3660}, {dark, 3576}, {star, 4772}, {station, 560}, {beam, 90}, {flash, 12562},
          {stars, 938}}},
        {"flash", [](SystemScene& c) { c.screen.ships[0].flash = false; },
         {{space, 28941}, {lit, 6046}, {dark, 4090}, {star, 4772}, {station, 626}, {hull, 3816}, {beam, 90},
          {stars, 2179}}},
        {"beam", [](SystemScene& c) { c.screen.beams.clear(); },
         {{space, 24402}, {lit, 3660}, {dark, 3576}, {star, 4772}, {station, 560}, {hull, 3906}, {flash, 8746},
          {stars, 938}}},
    };
    for (const Case& c : cases) EXPECT_EQ(world_of(c.change), c.counts) << c.name;
}

TEST(FlightScenario, RegistrationPassLeavesTheRealPassItsState) {
    // The composer's frame against one world pass alone from the same start: the same
    // world pixels, the same seed afterwards.
    SystemScene drawn;
    drawn.refill_beams();
    drawn.screen.draw(drawn.player, drawn.view, &drawn.viewer);

    SystemScene alone;
    alone.refill_beams();
    Screen& s = alone.screen;
    std::fill_n(s.rgb.begin(), kViewWords, s.background);
    const camera::Camera cam = Screen::view_camera(alone.player, alone.view, &alone.viewer);
    s.draw_world_pass(alone.player, ViewMode::Front, &alone.viewer, cam, true, 0);
    EXPECT_TRUE(std::equal(s.rgb.begin(), s.rgb.begin() + kViewWords, drawn.screen.saved_view->begin()));
    EXPECT_EQ(s.seed, drawn.screen.seed);
}

}  // namespace
}  // namespace orvane::screen
