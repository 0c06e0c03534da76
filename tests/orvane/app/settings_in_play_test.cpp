// Every preference and enhancement that the flight view, the flight keys and the status
// pages take, played frame by frame through the game's own frame on a new game of the
// synthetic installation: the same frames with a setting off and on, from a config.cfg
// written into the saves folder and loaded as the game loads it (one row switches on the
// preference pages through the key dispatch instead). Pictures are the window's own
// pixels, sampled back to the 320x200 frame; each row says where its two pictures must
// differ, and they must agree everywhere else.
#include "orv_core/npc/effects.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/app/play.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/prefs/prefs.hpp"
#include "orvane/scanner/scanner.hpp"
#include "orvane/settings/config.hpp"
#include "support/app/played_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using orv_core::npc::NpcShip;

constexpr std::int32_t kWidth = 320, kHeight = 200, kViewRows = 158;
constexpr std::uint8_t kFrontLaser = 136;  // "1MW pulse laser"
constexpr std::uint32_t kRetrograde = 0xF0A030;  // the opposite-direction marker's amber

using Picture = std::vector<std::uint32_t>;  // 320x200 words

struct Point {
    std::int32_t x, y;
};

// A new game of the synthetic installation in free flight, at rest three radii out from a
// world and facing it, with no traffic, under the preferences of a config.cfg; frames of
// `dt` seconds.
class Flown {
public:
    Flown(std::string_view config, double dt) : dt_(dt) {
        if (!game_.ready()) return;
        RunState& s = game_.state();
        std::ofstream(s.saves / "config.cfg", std::ios::binary) << config;
        auto loaded = settings::load_config(s.saves);
        if (!loaded.ok()) {
            ADD_FAILURE() << loaded.error().text;
            return;
        }
        s.config = std::move(*loaded);
        s.prefs = prefs::Prefs::from_config(s.config, false);
        game_.to_free_flight();
        s.navigator->ships.clear();
        s.last_instant = clock_.at;
        ready_ = true;
        idle(2);
    }

    bool ready() const { return ready_; }
    RunState& state() { return game_.state(); }
    orv_test::app::PlayedGame& game() { return game_; }

    // One frame: the window reports `input` (keys down and pressed, pointer, buttons).
    void frame(const platform::InputState& input) {
        auto& window = static_cast<platform::HeadlessWindow&>(state().window.platform());
        window.set_input(input);
        clock_.at += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(dt_));
        const auto goes_on = play_frame(game_.opts, state(), clock_);
        ASSERT_TRUE(goes_on.ok()) << goes_on.error().text;
        EXPECT_TRUE(*goes_on);
    }
    void keys(std::vector<WindowKey> pressed, std::vector<WindowKey> held = {}) {
        const auto& window = static_cast<platform::HeadlessWindow&>(state().window.platform());
        frame(orv_test::app::input_state({.pressed = std::move(pressed), .held = std::move(held), .click = std::nullopt},
                                         window.width(), window.height()));
    }
    void idle(std::size_t frames) {
        for (std::size_t k = 0; k < frames; ++k) keys({});
    }
    // `frames` frames with `held` down, pressed in the first.
    void hold(const std::vector<WindowKey>& held, std::size_t frames) {
        for (std::size_t k = 0; k < frames; ++k) k == 0 ? keys(held) : keys({}, held);
    }

    // The window's picture of the last frame: for each frame pixel the window pixel at the
    // middle of its area.
    Picture picture() {
        const auto& w = static_cast<const platform::HeadlessWindow&>(state().window.platform());
        const auto v = display::viewport(state().config.display, w.shown_width(), w.shown_height());
        Picture out(static_cast<std::size_t>(kWidth * kHeight), 0);
        if (!v || w.shown().empty()) {
            ADD_FAILURE() << "nothing shown";
            return out;
        }
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const std::size_t wx = v->x + (2 * static_cast<std::size_t>(x) + 1) * v->width / (2 * kWidth);
                const std::size_t wy = v->y + (2 * static_cast<std::size_t>(y) + 1) * v->height / (2 * kHeight);
                out[static_cast<std::size_t>(y * kWidth + x)] = w.shown()[wy * w.shown_width() + wx];
            }
        return out;
    }

