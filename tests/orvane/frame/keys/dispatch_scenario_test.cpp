// A recorded stretch of play driven through the key dispatch: a player in flight with
// cargo aboard, no navigator, the status pages showing the cargo page at the start. Each
// recorded frame goes through the recording's text form and then the dispatch; the status
// line, the queued messages, the sounds and the dispatch's state after each frame must equal
// the table's row.
#include "orvane/frame/keys/dispatch.hpp"

#include "keys_rig.hpp"
#include "support/scripts/world.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using orv_test::app::click_frame;
using orv_test::keys::Rig;
using orvane::input::WindowKey;
using orvane::RunState;
using orvane::camera::ViewMode;
using orvane::keys::End;
using Log = std::vector<std::pair<std::string, int>>;
using Sounds = std::vector<int>;

struct Row {
    std::string label;
    End end;
    std::string status;
    Log log;
    Sounds sounds;
    bool paused, pages, status_open;
    int section;
    std::uint64_t accel;
};

TEST(DispatchScenario, PausePagesAccelerationStatusPagesRefuelAndJettison) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    orvane::RunState& state = rig.state();
    state.player = orv_test::scripts::record();
    state.player.mode = orvane::flight::Mode::Flight;
    state.status_open = true;
    state.keys.status_section = 3;

    orv_test::session::RecordingBuilder recording;
    recording.frame(click_frame(10, 39))  // the first cargo row
        .keys({WindowKey::R})
        .keys({WindowKey::F1})
        .keys({WindowKey::F2})
        .keys({WindowKey::F2})
        .keys({WindowKey::F2})
        .keys({WindowKey::Key8})
        .keys({WindowKey::Escape})
        .keys({WindowKey::Key7})
        .keys({WindowKey::Escape})
        .keys({WindowKey::Escape})
        .keys({WindowKey::Down})
        .idle()
        .keys({WindowKey::Escape})
        .keys({WindowKey::P})
        .frame(click_frame(46, 197))  // the pause button
        .idle()
        .frame(click_frame(46, 197));

    const std::string refused = "Cargo can only be jettisoned when in free flight.";
    const std::string paused = "Paused. Escape again for the preference pages.";
    const std::string accel8 = "Time acceleration 100X (applies to the original flight model).";
    const std::string returned = "Returned to the game (paused). P or the meter resumes.";
    const Row kRows[] = {
        {"jettison refused", End::Continue, "", {{refused, 7}}, {}, false, false, true, 3, 0},
        {"refuel, no tank", End::Continue, "", {{"Internal fuel tank full", 7}}, {}, false, false, true, 3, 0},
        {"F1 closes", End::Continue, "Flight console.", {}, {}, false, false, false, 0, 0},
        {"F2 opens after 3", End::Continue, "Ship equipment status.", {}, {}, false, false, true, 0, 0},
        {"F2 next", End::Continue, "Commander profile.", {}, {}, false, false, true, 1, 0},
        {"F2 wraps", End::Continue, "Ship equipment status.", {}, {}, false, false, true, 0, 0},
        {"key 8", End::Continue, accel8, {}, {}, false, false, true, 0, 2},
        {"Escape pauses", End::Continue, paused, {}, {1}, true, false, true, 0, 2},
        {"key 7 resumes", End::Continue, "Time acceleration 10X (applies to the original flight model).", {}, {},
         false, false, true, 0, 1},
        {"Escape pauses again", End::Continue, paused, {}, {1}, true, false, true, 0, 1},
        {"Escape opens the pages", End::Frame, paused, {}, {1}, true, true, true, 0, 1},
        {"a row down beeps", End::Frame, paused, {}, {1}, true, true, true, 0, 1},
        {"nothing changes", End::Frame, paused, {}, {}, true, true, true, 0, 1},
        {"Escape closes", End::Continue, returned, {}, {1}, true, false, true, 0, 1},
        {"P resumes silently", End::Continue, returned, {}, {}, false, false, true, 0, 1},
        {"pause button", End::Continue, "Paused.", {}, {1}, true, false, true, 0, 1},
        {"button up", End::Continue, "Paused.", {}, {}, true, false, true, 0, 1},
        {"pause button again", End::Continue, "Resumed.", {}, {1}, false, false, true, 0, 1},
    };
    // Each frame as a replay reads it back from its recorded line.
    const std::vector<orvane::session::Frame> frames = recording.replayed();
    ASSERT_EQ(frames.size(), std::size(kRows));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Row& r = kRows[i];
        EXPECT_EQ(rig.run(frames[i]), r.end) << r.label;
        EXPECT_EQ(state.status_line, r.status) << r.label;
        EXPECT_EQ(rig.take_log(), r.log) << r.label;
        EXPECT_EQ(rig.loop.take_sounds(), r.sounds) << r.label;
        EXPECT_EQ(state.paused, r.paused) << r.label;
        EXPECT_EQ(state.prefs.open, r.pages) << r.label;
        EXPECT_EQ(state.status_open, r.status_open) << r.label;
        EXPECT_EQ(state.keys.status_section, r.section) << r.label;
        EXPECT_EQ(state.time_accel, r.accel) << r.label;
    }
    EXPECT_EQ(state.player.hold[0], 10);
}

