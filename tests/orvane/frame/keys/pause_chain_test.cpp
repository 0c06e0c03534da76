/*
 * Sends key frames through the pause chain and checks how each one ends: Continue lets the rest of
 * the frame run, Frame ends it there and Quit ends the run. The first Escape pauses and the second
 * opens the preference pages, so tests that need the pages press it twice or set the pause
 * themselves. The save, new-game and load prompts take their answers from a replay file, which is
 * written before the rig is built on it, and not from the frame that opens them. Pages, pause and
 * status line live in the rig's state and carry over from one frame to the next.
 */
#include "orvane/frame/keys/pause_chain.hpp"

#include "keys_rig.hpp"
#include "support/navigation/start_world.hpp"
#include "support/navigation/verified_world.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

namespace {

using orv_test::app::key_frame;
using orv_test::keys::Rig;
using orvane::input::WindowKey;
using orvane::keys::End;
using Sounds = std::vector<int>;

TEST(PauseChain, EscapePausesThenOpensThenClosesThePagesStillPaused) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    struct Step {
        End end;
        bool paused, open;
        std::string status;
    };
    // The steps share one rig, so each starts where the last one ended. Opening the pages leaves
    // the pause message in place, and closing them with Escape keeps the game paused and lets the
    // frame go on.
    const Step kSteps[] = {
        {End::Continue, true, false, "Paused. Escape again for the preference pages."},
        {End::Frame, true, true, "Paused. Escape again for the preference pages."},
        {End::Continue, true, false, "Returned to the game (paused). P or the meter resumes."},
    };
    for (const Step& s : kSteps) {
        // The clock must move before each frame: if it stood still, a time stamp left over from
        // the frame before would also equal clock.at.
        rig.clock.at += std::chrono::milliseconds(20);
        EXPECT_EQ(rig.run(key_frame({WindowKey::Escape})), s.end) << s.status;
        EXPECT_EQ(rig.state().paused, s.paused) << s.status;
        EXPECT_EQ(rig.state().prefs.open, s.open) << s.status;
        EXPECT_EQ(rig.state().status_line, s.status);
        EXPECT_EQ(rig.loop.take_sounds(), Sounds{1}) << s.status;
        // The time spent paused is not replayed: the frame's time stamp is taken anew.
        EXPECT_EQ(rig.state().last_instant, rig.clock.at) << s.status;
    }
    // The pages opened on the main page with the first row selected and the keyboard focus.
    EXPECT_EQ(rig.state().prefs.page, 0u);
}

TEST(PauseChain, EscapeIsIgnoredInTransitAndWithoutFocus) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    // The frame without focus runs before there is a navigator and the transit frame has focus, so
    // each reason for ignoring Escape is tested on its own.
    orvane::session::Frame unfocused = key_frame({WindowKey::Escape});
    unfocused.active = 0;
    EXPECT_EQ(rig.run(unfocused), End::Continue);
    rig.state().navigator.emplace();
    rig.state().navigator->transit = orvane::navigation::Transit{.remaining = 10, .total = 10, .stretch = 1};
    EXPECT_EQ(rig.run(key_frame({WindowKey::Escape})), End::Continue);
    EXPECT_FALSE(rig.state().paused);
    EXPECT_EQ(rig.state().status_line, "");
    EXPECT_TRUE(rig.loop.take_sounds().empty());
}

TEST(PauseChain, AltEnterTogglesFullScreenAndEndsTheFrame) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    // Escape in the same frame would pause: nothing after the toggle runs.
    EXPECT_EQ(rig.run(key_frame({WindowKey::Enter, WindowKey::Escape}, {WindowKey::LeftAlt})), End::Frame);
    EXPECT_TRUE(rig.state().prefs.fullscreen);
    EXPECT_FALSE(rig.state().paused);
    EXPECT_EQ(rig.state().status_line, "Fullscreen (Alt+Enter returns).");
    EXPECT_EQ(rig.loop.take_sounds(), Sounds{1});
    // Either Alt key serves, and it only has to be held while Enter is newly pressed.
    EXPECT_EQ(rig.run(key_frame({WindowKey::Enter}, {WindowKey::RightAlt})), End::Frame);
    EXPECT_FALSE(rig.state().prefs.fullscreen);
    EXPECT_EQ(rig.state().status_line, "Windowed (Alt+Enter is fullscreen).");
    // Enter alone is not the toggle.
    EXPECT_EQ(rig.run(key_frame({WindowKey::Enter})), End::Continue);
    EXPECT_FALSE(rig.state().prefs.fullscreen);
}