private:
    orv_test::app::PlayedGame game_{0};
    orv_test::app::StillClock clock_;
    double dt_;
    bool ready_ = false;
};

std::uint32_t at(const Picture& p, std::int32_t x, std::int32_t y) { return p[static_cast<std::size_t>(y * kWidth + x)]; }

std::vector<Point> differences(const Picture& a, const Picture& b) {
    std::vector<Point> out;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            if (at(a, x, y) != at(b, x, y)) out.push_back({x, y});
    return out;
}

std::size_t count_in_view(const Picture& p, std::uint32_t colour) {
    std::size_t n = 0;
    for (std::int32_t y = 0; y < kViewRows; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x) n += at(p, x, y) == colour ? 1 : 0;
    return n;
}

// Every difference lies inside the box (x0..x1, y0..y1, inclusive), and there is at least
// one.
void expect_differences_within(const Picture& off, const Picture& on, Point from, Point to) {
    const std::vector<Point> d = differences(off, on);
    EXPECT_FALSE(d.empty()) << "the setting changed nothing in the window";
    std::size_t outside = 0;
    for (const Point& p : d) outside += p.x < from.x || p.x > to.x || p.y < from.y || p.y > to.y ? 1 : 0;
    EXPECT_EQ(outside, 0u) << "pixels changed outside (" << from.x << "," << from.y << ")-(" << to.x << ","
                           << to.y << ")";
}

// The nose's turn over a play, in the ship's own frame: each frame's movement of the
// forward row toward the right and up rows it had before that frame, summed. (The ship's
// frame, not the world's: near a world the DOS flight also rolls the ship level.)
struct Turn {
    double right = 0;
    double up = 0;
};

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// What a row's two runs leave for its check.
struct Outcome {
    Picture picture;
    Turn turn;
    std::optional<std::string> speed;  // the target column's speed line
    std::string expected_speed;        // the speed line the locked ship's velocity gives
};

// How a row plays its runs after the start, and what it checks of them.
struct Setting {
    const char* name;
    std::string off, on;  // config.cfg texts
    double dt;
    std::function<void(Flown&, Outcome&)> play;
    std::function<void(const Outcome& off, const Outcome& on)> check;
    // Instead of the `on` text: the run starts with `off` and the pages switch this
    // "Other Options" row, through the key dispatch.
    std::optional<std::size_t> page_toggle{};
};

std::string config(std::string_view lines) { return "version=2\n" + std::string(lines); }

// Frames of `input`, the nose's turn summed over them.
Turn turn_over(Flown& f, std::size_t frames, const std::function<platform::InputState(std::size_t)>& input) {
    Turn turn;
    for (std::size_t k = 0; k < frames; ++k) {
        const auto before = f.state().player.ship_axes();
        f.frame(input(k));
        const auto after = f.state().player.ship_axes();
        turn.right += dot(after[2], before[0]);
        turn.up += dot(after[2], before[1]);
    }
    return turn;
}

// The keys held for `frames` frames (pressed in the first).
std::function<void(Flown&, Outcome&)> steer(std::vector<WindowKey> keys, std::size_t frames) {
    return [keys, frames](Flown& f, Outcome& r) {
        const auto& window = static_cast<platform::HeadlessWindow&>(f.state().window.platform());
        r.turn = turn_over(f, frames, [&](std::size_t k) {
            return orv_test::app::input_state(
                {.pressed = k == 0 ? keys : std::vector<WindowKey>{}, .held = k == 0 ? std::vector<WindowKey>{} : keys,
                 .click = std::nullopt},
                window.width(), window.height());
        });
    };
}

// The classic scheme's mouse steering: the right button held while the pointer moves right
// `step` window pixels a frame.
std::function<void(Flown&, Outcome&)> mouse_steer(std::size_t frames, float step) {
    return [frames, step](Flown& f, Outcome& r) {
        const auto& window = static_cast<platform::HeadlessWindow&>(f.state().window.platform());
        r.turn = turn_over(f, frames, [&](std::size_t k) {
            platform::InputState in;
            in.right = true;
            in.mouse = std::pair{static_cast<float>(window.width()) / 2 + step * static_cast<float>(k),
                                 static_cast<float>(window.height()) / 2};
            return in;
        });
    };
}

