// Ships and shots as a player sees them, frame by frame through the game's own frame on a
// new game of the synthetic installation: the port's traffic made anew as the traffic
// capture makes it, the take-off from the pad, the ship turned by its keys toward a trader
// near the port, the laser fired at it (an unlawful discharge so near the port), and the
// police who come for the player. What each check holds against is the frame the game
// composed: the frame is composed again from copies of the screen with one thing taken
// out of what it draws (a ship, its scanner contact, a beam), and the pixels that change
// are that thing's. They must lie where its position projects.
#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/frame/view_lists.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/ships/ship_list.hpp"
#include "support/app/pad_climb.hpp"
#include "support/app/played_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using navigation::Triple64;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;
using orv_test::app::PlayedGame;

constexpr std::int32_t kWidth = 320, kHeight = 200, kViewHeight = 158;
constexpr double kUnitsPerMetre = 1'000;

struct Pixel {
    std::int32_t x = 0, y = 0;
};

// The pixels in which two compositions of the frame the game composed last differ: the
// frame composed again from copies of the screen and the model front, once with `first`
// applied to the copy and once with `second`. The runtime palette, which the copies
// share, is put back after each, so that both compose with the same colours and the game
// goes on with its own.
std::vector<Pixel> changed_pixels(RunState& s, const std::function<void(screen::Screen&)>& first,
                                  const std::function<void(screen::Screen&)>& second) {
    textures::PaletteCell& cell = *s.model_viewer->textures.palette();
    const palette::RuntimePalette saved = **cell.read();
    const auto compose = [&](const std::function<void(screen::Screen&)>& change) {
        screen::Screen copy = s.screen;
        model_viewer::ModelViewer front = *s.model_viewer;
        change(copy);
        copy.draw(s.player, s.view, &front);
        **cell.write() = saved;
        return copy.rgb;
    };
    const std::vector<std::uint32_t> a = compose(first), b = compose(second);
    std::vector<Pixel> out;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            if (const auto i = static_cast<std::size_t>(y * kWidth + x); a[i] != b[i]) out.push_back({x, y});
    return out;
}

std::string listed(const std::vector<Pixel>& pixels) {
    std::string out;
    for (std::size_t k = 0; k < std::min<std::size_t>(pixels.size(), 12); ++k)
        out += " (" + std::to_string(pixels[k].x) + "," + std::to_string(pixels[k].y) + ")";
    return out;
}

// Whether every pixel lies within `reach` of (x, y) on both axes.
bool all_near(const std::vector<Pixel>& pixels, std::int32_t x, std::int32_t y, std::int32_t reach) {
    return std::all_of(pixels.begin(), pixels.end(),
                       [&](const Pixel& p) { return std::abs(p.x - x) <= reach && std::abs(p.y - y) <= reach; });
}

const NpcShip* find_ship(RunState& s, const std::function<bool(const NpcShip&)>& which) {
    for (const NpcShip& ship : s.navigator->ships)
        if (frame::live(ship) && which(ship)) return &ship;
    return nullptr;
}

// The ship's centre in the camera's space (x right, y up, z ahead, record units).
screen::Vec3 seen_at(RunState& s, const NpcShip& ship) {
    return screen::Screen::camera_point(s.player, s.view, &*s.model_viewer, frame::view_position(ship.position));
}

// The player's distance from a ship in metres.
double metres_to(RunState& s, const NpcShip& ship) {
    const auto at = ship_position(s.original ? &*s.original : nullptr, s.player);
    double sum = 0;
    for (std::size_t k = 0; k < 3; ++k) sum += std::pow(static_cast<double>(ship.position[k] - at[k]), 2);
    return std::sqrt(sum) / kUnitsPerMetre;
}

// Turns the ship with the yaw and pitch keys, as a player does, until the ship that
// `which` finds lies within `within` (as a slope x/z and y/z) of the view's centre, for at
// most `frames` frames: the key that turns the nose toward it about the axis on which it
// lies farther off is held, none once it is near. Whether the ship is ahead at the end.
bool face(PlayedGame& g, const std::function<bool(const NpcShip&)>& which, double within, std::size_t frames) {
    RunState& s = g.state();
    std::optional<WindowKey> before;
    for (std::size_t k = 0; k < frames; ++k) {
        const NpcShip* ship = find_ship(s, which);
        if (ship == nullptr) return false;
        const screen::Vec3 c = seen_at(s, *ship);
        const double z = std::max(c[2], 1e-9);
        if (c[2] > 0 && std::abs(c[0]) / z < within && std::abs(c[1]) / z < within) {
            if (before) g.play();  // the key let go
            return true;
        }
        // A key acts from the frame it goes down.
        const WindowKey key = std::abs(c[1]) > std::abs(c[0]) ? (c[1] > 0 ? WindowKey::Z : WindowKey::A)
                                                               : (c[0] < 0 ? WindowKey::Comma : WindowKey::Period);
        if (before == key)
            g.play({}, {key});
        else
            g.play({key});
        before = key;
    }
    return false;
}

