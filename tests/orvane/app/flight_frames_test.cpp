// Flight as the player meets it, frame by frame through the game's own frame (the loop
// head, the world tick, the key dispatch, the flight step, the world order, the lists and
// the drawing) on a new game of the synthetic installation: the lift-off from a starport
// after a landing, the keys of an open map, which ships a click or a targetter takes, the
// forced messages, the death by a stranger's missile, a pulse laser at high acceleration,
// the missile and external cameras, sparks and dust, a station video that holds the clock,
// a docked launch asked while paused, a model lab that cannot draw, the mission tracker
// and the HUD after the destruction check; the fire key that ended the intro or a game
// over, and the greeting of a station reached by a load.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/missile.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/play.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/console/console.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/fmv/fmv_select.hpp"
#include "orvane/fmv/player.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/keys/launch_keys.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/model_lab/model_lab.hpp"
#include "orvane/navigation/library.hpp"
#include "orvane/navigation/surface_sites.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/prefs/prefs.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saving/apply.hpp"
#include "orvane/screen/projection.hpp"
#include "orvane/settings/config.hpp"
#include "support/app/pad_climb.hpp"
#include "support/app/played_game.hpp"
#include "support/app/replayed_game.hpp"
#include "support/app/run_state.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/install/installation_cache.hpp"
#include "support/saves/builders.hpp"
#include "support/media/avi_builder.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using orv_core::npc::NpcShip;
using orv_test::app::PlayedGame;
using ShipState = orv_core::npc::State;

constexpr double kRecordUnit = 9'700.0;
constexpr std::uint8_t kPulseLaser = 136;  // "1MW pulse laser"
constexpr std::uint32_t kMissileViewer = 1u << 9;

// A ship of the traffic `distance` position units straight ahead of the player.
NpcShip& ship_ahead(RunState& s, std::uint32_t id, ShipState state, double distance) {
    const auto at = ship_position(s.original ? &*s.original : nullptr, s.player);
    const auto forward = s.player.ship_axes()[2];
    NpcShip ship;
    ship.id = id;
    ship.state = state;
    ship.role = orv_core::npc::Role::Trader;
    ship.name = "Brindle Moth";
    for (std::size_t k = 0; k < 3; ++k) ship.position[k] = at[k] + static_cast<std::int64_t>(forward[k] * distance);
    ship.forward = forward;
    ship.up = s.player.ship_axes()[1];
    ship.radius = 40'000;
    ship.model = 30;
    ship.damage = {.shields = 0, .shields_max = 0, .hull = 100, .mass = 10};
    s.navigator->ships.push_back(ship);
    return s.navigator->ships.back();
}

// Where a point of the world shows on the 320x200 frame.
std::optional<std::pair<std::int32_t, std::int32_t>> on_screen(RunState& s, const navigation::Triple64& p) {
    return screen::Screen::body_projection(s.player, s.view, s.model_viewer ? &*s.model_viewer : nullptr,
                                           frame::view_position(p));
}

// A frame point over the flight console's systems button `code`.
std::pair<std::int32_t, std::int32_t> systems_button(std::uint8_t code) {
    for (std::int32_t y = 158; y < 200; ++y)
        for (std::int32_t x = 0; x < 320; ++x)
            if (console::systems_click(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) == code)
                return {x, y};
    ADD_FAILURE() << "no systems button " << int(code);
    return {0, 0};
}

// The message log's texts, oldest first.
std::vector<std::string> log_texts(const RunState& s) {
    std::vector<std::string> out;
    for (const auto& e : s.screen.messages.entries) out.push_back(e.text);
    return out;
}

// Landed at a starport: the take-off record and the landing that the flight step leaves
// after a touchdown on the pad. L then lifts off as from a new game's pad: the launch
// completion seats the ship with its pad frame, mode 36, "Lifting off", and the set speed
// takes it up.
TEST(FlightFrames, LandedAtAStarportLiftsOffItsPad) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    navigation::Navigator& nav = *s.navigator;
    ASSERT_TRUE(nav.docked.has_value());
    const std::size_t port = *nav.docked;
    g.idle(2);
    // The touchdown of an approach: the new game's start record is long spent.
    nav.new_game.reset();
    nav.docked.reset();
    ASSERT_TRUE(nav.land_at_starport(port));
    nav.launch_cleared = true;
    s.original->end_pad_takeoff();
    s.original->player.mode = 46;
    s.original->apply(s.player);
    g.idle(3);
    ASSERT_TRUE(nav.landed.has_value());
    ASSERT_FALSE(s.original->pad_bodies.has_value());

    g.play({WindowKey::L});
    EXPECT_FALSE(nav.landed.has_value());
    EXPECT_EQ(nav.takeoff, std::optional<std::uint8_t>(36));
    ASSERT_TRUE(s.original.has_value());
    EXPECT_TRUE(s.original->pad_bodies.has_value()) << "no pad frame: the launch completion did not run";
    EXPECT_EQ(s.original->player.mode, 36);
    EXPECT_EQ(s.status_line, keys::kLiftingOff);

    // The set speed raised and the nose up: the ship lifts (38), then the take-off ends.
    g.hold({WindowKey::Enter, WindowKey::Z}, orv_test::app::kPadClimbPitchFrames);
    g.hold({WindowKey::Enter}, orv_test::app::kPadClimbSpeedFrames);
    std::size_t frames = 0;
    bool lifted = nav.takeoff == 38;
    while (nav.takeoff && frames++ < 600) {
        g.play();
        lifted = lifted || nav.takeoff == 38;
    }
    EXPECT_TRUE(lifted);
    EXPECT_FALSE(nav.takeoff.has_value()) << "still taking off";
}

// The middle of the marker box of a row of the places list, as a frame point.
std::pair<std::int32_t, std::int32_t> place_marker(std::size_t row) {
    for (std::int32_t y = 0; y < 200; ++y)
        for (std::int32_t x = 0; x < 320; ++x)
            if (screen::Screen::place_row(x, y) == row && screen::Screen::place_row(x - 2, y - 2) == row &&
                screen::Screen::place_row(x + 2, y + 2) == row)
                return {x, y};
    ADD_FAILURE() << "no marker for row " << row;
    return {0, 0};
}

// The row of body `index` on the places list, which lists the ports in body order.
std::size_t place_row(const navigation::Navigator& nav, std::size_t index) {
    return static_cast<std::size_t>(std::count_if(nav.bodies.begin(), nav.bodies.begin() + static_cast<std::ptrdiff_t>(index),
                                                  [](const navigation::Body& b) {
                                                      return b.kind == navigation::Kind::Station ||
                                                             b.kind == navigation::Kind::Starport;
                                                  }));
}

// The new game's take-off as README's first minutes fly it: F4, the Launch Request (1),
// F1 and L, the set speed raised with the nose up and then alone, until the take-off ends.
void lift_off_the_start_pad(PlayedGame& g) {
    for (const WindowKey key : {WindowKey::F4, WindowKey::Key1, WindowKey::F1, WindowKey::L}) {
        g.play({key});
        g.idle(2);
    }
    g.hold({WindowKey::Enter, WindowKey::Z}, orv_test::app::kPadClimbPitchFrames);
    g.hold({WindowKey::Enter}, orv_test::app::kPadClimbSpeedFrames);
    for (std::size_t k = 0; g.state().navigator->takeoff && k < 600; ++k) g.play();
    EXPECT_FALSE(g.state().navigator->takeoff.has_value()) << "the first take-off never ended";
}

