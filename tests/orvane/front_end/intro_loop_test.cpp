/*
 * Checks the intro's per-frame step and the loop that repeats it. The first tests call intro_pass
 * directly with hand-built frames and an IntroState of their own, so that key order, the picker,
 * the extra line and the clock can be judged from the returned step and the changed state. The
 * later ones send a recording through a session file into run_intro, where the evidence is mainly
 * the log of audio calls and the headless window's update count. Picker takes the place of the
 * save picker in both.
 */
#include "orvane/front_end/intro_loop.hpp"

#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/pipeline.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/session/session.hpp"
#include "orvane/sound/game_audio.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using orv_test::session::RecordingBuilder;
namespace fs = std::filesystem;

// In seconds. One pass of this length moves the intro clock on by 994, as the clock cases below
// show: 1,024 becomes 2,018.
constexpr double kTwentyMs = 0.02;

// A picker that answers in turn from its list and counts how often it was opened.
struct Picker {
    // An empty optional inside a good Result is a cancelled picker; an Error is a picker that
    // failed.
    std::vector<orv_core::Result<std::optional<fs::path>>> answers;
    // Also the index of the next answer. at() throws once the list is used up, so an opening the
    // test did not plan for can't pass unnoticed.
    std::size_t opened = 0;
    IntroPicker fn() {
        // The lambda holds a pointer to this Picker, which has to stay alive and in place for as
        // long as the function is used.
        return [this]() -> orv_core::Result<std::optional<fs::path>> { return answers.at(opened++); };
    }
};

// A 20 ms frame in which `keys` went down, in this order.
session::Frame pressing(const std::vector<WindowKey>& keys) {
    session::Frame f = RecordingBuilder().idle(1, kTwentyMs).frames().front();
    f.keys_down.assign(keys.begin(), keys.end());
    f.pressed.assign(keys.begin(), keys.end());
    f.pressed_repeat.assign(keys.begin(), keys.end());
    return f;
}

TEST(IntroPass, KeysInOrder) {
    struct Case {
        const char* label;
        std::vector<std::vector<WindowKey>> frames;  // one pass each
        std::vector<orv_core::Result<std::optional<fs::path>>> picks;
        std::optional<IntroChoice> want;  // after the last frame; none: goes on
        std::size_t opened;
    };
    // The default handed to each pass is 2, so the type 2 wanted for Q is the default and not a
    // number read from the key. Modifier keys make no choice and let the keys after them be read.
    // So does a cancelled picker: with 4 and 1 in one frame, 4 opens it, the empty answer is
    // dropped and 1 starts type 1.
    const Case kCases[] = {
        {"3 starts type 3", {{WindowKey::Key3}}, {}, IntroChoice::start_type(3), 0},
        {"5 starts type 5", {{WindowKey::Key5}}, {}, IntroChoice::start_type(5), 0},
        {"Q starts the default", {{WindowKey::Q}}, {}, IntroChoice::start_type(2), 0},
        {"Shift alone goes on", {{WindowKey::LeftShift}}, {}, std::nullopt, 0},
        {"Ctrl, Alt, Super go on", {{WindowKey::RightCtrl, WindowKey::LeftAlt, WindowKey::RightSuper}}, {}, std::nullopt, 0},
        {"L cancelled, then Q in a later frame", {{WindowKey::L}, {WindowKey::Q}}, {std::optional<fs::path>{}},
         IntroChoice::start_type(2), 1},
        {"4 cancelled goes on with the next key", {{WindowKey::Key4, WindowKey::Key1}}, {std::optional<fs::path>{}},
         IntroChoice::start_type(1), 1},
        {"L chooses a save", {{WindowKey::L}}, {std::optional<fs::path>{"/saves/ferrin.json"}},
         IntroChoice::load("/saves/ferrin.json"), 1},
        {"a shift before 3 is passed over", {{WindowKey::RightShift, WindowKey::Key3}}, {}, IntroChoice::start_type(3), 0},
    };
    for (const Case& c : kCases) {
        Picker picker{c.picks};
        const IntroPicker pick = picker.fn();
        IntroState state;
        std::optional<IntroChoice> got;
        // One state runs through all the frames of a case, while got is overwritten each time, so
        // only the last frame's choice is compared.
        for (const auto& keys : c.frames) {
            const auto step = intro_pass(state, pressing(keys), 2, pick);
            ASSERT_TRUE(step.ok()) << c.label;
            EXPECT_FALSE(step->toggle) << c.label;
            got = step->choice;
        }
        EXPECT_EQ(got, c.want) << c.label;
        EXPECT_EQ(picker.opened, c.opened) << c.label;
    }
}

