// Recorded input frames drive the whole key dispatch over a loop state with a player record
// in free flight and no navigator: the camera views and the escape. After each frame the
// status line, the queued messages, the effects played and the camera view equal a row of
// the table.
#include "orvane/frame/keys/dispatch.hpp"

#include "orvane/platform/pacer.hpp"
#include "support/frame/key_state.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orvane::RunState;
using orvane::camera::ViewMode;
using orvane::input::WindowKey;

// General equipment bits.
constexpr std::uint32_t kFighter = 1u << 3;
constexpr std::uint32_t kCombatComputer = 1u << 6;
constexpr std::uint32_t kMissileViewer = 1u << 9;
constexpr std::uint32_t kCapsule = 1u << 27;

// Effects: the camera switch, and the launch of the escape.
constexpr int kCameraEffect = 39;
constexpr int kLaunchEffect = 32;

struct Event {
    std::string text;
    std::uint8_t kind = 0;
    bool operator==(const Event&) const = default;
};

struct Row {
    const char* what;
    std::function<void(RunState&)> setup;  // before the frame
    orvane::input::KeyList pressed;  // go down in the frame
    orvane::input::KeyList held;     // down from before
    std::string status;
    std::vector<Event> events;
    std::vector<int> effects;
    ViewMode view;
};

TEST(CameraAndEscapeScenario, FramesAgainstTheTable) {
    orv_test::audio::CallLog log = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<RunState> state = orv_test::frame::key_state(log);
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->model_viewer.has_value());
    // The hull has a turret value of 2: no turret view.
    auto& stats = state->model_viewer->ship_stats;
    ASSERT_LT(state->player.ship, stats.size());
    stats[state->player.ship] = orv_core::ships::ShipStats{};
    stats[state->player.ship]->gun_mountings = 2;

    const auto none = [](RunState&) {};
    const auto fit = [](std::uint32_t bits) { return [bits](RunState& s) { s.player.loadout.general |= bits; }; };
    const std::vector<Row> rows = {
        {"F7: rear", none, {WindowKey::F7}, {}, "", {}, {kCameraEffect}, ViewMode::Rear},
        {"F1 from rear without a turret: external", none, {WindowKey::F1}, {}, "", {}, {kCameraEffect},
         ViewMode::External},
        {"F8 with turret value 2: nothing", none, {WindowKey::F8}, {}, "", {}, {}, ViewMode::External},
        {"F1 from external: front", none, {WindowKey::F1}, {}, "", {}, {kCameraEffect}, ViewMode::Front},
        {"F6 on front: no change, no sound", none, {WindowKey::F6}, {}, "", {}, {}, ViewMode::Front},
        {"F10 without the missile viewer", none, {WindowKey::F10}, {}, "F10: fit the Missile Viewer at a starport.",
         {}, {}, ViewMode::Front},
        {"F10 with it, no missile of ours", fit(kMissileViewer), {WindowKey::F10}, {},
         "F10: no missile of yours is in flight.", {}, {}, ViewMode::Front},
        {"F10 already on the missile view: silent", [](RunState& s) { s.view.view = ViewMode::Missile; },
         {WindowKey::F10}, {}, "", {}, {}, ViewMode::Missile},
        {"F11 without the combat computer", none, {WindowKey::F11}, {}, "F11: fit the Combat Computer at a starport.",
         {}, {}, ViewMode::Missile},
        {"F11 with it", fit(kCombatComputer), {WindowKey::F11}, {}, "", {}, {kCameraEffect}, ViewMode::Combat},
        {"X without an escape craft", none, {WindowKey::X}, {}, "No escape capsule fitted.", {}, {},
         ViewMode::Combat},
        {"Ctrl+F12 never ejects", fit(kCapsule | kFighter), {WindowKey::F12}, {WindowKey::LeftCtrl}, "", {},
         {}, ViewMode::Combat},
        {"F12 with both craft: the fighter", none, {WindowKey::F12}, {}, "",
         {{"\"Dezedirezo\" fighter launched.", 8}}, {kLaunchEffect}, ViewMode::Front},
    };

    const orvane::Options opts;
    for (const Row& row : rows) {
        row.setup(*state);
        orvane::session::Frame frame = orv_test::frame::keys_frame({}, {});
        frame.pressed = row.pressed;
        frame.pressed_repeat = row.pressed;
        frame.keys_down = row.held;
        frame.keys_down.insert(frame.keys_down.end(), row.pressed.begin(), row.pressed.end());
        orv_test::session::RecordingBuilder recording;
        recording.frame(frame);
        for (const orvane::session::Frame& replayed : recording.replayed()) {
            state->status_line.clear();
            const orvane::keys::Context ctx{.opts = opts, .frame = replayed, .step = replayed.dt, .clock = orvane::platform::steady_clock()};
            const auto end = orvane::keys::dispatch(*state, ctx);
            ASSERT_TRUE(end.ok()) << row.what << ": " << end.error().text;
        }
        std::vector<Event> events;
        while (auto e = state->pending_log.take()) events.push_back({e->text, e->kind});
        EXPECT_EQ(state->status_line, row.status) << row.what;
        EXPECT_EQ(events, row.events) << row.what;
        EXPECT_EQ(orv_test::frame::played(log), row.effects) << row.what;
        EXPECT_EQ(state->view.view, row.view) << row.what;
    }
    // The escape boarded the fighter; the combat camera kept the ranges F11 gave it.
    EXPECT_EQ(state->player.ship, 16u);
    EXPECT_EQ(state->view.combat_zoom, 800 | (800 << 16));
}

}  // namespace
