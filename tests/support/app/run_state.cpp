/*
 * Builds game loop states for tests in two layers and the input frames to drive them. The basic
 * state joins the synthetic cache, default settings, a headless window and a recording audio
 * engine; the docked one starts a new game on top of it, jumps, docks and plays one tick. The
 * audio engine writes to a log shared with the returned loop, from which the played sounds are
 * read back as event numbers. A null state pointer marks failure, so callers check it before use.
 */
#include "support/app/run_state.hpp"

#include "orv_content/cache/archive.hpp"
#include "orvane/app/game_flow.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/frame/world_tick.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/scripts/assets.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

namespace orv_test::app {

namespace {

// The effects of the sound events the key dispatch plays.
struct EventEffect {
    int event;
    int effect;
};
// The flight stage's: 12 hull hit, 13 shield hit, 19 docking; the docked dialogs' 3.
constexpr std::array<EventEffect, 13> kEffects{{{0, 12}, {1, 20}, {2, 21}, {3, 22}, {5, 25}, {6, 26}, {15, 32},
                                                {16, 33}, {17, 39}, {20, 15}, {12, 29}, {13, 28}, {19, 19}}};

// The start of the new game that goes to the neighbour, and one 20 ms tick of the world.
constexpr std::uint8_t kStart = 0;
constexpr double kTick = 0.02;
constexpr std::uint32_t kTickUnits = 994;

}  // namespace

// Each log line is read as a call name followed by a number. For example, "play_sample 33" gives
// event 16, while "play_sample 40", which has no row in the table, gives -40, so an unexpected
// effect still shows up in a test's comparison.
std::vector<int> Loop::take_sounds() {
    std::vector<int> events;
    for (const std::string& line : *calls) {
        std::istringstream in(line);
        std::string name;
        int effect = -1;
        in >> name >> effect;
        if (name != "play_sample") continue;
        int event = -effect;  // an effect outside the table shows as its negative
        for (const EventEffect& e : kEffects)
            if (e.effect == effect) event = e.event;
        events.push_back(event);
    }
    // The log is emptied in place rather than replaced, because the audio engine was given the
    // same shared vector and goes on appending to it.
    calls->clear();
    return events;
}

// Every early return hands back a loop whose log exists but whose state is null. No test failure
// is raised here; that is left to the caller.
Loop loop_state(const std::filesystem::path& saves, const std::optional<std::filesystem::path>& replay, bool replay_exit) {
    Loop loop;
    const auto& image = install::installation_cache(exe::Release::Floppy);
    if (!image) return loop;
    auto cache = orv_content::read(*image);
    if (!cache) return loop;
    // The cache moves into shared ownership before the screen and model viewer are made, so both
    // are created from the very object that the run state keeps.
    auto shared = std::make_shared<const orv_content::VerifiedCache>(std::move(*cache));
    auto screen = orvane::screen::Screen::create(*shared);
    const orvane::settings::Config config = orvane::settings::Config::defaults();
    // The session gets the default configuration, and one stored in the replay is not applied
    // here, unlike in replay_state. Tests therefore run under default settings whatever was
    // recorded.
    auto session = orvane::session::Session::open(std::nullopt, replay, "", config.to_config(), replay_exit);
    if (!screen || !session) return loop;
    const orvane::prefs::Prefs prefs = orvane::prefs::Prefs::from_config(config, false);
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, false);
    orvane::display::GameWindow window(std::make_unique<orvane::platform::HeadlessWindow>(request.width, request.height));
    auto recorder = std::make_unique<audio::RecordingAudio>(loop.calls);
    recorder->flags_value.events = {1, 1, 1, 1, 1, 1, 1, 1};
    loop.state = std::make_unique<orvane::RunState>(orvane::RunState{shared,
                                                                     std::nullopt,
                                                                     std::move(*screen),
                                                                     saves,
                                                                     config,
                                                                     prefs,
                                                                     std::move(*session),
                                                                     {},
                                                                     {},
                                                                     std::move(window),
                                                                     request,
                                                                     {},
                                                                     false,
                                                                     orvane::sound::GameAudio(std::move(recorder))});
    auto viewer = orvane::model_viewer::ModelViewer::create(*shared);
    // A viewer that cannot be made leaves the field empty and the rest of the state usable.
    if (viewer) loop.state->model_viewer.emplace(std::move(*viewer));
    return loop;
}