TEST(IntroPass, APickerErrorEndsThePass) {
    Picker picker{{orv_core::Error{"Window update: gone"}}};
    IntroState state;
    const auto step = intro_pass(state, pressing({WindowKey::L}), 0, picker.fn());
    ASSERT_FALSE(step.ok());
    EXPECT_EQ(step.error().text, "Window update: gone");
}

TEST(IntroPass, ExtraLineOnlyFromItsTime) {
    // The key is judged against the time before this pass moves the clock: 7,444,071 + 994 is past
    // the line's start at 7,444,072, yet V still leaves the line hidden.
    for (const auto& [t, shown] : {std::pair{7'444'071u, false}, std::pair{7'444'072u, true}}) {
        IntroState state{.t = t, .extra_line = false};
        const auto step = intro_pass(state, pressing({WindowKey::V}), 0, nullptr);
        ASSERT_TRUE(step.ok());
        // V counts as a known key even when it comes too early: the step stays empty, where Q
        // would start the default type.
        EXPECT_EQ(*step, IntroStep{}) << t;
        EXPECT_EQ(state.extra_line, shown) << t;
    }
}

TEST(IntroPass, AltEnterTogglesAndEndsThePass) {
    for (WindowKey held : {WindowKey::LeftAlt, WindowKey::RightAlt, WindowKey::Menu}) {
        IntroState state;
        // The 3 follows Enter in the same frame and has to be dropped. The toggle ends the pass
        // before later keys are read and before the frame's time is added, so the clock stays at
        // its start.
        const auto step = intro_pass(state, pressing({held, WindowKey::Enter, WindowKey::Key3}), 0, nullptr);
        ASSERT_TRUE(step.ok());
        EXPECT_EQ(*step, (IntroStep{.toggle = true, .choice = std::nullopt}));
        EXPECT_EQ(state.t, kIntroStartTime);
    }
    // Enter without Alt is any other key.
    IntroState state;
    EXPECT_EQ(intro_pass(state, pressing({WindowKey::Enter}), 4, nullptr)->choice, IntroChoice::start_type(4));
}

