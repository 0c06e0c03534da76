// Each of the four loops in the real X11 window on the display in DISPLAY (scripts/test
// starts a private Xvfb), driven by a replayed input recording. Skipped when no display can
// be reached.
#include "orvane/saving/pickers.hpp"

#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/pipeline.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/platform/x11_window.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/session/session.hpp"
#include "support/saves/builders.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using input::WindowKey;
using orv_test::session::RecordingBuilder;
using testing_support::TempFolder;

// Scale 1 in the DOS aspect: a 320x240 window, 1.2 window rows to a page row.
display::DisplaySettings small() {
    display::DisplaySettings s;
    s.scale = 1;
    return s;
}
constexpr std::size_t kWidth = 320, kHeight = 240;

bool display_reachable() {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return false;
    XCloseDisplay(probe);
    return true;
}

// The window, presenter, screen and a session replaying `recording`.
struct Rig {
    display::GameWindow window;
    display::Presenter presenter;
    screen::Screen screen;
    session::Session session;
};
orv_core::Result<Rig> open_rig(const TempFolder& dir, const RecordingBuilder& recording) {
    const fs::path file = dir / "input" / "replay.orv-input";
    recording.write(file);
    ORV_TRY(session::Session session, session::Session::open(std::nullopt, file, "", "", false));
    ORV_TRY(display::GameWindow window,
            display::open_window("orvane picker test", display::window_request(small(), false)));
    return Rig{.window = std::move(window), .presenter = {}, .screen = orv_test::screen::coded_screen(),
               .session = std::move(session)};
}

// Saves named crew-01 .. crew-NN, listed in that order.
std::vector<fs::path> write_saves(const fs::path& folder, int count) {
    fs::create_directories(folder);
    std::vector<fs::path> paths;
    for (int i = 1; i <= count; ++i) {
        const std::string name = (i < 10 ? "crew-0" : "crew-") + std::to_string(i);
        auto path = saves::save_named(folder, name, orv_test::saves::sample_save());
        EXPECT_TRUE(path.ok()) << path.error().text;
        orv_test::saves::set_time(*path, 1'800'000'000 - i);
        paths.push_back(*path);
    }
    return paths;
}

TEST(SavePickersWindow, LoadPickerScrollsAndChoosesAfterAHeldButton) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    TempFolder dir;
    const auto paths = write_saves(dir / "saves", 15);
    RecordingBuilder recording(kWidth, kHeight);
    // Held over the third row when the picker opens: the pointer moves the cursor there, the
    // button chooses nothing. Released, then the keys take the cursor to the last save and
    // back up to the eighth.
    recording.pointer(100, 62, true).pointer(100, 62, true).pointer(100, 62, false);
    for (int i = 0; i < 12; ++i) recording.keys({WindowKey::Down});
    recording.repeat({WindowKey::Down}).idle(2);
    for (int i = 0; i < 7; ++i) recording.keys({WindowKey::Up});
    recording.keys({WindowKey::Enter});
    auto rig = open_rig(dir, recording);
    ASSERT_TRUE(rig.ok()) << rig.error().text;

    auto chosen = run_load_picker(rig->window, rig->presenter, small(), rig->screen, rig->session, dir / "saves");
    ASSERT_TRUE(chosen.ok()) << chosen.error().text;
    EXPECT_EQ(*chosen, paths[7]);
    EXPECT_TRUE(rig->session.replay_finished());

    // The last page shown: saves 5 to 15, the eighth chosen.
    std::vector<screen::ListRow> rows;
    for (int i = 5; i <= 15; ++i)
        rows.push_back({.text = (i < 10 ? "crew-0" : "crew-") + std::to_string(i) + ".json", .chosen = i == 8});
    screen::Screen want = orv_test::screen::coded_screen();
    want.draw_pref_list("Load Commander", "Saved commanders:", rows,
                        "Click a save to load it (or Up/Down, Enter); Esc to go back");
    EXPECT_TRUE(rig->screen.output == want.output);
    // And the window shows that page, composed from its 320x200 frame at the window's size.
    std::vector<std::uint32_t> composed;
    display::compose(want.rgb, small(), kWidth, kHeight, composed);
    const auto pixels = rig->window.platform().read_back();
    ASSERT_TRUE(pixels.ok()) << pixels.error().text;
    EXPECT_TRUE(*pixels == composed);
}