// The order matters: scripts and messages are loaded before the new game starts, the game start
// provides the navigator, the jump comes before the search for a station, and the tick runs last
// on the finished docked state. Missing scripts or messages fail the test but do not stop the
// setup; a failed start, jump or station search also resets the state to null.
Loop docked_loop(const std::filesystem::path& saves, const std::optional<std::filesystem::path>& replay) {
    Loop loop = loop_state(saves, replay);
    EXPECT_TRUE(loop.state) << "the synthetic installation's loop state";
    if (!loop.state) return loop;
    orvane::RunState& state = *loop.state;
    const orv_content::CacheLookup lookup(*state.cache);
    state.scripts = orvane::scripts::Assets::load(lookup);
    if (auto bytes = lookup.payload("base:text/messages"))
        if (auto table = orv_core::message_strings::Messages::from_bytes(*bytes))
            state.message_table = std::move(*table);
    EXPECT_TRUE(state.scripts && state.message_table) << "the synthetic installation's scripts and messages";
    const auto started = orvane::restart_new_game(state, kStart);
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error().text);
    if (!started.ok() || !state.navigator) {
        loop.state.reset();
        return loop;
    }
    orvane::navigation::Navigator& nav = *state.navigator;
    const auto entry = std::find_if(nav.entries.begin(), nav.entries.end(),
                                    [](const orvane::navigation::Entry& e) { return e.code == exe::kNeighbour; });
    // The jump takes an index into the entries, hence the iterator subtraction. A missing
    // neighbour becomes an error result, so that both failures go through the same check and the
    // end iterator is never turned into an index.
    const auto arrived = entry == nav.entries.end()
                             ? orv_core::Result<orvane::navigation::Triple64>(orv_core::Error{"no neighbour"})
                             : nav.jump(lookup, static_cast<std::size_t>(entry - nav.entries.begin()));
    EXPECT_TRUE(arrived.ok()) << (arrived.ok() ? "" : arrived.error().text);
    const auto station = std::find_if(nav.bodies.begin(), nav.bodies.end(), [](const orvane::navigation::Body& b) {
        return b.kind == orvane::navigation::Kind::Station;
    });
    if (!arrived.ok() || station == nav.bodies.end()) {
        ADD_FAILURE() << "no station at the neighbour";
        loop.state.reset();
        return loop;
    }
    // The navigator refers to the station by its index in bodies. Clearing the landing, take-off
    // and sequence values with it leaves docking as the only one of these conditions in force,
    // matching the flight mode set below.
    nav.docked = static_cast<std::size_t>(station - nav.bodies.begin());
    nav.landed.reset();
    nav.takeoff.reset();
    nav.sequence.reset();
    state.player.mode = orvane::flight::Mode::Docked;
    state.player.position = {0, 0, -60};
    state.player.velocity = {};
    state.player.docking_requested = false;
    state.player.system_flight = false;
    state.original.reset();
    state.dock = orvane::station::DockState{};
    // Docked already at the last frame: the docked console is past, the services show.
    state.world_order.docked_before = true;
    std::ostringstream errors;
    // This tick needs the docked fields above to be in place already. Its errors are collected in
    // a stream, so that they appear in the failure message if the player's scripts have not
    // started.
    orvane::frame::move_world(state, lookup, {.step = kTick, .units = kTickUnits, .focused = true}, errors);
    EXPECT_TRUE(state.player.scripts.has_value()) << errors.str();
    return loop;
}

// With F5 pressed and LeftShift held, keys_down becomes {F5, LeftShift} while pressed and
// pressed_repeat hold F5 alone. A key passed in both lists appears twice in keys_down. The
// argument is moved only at its last use.
orvane::session::Frame key_frame(std::vector<orvane::input::WindowKey> pressed,
                                 std::vector<orvane::input::WindowKey> held, double dt) {
    orvane::session::Frame f;
    f.keys_down = pressed;
    f.keys_down.insert(f.keys_down.end(), held.begin(), held.end());
    f.pressed = pressed;
    f.pressed_repeat = std::move(pressed);
    f.dt = dt;
    f.width = 640;
    f.height = 480;
    f.active = 1;
    return f;
}

orvane::session::Frame click_frame(std::int32_t x, std::int32_t y, double dt) {
    orvane::session::Frame f = key_frame({}, {}, dt);
    // The middle of the frame pixel's window area under the default display settings.
    const auto v = orvane::display::viewport(orvane::settings::Config::defaults().display, f.width, f.height);
    // Without a viewport the frame comes back with neither a pointer nor a button, so it clicks
    // nothing.
    if (!v) return f;
    const auto centre = [](std::int32_t p, std::size_t origin, std::size_t size, std::size_t frame) {
        // The half added to p aims at the pixel's middle, not its edge. For an area 640 wide over
        // 320 frame pixels, p = 10 gives origin + 10.5 * 640 / 320 = origin + 21.
        return static_cast<float>(origin) + (static_cast<float>(p) + 0.5f) * static_cast<float>(size) /
                                                static_cast<float>(frame);
    };
    f.mouse = std::pair{centre(x, v->x, v->width, orvane::display::kFrameWidth),
                        centre(y, v->y, v->height, orvane::display::kFrameHeight)};
    // Only the button going down is given; a following key_frame, which has no button, releases
    // it.
    f.left = true;
    return f;
}

}  // namespace orv_test::app