// Plays on until the ship that `which` finds is in sight: ahead of the ship in the front
// view (F6), behind it in the rear view (F7), as a player looks for it, its centre
// projecting into the 3D view. At most `frames` frames; whether it is in sight.
bool in_sight(PlayedGame& g, const std::function<bool(const NpcShip&)>& which, std::size_t frames) {
    RunState& s = g.state();
    for (std::size_t k = 0; k < frames && !s.player.death; ++k) {
        const NpcShip* ship = find_ship(s, which);
        if (ship != nullptr) {
            const auto at = ship_position(s.original ? &*s.original : nullptr, s.player);
            const auto forward = s.player.ship_axes()[2];
            double ahead = 0;
            for (std::size_t i = 0; i < 3; ++i) ahead += forward[i] * static_cast<double>(ship->position[i] - at[i]);
            const camera::ViewMode wanted = ahead > 0 ? camera::ViewMode::Front : camera::ViewMode::Rear;
            if (s.view.view != wanted) {
                g.play({wanted == camera::ViewMode::Front ? WindowKey::F6 : WindowKey::F7});
                continue;
            }
            const auto point = screen::Screen::body_projection(s.player, s.view, &*s.model_viewer,
                                                               frame::view_position(ship->position));
            if (point && point->first >= 8 && point->first < kWidth - 8 && point->second >= 8 &&
                point->second < kViewHeight - 8)
                return true;
        }
        g.play();
    }
    return false;
}

// The ship as the frame draws it: the pixels of the frame composed with only this ship
// in its list against those with none, all in the 3D view round the point where its
// centre projects, at most `reach` pixels from it on either axis.
void expect_drawn_where_it_projects(RunState& s, const NpcShip& ship, std::int32_t reach, const std::string& what) {
    const auto point = screen::Screen::body_projection(s.player, s.view, &*s.model_viewer, frame::view_position(ship.position));
    ASSERT_TRUE(point.has_value()) << what << " does not project";
    ASSERT_TRUE(point->first >= 0 && point->first < kWidth && point->second >= 0 && point->second < kViewHeight)
        << what << " projects off the view at " << point->first << "," << point->second;
    const auto view_position = frame::view_position(ship.position);
    const auto pixels = changed_pixels(
        s, [&](screen::Screen& screen) {
            std::erase_if(screen.ships, [&](const screen::SystemShip& drawn) { return drawn.position != view_position; });
        },
        [](screen::Screen& screen) { screen.ships.clear(); });
    EXPECT_FALSE(pixels.empty()) << what << " is not drawn at " << point->first << "," << point->second;
    EXPECT_TRUE(all_near(pixels, point->first, point->second, reach))
        << what << " is drawn away from " << point->first << "," << point->second << ":" << listed(pixels);
}