// The drive's jump to Talvenor made at once, as a transit ends: the navigator in the new
// system and the ship at its arrival point, at rest. The first starport there with more
// bays than the smallest ports' models get (a bays word of 1): the first of all is such a
// port, Talvenor's traffic holds its bays and its clearance is denied ("All bays full"),
// as a player meets it at a small port; a player picks another port, as this does.
std::size_t jump_to_talvenor(PlayedGame& g) {
    RunState& s = g.state();
    navigation::Navigator& nav = *s.navigator;
    const auto entry = std::find_if(nav.entries.begin(), nav.entries.end(),
                                    [](const navigation::Entry& e) { return e.code == orv_test::exe::kNeighbour; });
    EXPECT_NE(entry, nav.entries.end());
    const orv_content::CacheLookup lookup(*s.cache);
    const auto arrived = nav.jump(lookup, static_cast<std::size_t>(entry - nav.entries.begin()));
    EXPECT_TRUE(arrived.ok()) << (arrived.ok() ? "" : arrived.error().text);
    s.original->clear_guidance();
    s.original->teleport(*arrived);
    s.original->player.motion.velocity = {};
    s.original->player.set_speed = 0;
    s.original->apply(s.player);
    for (std::size_t i = 0; i < nav.bodies.size(); ++i)
        if (nav.bodies[i].kind == navigation::Kind::Starport && nav.starport(i).bays > 1) return i;
    ADD_FAILURE() << "no starport at Talvenor with more than the smallest ports' bays";
    return nav.bodies.size();
}

// After the new game's take-off, at the start port again or at a Talvenor starport:
// N opens the places list, a click on the port's marker hands the ship to the autopilot
// and 0 sets the time to 10,000x; the autopilot sets the ship down on the port's pad. Then,
// as README's first minutes say, F4, the Launch Request (1), F1 and L. The frame of L
// leaves the ship on its pad seat with its hull whole and the take-off begun (stage 36,
// "Lifting off"), in frames of 16 and 20 ms. The take-off then runs: with the set speed
// raised and the nose up the ship lifts (38) and the take-off ends, the hull whole all
// along and five seconds on, at both ports.
TEST(FlightFrames, ATakeOffAfterAnAutopilotLandingBeginsOnThePad) {
    struct Row {
        const char* label;
        bool talvenor;
        double dt;
    };
    const Row rows[] = {{"the start port, 20 ms", false, 0.02},
                        {"the start port, 16 ms", false, 0.016},
                        {"Talvenor's starport, 20 ms", true, 0.02},
                        {"Talvenor's starport, 16 ms", true, 0.016}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        navigation::Navigator& nav = *s.navigator;
        const std::size_t start_port = *nav.docked;
        g.idle(2);
        lift_off_the_start_pad(g);
        const std::size_t port = row.talvenor ? jump_to_talvenor(g) : start_port;
        ASSERT_LT(port, nav.bodies.size());
        g.frame_length = std::chrono::microseconds(static_cast<std::int64_t>(row.dt * 1e6));

        g.play({WindowKey::N});
        g.idle(3);
        g.play({}, {}, place_marker(place_row(nav, port)));
        g.idle(3);
        g.play({WindowKey::Key0});
        for (std::size_t k = 0; !(nav.landed && nav.landed->index == port) && k < 4000; ++k) ASSERT_TRUE(g.play());
        ASSERT_TRUE(nav.landed && nav.landed->index == port) << "the autopilot never landed: " << s.status_line;
        g.idle(10);
        const std::array<std::uint16_t, 2> hull = s.player.hull;
        ASSERT_GT(hull[0], 0);

        for (const WindowKey key : {WindowKey::F4, WindowKey::Key1, WindowKey::F1}) {
            g.play({key});
            g.idle(2);
        }
        ASSERT_FALSE(nav.launch_needs_permission()) << "no clearance: " << s.status_line;
        g.play({WindowKey::L});
        EXPECT_EQ(s.player.hull, hull) << "the frame of L";
        EXPECT_FALSE(nav.landed.has_value());
        ASSERT_EQ(nav.takeoff, std::optional<std::uint8_t>(36)) << s.status_line;
        ASSERT_TRUE(s.original && s.original->pad_bodies.has_value()) << "not seated on the pad";
        EXPECT_EQ(s.status_line, keys::kLiftingOff);

        g.hold({WindowKey::Enter, WindowKey::Z}, orv_test::app::kPadClimbPitchFrames);
        g.hold({WindowKey::Enter}, orv_test::app::kPadClimbSpeedFrames);
        bool lifted = nav.takeoff == 38;
        for (std::size_t k = 0; nav.takeoff && k < 900; ++k) {
            ASSERT_TRUE(g.play());
            lifted = lifted || nav.takeoff == 38;
            ASSERT_EQ(s.player.hull, hull) << "frame " << k << " of the take-off";
        }
        EXPECT_TRUE(lifted);
        EXPECT_FALSE(nav.takeoff.has_value()) << "still taking off";
        g.idle(250);
        EXPECT_EQ(s.player.hull, hull) << "five seconds after the take-off";
    }
}

// With the galaxy map open the arrows move its cursor and Enter is the jump key: the ship
// neither turns nor speeds up. Closed, the same keys fly it.
TEST(FlightFrames, KeysBelongToTheOpenView) {
    struct Case {
        const char* label;
        bool modern;
        WindowKey key;
        bool turns;  // else it raises the set speed
    };
    const Case kCases[] = {
        {"modern Up pitches", true, WindowKey::Up, true},
        {"modern Left yaws", true, WindowKey::Left, true},
        {"classic Enter speeds up", false, WindowKey::Enter, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        s.config.modern = c.modern;
        s.prefs = prefs::Prefs::from_config(s.config, false);
        g.to_free_flight();
        g.idle(2);
        ASSERT_TRUE(s.original.has_value());

        g.play({WindowKey::G});
        g.idle(1);
        ASSERT_EQ(s.navigator->view, navigation::View::Galaxy);
        ASSERT_TRUE(s.maps.galaxy.has_value());
        const auto axes = s.player.axes;
        const auto set_speed = s.original->player.set_speed;
        const auto cursor = std::pair(s.maps.galaxy->cursor_x, s.maps.galaxy->cursor_y);
        g.hold({c.key}, 15);
        EXPECT_EQ(s.player.axes, axes);
        EXPECT_EQ(s.original->player.set_speed, set_speed);
        if (c.turns) {
            EXPECT_NE(std::pair(s.maps.galaxy->cursor_x, s.maps.galaxy->cursor_y), cursor);
        }

        g.play({WindowKey::G});  // the map closed: the keys fly the ship again
        ASSERT_EQ(s.navigator->view, navigation::View::Closed);
        g.idle(1);
        g.hold({c.key}, 15);
        if (c.turns) {
            EXPECT_NE(s.player.axes, axes);
        } else {
            EXPECT_GT(s.original->player.set_speed, set_speed);
        }
    }
}

// ---- The world as the player sees it: from the pad, low over the ground, from orbit ----

using Colour = std::uint32_t;

// The frame's pixel at (x, y).
Colour pixel(const RunState& s, std::int32_t x, std::int32_t y) {
    return s.screen.rgb[static_cast<std::size_t>(y * screen::kWidth + x)];
}

// The share of each colour in rows [top, bottom) of the frame.
std::map<Colour, double> colour_shares(const RunState& s, std::int32_t top, std::int32_t bottom) {
    std::map<Colour, double> out;
    for (std::int32_t y = top; y < bottom; ++y)
        for (std::int32_t x = 0; x < screen::kWidth; ++x) out[pixel(s, x, y)] += 1;
    for (auto& [colour, share] : out) share /= static_cast<double>((bottom - top) * screen::kWidth);
    return out;
}

std::pair<Colour, double> dominant(const std::map<Colour, double>& shares) {
    return *std::ranges::max_element(shares, {}, [](const auto& entry) { return entry.second; });
}

double share_of(const std::map<Colour, double>& shares, Colour c) {
    const auto at = shares.find(c);
    return at == shares.end() ? 0.0 : at->second;
}

// For each column of the 3D view, the top row of the unbroken run of pixels in none of the
// `sky` colours that ends at the view's last row: where the ground, or what stands on it,
// meets the sky. The view's height when the column's last row is sky.
std::vector<std::int32_t> skyline(const RunState& s, const std::vector<Colour>& sky) {
    std::vector<std::int32_t> out;
    for (std::int32_t x = 0; x < screen::kWidth; ++x) {
        std::int32_t y = screen::kViewHeight;
        while (y > 0 && std::ranges::find(sky, pixel(s, x, y - 1)) == sky.end()) --y;
        out.push_back(y);
    }
    return out;
}

std::int32_t median(std::vector<std::int32_t> v) {
    std::ranges::nth_element(v, v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2));
    return v[v.size() / 2];
}