TEST(PauseChain, APreferenceChangeBeepsOnceInItsFrame) {
    Rig rig;
    ASSERT_TRUE(rig.ready());
    // With the pause already set, a single Escape opens the pages.
    rig.state().paused = true;
    rig.run(key_frame({WindowKey::Escape}));
    ASSERT_TRUE(rig.state().prefs.open);
    // Opening the pages made a sound of its own, which would otherwise be counted with the one for
    // Down.
    rig.loop.take_sounds();
    const std::uint64_t counted = rig.state().frame_counter;

    EXPECT_EQ(rig.run(key_frame({WindowKey::Down})), End::Frame);
    EXPECT_EQ(rig.state().prefs.selected, 1u);
    EXPECT_EQ(rig.loop.take_sounds(), Sounds{1});
    // Down is held here but not newly pressed, so nothing changes and no second sound is made.
    EXPECT_EQ(rig.run(key_frame({}, {WindowKey::Down})), End::Frame);
    EXPECT_TRUE(rig.loop.take_sounds().empty());
    // Each pages frame is presented and counted.
    EXPECT_EQ(rig.state().frame_counter, counted + 2);
}

TEST(PauseChain, ReturnToGameClosesThePagesAndQuitEndsTheRun) {
    struct Case {
        orvane::prefs::ActionKind action;
        End end;
        std::string status;
    };
    // Quit writes no status line, so the message of the first Escape is still there.
    const Case kCases[] = {
        {orvane::prefs::ActionKind::ReturnToGame, End::Frame, "Returned to the game."},
        {orvane::prefs::ActionKind::Quit, End::Quit, "Paused. Escape again for the preference pages."},
    };
    for (const Case& c : kCases) {
        Rig rig;
        ASSERT_TRUE(rig.ready());
        rig.run(key_frame({WindowKey::Escape}));
        rig.run(key_frame({WindowKey::Escape}));
        const auto rows = rig.state().prefs.rows();
        // The row is found by its action, so the test does not depend on the order of the rows on
        // the page.
        std::size_t row = 0;
        while (row < rows.size() && rows[row].action.kind != c.action) ++row;
        ASSERT_LT(row, rows.size()) << c.status;
        rig.state().prefs.selected = row;
        EXPECT_EQ(rig.run(key_frame({WindowKey::Enter})), c.end) << c.status;
        EXPECT_EQ(rig.state().status_line, c.status);
    }
}

// The save prompt reads its frames from the session: a replayed Escape cancels it, a
// replayed Enter takes the proposed name.
TEST(PauseChain, ACancelledSavePromptKeepsThePagesAndAnAnsweredOneSaves) {
    struct Case {
        WindowKey answer;
        bool open;
        std::string status;
        bool written;
    };
    // Cancelling leaves the pages open and the status line alone; saving closes the pages and
    // names the file.
    const Case kCases[] = {
        {WindowKey::Escape, true, "Kestrel Reach ahead.", false},
        {WindowKey::Enter, false, "Saved commander-00000001.json.", true},
    };
    for (const Case& c : kCases) {
        // The process id in the name keeps test processes that run at the same time from
        // overwriting each other's replay.
        const std::filesystem::path replay =
            std::filesystem::temp_directory_path() / ("orv-keys-save-prompt-" + std::to_string(::getpid()) + ".txt");
        orv_test::session::RecordingBuilder().keys({c.answer}).write(replay);
        Rig rig(replay);
        ASSERT_TRUE(rig.ready());
        rig.run(key_frame({WindowKey::Escape}));
        rig.run(key_frame({WindowKey::Escape}));
        ASSERT_TRUE(rig.state().prefs.open);
        const auto rows = rig.state().prefs.rows();
        std::size_t row = 0;
        while (row < rows.size() && rows[row].action.kind != orvane::prefs::ActionKind::Save) ++row;
        ASSERT_LT(row, rows.size());
        rig.state().prefs.selected = row;
        // A text that no step of the chain writes, so finding it afterwards shows that the
        // cancelled prompt did not touch the status line.
        rig.state().status_line = "Kestrel Reach ahead.";

        // This Enter only chooses the Save row. The answer comes from the replay, which is why the
        // first case can still end in a cancel.
        EXPECT_EQ(rig.run(key_frame({WindowKey::Enter})), End::Frame) << c.status;
        EXPECT_EQ(rig.state().prefs.open, c.open) << c.status;
        EXPECT_EQ(rig.state().status_line, c.status);
        EXPECT_EQ(std::filesystem::exists(rig.root / "saves" / "commander-00000001.json"), c.written) << c.status;
        std::filesystem::remove(replay);
    }
}

// The pages' row of `action`, selected; false when the main page has none.
bool select_row(orvane::prefs::Prefs& prefs, orvane::prefs::ActionKind action) {
    // Takes the first row with the action. Without a match the selection stays where it was, so
    // callers have to assert the result before pressing Enter.
    const auto rows = prefs.rows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].action.kind == action) {
            prefs.selected = row;
            return true;
        }
    return false;
}