// A click as short as a touchpad's tap: its press and release reach the window together,
// between two frames of a live load picker. The frame after them has the button down, so
// the picker takes the click on the save under the pointer; the session records that frame
// as it records any click, and its replay chooses the same save.
TEST(SavePickersWindow, AClickWhosePressAndReleaseFallBetweenTwoFramesChoosesASave) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    TempFolder dir;
    const auto paths = write_saves(dir / "saves", 3);
    const fs::path recorded = dir / "input" / "tap.orv-input";
    {
        auto session = session::Session::open(recorded, std::nullopt, "", "", false);
        ASSERT_TRUE(session.ok()) << session.error().text;
        auto window = display::open_window("orvane tap test", display::window_request(small(), false));
        ASSERT_TRUE(window.ok()) << window.error().text;
        const unsigned long id = static_cast<platform::X11Window&>(window->platform()).native_id();
        display::Presenter presenter;
        screen::Screen screen = orv_test::screen::coded_screen();
        LoadPicker picker = LoadPicker::open(dir / "saves");
        // One pass of the picker's loop: the page presented (the window takes its events
        // then), the frame handed out by the session, the picker's step.
        const auto pass = [&](session::Frame& frame) {
            const ListPage page = picker.page();
            screen.draw_pref_list(page.title, page.heading, page.rows, page.help);
            EXPECT_TRUE(presenter.present(*window, screen.rgb, small()).ok());
            frame = session->frame(*window, 0.02);
            return picker.act(frame, small());
        };
        session::Frame frame;
        for (int k = 0; k < 3; ++k) ASSERT_FALSE(pass(frame).ends);

        // The tap over the third row, sent by another client as the server would deliver it.
        Display* probe = XOpenDisplay(nullptr);
        ASSERT_NE(probe, nullptr);
        for (const int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = probe;
            event.xbutton.window = id;
            event.xbutton.button = Button1;
            event.xbutton.x = 100;
            event.xbutton.y = 62;
            event.xbutton.same_screen = True;
            XSendEvent(probe, id, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XSync(probe, False);
        XCloseDisplay(probe);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both at the window's door

        const Step<fs::path> step = pass(frame);
        EXPECT_TRUE(frame.left) << "the tap was lost";
        EXPECT_EQ(frame.mouse, (std::pair{100.0f, 62.0f}));
        EXPECT_EQ(step, Step<fs::path>::done(paths[2]));
        ASSERT_FALSE(pass(frame).ends);
        EXPECT_FALSE(frame.left) << "the button counts for one frame only";
    }

    auto replay = session::Session::open(std::nullopt, recorded, "", "", false);
    ASSERT_TRUE(replay.ok()) << replay.error().text;
    auto window = display::open_window("orvane tap replay", display::window_request(small(), false));
    ASSERT_TRUE(window.ok()) << window.error().text;
    display::Presenter presenter;
    screen::Screen screen = orv_test::screen::coded_screen();
    auto chosen = run_load_picker(*window, presenter, small(), screen, *replay, dir / "saves");
    ASSERT_TRUE(chosen.ok()) << chosen.error().text;
    EXPECT_EQ(*chosen, paths[2]);
}

// A refused save under a data root whose path alone would fill the page's width: the page
// shows the save's own name and the whole reason, read back from the frame the window shows.
TEST(SavePickersWindow, ARefusedSaveShowsItsReasonOnThePage) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    TempFolder dir;
    fs::path root = dir.path();
    for (int i = 0; i < 6; ++i) root /= std::string(40, 'r');
    const auto paths = write_saves(root / "saves", 2);
    std::string changed = testing_support::read_file(paths[0]);
    changed.insert(changed.find('\n') + 1, "  \"spare\": 0,\n");
    std::ofstream(paths[0], std::ios::binary | std::ios::trunc) << changed;
    orv_test::saves::set_time(paths[0], 1'800'000'000 - 1);  // still listed first
    const auto refused = saves::read_game(paths[0]);
    ASSERT_FALSE(refused.ok());

    RecordingBuilder recording(kWidth, kHeight);
    recording.keys({WindowKey::Enter}).idle(2);
    auto rig = open_rig(dir, recording);
    ASSERT_TRUE(rig.ok()) << rig.error().text;
    auto chosen = run_load_picker(rig->window, rig->presenter, small(), rig->screen, rig->session, root / "saves");
    ASSERT_TRUE(chosen.ok()) << chosen.error().text;
    EXPECT_EQ(*chosen, std::nullopt);  // the replay ran out with the picker open

    // The reason's lines, in the help's colour from the fifth row line on.
    std::string note;
    for (int line = 0; line < 7; ++line) {
        const std::string text =
            orv_test::screen::read_text(rig->screen.rgb, 32, 68 + 10 * line, orv_test::screen::colour(16));
        if (text.empty()) break;
        note += (note.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(note, "Cannot load crew-01.json: " + refused.error().text);
    EXPECT_NE(refused.error().text.find("unknown field `spare`"), std::string::npos) << refused.error().text;
    std::vector<std::uint32_t> composed;
    display::compose(rig->screen.rgb, small(), kWidth, kHeight, composed);
    const auto pixels = rig->window.platform().read_back();
    ASSERT_TRUE(pixels.ok()) << pixels.error().text;
    EXPECT_TRUE(*pixels == composed);
}

TEST(SavePickersWindow, SavePromptRefusesATakenNameThenReturnsTheTypedOne) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    TempFolder dir;
    fs::create_directories(dir / "saves");
    ASSERT_TRUE(saves::save_named(dir / "saves", "ferry_7", orv_test::saves::sample_save()).ok());
    RecordingBuilder recording(kWidth, kHeight);
    recording.keys({WindowKey::Backspace, WindowKey::Backspace})
        .keys({WindowKey::RightShift, WindowKey::Minus})
        .keys({WindowKey::Key7})
        .keys({WindowKey::Enter})
        .idle(3)
        .keys({WindowKey::Backspace})
        .repeat({WindowKey::Key7})  // key repeat types nothing here
        .keys({WindowKey::NumPad8})
        .keys({WindowKey::NumPadEnter});
    auto rig = open_rig(dir, recording);
    ASSERT_TRUE(rig.ok()) << rig.error().text;

    auto name = run_save_prompt(rig->window, rig->presenter, small(), rig->screen, rig->session, dir / "saves",
                                "ferryxy");
    ASSERT_TRUE(name.ok()) << name.error().text;
    EXPECT_EQ(*name, std::optional<std::string>("ferry_8"));
}

TEST(SavePickersWindow, DeletePickerWithdrawsThenDeletes) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    TempFolder dir;
    const auto paths = write_saves(dir / "saves", 3);
    RecordingBuilder recording(kWidth, kHeight);
    recording.keys({WindowKey::Down})
        .keys({WindowKey::Enter})
        .keys({WindowKey::Escape})
        .idle(2)
        .keys({WindowKey::Enter})
        .repeat({WindowKey::Enter});
    auto rig = open_rig(dir, recording);
    ASSERT_TRUE(rig.ok()) << rig.error().text;

    auto deleted = run_delete_picker(rig->window, rig->presenter, small(), rig->screen, rig->session, dir / "saves");
    ASSERT_TRUE(deleted.ok()) << deleted.error().text;
    EXPECT_EQ(*deleted, paths[1]);
    EXPECT_EQ(*saves::all_saves(dir / "saves"), (std::vector<fs::path>{paths[0], paths[2]}));
}

TEST(SavePickersWindow, NewGamePromptAnswersAndARunOutReplayDeclines) {
    if (!display_reachable()) GTEST_SKIP() << "no X display reachable";
    struct Case {
        RecordingBuilder recording;
        bool want;
    };
    Case cases[] = {
        {RecordingBuilder(kWidth, kHeight).idle(3).repeat({WindowKey::Enter}), true},
        {RecordingBuilder(kWidth, kHeight).idle(3).keys({WindowKey::Y}), false},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        auto rig = open_rig(dir, c.recording);
        ASSERT_TRUE(rig.ok()) << rig.error().text;
        auto answer = confirm_new_game(rig->window, rig->presenter, small(), rig->screen, rig->session);
        ASSERT_TRUE(answer.ok()) << answer.error().text;
        EXPECT_EQ(*answer, c.want);
        EXPECT_TRUE(rig->session.replay_finished());
    }
}

}  // namespace
}  // namespace orvane
