/*
 * Plays the game without a screen, one frame per call, for tests that press keys and look at the
 * state. PlayedGame builds the run state, starts a new game and turns keys and clicks into a
 * headless window's input before each frame, while DockedReplay writes a recording to disk and
 * plays from it. Both keep their files in a temporary folder that the destructor removes. Time
 * moves only as the test's own clock is advanced, so runs do not depend on the machine's speed.
 */
#include "support/app/played_game.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/app/play.hpp"
#include "orvane/capture/flight_captures.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/settings/config.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

namespace orv_test::app {

namespace {


// The process id and the test's name keep tests that run at the same time out of each other's
// folders.
std::filesystem::path folder_of_test() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::temp_directory_path() /
           ("orv-played-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "game"));
}

}  // namespace

// A pressed key is also put among the keys that are down, so callers name it once. A click is
// given in pixels of the game's frame and dropped when the window has no viewport.
orvane::platform::InputState input_state(const FrameInput& input, std::size_t width, std::size_t height) {
    orvane::platform::InputState out;
    out.keys_down = input.pressed;
    out.keys_down.insert(out.keys_down.end(), input.held.begin(), input.held.end());
    out.pressed = input.pressed;
    out.pressed_repeat = input.pressed;
    const auto v = orvane::display::viewport(orvane::settings::Config::defaults().display, width, height);
    if (input.click && v) {
        // Aims at the middle of the game pixel, so rounding cannot land on its neighbour. In a
        // viewport at origin 0 and twice the frame's size, pixel 10 covers 20 to 22 and the result
        // is 21.
        const auto centre = [](std::int32_t p, std::size_t origin, std::size_t size, std::size_t frame) {
            return static_cast<float>(origin) +
                   (static_cast<float>(p) + 0.5f) * static_cast<float>(size) / static_cast<float>(frame);
        };
        out.mouse = std::pair{centre(input.click->first, v->x, v->width, orvane::display::kFrameWidth),
                              centre(input.click->second, v->y, v->height, orvane::display::kFrameHeight)};
        out.left = true;
    }
    return out;
}

PlayedGame::PlayedGame(std::uint8_t start_type)
    : root_(folder_of_test()),
      loop_((std::filesystem::create_directories(root_ / "saves"), loop_state(root_ / "saves"))) {
    if (!loop_.state) return;
    orvane::RunState& s = state();
    // The cached tables the maps and the dust's drawing read (the mission scripts are left
    // out: no script runs).
    if (const auto bytes = s.cache->asset("base:world/galaxy-tables"))
        if (auto tables = orv_core::sector::Tables::from_bytes(*bytes)) s.galaxy_tables = std::move(*tables);
    if (const auto bytes = s.cache->asset("base:world/system-tables"))
        if (auto tables = orv_core::galaxy::Tables::from_bytes(*bytes)) s.system_tables = std::move(*tables);
    if (const auto bytes = s.cache->asset("base:math/sine"))
        if (auto sine = orv_core::model_math::SineTable::from_bytes(*bytes)) s.sine = std::move(*sine);
    s.start_type = start_type;
    auto made = orvane::restart_new_game(s, start_type);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text);
    ready_ = made.ok();
    // The first frame measures its time from here, so the time spent on setting up does not count
    // as play.
    s.last_instant = clock_.now();
    loop_.take_sounds();
}

PlayedGame::~PlayedGame() {
    std::error_code ec;
    // The overload with an error code does not throw when the removal fails, which matters in a
    // destructor.
    std::filesystem::remove_all(root_, ec);
}

orv_core::Result<bool> PlayedGame::frame(std::vector<orvane::input::WindowKey> pressed,
                                         std::vector<orvane::input::WindowKey> held,
                                         std::optional<std::pair<std::int32_t, std::int32_t>> click) {
    auto& window = static_cast<orvane::platform::HeadlessWindow&>(state().window.platform());
    window.set_input(input_state({.pressed = std::move(pressed), .held = std::move(held), .click = click},
                                 window.width(), window.height()));
    // The input is set and the clock moved on before the frame runs, since play_frame reads both.
    clock_.at += frame_length;
    return orvane::play_frame(opts, state(), clock_);
}

bool PlayedGame::play(std::vector<orvane::input::WindowKey> pressed, std::vector<orvane::input::WindowKey> held,
                      std::optional<std::pair<std::int32_t, std::int32_t>> click) {
    auto goes_on = frame(std::move(pressed), std::move(held), click);
    EXPECT_TRUE(goes_on.ok()) << (goes_on.ok() ? "" : goes_on.error().text);
    // False means either that the frame failed, which is also recorded as a test failure, or that
    // the game has ended.
    return goes_on.ok() && *goes_on;
}

void PlayedGame::hold(std::vector<orvane::input::WindowKey> held, std::size_t frames) {
    for (std::size_t k = 0; k < frames; ++k) {
        // Only the first frame counts as a press. A hold of 3 frames is one press followed by two
        // frames with the keys down.
        if (k == 0)
            play(held);
        else
            play({}, held);
    }
}

void PlayedGame::idle(std::size_t frames) {
    for (std::size_t k = 0; k < frames; ++k) play();
}

// Puts the ship in open flight near a planet without flying there. The port's position is read
// before the docked state is cleared, because the planet and the new position are both worked out
// from it.
void PlayedGame::to_free_flight() {
    orvane::RunState& s = state();
    orvane::navigation::Navigator& nav = *s.navigator;
    const orvane::navigation::Triple64 port = nav.docked ? nav.bodies[*nav.docked].position : orvane::navigation::Triple64{};
    const auto planet = orvane::capture_planet_target(nav, port, std::nullopt);
    ASSERT_TRUE(planet.has_value());
    const orvane::navigation::Body& body = nav.bodies[*planet];
    const std::array<double, 3> at = orvane::three_radii_position(body, port);
    nav.docked.reset();
    nav.new_game.reset();
    nav.takeoff.reset();
    s.player.mode = orvane::flight::Mode::Flight;
    s.player.system_flight = true;
    s.player.position = at;
    s.player.velocity = {};
    s.player.axes.reset();
    // Renewed after the player's mode and position are set and before s.original is used below.
    ASSERT_TRUE(orvane::keys::renew_original_flight(s, false).ok());
    s.original->player.mode = orvane::original_flight::kModeNormal;
    orvane::navigation::Triple64 words{};
    // The flight model takes whole numbers, 9700 to one unit of the player's position, so 2.0
    // becomes 19400. Values too large for 64 bits saturate.
    for (std::size_t i = 0; i < 3; ++i) words[i] = orv_core::decimal::round_saturating<std::int64_t>(at[i] * 9'700.0);
    s.original->teleport(words);
    s.original->face(body.position);
    // Copies the result back to the player, so it has to follow the move and the turn.
    s.original->apply(s.player);
    s.world_order.docked_before = false;
}

DockedReplay::DockedReplay(const session::RecordingBuilder& frames) : root_(folder_of_test()) {
    std::filesystem::create_directories(root_ / "saves");
    frames.write(root_ / "game.rec");
    // Assigned here and not in the initialiser list, because the folder and the recording must
    // exist first.
    loop_ = docked_loop(root_ / "saves", root_ / "game.rec");
}

DockedReplay::~DockedReplay() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void DockedReplay::frames(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const auto goes_on = orvane::play_frame(opts, state(), clock_);
        ASSERT_TRUE(goes_on.ok()) << goes_on.error().text;
        // A game that ends before the count is reached fails the test. The assertion leaves only
        // this method, so the caller carries on.
        ASSERT_TRUE(*goes_on);
    }
}

}  // namespace orv_test::app