using Direction = std::array<double, 3>;

Direction unit(const Direction& v) {
    const double n = std::hypot(v[0], v[1], v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
}

Direction between(const navigation::Triple64& from, const navigation::Triple64& to) {
    return unit({static_cast<double>(to[0] - from[0]), static_cast<double>(to[1] - from[1]),
                 static_cast<double>(to[2] - from[2])});
}

Direction cross(const Direction& a, const Direction& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Direction& a, const Direction& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

navigation::Triple64 along(const navigation::Triple64& from, const Direction& d, double millimetres) {
    navigation::Triple64 out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = from[i] + static_cast<std::int64_t>(std::llround(d[i] * millimetres));
    return out;
}

// Where a system's light comes from: its centre, where its star stands (the worlds are lit
// from there with or without one).
constexpr navigation::Triple64 kSystemCentre{};

// The twelve corners of a world's terrain mesh (the installation's terrain tables), as
// directions in space: the unit vectors of the tables along the world's axes.
std::vector<Direction> mesh_corners(const RunState& s, const navigation::Body& world) {
    std::vector<Direction> out;
    const std::span<const std::uint8_t> tables = s.model_viewer->terrain->first;
    for (std::size_t i = 0; i < 12; ++i) {
        Direction d{};
        for (std::size_t k = 0; k < 3; ++k) {
            const double u = static_cast<double>(orv_core::le::i32(tables, 6603 + 12 * i + 4 * k)) / 2147483648.0;
            for (std::size_t j = 0; j < 3; ++j) d[j] += u * world.axes[k][j];
        }
        out.push_back(unit(d));
    }
    return out;
}

// The ship put in free flight at `at`, at rest, its nose along `forward` and its roof along
// `up` (at right angles); the next frame draws the world from there.
void fly_at(PlayedGame& g, const navigation::Triple64& at, const Direction& forward, const Direction& up) {
    RunState& s = g.state();
    navigation::Navigator& nav = *s.navigator;
    nav.docked.reset();
    nav.new_game.reset();
    nav.takeoff.reset();
    s.player.mode = flight::Mode::Flight;
    s.player.system_flight = true;
    for (std::size_t i = 0; i < 3; ++i) s.player.position[i] = static_cast<double>(at[i]) / kRecordUnit;
    s.player.velocity = {};
    s.player.axes.reset();
    ASSERT_TRUE(keys::renew_original_flight(s, false).ok());
    s.original->player.mode = original_flight::kModeNormal;
    s.original->teleport(at);
    s.original->align_to({cross(up, forward), up, forward});
    s.original->apply(s.player);
    s.world_order.docked_before = false;
}

// The mean brightness (red + green + blue) of the frame's pixels at `points`.
double brightness(const RunState& s, const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
    double sum = 0;
    for (const auto& [x, y] : points) {
        const Colour c = pixel(s, x, y);
        sum += (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
    }
    return points.empty() ? 0.0 : sum / static_cast<double>(points.size());
}

// The start moon seen from `radii` of its ground radii off its centre, at right angles to
// its light, facing it: its disc is lit on the light's side and dark on the other, and its
// surface, not one flat colour, fills it.
void expect_lit_and_dark_sphere(PlayedGame& g, std::size_t world, double radii) {
    SCOPED_TRACE(testing::Message() << radii << " radii out");
    RunState& s = g.state();
    const navigation::Navigator& nav = *s.navigator;
    const navigation::Body moon = nav.bodies[world];
    const double ground = (static_cast<double>(moon.radius) + static_cast<double>(moon.second_radius)) / 2;
    const Direction sun = between(moon.position, kSystemCentre);
    const Direction side = unit(cross(sun, {0, 1, 0}));
    fly_at(g, along(moon.position, side, radii * ground), {-side[0], -side[1], -side[2]}, unit(cross(side, sun)));
    g.idle(2);
    const auto centre = on_screen(s, nav.bodies[world].position);
    const auto limb = on_screen(s, along(nav.bodies[world].position, s.player.ship_axes()[0], ground));
    ASSERT_TRUE(centre && limb);
    const double r = std::abs(limb->first - centre->first);
    ASSERT_GT(r, 8);
    // The light's side on the screen: right along the ship's x, down against its y.
    const double sx = dot(s.player.ship_axes()[0], sun), sy = -dot(s.player.ship_axes()[1], sun);
    std::vector<std::pair<std::int32_t, std::int32_t>> lit, dark;
    std::set<Colour> colours;
    std::size_t inside = 0, space = 0;
    for (std::int32_t y = 0; y < screen::kViewHeight; ++y)
        for (std::int32_t x = 0; x < screen::kWidth; ++x) {
            const double dx = x - centre->first, dy = y - centre->second;
            if (std::hypot(dx, dy) > 0.85 * r) continue;
            const Colour c = pixel(s, x, y);
            colours.insert(c);
            ++inside;
            space += c == s.screen.background ? 1 : 0;
            const double toward = (dx * sx + dy * sy) / r;
            if (toward > 0.3) lit.push_back({x, y});
            if (toward < -0.3) dark.push_back({x, y});
        }
    ASSERT_FALSE(lit.empty() || dark.empty());
    // Space shows at most through a crack where finer triangles of the mesh meet coarser ones.
    EXPECT_LT(static_cast<double>(space), 0.01 * static_cast<double>(inside)) << "space shows through the disc";
    EXPECT_GT(brightness(s, lit), 1.5 * brightness(s, dark)) << "no lit side";
    EXPECT_GE(colours.size(), 10u) << "a flat disc";
}

// What a new commander sees of the world. On the pad of the default start the view ahead
// is sky above and ground below, the port's deck under the ship and its towers standing
// against the sky. Lifted off as README's first minutes tell and levelled at some 1 km, the
// horizon still crosses the view. By day, low over the ground, the sky shows in the colour
// of the surface's air. From orbit and from afar the start moon is a sphere lit on one
// side, its surface filling it.
TEST(FlightFrames, TheWorldIsSeenFromThePad) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    const navigation::Navigator& nav = *s.navigator;
    ASSERT_TRUE(nav.docked.has_value());
    const std::size_t start_port = *nav.docked;
    const std::size_t moon = nav.bodies[start_port].parent.value();
    g.idle(5);
    {
        SCOPED_TRACE("on the pad");
        const auto top = dominant(colour_shares(s, 0, 40));
        EXPECT_GE(top.second, 0.85);
        const std::vector<std::int32_t> line = skyline(s, {top.first, s.screen.background});
        const std::int32_t horizon = median(line);
        ASSERT_GT(horizon, 40);
        ASSERT_LT(horizon, 120);
        const auto ground = colour_shares(s, horizon + 8, horizon + 40);
        EXPECT_LT(share_of(ground, top.first) + share_of(ground, s.screen.background), 0.02);
        EXPECT_GE(ground.size(), 4u) << "the ground is one flat colour";
        const auto deck = dominant(colour_shares(s, screen::kViewHeight - 8, screen::kViewHeight));
        EXPECT_GE(deck.second, 0.9) << "no deck under the ship";
        EXPECT_LT(share_of(ground, deck.first), 0.02);
        EXPECT_GE(std::ranges::count_if(line, [&](std::int32_t y) { return y < horizon - 10; }), 4)
            << "nothing of the port stands against the sky";
    }

    // The take-off as README's first minutes tell it, then the nose lowered once the ship
    // passes 800 m over the ground.
    const auto pitch = [&] {
        const Direction up = between(nav.bodies[moon].position, ship_position(&*s.original, s.player));
        return std::asin(std::clamp(dot(s.player.ship_axes()[2], up), -1.0, 1.0)) * 180 / std::numbers::pi;
    };
    for (const WindowKey key : {WindowKey::F4, WindowKey::Key1, WindowKey::F1, WindowKey::L}) {
        g.play({key});
        g.idle(10);
    }
    g.idle(15);
    g.hold({WindowKey::Enter, WindowKey::Z}, orv_test::app::kPadClimbPitchFrames);
    g.hold({WindowKey::Enter}, orv_test::app::kPadClimbSpeedFrames);
    for (std::size_t frames = 0; nav.altitude < 800'000 && frames < 3000; ++frames) g.play();
    for (std::size_t frames = 0; pitch() > 6 && frames < 200; ++frames) {
        if (frames == 0)
            g.play({WindowKey::A});
        else
            g.play({}, {WindowKey::A});
    }
    g.idle(25);
    {
        SCOPED_TRACE("levelled after the climb");
        EXPECT_LT(std::abs(pitch()), 10);
        EXPECT_GT(nav.altitude, 500'000);
        EXPECT_LT(nav.altitude, 3'000'000);
        const auto top = dominant(colour_shares(s, 0, 10));
        const std::vector<std::int32_t> line = skyline(s, {top.first, s.screen.background});
        const std::int32_t horizon = median(line);
        EXPECT_GT(horizon, 20);
        EXPECT_LT(horizon, screen::kViewHeight - 20);
        const auto below = colour_shares(s, screen::kViewHeight - 10, screen::kViewHeight);
        EXPECT_LT(share_of(below, top.first) + share_of(below, s.screen.background), 0.02);
    }
    {
        SCOPED_TRACE("by day, 1 km over the ground under the light");
        // Over the corner of the terrain's mesh nearest the light: the ground lies on the
        // sphere there, as at the port's own corner.
        const navigation::Body world = nav.bodies[moon];
        const double sphere = (static_cast<double>(world.radius) + static_cast<double>(world.second_radius)) / 2;
        const Direction sun = between(world.position, kSystemCentre);
        const std::vector<Direction> corners = mesh_corners(s, world);
        const Direction port = between(world.position, nav.bodies[start_port].position);
        const auto nearest = [&](const Direction& d) {
            return std::ranges::max(corners | std::views::transform([&](const Direction& c) { return dot(c, d); }));
        };
        EXPECT_GT(nearest(port), 0.99999) << "the port stands on no corner of the mesh";
        const Direction up = *std::ranges::max_element(corners, {}, [&](const Direction& c) { return dot(c, sun); });
        ASSERT_GT(dot(up, sun), 0.5);
        fly_at(g, along(world.position, up, sphere + 1'000'000), unit(cross(up, {0, 1, 0})), up);
        g.idle(3);
        EXPECT_NEAR(nav.altitude, 1'000'000, 100'000);
        ASSERT_TRUE(s.screen.space_colour.has_value()) << "no sky colour by day";
        const auto top = colour_shares(s, 0, 20);
        EXPECT_GE(share_of(top, *s.screen.space_colour), 0.85);
        const auto below = colour_shares(s, screen::kViewHeight - 20, screen::kViewHeight);
        EXPECT_LT(share_of(below, *s.screen.space_colour), 0.02);
    }
    for (const double radii : {4.0, 25.0}) expect_lit_and_dark_sphere(g, moon, radii);
}

// The background stars are the sky, and a system's star turns their field with the ship:
// out in space beside the start world, looking across the star's light, the stars' dashes
// (the pixels that switching the background stars off takes away) leave their places when
// the yaw key (`,`) turns the ship by a few degrees; no more than a fifth of them
// are still lit where they were. Held fixed on the glass they would read as part of the
// cockpit.
TEST(FlightFrames, TheSkyTurnsWithTheShip) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    const navigation::Navigator& nav = *s.navigator;
    const navigation::Body world = nav.bodies[nav.bodies[*nav.docked].parent.value()];
    const auto stars = [&](bool on) {
        s.config.other[settings::kBackgroundStars] = on;
        s.prefs = prefs::Prefs::from_config(s.config, false);
        g.idle(1);
        return s.screen.rgb;
    };
    const double ground = (static_cast<double>(world.radius) + static_cast<double>(world.second_radius)) / 2;
    const Direction sun = between(world.position, kSystemCentre);
    const Direction across = unit(cross(sun, {0, 1, 0}));
    fly_at(g, along(world.position, across, 6 * ground), across, unit(cross(across, sun)));
    g.idle(2);

    const auto lit = stars(true);
    const auto dark = stars(false);
    std::vector<std::size_t> dashes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(screen::kWidth * screen::kViewHeight); ++i)
        if (lit[i] != dark[i]) dashes.push_back(i);
    ASSERT_GE(dashes.size(), 8u) << "no background stars in the view";

    const Direction before = s.player.ship_axes()[2];
    stars(true);
    g.hold({WindowKey::Comma}, 6);
    g.idle(5);
    const double turned = std::acos(std::clamp(dot(before, s.player.ship_axes()[2]), -1.0, 1.0)) * 180 / std::numbers::pi;
    ASSERT_GT(turned, 2.0) << "the yaw key did not turn the ship";
    const std::size_t kept = static_cast<std::size_t>(
        std::ranges::count_if(dashes, [&](std::size_t i) { return s.screen.rgb[i] == lit[i]; }));
    EXPECT_LT(5 * kept, dashes.size()) << kept << " of " << dashes.size() << " dash pixels stayed after a turn of "
                                       << turned << " degrees";
}

// A click on a ship, or the combat targetter over it, locks only a live ship: one parked
// in a station, launching or jumping is not there to take.
TEST(FlightFrames, OnlyLiveShipsArePickedOrTargetted) {
    struct Case {
        ShipState state;
        bool targetter;
        bool locked;
    };
    const Case kCases[] = {
        {ShipState::Trading, false, true}, {ShipState::Docked, false, false}, {ShipState::Launch, false, false},
        {ShipState::Jump, false, false},   {ShipState::Trading, true, true},  {ShipState::Docked, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << int(c.state) << (c.targetter ? " targetter" : " click"));
        PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        g.to_free_flight();
        g.idle(2);
        s.navigator->ships.clear();
        const NpcShip& ship = ship_ahead(s, 77, c.state, 2'000'000);
        const auto at = on_screen(s, ship.position);
        ASSERT_TRUE(at.has_value());
        if (c.targetter) {
            s.keys.combat_targetter = true;
            g.play();
        } else {
            g.play({}, {}, *at);
        }
        EXPECT_EQ(s.navigator->ship_lock == std::optional<std::uint32_t>(77), c.locked);
        EXPECT_EQ(s.navigator->missile_lock == std::optional<std::uint32_t>(77), c.locked);
    }
}

// The missile lock's message and the launch button's "Autopilot to ..." are forced lines:
// each stands as a line of its own, also when it repeats the last one, and a replaceable
// line shown before them stays.
TEST(FlightFrames, LockAndAutopilotMessagesAreForced) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.to_free_flight();
    g.idle(2);
    s.navigator->ships.clear();
    s.pending_log.replace("Docking: Traffic Control busy.");
    g.idle(1);
    NpcShip& ship = ship_ahead(s, 5, ShipState::Trading, 2'000'000);
    s.navigator->lock_ship(ship.id);
    g.play({WindowKey::LeftShift, WindowKey::T});
    ASSERT_EQ(s.navigator->missile_lock, std::optional<std::uint32_t>(5));
    EXPECT_EQ(log_texts(s), (std::vector<std::string>{"New game.", "Docking: Traffic Control busy.",
                                                      "Missile target locked: Brindle Moth. M launches."}));
    EXPECT_FALSE(s.screen.messages.entries.back().replaceable);

    // The engines switched off and on again by the launch button with a body locked:
    // "Autopilot to {body}." twice, both shown.
    s.navigator->ship_lock.reset();
    s.navigator->missile_lock.reset();
    s.player.loadout.general |= 1u << 21;  // an autopilot
    s.navigator->locked = 1;
    const std::string body = s.navigator->bodies[1].name;
    const auto launch = systems_button(0);
    for (int k = 0; k < 2; ++k) {
        g.play({}, {}, launch);  // engines off
        g.idle(1);
        g.play({}, {}, launch);  // engines on: the autopilot engages
        g.idle(1);
        s.navigator->cancel();
    }
    const std::vector<std::string> texts = log_texts(s);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Autopilot to " + body + "."), 2) << ::testing::PrintToString(texts);
}

// A stranger's missile takes the last of the hull: the ship explodes, the external camera
// stands off at the explosion's distance and circles it, and the death runs out into the
// game-over screen.
TEST(FlightFrames, AStrangersMissileEndsTheGame) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.to_free_flight();
    g.idle(2);
    s.player.shields = {0, 0};
    s.player.hull = {1, 400};
    s.player.loadout.general &= ~(death::kFighterBit | death::kCapsuleBit);
    const auto at = ship_position(&*s.original, s.player);
    s.navigator->launch_npc_missile(orv_core::missile::Spec::ballistic(6, 200'000), 2, 9, 0xFFFFFFFFu, at,
                                    s.player.ship_axes(), 1, 1'000);
    std::size_t frames = 0;
    while (!s.player.death && frames++ < 20) g.play();
    ASSERT_TRUE(s.player.death.has_value()) << "the missile never struck";
    EXPECT_EQ(s.view.view, camera::ViewMode::External);
    EXPECT_EQ(s.view.external.distance, -117'440'512);

    const std::uint16_t yaw = s.view.external.yaw;
    g.play();
    EXPECT_EQ(static_cast<std::uint16_t>(s.view.external.yaw - yaw), 994 / 4);
    frames = 0;
    while (!s.game_over && frames++ < 400) g.play();
    ASSERT_TRUE(s.game_over.has_value());
    EXPECT_EQ(s.player.death->phase, death::DeathPhase::GameOver);
}

// At 1,000x a frame brings 994,200 game-clock units: the pulse laser's refire countdown is
// over at once and the laser fires in every frame the fire key is held.
TEST(FlightFrames, APulseLaserRefiresAtHighAcceleration) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.to_free_flight();
    g.idle(2);
    s.navigator->ships.clear();
    s.player.combat.lasers = {kPulseLaser, 0, 0, 0};
    s.player.combat.energy = 0x20000000;
    s.time_accel = 3;
    g.idle(1);
    g.loop().calls->clear();
    g.hold({WindowKey::Space}, 3);
    std::size_t shots = 0;
    for (const std::string& call : *g.loop().calls)
        if (call.rfind("play_sample 10 ", 0) == 0) ++shots;
    EXPECT_EQ(shots, 3u);
    EXPECT_EQ(s.time_accel, 3u);
}

// The Missile view rides on the player's missile: its eye, not the cockpit's.
TEST(FlightFrames, TheMissileViewRidesOnTheMissile) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.to_free_flight();
    g.idle(2);
    s.navigator->ships.clear();
    const NpcShip& target = ship_ahead(s, 8, ShipState::Trading, 30'000'000);
    s.player.loadout.general |= kMissileViewer;
    const auto at = ship_position(&*s.original, s.player);
    s.navigator->launch_missile(orv_core::missile::Spec::ballistic(6, 1'000), 2, 0, target.id, at,
                                s.player.ship_axes(), 1, 1'000);
    ASSERT_TRUE(s.navigator->missile_view.has_value());
    g.play({WindowKey::F10});
    ASSERT_EQ(s.view.view, camera::ViewMode::Missile);
    const orv_core::missile::Missile* missile = s.navigator->viewed_missile();
    ASSERT_NE(missile, nullptr);
    ASSERT_TRUE(s.view.missile.has_value());
    const camera::Camera eye = screen::Screen::view_camera(s.player, s.view, &*s.model_viewer);
    const camera::Camera cockpit = camera::Camera::create(s.player, {}, std::nullopt, kRecordUnit);
    double from_missile = 0, from_cockpit = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        from_missile = std::max(from_missile, std::abs(eye.eye[k] - missile->position[k] / kRecordUnit));
        from_cockpit = std::max(from_cockpit, std::abs(eye.eye[k] - cockpit.eye[k]));
    }
    EXPECT_LT(from_missile, 1.0);
    EXPECT_GT(from_cockpit, from_missile);
    EXPECT_EQ(eye.axes[2], missile->axes[2]);
}

// With "Lock external view to ship" on the external camera orbits the ship; off, it stays
// behind the ship whatever its orbit.
TEST(FlightFrames, LockExternalViewToShip) {
    for (const bool locked : {true, false}) {
        PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        s.config.other[settings::kLockExternalView] = locked;
        s.prefs = prefs::Prefs::from_config(s.config, false);
        g.to_free_flight();
        g.idle(2);
        s.view.external.yaw = 16'384;  // orbiting at the ship's side
        g.play({WindowKey::F9});
        ASSERT_EQ(s.view.view, camera::ViewMode::External);
        const camera::Camera eye = screen::Screen::view_camera(s.player, s.view, &*s.model_viewer);
        const auto axes = s.player.ship_axes();
        double side = 0, along = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            side += (eye.eye[k] - s.player.position[k]) * axes[0][k];
            along += (eye.eye[k] - s.player.position[k]) * axes[2][k];
        }
        // Locked, the eye orbits to the side; unlocked it stays behind the ship.
        EXPECT_EQ(std::abs(side) > std::abs(along), locked) << side << " " << along;
    }
}

// Beside a starport's pad the external camera swings round the ship only as far as the
// world lets it: in no frame does it stand where the clearance test (with the world's
// hulls) says it may not.
TEST(FlightFrames, TheExternalCameraKeepsClearOfThePad) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.idle(2);
    g.play({WindowKey::F9});
    ASSERT_EQ(s.view.view, camera::ViewMode::External);
    const navigation::Library models(s.cache);
    const auto tables = s.cache->asset("base:terrain/tables");
    const auto maps = s.cache->asset("base:terrain/maps");
    ASSERT_TRUE(tables && maps);
    const orv_core::surface::Context world{.shapes = &models, .tables = *tables, .maps = *maps, .detail_bias = 1};
    const std::uint16_t pitch = s.view.external.pitch;
    for (int k = 0; k < 120; ++k) {
        g.play({}, {WindowKey::Down});  // the camera swings on round the ship
        const camera::Camera eye = screen::Screen::view_camera(s.player, s.view, &*s.model_viewer);
        const auto at = ship_position(&*s.original, s.player);
        const navigation::FlightPoint ship{at[0] / kRecordUnit, at[1] / kRecordUnit, at[2] / kRecordUnit};
        ASSERT_TRUE(navigation::external_camera_is_clear(eye.eye, ship, *s.navigator, world)) << "frame " << k;
    }
    EXPECT_NE(s.view.external.pitch, pitch) << "the camera never moved";
}