TEST(IntroPass, TheClock) {
    struct Case {
        std::uint32_t t;
        double seconds;
        std::uint32_t want;
    };
    // Time is added in whole milliseconds, 994 clock units for 20 of them. Reaching 8,289,142 or
    // more sets the clock to 0 and drops the remainder: 8,288,758 + 994 is 8,289,752 and gives 0.
    // A restart therefore begins at 0, while a new intro begins at kIntroStartTime, 1,024.
    const Case kCases[] = {
        {kIntroStartTime, 0.02, 2'018},
        {8'288'758, 0.02, 0},            // reaches 8,289,752: starts over
        {8'288'147, 0.02, 8'289'141},    // the last time with a scene
        {8'288'148, 0.02, 0},            // exactly 8,289,142
        {1'000, 0.0195, 1'944},          // 19 ms: 19 x 994 / 20 = 944.3, truncated
        {1'000, -1.0, 1'000},            // a negative time counts 0
        {4'294'000'000u, 5'000'000.0, 0},  // saturates at the 32-bit maximum, then starts over
    };
    for (const Case& c : kCases) {
        IntroState state{.t = c.t, .extra_line = false};
        session::Frame idle = RecordingBuilder().idle(1, kTwentyMs).frames().front();
        idle.dt = c.seconds;
        ASSERT_TRUE(intro_pass(state, idle, 0, nullptr).ok());
        EXPECT_EQ(state.t, c.want) << c.t << " + " << c.seconds;
    }
    // 1e12 seconds is 1e15 ms, far beyond 32 bits, and is held at the maximum; not-a-number gives
    // 0, so the clock stands still.
    EXPECT_EQ(intro_milliseconds(1e12), 4'294'967'295u);
    EXPECT_EQ(intro_milliseconds(std::nan("")), 0u);
}

// The loop on a headless window, replaying built frames.
struct Loop {
    testing_support::TempFolder folder;
    // Members are built in the order declared, and it matters: make_audio() reads log while audio
    // is being initialised, and screen is created from cache.
    orv_test::audio::CallLog log = std::make_shared<std::vector<std::string>>();
    sound::GameAudio audio{make_audio()};
    display::GameWindow window{std::make_unique<platform::HeadlessWindow>(640, 480)};
    display::Presenter presenter;
    display::DisplaySettings settings{};
    orv_content::VerifiedCache cache = orv_test::screen::verified_cache(orv_test::screen::screen_assets(4));
    screen::Screen screen = *screen::Screen::create(cache);

    sound::GameAudio make_audio() {
        // Loop keeps its own pointer to the log, so the calls can still be read after the recorder
        // has been moved into GameAudio.
        auto recorder = std::make_unique<orv_test::audio::RecordingAudio>(log);
        recorder->settings_value.music_on = 1;
        recorder->song = 0;  // the song plays on: the tick starts no other
        return sound::GameAudio(std::move(recorder));
    }
    // Writes the frames to a file, replays it in a new session and runs the intro on this Loop's
    // window and audio. A second call plays a new recording but adds to the same log.
    orv_core::Result<IntroChoice> run(const RecordingBuilder& frames, Picker* picker = nullptr) {
        const fs::path replay = folder / "intro.rec";
        frames.write(replay);
        std::ostringstream errors;
        auto session = session::Session::open(std::nullopt, replay, "", "", false, errors);
        EXPECT_TRUE(session.ok()) << session.error().text;
        bool fullscreen = false;
        Picker none;
        return run_intro(window, presenter, settings, screen, nullptr, audio, *session, fullscreen, 0,
                         (picker ? picker : &none)->fn());
    }
    std::size_t count(std::string_view call) const {
        return static_cast<std::size_t>(std::count_if(log->begin(), log->end(), [&](const std::string& l) {
            return l.starts_with(call);
        }));
    }
};

TEST(IntroLoop, EndsAndTheFrontEndMusic) {
    {
        SCOPED_TRACE("a start after idle frames: music started once, left, presented once more");
        Loop loop;
        const auto choice = loop.run(RecordingBuilder().idle(3, kTwentyMs).keys({WindowKey::Key3}, kTwentyMs));
        ASSERT_TRUE(choice.ok()) << choice.error().text;
        EXPECT_EQ(*choice, IntroChoice::start_type(3));
        EXPECT_EQ(loop.count("play_song"), 1u);
        EXPECT_EQ(loop.count("stop_song"), 1u);
        EXPECT_FALSE(loop.audio.front_end());
        EXPECT_EQ(loop.count("tick "), 3u);  // the idle frames only
        // Three idle frames, the key frame and the one presentation after the choice make five
        // updates.
        EXPECT_EQ(static_cast<platform::HeadlessWindow&>(loop.window.platform()).updates(), 5u);
        // The window shows the intro's 320x200 frame at the window's size.
        std::vector<std::uint32_t> composed;
        display::compose(loop.screen.rgb, loop.settings, 640, 480, composed);
        EXPECT_TRUE(static_cast<platform::HeadlessWindow&>(loop.window.platform()).shown() == composed);
    }
    {
        SCOPED_TRACE("a replay that runs out: quit, music left");
        Loop loop;
        const auto choice = loop.run(RecordingBuilder().idle(4, kTwentyMs));
        ASSERT_TRUE(choice.ok());
        EXPECT_EQ(*choice, IntroChoice::quit());
        EXPECT_EQ(loop.count("play_song"), 1u);
        EXPECT_EQ(loop.count("stop_song"), 1u);
    }
    {
        SCOPED_TRACE("a closed window: quit before any pass");
        Loop loop;
        // The recording holds a 3 that would start type 3; a quit with no update shows that the
        // window is checked before a frame is played.
        static_cast<platform::HeadlessWindow&>(loop.window.platform()).close();
        const auto choice = loop.run(RecordingBuilder().keys({WindowKey::Key3}, kTwentyMs));
        ASSERT_TRUE(choice.ok());
        EXPECT_EQ(*choice, IntroChoice::quit());
        EXPECT_EQ(static_cast<platform::HeadlessWindow&>(loop.window.platform()).updates(), 0u);
    }
    {
        SCOPED_TRACE("a load keeps the music, the picker's error ends the loop");
        Loop loop;
        Picker picker{{std::optional<fs::path>{"/saves/ferrin.json"}}};
        auto choice = loop.run(RecordingBuilder().keys({WindowKey::L}, kTwentyMs), &picker);
        ASSERT_TRUE(choice.ok());
        EXPECT_EQ(*choice, IntroChoice::load("/saves/ferrin.json"));
        // Choosing a save leaves the front-end music on, unlike the start and the quit above,
        // which both stop it.
        EXPECT_EQ(loop.count("stop_song"), 0u);
        Picker failing{{orv_core::Error{"Window update: gone"}}};
        choice = loop.run(RecordingBuilder().keys({WindowKey::L}, kTwentyMs), &failing);
        ASSERT_FALSE(choice.ok());
        EXPECT_EQ(choice.error().text, "Window update: gone");
    }
}

}  // namespace
}  // namespace orvane