// The ship's blip: the pixels of the frame composed with only its contact on the scanner
// against those with none, in the four columns of its mark and on the rows of its stalk,
// left of the scanner's centre for a ship to the left and right of it for one to the right.
void expect_blip(RunState& s, const NpcShip& ship, const std::string& what) {
    ASSERT_TRUE(s.screen.scanner.has_value());
    const auto contact = std::find_if(s.screen.scanner->contacts.begin(), s.screen.scanner->contacts.end(),
                                      [&](const scanner::Contact& c) { return c.position == ship.position; });
    ASSERT_NE(contact, s.screen.scanner->contacts.end()) << what << " is not a scanner contact";
    const auto mark = s.screen.scanner->mark(*contact);
    ASSERT_TRUE(mark.has_value()) << what << " has no mark although the scanner takes it";
    const scanner::Contact only = *contact;
    const auto pixels = changed_pixels(
        s, [&](screen::Screen& screen) { screen.scanner->contacts = {only}; },
        [](screen::Screen& screen) { screen.scanner->contacts.clear(); });
    EXPECT_FALSE(pixels.empty()) << what << "'s blip at " << mark->x << "," << mark->y << " is not drawn";
    const std::int32_t top = mark->y - std::max(mark->stalk, 0) - 1, bottom = mark->y - std::min(mark->stalk, 0) + 1;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [&](const Pixel& p) {
        return p.x >= mark->x - 1 && p.x <= mark->x + 2 && p.y >= top && p.y <= bottom && p.y >= kViewHeight;
    })) << what << "'s blip is drawn away from its mark at " << mark->x << "," << mark->y << ":" << listed(pixels);
    // Left and right as the ship lies from the player's ship (the scanner turns with the
    // ship, whatever the view).
    const auto at = ship_position(s.original ? &*s.original : nullptr, s.player);
    const auto right = s.player.ship_axes()[0], forward = s.player.ship_axes()[2];
    double across = 0, ahead = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        across += right[i] * static_cast<double>(ship.position[i] - at[i]);
        ahead += forward[i] * static_cast<double>(ship.position[i] - at[i]);
    }
    if (std::abs(across) > std::abs(ahead) / 4) {
        EXPECT_EQ(mark->x < 147, across < 0) << what;
    }
}

// A new game at the default start's pad, with its port's traffic made anew as the
// traffic capture makes it, and the ships-in-range list allowed (an enhancement).
struct PortFight {
    PlayedGame game{0};
    RunState& s = game.state();

    bool ready() {
        if (!game.ready()) return false;
        s.config.enhancements.npc_labels = true;
        game.idle(2);
        navigation::Navigator& nav = *s.navigator;
        if (!nav.docked) return false;
        const navigation::Body& port = nav.bodies[*nav.docked];
        const orv_content::CacheLookup lookup(*s.cache);
        const orv_core::npc::SpecSource specs = [&lookup](std::uint32_t model) { return ships::npc_spec(lookup, model); };
        nav.respawn_traffic(lookup, specs, port.position, port.axes[2]);
        return find_ship(s, [](const NpcShip& ship) { return ship.role == Role::Trader; }) != nullptr;
    }

    // L without the launch request, and the README's climb off the pad.
    void take_off() {
        game.play({WindowKey::L});
        game.hold({WindowKey::Enter, WindowKey::Z}, orv_test::app::kPadClimbPitchFrames);
        game.hold({WindowKey::Enter}, orv_test::app::kPadClimbSpeedFrames);
        for (std::size_t k = 0; k < 400 && s.navigator->takeoff; ++k) game.play();
    }
};

bool is_trader(const NpcShip& ship) { return ship.role == Role::Trader; }
bool is_attacking_police(const NpcShip& ship) {
    return ship.role == Role::Police && ship.hostile && ship.state == State::Attack;
}