// General equipment bits.
constexpr std::uint32_t kFighter = 1u << 3;
constexpr std::uint32_t kCombatComputer = 1u << 6;
constexpr std::uint32_t kMissileViewer = 1u << 9;
constexpr std::uint32_t kCapsule = 1u << 27;

// Sound events: the view change, and the launch of the escape.
constexpr int kViewSound = 17;
constexpr int kLaunchSound = 15;

struct ViewRow {
    const char* what;
    std::function<void(RunState&)> setup;  // before the frame
    orvane::input::KeyList pressed;  // go down in the frame
    orvane::input::KeyList held;     // down from before
    std::string status;
    Log events;
    Sounds sounds;
    ViewMode view;
};

// Continued with the camera views and the escape: a player in free flight, no navigator, a
// hull with a turret value of 2. After each frame the status line, the queued messages, the
// sounds and the camera view must equal the table's row.
TEST(DispatchScenario, CameraViewsAndEscape) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    RunState* state = &rig.state();
    state->player = orvane::flight::Flight::free_flight();
    ASSERT_TRUE(state->model_viewer.has_value());
    // The hull has a turret value of 2: no turret view.
    auto& stats = state->model_viewer->ship_stats;
    ASSERT_LT(state->player.ship, stats.size());
    stats[state->player.ship] = orv_core::ships::ShipStats{};
    stats[state->player.ship]->gun_mountings = 2;

    const auto none = [](RunState&) {};
    const auto fit = [](std::uint32_t bits) { return [bits](RunState& s) { s.player.loadout.general |= bits; }; };
    const std::vector<ViewRow> rows = {
        {"F7: rear", none, {WindowKey::F7}, {}, "", {}, {kViewSound}, ViewMode::Rear},
        {"F1 from rear without a turret: external", none, {WindowKey::F1}, {}, "", {}, {kViewSound},
         ViewMode::External},
        {"F8 with turret value 2: nothing", none, {WindowKey::F8}, {}, "", {}, {}, ViewMode::External},
        {"F1 from external: front", none, {WindowKey::F1}, {}, "", {}, {kViewSound}, ViewMode::Front},
        {"F6 on front: no change, no sound", none, {WindowKey::F6}, {}, "", {}, {}, ViewMode::Front},
        {"F10 without the missile viewer", none, {WindowKey::F10}, {}, "F10: fit the Missile Viewer at a starport.",
         {}, {}, ViewMode::Front},
        {"F10 with it, no missile of ours", fit(kMissileViewer), {WindowKey::F10}, {},
         "F10: no missile of yours is in flight.", {}, {}, ViewMode::Front},
        {"F10 already on the missile view: silent", [](RunState& s) { s.view.view = ViewMode::Missile; },
         {WindowKey::F10}, {}, "", {}, {}, ViewMode::Missile},
        {"F11 without the combat computer", none, {WindowKey::F11}, {}, "F11: fit the Combat Computer at a starport.",
         {}, {}, ViewMode::Missile},
        {"F11 with it", fit(kCombatComputer), {WindowKey::F11}, {}, "", {}, {kViewSound}, ViewMode::Combat},
        {"X without an escape craft", none, {WindowKey::X}, {}, "No escape capsule fitted.", {}, {},
         ViewMode::Combat},
        {"Ctrl+F12 never ejects", fit(kCapsule | kFighter), {WindowKey::F12}, {WindowKey::LeftCtrl}, "", {},
         {}, ViewMode::Combat},
        {"F12 with both craft: the fighter", none, {WindowKey::F12}, {}, "",
         {{"\"Dezedirezo\" fighter launched.", 8}}, {kLaunchSound}, ViewMode::Front},
    };

    for (const ViewRow& row : rows) {
        row.setup(*state);
        orv_test::session::RecordingBuilder recording;
        recording.frame(orv_test::app::key_frame(row.pressed, row.held));
        for (const orvane::session::Frame& frame : recording.replayed()) {
            state->status_line.clear();
            EXPECT_EQ(rig.run(frame), End::Continue) << row.what;
        }
        EXPECT_EQ(state->status_line, row.status) << row.what;
        EXPECT_EQ(rig.take_log(), row.events) << row.what;
        EXPECT_EQ(rig.loop.take_sounds(), row.sounds) << row.what;
        EXPECT_EQ(state->view.view, row.view) << row.what;
    }
    // The escape boarded the fighter; the combat camera kept the ranges F11 gave it.
    EXPECT_EQ(state->player.ship, 16u);
    EXPECT_EQ(state->view.combat_zoom, 800 | (800 << 16));
}

}  // namespace