// The new-game prompt: declined, nothing changes; confirmed, the new game of start type 0
// replaces the running one; confirmed on a cache where that start fails (one without the
// pad tables), its error ends the run with the game as it was.
TEST(PauseChain, TheNewGamePromptDeclinedConfirmedOrFailing) {
    struct Case {
        WindowKey answer;
        bool without_pads;
        bool made;  // a new game replaced the running one
        std::optional<std::string> error;
    };
    const Case kCases[] = {
        {WindowKey::Escape, false, false, std::nullopt},
        {WindowKey::Enter, false, true, std::nullopt},
        {WindowKey::Enter, true, false, "no pad tables (cache v26)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.without_pads ? "without pads" : "with pads");
        const std::filesystem::path replay =
            std::filesystem::temp_directory_path() / ("orv-keys-new-game-" + std::to_string(::getpid()) + ".txt");
        orv_test::session::RecordingBuilder().keys({c.answer}).write(replay);
        Rig rig(replay);
        ASSERT_TRUE(rig.ready());
        orvane::RunState& state = rig.state();
        // Values that a new game resets, set so that a replaced game can be told from a kept one:
        // the time acceleration goes from 3 to 0 or stays at 3.
        state.time_accel = 3;
        state.keys.combat_console = true;
        rig.run(key_frame({WindowKey::Escape}));
        rig.run(key_frame({WindowKey::Escape}));
        ASSERT_TRUE(select_row(state.prefs, orvane::prefs::ActionKind::NewGame));
        // The cache is exchanged only once the pages are open, so the missing pad tables can
        // affect nothing but the start of the new game.
        if (c.without_pads)
            state.cache = std::make_shared<const orv_content::VerifiedCache>(orv_test::navigation::verified_world(
                orv_test::navigation::start_world(), {"base:gameplay/pads"}));

        const orvane::session::Frame enter = key_frame({WindowKey::Enter});
        // Calls the dispatch directly because the test needs the error text, while rig.run hands
        // back only how the frame ended.
        const auto end = orvane::keys::dispatch(state, rig.context(enter));
        // Removed before the assertions, since a failed ASSERT would return and leave the file
        // behind.
        std::filesystem::remove(replay);
        ASSERT_EQ(end.ok(), !c.error);
        if (c.error) {
            EXPECT_EQ(end.error().text, *c.error);
        }
        // The rig starts without a navigator, so having one now means that a new game was made.
        EXPECT_EQ(state.navigator.has_value(), c.made);
        if (c.made) {
            EXPECT_EQ(state.player.ship, 31u);  // start type 0's ship
            EXPECT_EQ(state.status_line, "New game.");
            EXPECT_EQ(state.time_accel, 0u);
            EXPECT_FALSE(state.prefs.open);
        } else {
            // A declined prompt and a failed start both leave the earlier message; the failure is
            // reported through the result alone.
            EXPECT_EQ(state.status_line, "Paused. Escape again for the preference pages.");
            EXPECT_TRUE(state.prefs.open);
            EXPECT_EQ(state.time_accel, 3u);
            EXPECT_TRUE(state.keys.combat_console);
        }
    }
}

// Saved from the pages, then loaded back from them. A save made without a navigator does
// not resume: the picker keeps it with the refusal on standard error (and on its page) and
// nothing else changes, the pages staying open once the picker is left.
TEST(PauseChain, ASaveThatCannotResumeIsALoadError) {
    const std::filesystem::path replay =
        std::filesystem::temp_directory_path() / ("orv-keys-load-" + std::to_string(::getpid()) + ".txt");
    // The prompts use up the replay in order: the first Enter accepts the proposed save name and
    // the second is left for the load picker.
    orv_test::session::RecordingBuilder().keys({WindowKey::Enter}).keys({WindowKey::Enter}).write(replay);
    Rig rig(replay);
    ASSERT_TRUE(rig.ready());
    orvane::RunState& state = rig.state();
    state.player.credits = 4321;
    rig.run(key_frame({WindowKey::Escape}));
    rig.run(key_frame({WindowKey::Escape}));
    ASSERT_TRUE(select_row(state.prefs, orvane::prefs::ActionKind::Save));
    rig.run(key_frame({WindowKey::Enter}));
    ASSERT_EQ(state.status_line, "Saved commander-00000001.json.");

    // The credits and the view now differ from the saved game, so a load that replaced even part
    // of the state would show as 4321 credits or another view.
    state.player.credits = 99;
    state.view.view = orvane::camera::ViewMode::External;
    // One Escape is enough here: saving closed the pages but the game is still paused.
    rig.run(key_frame({WindowKey::Escape}));
    ASSERT_TRUE(state.prefs.open);
    ASSERT_TRUE(select_row(state.prefs, orvane::prefs::ActionKind::Load));
    testing::internal::CaptureStderr();
    rig.run(key_frame({WindowKey::Enter}));
    const std::string errors = testing::internal::GetCapturedStderr();
    std::filesystem::remove(replay);
    const std::filesystem::path saved = rig.root / "saves" / "commander-00000001.json";
    // Only the beginning with the file's path is compared; the reason after the colon may change
    // without breaking the test.
    EXPECT_TRUE(errors.starts_with("LOAD ERROR: Cannot load " + saved.string() + ": ")) << errors;
    EXPECT_EQ(state.status_line, "Saved commander-00000001.json.");
    EXPECT_EQ(state.player.credits, 99u);
    EXPECT_TRUE(state.prefs.open);
    EXPECT_EQ(state.view.view, orvane::camera::ViewMode::External);
}

}  // namespace