void expect_opposite_turns(const Outcome& off, const Outcome& on, bool vertical) {
    const double a = vertical ? off.turn.up : off.turn.right, b = vertical ? on.turn.up : on.turn.right;
    EXPECT_GT(std::abs(a), 1e-2) << "the ship did not turn";
    EXPECT_NEAR(a, -b, std::abs(a) / 4) << "not the other way at the same rate";
}

// Whether two pixels are shades a step or two apart: no channel moves by more than 0x20.
bool near_shade(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        const auto ca = static_cast<std::int32_t>(a >> shift & 0xFF), cb = static_cast<std::int32_t>(b >> shift & 0xFF);
        if (std::abs(ca - cb) > 0x20) return false;
    }
    return true;
}

void expect_space_colour(const Outcome& off, const Outcome& on, std::uint32_t colour) {
    // The empty view is black with Black, the chosen blue with the other; the console
    // rows are the same. The lit world in view stays drawn where it was: the frame's palette
    // is cut from the colours the frame asks for, the space colour among them, so some of
    // its shades may land a step away, but none turns black or into the space colour.
    EXPECT_GT(count_in_view(off.picture, 0), 5'000u);
    EXPECT_EQ(count_in_view(off.picture, colour), 0u);
    EXPECT_GT(count_in_view(on.picture, colour), 5'000u);
    for (const Point& p : differences(off.picture, on.picture)) {
        ASSERT_LT(p.y, kViewRows);
        const std::uint32_t was = at(off.picture, p.x, p.y), is = at(on.picture, p.x, p.y);
        if (was == 0) {
            ASSERT_EQ(is, colour) << p.x << "," << p.y;
        } else {
            ASSERT_NE(is, 0u) << p.x << "," << p.y;
            ASSERT_NE(is, colour) << p.x << "," << p.y;
            ASSERT_TRUE(near_shade(was, is)) << std::hex << was << " became " << is << " at " << std::dec << p.x << ","
                                             << p.y;
        }
    }
}

void play_still(Flown& f, Outcome& r) {
    f.idle(2);
    r.picture = f.picture();
}

TEST(SettingsInPlay, EachSettingChangesWhatItShould) {
    const std::vector<Setting> kSettings = {
        {.name = "space colour light blue",
         .off = config("space_colour=0\nother_1=off\n"),
         .on = config("space_colour=4\nother_1=off\n"),
         .dt = 0.016,
         .play = play_still,
         .check = [](const Outcome& off, const Outcome& on) { expect_space_colour(off, on, 0x0C0C4C); }},
        {.name = "space colour dark blue",
         .off = config("space_colour=0\nother_1=off\n"),
         .on = config("space_colour=2\nother_1=off\n"),
         .dt = 0.02,
         .play = play_still,
         .check = [](const Outcome& off, const Outcome& on) { expect_space_colour(off, on, 0x060626); }},
        {.name = "background stars",
         .off = config("other_1=off\n"),
         .on = config("other_1=on\n"),
         .dt = 0.005,
         .play = play_still,
         .check =
             [](const Outcome& off, const Outcome& on) {
                 // The stars stand on empty space only.
                 expect_differences_within(off.picture, on.picture, {0, 0}, {kWidth - 1, kViewRows - 1});
                 for (const Point& p : differences(off.picture, on.picture))
                     EXPECT_EQ(at(off.picture, p.x, p.y), 0x0C0C4Cu) << p.x << "," << p.y;
             }},
        {.name = "space dust and clouds",
         .off = config("other_0=off\n"),
         .on = config("other_0=on\n"),
         .dt = 0.016,
         .play =
             [](Flown& f, Outcome& r) {
                 // A cloud of the dust-and-cloud model a little ahead of the ship.
                 RunState& s = f.state();
                 const auto at = ship_position(&*s.original, s.player);
                 const auto forward = s.player.ship_axes()[2];
                 orv_core::effects::Effect cloud;
                 cloud.kind = orv_core::effects::Kind::Cloud;
                 cloud.model = 109;
                 for (std::size_t k = 0; k < 3; ++k)
                     cloud.position[k] = at[k] + static_cast<std::int64_t>(forward[k] * 400'000);
                 cloud.forward = forward;
                 cloud.up = s.player.ship_axes()[1];
                 cloud.size = 0x4000;
                 cloud.life = 100'000'000;
                 ASSERT_TRUE(s.navigator->effects.push(cloud).has_value());
                 play_still(f, r);
             },
         .check =
             [](const Outcome& off, const Outcome& on) {
                 expect_differences_within(off.picture, on.picture, {0, 0}, {kWidth - 1, kViewRows - 1});
             }},
        {.name = "reverse left-right, modern keys",
         .off = config("controls=modern\nother_3=off\n"),
         .on = config("controls=modern\nother_3=on\n"),
         .dt = 0.005,
         .play = steer({WindowKey::Left}, 40),
         .check = [](const Outcome& off, const Outcome& on) { expect_opposite_turns(off, on, false); }},
        {.name = "reverse left-right, classic mouse",
         .off = config("controls=classic\nother_3=off\n"),
         .on = config("controls=classic\nother_3=on\n"),
         .dt = 0.016,
         .play = mouse_steer(20, 24),
         .check = [](const Outcome& off, const Outcome& on) { expect_opposite_turns(off, on, false); }},
        {.name = "reverse left-right switched on the pages",
         .off = config("controls=classic\nother_3=off\n"),
         .on = "",
         .dt = 0.02,
         .play = steer({WindowKey::Comma}, 15),
         .check = [](const Outcome& off, const Outcome& on) { expect_opposite_turns(off, on, false); },
         .page_toggle = settings::kReverseLeftRight},
        {.name = "reverse up-down, modern keys",
         .off = config("controls=modern\nother_4=off\n"),
         .on = config("controls=modern\nother_4=on\n"),
         .dt = 0.02,
         .play = steer({WindowKey::Up}, 15),
         .check = [](const Outcome& off, const Outcome& on) { expect_opposite_turns(off, on, true); }},
        {.name = "fixed laser sight",
         .off = config("enhancement.laser_sight=off\n"),
         .on = config("enhancement.laser_sight=on\n"),
         .dt = 0.016,
         .play =
             [](Flown& f, Outcome& r) {
                 RunState& s = f.state();
                 s.player.combat.lasers = {kFrontLaser, 0, 0, 0};
                 s.player.combat.energy = 0x20000000;
                 for (int k = 0; k < 4 && !s.screen.player_beam; ++k)
                     k == 0 ? f.keys({WindowKey::Space}) : f.keys({}, {WindowKey::Space});
                 ASSERT_TRUE(s.screen.player_beam.has_value()) << "the laser did not fire";
                 r.picture = f.picture();
             },
         .check =
             [](const Outcome& off, const Outcome& on) {
                 // A line in column 160 from the bottom of the view to the reticle, in place
                 // of the beam itself, which runs from the gun under the eye up the column
                 // beside it to the reticle.
                 expect_differences_within(off.picture, on.picture, {159, 79}, {160, kViewRows - 1});
                 for (std::int32_t y = 79; y <= 156; ++y)
                     EXPECT_EQ(at(on.picture, 160, y), at(on.picture, 160, 156)) << y;
             }},
        {.name = "velocity markers in the rear view",
         .off = config("enhancement.velocity_markers=off\n"),
         .on = config("enhancement.velocity_markers=on\n"),
         .dt = 0.02,
         .play =
             [](Flown& f, Outcome& r) {
                 // Moving ahead, at 1,000 velocity words along the nose.
                 RunState& s = f.state();
                 const auto forward = s.player.ship_axes()[2];
                 for (std::size_t k = 0; k < 3; ++k)
                     s.original->player.motion.velocity[k] = static_cast<std::int32_t>(std::lround(forward[k] * 1'000));
                 f.keys({WindowKey::F7});
                 ASSERT_EQ(f.state().view.view, camera::ViewMode::Rear);
                 play_still(f, r);
             },
         .check =
             [](const Outcome& off, const Outcome& on) {
                 // Seen from the rear the ship moves away from the view's centre: the amber
                 // ring and cross of the opposite direction stand there.
                 expect_differences_within(off.picture, on.picture, {152, 71}, {168, 87});
                 EXPECT_GT(count_in_view(on.picture, kRetrograde), 10u);
                 EXPECT_EQ(count_in_view(off.picture, kRetrograde), 0u);
             }},
        {.name = "mission fixes on the commander profile",
         .off = config("enhancement.mission_fixes=off\n"),
         .on = config("enhancement.mission_fixes=on\n"),
         .dt = 0.016,
         .play =
             [](Flown& f, Outcome& r) {
                 f.state().navigator->career.medals = 0xFFFF;
                 f.keys({WindowKey::F2});
                 f.keys({WindowKey::F2});
                 ASSERT_TRUE(f.state().screen.profile.has_value());
                 play_still(f, r);
             },
         .check =
             [](const Outcome& off, const Outcome& on) {
                 // The first three medals show either way; the others stand in more columns
                 // of three beside them, all above the cockpit picture's frame.
                 expect_differences_within(off.picture, on.picture, {4, 125}, {kWidth - 1, 153});
                 bool beyond_first_column = false;
                 for (const Point& p : differences(off.picture, on.picture)) beyond_first_column |= p.x >= 80;
                 EXPECT_TRUE(beyond_first_column);
             }},
        {.name = "relative speed of the locked ship",
         .off = config("enhancement.npc_speed=off\n"),
         .on = config("enhancement.npc_speed=on\n"),
         .dt = 0.02,
         .play =
             [](Flown& f, Outcome& r) {
                 RunState& s = f.state();
                 const auto at = ship_position(&*s.original, s.player);
                 const auto axes = s.player.ship_axes();
                 NpcShip ship;
                 ship.id = 31;
                 ship.state = orv_core::npc::State::Trading;
                 ship.role = orv_core::npc::Role::Trader;
                 ship.name = "Ferrow Dusk";
                 for (std::size_t k = 0; k < 3; ++k)
                     ship.position[k] = at[k] + static_cast<std::int64_t>(axes[2][k] * 3'000'000);
                 ship.forward = axes[2];
                 ship.up = axes[1];
                 ship.velocity = {axes[0][0] * 250'000, axes[0][1] * 250'000, axes[0][2] * 250'000};
                 ship.radius = 40'000;
                 ship.model = 30;
                 ship.damage = {.shields = 0, .shields_max = 0, .hull = 100, .mass = 10};
                 s.navigator->ships.push_back(ship);
                 ASSERT_NE(s.navigator->lock_ship(31), nullptr);
                 play_still(f, r);
                 ASSERT_TRUE(s.screen.target_status.has_value());
                 r.speed = s.screen.target_status->speed;
                 const NpcShip* locked = s.navigator->locked_ship();
                 ASSERT_NE(locked, nullptr);
                 double sum = 0;
                 for (std::size_t k = 0; k < 3; ++k) {
                     const double d = locked->velocity[k] - s.player.velocity[k] * 9'700.0;
                     sum += d * d;
                 }
                 r.expected_speed = "Speed: " + std::to_string(std::llround(std::sqrt(sum) / 1000)) + " m/s";
             },
         .check =
             [](const Outcome& off, const Outcome& on) {
                 EXPECT_FALSE(off.speed.has_value());
                 EXPECT_EQ(on.speed, std::optional<std::string>(on.expected_speed));
                 // The line under the hull and shield figures, the target's name and range
                 // (two lines for this name) one line lower: only the target column's lines
                 // from the third on change.
                 expect_differences_within(off.picture, on.picture, {235, 21}, {kWidth - 1, 50});
             }},
    };

    for (const Setting& row : kSettings) {
        SCOPED_TRACE(row.name);
        Outcome runs[2];
        for (int on = 0; on < 2; ++on) {
            const bool by_pages = on == 1 && row.page_toggle;
            Flown f(on == 0 || by_pages ? row.off : row.on, row.dt);
            ASSERT_TRUE(f.ready());
            if (by_pages) {
                // Escape pauses and Escape again opens the pages; "Others" is the third
                // row of the main page; Escape returns to the game, still paused, and P
                // resumes.
                f.keys({WindowKey::Escape});
                f.keys({WindowKey::Escape});
                ASSERT_TRUE(f.state().prefs.open);
                f.keys({WindowKey::Down});
                f.keys({WindowKey::Down});
                f.keys({WindowKey::Enter});
                for (std::size_t k = 0; k < *row.page_toggle; ++k) f.keys({WindowKey::Down});
                f.keys({WindowKey::Enter});
                f.keys({WindowKey::Escape});
                f.keys({WindowKey::P});
                ASSERT_FALSE(f.state().prefs.open || f.state().paused);
                ASSERT_TRUE(f.state().config.other[*row.page_toggle]);
                f.idle(1);
            }
            row.play(f, runs[on]);
            if (::testing::Test::HasFatalFailure()) return;
        }
        row.check(runs[0], runs[1]);
    }
}

// The developer's prototype flight model takes the reverse options too: Left held turns
// its yaw the other way.
TEST(SettingsInPlay, ThePrototypeFlightModelReversesItsYaw) {
    double turns[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
        Flown f(config(on ? "controls=modern\nother_3=on\n" : "controls=modern\nother_3=off\n"), 0.02);
        ASSERT_TRUE(f.ready());
        f.game().opts.dev = true;
        f.keys({WindowKey::O});
        ASSERT_FALSE(f.state().original.has_value()) << "the prototype was not chosen";
        // Its first step found the ship past its boundary and docked it: back into its
        // own space, in flight.
        f.state().player.mode = flight::Mode::Flight;
        f.state().player.position = {0, 0, -1'500};
        f.state().player.velocity = {};
        f.state().world_order.docked_before = false;  // no launch from the dock it never reached
        const double yaw = f.state().player.yaw;
        f.hold({WindowKey::Left}, 10);
        ASSERT_EQ(f.state().player.mode, flight::Mode::Flight);
        turns[on] = std::remainder(f.state().player.yaw - yaw, 2 * std::numbers::pi);
    }
    EXPECT_GT(std::abs(turns[0]), 1e-3);
    EXPECT_LT(turns[0] * turns[1], 0) << turns[0] << " " << turns[1];
}

// What the view lists work out for the target and the scanner without drawing them: the
// locked ship's place on the screen with its marker size, and the heading word of the yaw.
TEST(SettingsInPlay, TheTargetsScreenPlaceAndTheHeadingWord) {
    Flown f(config(""), 0.016);
    ASSERT_TRUE(f.ready());
    RunState& s = f.state();
    EXPECT_FALSE(s.screen.target_projection.has_value());
    const auto at = ship_position(&*s.original, s.player);
    const auto axes = s.player.ship_axes();
    NpcShip ship;
    ship.id = 12;
    ship.state = orv_core::npc::State::Trading;
    ship.role = orv_core::npc::Role::Trader;
    ship.name = "Quillon Wake";
    for (std::size_t k = 0; k < 3; ++k) ship.position[k] = at[k] + static_cast<std::int64_t>(axes[2][k] * 2'000'000);
    ship.forward = axes[2];
    ship.up = axes[1];
    ship.radius = 40'000;
    ship.model = 30;
    ship.damage = {.shields = 0, .shields_max = 0, .hull = 100, .mass = 10};
    s.navigator->ships.push_back(ship);
    ASSERT_NE(s.navigator->lock_ship(12), nullptr);
    f.idle(1);
    ASSERT_TRUE(s.screen.target_projection.has_value());
    const auto& p = *s.screen.target_projection;
    EXPECT_EQ(p.kind, screen::TargetProjection::Kind::Ship);
    // Straight ahead: the view's centre.
    EXPECT_NEAR(p.x, 160, 1);
    EXPECT_NEAR(p.y, 79, 1);
    EXPECT_GE(p.size, 10);
    EXPECT_LE(p.size, 120);
    ASSERT_TRUE(s.screen.scanner.has_value());
    EXPECT_EQ(s.screen.scanner->heading, scanner::heading_word(s.player.yaw));

    // Behind the ship it has no place; the lock alone stays.
    s.navigator->ships.back().position = at;
    for (std::size_t k = 0; k < 3; ++k)
        s.navigator->ships.back().position[k] = at[k] - static_cast<std::int64_t>(axes[2][k] * 2'000'000);
    f.idle(1);
    EXPECT_FALSE(s.screen.target_projection.has_value());
    EXPECT_NE(s.navigator->locked_ship(), nullptr);
}

// The preference pages opened as a player opens them: paused by Escape, then Escape again.
void open_pages(orv_test::app::PlayedGame& g) {
    g.idle(2);
    ASSERT_TRUE(g.play({WindowKey::Escape}));
    ASSERT_TRUE(g.play({WindowKey::Escape}));
    ASSERT_TRUE(g.state().prefs.open);
}

// The middle of a row's label, 16 pixels right of its box.
std::pair<std::int32_t, std::int32_t> label_middle(const RunState& s, const prefs::Row& row) {
    return {row.x + 16 + static_cast<std::int32_t>(s.screen.measure(row.text) / 2), row.y + 4};
}

TEST(PreferencePages, AClickOnARowsLabelChoosesIt) {
    orv_test::app::PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    open_pages(g);
    // Every row of the pages a player reaches from the main menu whose choice stays on the
    // pages (the save, load, delete, new-game, return and quit rows leave them) and in the
    // window: clicked in
    // a frame whose button goes down and up again, or held down over three frames, which
    // chooses it once.
    for (std::size_t page = 0; page < 7; ++page) {
        s.prefs.page = page;
        const std::vector<prefs::Row> rows = s.prefs.rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (const std::size_t held : {std::size_t{1}, std::size_t{3}}) {
                SCOPED_TRACE(std::string(rows[i].text) + (held == 1 ? ", a short click" : ", held"));
                s.prefs.page = page;
                s.prefs.keyboard_focus = true;
                const prefs::Prefs before = s.prefs;
                prefs::Prefs want = before;
                if (want.click(i) != prefs::Outcome::None) continue;
                // A choice that asks for another window (scale, full screen) would open a
                // real one in place of the test's.
                if (display::window_request(want.display, want.fullscreen) !=
                    display::window_request(before.display, before.fullscreen))
                    continue;
                for (std::size_t k = 0; k < held; ++k) ASSERT_TRUE(g.play({}, {}, label_middle(s, rows[i])));
                ASSERT_TRUE(g.play());
                EXPECT_EQ(s.prefs, want);
                s.prefs = before;
                g.idle(1);
            }
        }
    }
}

TEST(PreferencePages, SettingsThatCannotBeWrittenAreSaidOnThePage) {
    orv_test::app::PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    // A folder where the preferences file would be: writing it fails, for root too.
    std::error_code ec;
    std::filesystem::remove(s.saves / "config.cfg", ec);
    ASSERT_TRUE(std::filesystem::create_directories(s.saves / "config.cfg", ec)) << ec.message();
    std::vector<screen::Screen::DrawnText> drawn;
    s.screen.drawn_texts = &drawn;
    const auto drew = [&](std::string_view text) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const screen::Screen::DrawnText& d) {
            return std::string(d.bytes.begin(), d.bytes.end()).find(text) != std::string::npos;
        });
    };
    open_pages(g);
    // "Others", then its first row, "Space dust, clouds etc", turned off.
    ASSERT_TRUE(g.play({WindowKey::Down}));
    ASSERT_TRUE(g.play({WindowKey::Down}));
    ASSERT_TRUE(g.play({WindowKey::Enter}));
    ASSERT_EQ(s.prefs.page, 3u);
    drawn.clear();
    ASSERT_TRUE(g.play({WindowKey::Enter}));
    EXPECT_FALSE(drew("SETTINGS NOT SAVED"));
    drawn.clear();
    g.idle(1);
    EXPECT_TRUE(drew("SETTINGS NOT SAVED"));
    EXPECT_TRUE(drew("Other Options:"));
    EXPECT_FALSE(s.config.other[settings::kSpaceDust]);
    // Back in the game, the message log holds it.
    ASSERT_TRUE(g.play({WindowKey::Escape}));
    g.idle(2);
    const std::vector<messages::Line> lines = s.screen.messages.lines(s.screen.font, s.screen.stamp);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const messages::Line& l) { return l.text.find("SETTINGS NOT SAVED") != std::string::npos; }));
    s.screen.drawn_texts = nullptr;
}

}  // namespace
}  // namespace orvane