// A burst's flash throws sparks along with a fast ship; space dust shows only with its
// preference on.
TEST(FlightFrames, SparksAndDust) {
    {
        SCOPED_TRACE("sparks");
        PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        g.to_free_flight();
        g.idle(2);
        s.navigator->ships.clear();
        s.original->player.motion.velocity = {0, 0, 2'000};  // about 194,000 units a second
        orv_core::effects::Effect flash;
        flash.kind = orv_core::effects::Kind::Explosion;
        flash.model = 155;
        flash.position = ship_position(&*s.original, s.player);
        flash.velocity = {0, 0, 194'140.625};
        flash.forward = {0, 0, 1};
        flash.up = {0, 1, 0};
        flash.timer = 51'199;
        flash.size = 65'535;
        flash.alive = true;
        s.navigator->effects.clear();
        ASSERT_TRUE(s.navigator->effects.push(flash).has_value());
        std::size_t sparks = 0;
        for (int frame = 0; frame < 12 && sparks == 0; ++frame) {
            g.play();
            for (const auto& e : s.navigator->effects.to_vec())
                if (e.kind == orv_core::effects::Kind::Hit) {
                    ++sparks;
                    EXPECT_NE(e.velocity[2], 0.0) << "a spark left standing behind a fast ship";
                }
        }
        EXPECT_GT(sparks, 0u);
    }
    {
        SCOPED_TRACE("dust");
        for (const bool on : {true, false}) {
            PlayedGame g(0);
            ASSERT_TRUE(g.ready());
            RunState& s = g.state();
            s.config.other[settings::kSpaceDust] = on;
            s.prefs = prefs::Prefs::from_config(s.config, false);
            g.to_free_flight();
            g.idle(2);
            s.original->player.motion.velocity = {0, 0, 2'000};
            g.idle(60);
            EXPECT_EQ(!s.navigator->dust.particles.empty(), on) << on;
        }
    }
}

// While a station video plays the world waits: the clock stands; it runs again after.
TEST(FlightFrames, AStationVideoHoldsTheClock) {
    PlayedGame g(3);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.idle(2);
    orv_convert::avi::Video clip;
    clip.width = 4;
    clip.height = 4;
    clip.frame_period = 66'667;
    for (int f = 0; f < 300; ++f) clip.frames.emplace_back(16, std::uint8_t{1});
    s.docked_stage.clip = fmv::Player::create("T", std::move(clip));
    const double clock = s.navigator->clock;
    g.idle(5);
    ASSERT_TRUE(s.docked_stage.clip.has_value());
    EXPECT_EQ(s.navigator->clock, clock);
    s.docked_stage.clip.reset();
    g.idle(1);
    EXPECT_GT(s.navigator->clock, clock);
}

// Docked and paused, L still asks for the launch, as the station's keys all act while
// paused; the lift waits with the clock and moves only once P resumes the game.
TEST(FlightFrames, DockedLWhilePausedStartsTheLiftOnceTheGameGoesOn) {
    PlayedGame g(3);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.idle(2);
    ASSERT_EQ(s.player.mode, flight::Mode::Docked);
    g.play({WindowKey::P});
    ASSERT_TRUE(s.paused);
    g.play({WindowKey::L});
    ASSERT_TRUE(s.navigator->sequence.has_value());
    EXPECT_TRUE(s.navigator->sequence->launching);
    EXPECT_EQ(s.status_line, "Launch permission granted: moving into the lift.");

    const navigation::Sequence lift = *s.navigator->sequence;
    const double clock = s.navigator->clock;
    g.idle(50);
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(s.navigator->clock, clock);
    EXPECT_EQ(s.navigator->sequence, std::optional(lift));
    EXPECT_EQ(s.player.mode, flight::Mode::Docked);

    g.play({WindowKey::P});
    EXPECT_FALSE(s.paused);
    g.idle(50);
    EXPECT_GT(s.navigator->clock, clock);
    EXPECT_NE(s.navigator->sequence, std::optional(lift)) << "the lift did not move";
}

// A model lab whose drawing fails ends the run with its text.
TEST(FlightFrames, AModelLabThatCannotDrawEndsTheRun) {
    PlayedGame g(3);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    auto lab = model_lab::ModelLab::create(*s.cache);
    ASSERT_TRUE(lab.ok()) << lab.error().text;
    s.keys.model_lab.emplace(std::move(*lab));
    s.keys.model_lab->models[s.keys.model_lab->selected].commands.reset();
    s.keys.model_lab->view = model_lab::kNormalFaces;
    const auto frame = g.frame();
    ASSERT_FALSE(frame.ok());
    EXPECT_EQ(frame.error().text, "Surface view has no validated program.");
}

// The window's top band, where the mission tracker's two lines stand (frame rows 0..21).
std::vector<std::uint32_t> top_band(RunState& s) {
    const auto& window = static_cast<const platform::HeadlessWindow&>(s.window.platform());
    const std::size_t rows = window.shown_height() * 22 / 200;
    return {window.shown().begin(), window.shown().begin() + static_cast<std::ptrdiff_t>(rows * window.shown_width())};
}

// With the tracker on, the most urgent mission's lines stand at the top of the window in
// flight; with it off the same frames show nothing there.
TEST(FlightFrames, TheMissionTrackerShowsInTheWindow) {
    std::vector<std::vector<std::uint32_t>> bands;
    for (const bool on : {true, false}) {
        PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        s.config.enhancements.mission_tracker = on;
        g.to_free_flight();
        orv_core::missions::Mission m;
        m.id = 4;
        m.kind = orv_core::missions::Kind::Assassination;
        m.code = 38943;
        m.seed = 0x1234;
        m.reward = 700;
        m.destination = s.navigator->system_code();
        m.destination_name = "Quell Ridge";
        m.deadline_day = s.navigator->today() + 3;
        s.player.missions.missions = {m};
        g.idle(2);
        bands.push_back(top_band(s));
        ASSERT_FALSE(bands.back().empty());
    }
    EXPECT_NE(bands[0], bands[1]);
}

// The HUD and the console show the ship as the frame leaves it: a hull emptied in the
// frame shows the escape capsule's, not the empty hull of the ship it left.
TEST(FlightFrames, TheHudShowsTheShipAfterTheDestructionCheck) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.to_free_flight();
    g.idle(2);
    s.player.loadout.general |= death::kCapsuleBit;
    const std::uint32_t general = s.player.loadout.general;
    const std::uint16_t full = s.player.hull[1];
    s.player.hull[0] = 0;
    g.play();
    ASSERT_EQ(s.player.ship, death::kCapsuleModel);
    ASSERT_NE(s.player.loadout.general, general);
    ASSERT_NE(s.player.hull[1], full);
    EXPECT_EQ(s.screen.player_hud.hull, std::pair(s.player.hull[0], s.player.hull[1]));
    EXPECT_EQ(s.screen.console_status.equipment, s.player.loadout.general);
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// What a commander's first frames on the pad can cost: the legal record (offences, fines,
// the shot since the last jump), the cash, the laser's heat and the message log's texts
// that name a fine.
struct Record {
    orv_core::npc::Legal legal;
    std::uint32_t credits = 0;
    std::uint16_t heat = 0;
    std::vector<std::string> fines;
    bool operator==(const Record&) const = default;
};

void PrintTo(const Record& r, std::ostream* os) {
    std::uint64_t fined = 0;
    for (const std::uint32_t f : r.legal.fines) fined += f;
    *os << "offences " << r.legal.offences << ", fines " << fined << " tenths, wanted " << r.legal.wanted
        << ", credits " << r.credits << ", heat " << r.heat << ", " << testing::PrintToString(r.fines);
}

Record record_of(const RunState& s) {
    Record r{.legal = s.navigator ? s.navigator->legal : orv_core::npc::Legal{},
             .credits = s.player.credits,
             .heat = static_cast<std::uint16_t>(s.player.combat.heat),
             .fines = {}};
    for (const std::string& text : log_texts(s))
        if (text.find("fine") != std::string::npos) r.fines.push_back(text);
    return r;
}

// Space chooses the default start at the intro and is still down in the first frames of
// play, on Gateway's starport pad: held 0.12 s as a person presses it (no key repeat), or
// 0.8 s with the keyboard's key repeat. The recording is played as a replay by the game's
// own start-up and frames. A key that went down before play acts only once pressed again:
// no shot, no offence, no fine, the cash untouched.
TEST(FlightFrames, FireKeyFromTheIntroFiresNothingOnThePad) {
    using orv_test::session::RecordingBuilder;
    constexpr double kStep = 0.02;
    session::Frame held;
    held.keys_down = {WindowKey::Space};
    held.dt = kStep;
    held.active = 1;
    RecordingBuilder quick(640, 480);
    quick.idle(5, kStep).keys({WindowKey::Space}, kStep);
    for (int k = 0; k < 5; ++k) quick.frame(held);
    quick.idle(30, kStep);
    RecordingBuilder long_hold(640, 480);
    long_hold.idle(5, kStep).hold({WindowKey::Space}, 40, kStep).idle(30, kStep);
    const std::pair<const char*, const RecordingBuilder*> cases[] = {{"0.12 s", &quick}, {"0.8 s repeating", &long_hold}};

    const orv_test::install::SyntheticInstallation installation(orv_test::exe::synthetic_exe(orv_test::exe::Release::Floppy));
    auto cache = orv_test::app::game_cache(installation);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    for (const auto& [label, recording] : cases) {
        const testing_support::TempFolder root;
        const std::filesystem::path file = root / "fire-key-from-the-intro.rec";
        recording->write(file);
        auto opts = orv_test::app::replay_options(root.path(), file, {"--game", installation.game().string()});
        ASSERT_TRUE(opts.ok()) << opts.error().text;
        auto state = orv_test::app::replay_state(*cache, *opts);
        ASSERT_TRUE(state.ok()) << state.error().text;
        RunState& s = **state;
        orv_test::app::StillClock clock;
        auto started = start_game(*opts, s, clock);
        ASSERT_TRUE(started.ok()) << started.error().text;
        ASSERT_TRUE(*started) << label;
        ASSERT_TRUE(s.navigator && s.navigator->docked) << label << ": not on the pad";
        const std::size_t pad = *s.navigator->docked;
        const Record before = record_of(s);
        std::size_t frames = 0;
        while (!s.session.should_exit()) {
            clock.at += std::chrono::milliseconds(20);
            auto played = play_frame(*opts, s, clock);
            ASSERT_TRUE(played.ok()) << label << ": " << played.error().text;
            ++frames;
            if (!*played) break;
        }
        ASSERT_GT(frames, 30u) << label;
        EXPECT_EQ(s.navigator->docked, std::optional<std::size_t>(pad)) << label << ": the ship left the pad";
        EXPECT_EQ(record_of(s), before) << label << ": " << testing::PrintToString(log_texts(s));
        EXPECT_FALSE(s.navigator->legal.illegal_fire) << label << ": a shot was fired";
    }
}

// The same after a game over ended with Space: the new game on the pad comes up with Space
// held for 0.12 s, and nothing is fired.
TEST(FlightFrames, FireKeyFromTheIntroOfARestartAfterAGameOverFiresNothing) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.idle(2);
    s.player.loadout.general &= ~(death::kFighterBit | death::kCapsuleBit);
    s.player.shields = {0, 0};
    s.player.hull[0] = 0;
    g.play();
    ASSERT_TRUE(s.player.death.has_value()) << "the ship was not destroyed";
    s.player.death->remaining = std::min(s.player.death->remaining, 0.1);
    for (std::size_t frames = 0; !s.game_over && frames < 100; ++frames) g.play();
    ASSERT_TRUE(s.game_over.has_value());
    g.idle(3);

    g.play({WindowKey::Space});
    ASSERT_FALSE(s.game_over.has_value()) << "Space did not end the game-over screen";
    ASSERT_TRUE(s.navigator && s.navigator->docked) << "the new game is not on the pad";
    const Record before = record_of(s);
    EXPECT_TRUE(before.legal == orv_core::npc::Legal{}) << "the new commander's record is not clean";
    for (int k = 0; k < 5; ++k) g.play({}, {WindowKey::Space});
    g.idle(20);
    EXPECT_EQ(record_of(s), before) << testing::PrintToString(log_texts(s));
    EXPECT_FALSE(s.navigator->legal.illegal_fire) << "a shot was fired";
}

// A game loaded in play while docked begins a docking as a landing does: docked at
// Gateway's station and greeted there, Shift+F5 loads a quick save docked at Talvenor's
// station, whose Services screen greets the player with its own clip.
TEST(FlightFrames, ALoadWhileDockedGreetsAtTheLoadedStation) {
    PlayedGame g(3);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    namespace sel = fmv_select;
    std::vector<std::string_view> names;
    using Names = std::span<const std::string_view>;
    for (const Names list : {Names(sel::kServices0), Names(sel::kServices0Worn), Names(sel::kServices0Fined),
                             Names(sel::kServices0LowTech), Names(sel::kServices1), Names(sel::kServices1Military),
                             Names(sel::kServices2), Names(sel::kServices2Military), Names(sel::kServices2Worn),
                             Names(sel::kServicesOther)})
        names.insert(names.end(), list.begin(), list.end());
    const testing_support::TempFolder videos;
    auto library = fmv::Library::from_dir(orv_test::avi::clip_folder(videos / "videos", names));
    ASSERT_TRUE(library.ok() && *library);
    s.videos = std::move(**library);
    const auto greeting = [&] {
        return s.docked_stage.clip &&
               std::find(names.begin(), names.end(), s.docked_stage.clip->name()) != names.end();
    };

    g.play();
    ASSERT_EQ(s.player.mode, flight::Mode::Docked);
    ASSERT_TRUE(greeting()) << "no greeting at the start's station";
    g.idle(2);
    const std::string start_system = s.navigator->entries[s.navigator->system_index].name;

    // The quick save: a game docked at the neighbour's station.
    {
        const testing_support::TempFolder other;
        orv_test::app::Loop loop = orv_test::app::docked_loop(other.path());
        ASSERT_TRUE(loop.state);
        const RunState& t = *loop.state;
        const auto saved = saves::save_quick(s.saves, build_save(t.commander, t.player, &*t.navigator,
                                                                 t.original.has_value(), t.time_accel));
        ASSERT_TRUE(saved.ok()) << saved.error().text;
    }
    g.play({WindowKey::F5}, {WindowKey::LeftShift});
    ASSERT_TRUE(s.status_line.starts_with("Loaded ")) << s.status_line;
    ASSERT_NE(s.navigator->entries[s.navigator->system_index].name, start_system);
    ASSERT_TRUE(s.navigator->docked.has_value());
    EXPECT_EQ(s.navigator->bodies[*s.navigator->docked].kind, navigation::Kind::Station);
    EXPECT_EQ(s.dock.screen, station::Screen::Services);
    // The load puts its game in place at the end of its frame: the next frame greets.
    g.play();
    EXPECT_TRUE(greeting()) << "no greeting at the loaded station";
}

// From start 3: 1 rides the lift out, Enter flies the ship clear, T locks the station and
// K hands the ship to the autopilot at 1x. Once the clearance is given, 0 speeds time to
// 10000x with the ship some 1.4 km from the station, and the autopilot's completion under
// time acceleration begins the docking. From that frame on the clock runs at 1x, through
// the lift and docked (the keys 6 to 0 act only in flight, so nothing would slow it there),
// and the cash and the legal record are as the start left them.
TEST(FlightFrames, AnAutopilotDockingAtTopRateBeginsAtOneX) {
    PlayedGame g(3);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    navigation::Navigator& nav = *s.navigator;
    ASSERT_TRUE(nav.docked.has_value());
    const std::size_t station = *nav.docked;
    g.idle(5);
    const Record before = record_of(s);

    g.play({WindowKey::Key1});
    for (std::size_t frames = 0; (nav.sequence || s.player.mode != flight::Mode::Flight) && frames < 2000; ++frames)
        g.play();
    ASSERT_EQ(s.player.mode, flight::Mode::Flight) << "the lift did not take the ship out";
    g.hold({WindowKey::Enter}, 100);
    g.idle(50);
    g.play({WindowKey::T});
    g.idle(3);
    g.play({WindowKey::K});
    ASSERT_EQ(nav.target, std::optional<std::size_t>(station)) << s.status_line;

    const auto metres_away = [&] {
        const auto ship = ship_position(s.original ? &*s.original : nullptr, s.player);
        double sum = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const double d = static_cast<double>(ship[k] - nav.bodies[station].position[k]) / 1000.0;
            sum += d * d;
        }
        return std::sqrt(sum);
    };
    for (std::size_t frames = 0; !(nav.final_leg && metres_away() < 1400) && frames < 60'000; ++frames) {
        ASSERT_TRUE(g.play());
        ASSERT_FALSE(nav.sequence.has_value()) << "docked at 1x before 0 was pressed";
    }
    ASSERT_TRUE(nav.final_leg) << "no clearance: " << s.status_line;
    ASSERT_EQ(s.time_accel, 0u);

    // The autopilot snaps to the bay at once at 10000x: the docking may begin in the
    // key's own frame.
    g.play({WindowKey::Key0});
    ASSERT_EQ(s.status_line, "Time acceleration 10000X.");
    std::size_t frames = 0;
    for (; !nav.sequence && frames < 3000; ++frames) ASSERT_TRUE(g.play());
    ASSERT_TRUE(nav.sequence.has_value() && !nav.sequence->launching) << "no docking began at 10000x";
    EXPECT_EQ(s.time_accel, 0u) << "the docking began at 10000x";
    ASSERT_TRUE(s.original.has_value());
    EXPECT_EQ(s.original->time_rate, 994u);
    const std::vector<std::string> texts = log_texts(s);
    EXPECT_NE(std::find(texts.begin(), texts.end(), nav.bodies[station].name + ": docking, aligning with the lift."),
              texts.end())
        << testing::PrintToString(texts);

    for (frames = 0; s.player.mode != flight::Mode::Docked && frames < 3000; ++frames) {
        ASSERT_TRUE(g.play());
        ASSERT_EQ(s.time_accel, 0u) << "time sped up in the docking, frame " << frames;
    }
    ASSERT_EQ(s.player.mode, flight::Mode::Docked) << "the docking did not end";
    EXPECT_EQ(nav.docked, std::optional<std::size_t>(station));
    for (const WindowKey key : {WindowKey::Key6, WindowKey::Key0}) {
        g.play({key});
        g.idle(5);
        EXPECT_EQ(s.time_accel, 0u) << "docked, time sped up";
    }
    EXPECT_EQ(record_of(s), before) << testing::PrintToString(log_texts(s));
}

// Docked at start 3's station with a spin remembered from the station steps before an
// earlier docking (a quarter turn away from the station's rows now), 1 rides the lift out.
// The launch places the ship with the station's present rows, and the next step carries it
// only by the spin of one frame: it does not swing through the spin of the docked stay.
TEST(FlightFrames, ALaunchedShipLeavesTheStationAsTheLiftPlacedIt) {
    PlayedGame g(3);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    navigation::Navigator& nav = *s.navigator;
    ASSERT_TRUE(nav.docked.has_value());
    g.idle(5);
    s.flight_stage.last_station = *nav.docked;
    s.flight_stage.last_rotation = original_flight::FloatMatrix{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};

    g.play({WindowKey::Key1});
    for (std::size_t frames = 0; (nav.sequence || s.player.mode != flight::Mode::Flight) && frames < 2000; ++frames)
        g.play();
    ASSERT_EQ(s.player.mode, flight::Mode::Flight) << "the lift did not take the ship out";
    ASSERT_TRUE(s.original.has_value());
    const original_flight::Matrix placed = s.original->player.motion.orientation;
    g.play();
    const original_flight::Matrix stepped = s.original->player.motion.orientation;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(stepped[i][j], placed[i][j], 0.001 * 2147483647.0) << "row " << i << ", column " << j;
}

// Whatever the status line says in flight reaches the message log once: the lift-off, the
// take-off's end, the time rate, F5's save and a load that Shift+F5 is refused. F5 pressed
// ten times and the refused load tried twice stand once each, and none of them returns the
// time rate of 10000x to 1x.
TEST(FlightFrames, StatusTextReachesTheMessageLog) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    const auto held = [&](std::string_view text) {
        const auto& entries = s.screen.messages.entries;
        return std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.text == text; });
    };
    const auto held_starting = [&](std::string_view start) {
        const auto& entries = s.screen.messages.entries;
        return std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.text.starts_with(start); });
    };

    // The launch request on the services menu, then L off the pad.
    g.idle(10);
    for (const WindowKey key : {WindowKey::F4, WindowKey::Key1, WindowKey::F1, WindowKey::L}) {
        g.play({key});
        g.idle(3);
    }
    ASSERT_TRUE(s.navigator->takeoff.has_value()) << s.status_line;
    EXPECT_EQ(held(keys::kLiftingOff), 1) << testing::PrintToString(log_texts(s));

    // The climb: the take-off ends clear of the surface.
    g.hold({WindowKey::Enter, WindowKey::Z}, orv_test::app::kPadClimbPitchFrames);
    g.hold({WindowKey::Enter}, orv_test::app::kPadClimbSpeedFrames);
    for (std::size_t frames = 0; s.navigator->takeoff && frames < 1500; ++frames) g.play();
    ASSERT_FALSE(s.navigator->takeoff.has_value()) << "still taking off";
    EXPECT_EQ(held("Clear of the surface: free flight."), 1) << testing::PrintToString(log_texts(s));

    // 10000x, announced in the log, stays through the saves and the refused load.
    g.play({WindowKey::Key0});
    g.play();
    ASSERT_EQ(s.time_accel, 4u) << s.status_line;
    EXPECT_EQ(held("Time acceleration 10000X."), 1) << testing::PrintToString(log_texts(s));

    std::vector<std::string> before = log_texts(s);
    ASSERT_LT(before.size(), messages::kMaxEntries);  // room for one line more
    for (int press = 0; press < 10; ++press) {
        g.play({WindowKey::F5});
        g.play();
    }
    ASSERT_TRUE(s.status_line.starts_with("Saved ")) << s.status_line;
    before.push_back(s.status_line);  // one line more, and every line before it kept
    EXPECT_EQ(log_texts(s), before);
    EXPECT_EQ(s.time_accel, 4u);

    // A quick save that reads but would not restore: the load is refused on the screen and
    // on the error stream, and the game goes on as it was.
    const auto refused = saves::save_quick(s.saves, orv_test::saves::sample_save());
    ASSERT_TRUE(refused.ok()) << refused.error().text;
    testing::internal::CaptureStderr();
    for (int press = 0; press < 2; ++press) {
        g.play({WindowKey::F5}, {WindowKey::LeftShift});
        g.play({}, {WindowKey::LeftShift});
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(s.status_line.starts_with("LOAD ERROR: Cannot load ")) << s.status_line;
    EXPECT_EQ(held(s.status_line), 1) << testing::PrintToString(log_texts(s));
    EXPECT_EQ(held_starting("LOAD ERROR: "), 1) << testing::PrintToString(log_texts(s));
    EXPECT_NE(errors.find(s.status_line + "\n"), std::string::npos) << errors;
    EXPECT_EQ(s.player.mode, flight::Mode::Flight);
    EXPECT_EQ(s.time_accel, 4u);
}

}  // namespace
}  // namespace orvane