// A trader near the start port is drawn where it lies and shows on the scanner; the
// player's laser fired at it is drawn as a beam from under the ship's eye to the view's
// centre; the police who come for that unlawful shot are drawn where they fly, with their
// blips, their beams while they fire, and their names on the ships-in-range list.
TEST(ShipsAndShots, ShipsAndShotsAreSeen) {
    PortFight fight;
    ASSERT_TRUE(fight.ready());
    RunState& s = fight.s;
    fight.take_off();
    ASSERT_FALSE(s.navigator->takeoff.has_value()) << "still taking off";

    // The trader, turned to.
    ASSERT_TRUE(face(fight.game, is_trader, 0.2, 1'500)) << "the trader never came ahead";
    fight.game.idle(1);
    const NpcShip* trader = find_ship(s, is_trader);
    ASSERT_NE(trader, nullptr);
    const double trader_metres = metres_to(s, *trader);
    EXPECT_LT(trader_metres, 20'000) << "the trader is not near the port";
    expect_drawn_where_it_projects(s, *trader, 12, "the trader " + trader->name);
    expect_blip(s, *trader, "the trader " + trader->name);

    // The laser fired at it: a beam from under the eye up the view's centre column.
    fight.game.play({WindowKey::Space});
    fight.game.play({}, {WindowKey::Space});
    ASSERT_TRUE(s.screen.player_beam.has_value()) << "the laser did not fire";
    const auto beam = changed_pixels(s, [](screen::Screen&) {}, [](screen::Screen& screen) { screen.player_beam.reset(); });
    ASSERT_FALSE(beam.empty()) << "the laser's beam is not drawn";
    EXPECT_TRUE(std::all_of(beam.begin(), beam.end(), [](const Pixel& p) {
        return std::abs(p.x - 160) <= 2 && p.y >= 76 && p.y < kViewHeight;
    })) << "the beam is drawn away from the centre column:" << listed(beam);
    const auto lowest = std::max_element(beam.begin(), beam.end(), [](const Pixel& a, const Pixel& b) { return a.y < b.y; });
    const auto highest = std::min_element(beam.begin(), beam.end(), [](const Pixel& a, const Pixel& b) { return a.y < b.y; });
    EXPECT_GE(lowest->y, kViewHeight - 2) << "the beam does not come from under the eye";
    EXPECT_LE(highest->y, 84) << "the beam does not reach the view's centre";
    fight.game.hold({WindowKey::Space}, 4);
    EXPECT_NE(s.navigator->legal.offences, 0u) << "no offence for the shot";

    // The police, come for the shot, in sight while they attack.
    std::size_t frames = 0;
    const NpcShip* police = nullptr;
    while (frames++ < 3'000 && !s.player.death) {
        fight.game.play();
        police = find_ship(s, is_attacking_police);
        if (police && metres_to(s, *police) < 4'000) break;
    }
    ASSERT_NE(police, nullptr) << "no police ship attacked";
    const std::uint32_t police_id = police->id;
    const auto this_police = [police_id](const NpcShip& ship) { return ship.id == police_id; };
    ASSERT_TRUE(in_sight(fight.game, this_police, 600)) << "the police ship never came in sight";
    police = find_ship(s, this_police);
    const std::string name = police->name;
    EXPECT_FALSE(name.empty());
    expect_drawn_where_it_projects(s, *police, 40, "the police ship " + name);
    expect_blip(s, *police, "the police ship " + name);

    // Its shots while it fires in sight: its beam of the frame (which the frame drew and
    // let go) composed again, starting at the ship.
    bool shot_seen = false;
    for (std::size_t k = 0; k < 500 && !shot_seen && !s.player.death; ++k) {
        if (!in_sight(fight.game, this_police, 50)) break;
        fight.game.play();
        const NpcShip* firing = find_ship(s, this_police);
        if (firing == nullptr || !firing->shot) continue;
        const auto from = screen::Screen::body_projection(s.player, s.view, &*s.model_viewer,
                                                          frame::view_position(firing->position));
        if (!from || from->first < 0 || from->first >= kWidth || from->second < 0 || from->second >= kViewHeight) continue;
        std::vector<screen::ShipBeam> beams = frame::ship_beams(s.navigator->ships);
        std::erase_if(beams, [&](const screen::ShipBeam& b) { return b.position != frame::view_position(firing->position); });
        const auto pixels = changed_pixels(
            s, [&](screen::Screen& screen) { screen.beams = beams; }, [](screen::Screen& screen) { screen.beams.clear(); });
        if (pixels.empty()) continue;
        shot_seen = true;
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](const Pixel& p) { return p.y < kViewHeight; }))
            << "a shot drawn outside the view:" << listed(pixels);
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [&](const Pixel& p) {
            return std::abs(p.x - from->first) <= 12 && std::abs(p.y - from->second) <= 12;
        })) << "the shot does not start at the ship at " << from->first << "," << from->second << ":" << listed(pixels);
    }
    EXPECT_TRUE(shot_seen) << "the police ship's shots were never drawn";

    // The ships-in-range list, opened by its console button, names the attacker.
    std::vector<screen::Screen::DrawnText> texts;
    fight.game.play({}, {}, std::pair{249, 186});
    s.screen.drawn_texts = &texts;
    fight.game.play();
    s.screen.drawn_texts = nullptr;
    EXPECT_EQ(s.screen.npc_list, 1) << "the ships-in-range list did not open";
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool named = std::any_of(texts.begin(), texts.end(), [&](const screen::Screen::DrawnText& t) {
        const std::string text(t.bytes.begin(), t.bytes.end());
        return text.rfind(upper + " (", 0) == 0 && text.ends_with("KM)");
    });
    std::string shown;
    for (const auto& t : texts) shown += " \"" + std::string(t.bytes.begin(), t.bytes.end()) + "\"";
    EXPECT_TRUE(named) << "the list does not name " << upper << ":" << shown;
}

}  // namespace
}  // namespace orvane
