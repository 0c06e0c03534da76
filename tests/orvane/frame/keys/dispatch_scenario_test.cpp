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

namespace {

using orv_test::app::click_frame;
using orv_test::keys::Rig;
using orvane::input::WindowKey;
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

}  // namespace
