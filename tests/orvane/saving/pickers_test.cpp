// The save pickers' passes driven by built frames (no window), and their shared loop on a
// headless window: closing, a failing present, a replay that runs out.
#include "orvane/saving/pickers.hpp"

#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/session/session.hpp"
#include "support/saves/builders.hpp"
#include "support/screen/test_screen.hpp"
#include "support/session/recording.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using input::WindowKey;
using session::Frame;
using testing_support::TempFolder;
using Pick = Step<fs::path>;

// A 640x400 window with the wide aspect: one logical pixel is two window pixels each way.
constexpr std::size_t kWidth = 640, kHeight = 400;
// LoadPicker::act takes these settings with its frame, since finding the row under the pointer
// depends on how window pixels map to logical ones; DeletePicker::act is given the frame alone.
display::DisplaySettings wide() {
    display::DisplaySettings s;
    s.aspect = display::PixelAspect::Wide;
    return s;
}

Frame blank() {
    Frame f;
    f.dt = 0.02;
    f.width = kWidth;
    f.height = kHeight;
    f.active = 1;
    return f;
}
// Keys that went down this frame (with and without key repeat).
Frame keys(std::initializer_list<WindowKey> list) {
    Frame f = blank();
    // The same keys fill three lists because their readers differ: the save prompt types from
    // pressed, while the new-game prompt and the load picker's Down go by pressed_repeat. Tests
    // that must tell them apart clear one list afterwards.
    f.keys_down.assign(list);
    f.pressed.assign(list);
    f.pressed_repeat.assign(list);
    return f;
}
// The pointer over list row `row` (rows are 10 logical pixels apart from y 27), the left
// button up or down.
Frame over_row(std::size_t row, bool left, float dx = 0) {
    Frame f = blank();
    // Aims inside the row: for row 2 the logical y is 31 + 20 = 51, within that row's 47 to 57,
    // and doubling gives window y 102. A changed dx moves the pointer while staying on the row.
    f.mouse = std::pair{200.0f + dx, static_cast<float>(2 * (31 + 10 * row))};
    f.left = left;
    return f;
}
Frame wheel(float amount) {
    Frame f = blank();
    f.wheel = std::pair{0.0f, amount};
    return f;
}

// Saves named log-01 .. log-NN, listed in that order (log-01 is the newest).
std::vector<fs::path> write_saves(const fs::path& folder, int count) {
    std::vector<fs::path> paths;
    for (int i = 1; i <= count; ++i) {
        const std::string name = (i < 10 ? "log-0" : "log-") + std::to_string(i);
        auto path = saves::save_named(folder, name, orv_test::saves::sample_save());
        EXPECT_TRUE(path.ok()) << path.error().text;
        // Sets falling times, log-01 at 1,799,999,999 and log-02 a second earlier, because files
        // written in quick succession need not differ enough in time to fix the newest-first
        // order.
        orv_test::saves::set_time(*path, 1'800'000'000 - i);
        paths.push_back(*path);
    }
    return paths;
}

std::vector<std::string> row_texts(const ListPage& page) {
    std::vector<std::string> texts;
    for (const screen::ListRow& row : page.rows) texts.push_back(row.text + (row.chosen ? " *" : ""));
    return texts;
}
// A page's texts: title, heading, help, then each row ("*" after the chosen one).
std::vector<std::string> texts_of(const ListPage& page) {
    std::vector<std::string> texts{page.title, page.heading, page.help};
    for (const std::string& row : row_texts(page)) texts.push_back(row);
    return texts;
}
// Builds the rows that row_texts() should give for the saves from..to. For example logs(1, 3, 2)
// is "log-01.json", "log-02.json *", "log-03.json"; a chosen number outside the range marks no
// row.
std::vector<std::string> logs(int from, int to, int chosen) {
    std::vector<std::string> texts;
    for (int i = from; i <= to; ++i)
        texts.push_back((i < 10 ? "log-0" : "log-") + std::to_string(i) + ".json" + (i == chosen ? " *" : ""));
    return texts;
}

// One pass as the loop makes it: the page first, then the frame.
Pick load_pass(LoadPicker& picker, const Frame& frame) {
    (void)picker.page();
    // The page before this is built though its rows are not looked at, so act() meets the picker
    // as it is after drawing.
    return picker.act(frame, wide());
}

TEST(LoadPicker, KeepsAnEarlierFirstRowWhileTheDeletePickerFollowsTheCursor) {
    TempFolder dir;
    write_saves(dir.path(), 15);
    LoadPicker load = LoadPicker::open(dir.path());
    DeletePicker del = DeletePicker::open(dir.path());
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(load_pass(load, keys({WindowKey::Down})), Pick::go_on());
        // No page is built for this picker between key presses, unlike the load picker; the rows
        // checked below come from where its cursor stands. act() gives a Result here because a
        // deletion can fail, hence the arrow.
        EXPECT_EQ(del.act(keys({WindowKey::Down}))->ends, false);
    }
    EXPECT_EQ(row_texts(load.page()), logs(5, 15, 15));
    EXPECT_EQ(row_texts(del.page()), logs(5, 15, 15));
    for (int i = 0; i < 7; ++i) {
        (void)load_pass(load, keys({WindowKey::Up}));
        (void)del.act(keys({WindowKey::Up}));
    }
    // Eleven rows fit. Fourteen Downs put the cursor on log-15 with log-05 on top; seven Ups bring
    // it to log-08, still in view, so the load picker does not scroll. The delete picker moves its
    // rows up again, to log-01 through log-11.
    EXPECT_EQ(row_texts(load.page()), logs(5, 15, 8));
    EXPECT_EQ(row_texts(del.page()), logs(1, 11, 8));
    // Below the last save and above the first the cursor stays put.
    for (int i = 0; i < 20; ++i) (void)load_pass(load, keys({WindowKey::Down}));
    EXPECT_EQ(load.cursor(), 14u);
    for (int i = 0; i < 20; ++i) (void)load_pass(load, keys({WindowKey::Up}));
    EXPECT_EQ(load.cursor(), 0u);
    EXPECT_EQ(row_texts(load.page()), logs(1, 11, 1));
}

TEST(LoadPicker, AButtonHeldAtOpeningChoosesNothingUntilReleased) {
    TempFolder dir;
    const auto paths = write_saves(dir.path(), 4);
    LoadPicker picker = LoadPicker::open(dir.path());
    // The press is already there in the first frame, so it moves the cursor but loads nothing.
    // Holding on changes nothing either; the release over row 3 arms the button, and the next
    // press, on row 1, picks paths[1].
    EXPECT_EQ(load_pass(picker, over_row(2, true)), Pick::go_on());
    EXPECT_EQ(picker.cursor(), 2u);  // the pointer came in over row 2
    EXPECT_EQ(load_pass(picker, over_row(2, true)), Pick::go_on());
    EXPECT_EQ(load_pass(picker, over_row(3, false)), Pick::go_on());
    EXPECT_EQ(load_pass(picker, over_row(1, true)), Pick::done(paths[1]));
}

TEST(LoadPicker, OnlyAMovingPointerMovesTheCursor) {
    TempFolder dir;
    write_saves(dir.path(), 6);
    LoadPicker picker = LoadPicker::open(dir.path());
    (void)load_pass(picker, over_row(1, false));
    EXPECT_EQ(picker.cursor(), 1u);
    Frame down = over_row(1, false);  // the pointer stays where it was
    // Two entries in one frame are two steps, so the cursor goes from 1 to 3 even with the pointer
    // resting on row 1.
    down.pressed_repeat = {WindowKey::Down, WindowKey::Down};
    (void)load_pass(picker, down);
    EXPECT_EQ(picker.cursor(), 3u);
    (void)load_pass(picker, over_row(1, false));  // still: the keys keep the cursor
    EXPECT_EQ(picker.cursor(), 3u);
    (void)load_pass(picker, over_row(1, false, 2));  // moved within row 1
    EXPECT_EQ(picker.cursor(), 1u);
    down.pressed_repeat = {WindowKey::Down};
    // Puts the copied pointer at x 202, where the frame before left it. It therefore counts as
    // still, and the single Down takes the cursor from 1 to 2.
    down.mouse->first += 2;
    (void)load_pass(picker, down);
    Frame outside = blank();
    // Outside the window the pointer chooses no row, so the cursor stays at 2. The excursion also
    // breaks the rest: coming back to the same x 202 counts as a move and sets the cursor to row
    // 1.
    outside.mouse = std::pair{-4.0f, 62.0f};  // left of the window
    (void)load_pass(picker, outside);
    EXPECT_EQ(picker.cursor(), 2u);
    (void)load_pass(picker, over_row(1, false, 2));  // back from outside to the same place
    EXPECT_EQ(picker.cursor(), 1u);
    (void)load_pass(picker, over_row(8, false));  // below the last save
    EXPECT_EQ(picker.cursor(), 1u);
}

TEST(LoadPicker, WheelStepsOneSaveWithinTheList) {
    TempFolder dir;
    write_saves(dir.path(), 2);
    struct Case {
        float wheel;
        std::size_t want;
    };
    const Case cases[] = {{1.0f, 0}, {-1.0f, 1}, {-3.0f, 1}, {0.5f, 0}, {0.0f, 0}};
    // One picker runs through the table, so order matters: 1 stays at the top, -1 goes to the
    // second save, -3 cannot go beyond it, 0.5 is a whole step back up and 0 moves nothing.
    LoadPicker picker = LoadPicker::open(dir.path());
    for (const Case& c : cases) {
        EXPECT_EQ(load_pass(picker, wheel(c.wheel)), Pick::go_on());
        EXPECT_EQ(picker.cursor(), c.want) << c.wheel;
    }
}

TEST(LoadPicker, EscapeBesideEnterCancels) {
    TempFolder dir;
    write_saves(dir.path(), 2);
    // Tried in both orders, since for this picker the place of Escape in the list must not matter;
    // the new-game prompt instead obeys whichever key comes first.
    for (auto both : {keys({WindowKey::Enter, WindowKey::Escape}), keys({WindowKey::Escape, WindowKey::Enter})}) {
        LoadPicker picker = LoadPicker::open(dir.path());
        EXPECT_EQ(load_pass(picker, both), Pick::cancel());
    }
}

// A save that cannot be read stays listed: the page keeps four rows and shows the save's own
// name with the codec's reason below them, the error stream gets the whole refusal with the
// path, and the cursor moving on to another save takes the reason away.
TEST(LoadPicker, ACorruptSaveStaysListedWithItsReason) {
    TempFolder dir;
    const auto paths = write_saves(dir.path(), 6);
    // Cuts a good save off in mid-JSON. Writing also renews the file's time, which has to be set
    // back so that the list order stays as it was.
    dir.write("log-01.json", "{\"version\": ");
    orv_test::saves::set_time(paths[0], 1'800'000'000 - 1);  // still listed first
    // read_game gives the codec's bare reason, without path or prefix, so the two texts the picker
    // makes from it can be checked word for word.
    const auto refused = saves::read_game(paths[0]);
    ASSERT_FALSE(refused.ok());

    std::ostringstream errors;
    LoadPicker picker = LoadPicker::open(dir.path(), {}, errors);
    EXPECT_EQ(load_pass(picker, keys({WindowKey::Enter})), Pick::go_on());
    EXPECT_EQ(errors.str(), "LOAD ERROR: Cannot load " + paths[0].string() + ": " + refused.error().text + "\n");
    EXPECT_EQ(picker.refusal(), "Cannot load log-01.json: " + refused.error().text);
    ListPage page = picker.page();
    EXPECT_EQ(page.note, picker.refusal());
    EXPECT_EQ(page.help, "Click a save to load it (or Up/Down, Enter); Esc to go back");
    EXPECT_EQ(row_texts(page), logs(1, 4, 1));
    // The pointer over the fifth row line points at the reason, not at a save.
    EXPECT_EQ(load_pass(picker, over_row(4, false)), Pick::go_on());
    EXPECT_EQ(picker.cursor(), 0u);
    EXPECT_FALSE(picker.refusal().empty());

    EXPECT_EQ(load_pass(picker, keys({WindowKey::Down})), Pick::go_on());
    EXPECT_TRUE(picker.refusal().empty());
    page = picker.page();
    EXPECT_TRUE(page.note.empty());
    EXPECT_EQ(row_texts(page), logs(1, 6, 2));
    EXPECT_EQ(load_pass(picker, keys({WindowKey::Enter})), Pick::done(paths[1]));
}

// A save that reads is tried by the caller's trial before the picker lets it go: refused,
// it stays with the trial's reason; the rows keep the cursor in view beside the reason.
TEST(LoadPicker, ASaveTheTrialRefusesStaysWithItsReason) {
    TempFolder dir;
    const auto paths = write_saves(dir.path(), 15);
    std::vector<std::string> tried;
    const RestoreTrial trial = [&](saves::SaveGame save) -> orv_core::Result<void> {
        tried.push_back(save.commander.name);
        // The name is already recorded at this point, so a size of 1 means the first try: that one
        // is refused and later ones pass.
        if (tried.size() == 1) return orv_core::Error{"Save's docking body 0 is not a station."};
        return {};
    };
    std::ostringstream errors;
    LoadPicker picker = LoadPicker::open(dir.path(), trial, errors);
    for (int i = 0; i < 9; ++i) (void)load_pass(picker, keys({WindowKey::Down}));
    EXPECT_EQ(row_texts(picker.page()), logs(1, 11, 10));
    EXPECT_EQ(load_pass(picker, keys({WindowKey::Enter})), Pick::go_on());
    EXPECT_EQ(picker.refusal(), "Cannot load log-10.json: Save's docking body 0 is not a station.");
    EXPECT_EQ(errors.str(),
              "LOAD ERROR: Cannot load " + paths[9].string() + ": Save's docking body 0 is not a station.\n");
    // With the reason shown four rows remain. The cursor is on the tenth save, so the rows shift
    // to log-07 through log-10 to keep it in view, and row 0 is now paths[6].
    EXPECT_EQ(row_texts(picker.page()), logs(7, 10, 10));
    // A click on the first row chooses it; this time the trial lets it go.
    EXPECT_EQ(load_pass(picker, over_row(0, true)), Pick::done(paths[6]));
    // The saves hold the same sample record, so this proves that both choices were tried, not
    // which file was read.
    EXPECT_EQ(tried, (std::vector<std::string>{"Ilsa Marrow", "Ilsa Marrow"}));
}

TEST(LoadPicker, NoSavesOrNoFolder) {
    TempFolder dir;
    // An existing empty folder and one that does not exist must look the same to the player.
    // Enter, Down and a click find no save to act on and leave the picker open.
    for (const fs::path& folder : {dir.path(), dir / "missing"}) {
        LoadPicker picker = LoadPicker::open(folder);
        EXPECT_EQ(texts_of(picker.page()),
                  (std::vector<std::string>{"Load Commander", "No commander saves.", "Esc to go back"}));
        EXPECT_EQ(picker.act(keys({WindowKey::Enter, WindowKey::Down}), wide()), Pick::go_on());
        EXPECT_EQ(picker.act(over_row(0, true), wide()), Pick::go_on());
        EXPECT_EQ(picker.act(keys({WindowKey::Escape}), wide()), Pick::cancel());
    }
    write_saves(dir.path(), 1);
    EXPECT_EQ(LoadPicker::open(dir.path()).page().help, "Click a save to load it (or Up/Down, Enter); Esc to go back");
}

// ---- Save prompt ----

Frame shifted(WindowKey key) {
    Frame f = keys({WindowKey::LeftShift, key});
    // Shift appears as held but not as newly pressed, the state when it went down in an earlier
    // frame. Capitals must come from the held keys.
    f.pressed = {key};
    return f;
}

TEST(SavePrompt, TheTwentyFifthCharacterIsRefusedAndBackspaceRestoresTheHint) {
    TempFolder dir;
    const std::string start = "abcdefghijklmnopqrstuv";  // 22
    // The start has 22 characters; A and 7 make 24, the limit. The B that follows is dropped and
    // changes the hint, and one Backspace both shortens the name to 23 and brings the usual hint
    // back.
    SavePrompt prompt(dir.path(), start);
    EXPECT_EQ(prompt.act(shifted(WindowKey::A)), Step<std::string>::go_on());
    EXPECT_EQ(prompt.act(keys({WindowKey::Key7})), Step<std::string>::go_on());
    EXPECT_EQ(prompt.name(), start + "A7");
    EXPECT_EQ(prompt.hint(), "Type a name; Enter saves, Esc goes back");
    (void)prompt.act(keys({WindowKey::B}));
    EXPECT_EQ(prompt.name(), start + "A7");
    EXPECT_EQ(prompt.hint(), "That name is too long.");
    EXPECT_EQ(prompt.page().hint, "That name is too long.");
    (void)prompt.act(keys({WindowKey::Backspace}));
    EXPECT_EQ(prompt.name(), start + "A");
    EXPECT_EQ(prompt.hint(), "Type a name; Enter saves, Esc goes back");
}

TEST(SavePrompt, KeysInListOrderWithoutRepeat) {
    TempFolder dir;
    struct Case {
        Frame frame;
        std::string name;
        bool ends;
    };
    Frame repeated = keys({WindowKey::C});
    repeated.pressed.clear();  // fired again by key repeat only
    Frame shift_right = keys({WindowKey::RightShift, WindowKey::D});
    const Case cases[] = {
        {keys({WindowKey::B, WindowKey::Backspace, WindowKey::Backspace, WindowKey::Q}), "q", false},
        {repeated, "", false},
        {keys({WindowKey::Space, WindowKey::F1, WindowKey::Minus}), " -", false},
        {shift_right, "D", false},
        {keys({WindowKey::X, WindowKey::Escape, WindowKey::Y}), "x", true},
    };
    // The keys are taken in list order: B, two Backspaces and Q leave q, the second Backspace
    // finding an empty name. F1 types nothing. Escape ends the prompt at once, so the Y after it
    // is not typed and x remains.
    for (const Case& c : cases) {
        SavePrompt prompt(dir.path(), "");
        const Step<std::string> step = prompt.act(c.frame);
        EXPECT_EQ(prompt.name(), c.name) << c.frame.line();
        EXPECT_EQ(step.ends, c.ends) << c.frame.line();
        EXPECT_EQ(step.answer, std::nullopt);
    }
}

TEST(SavePrompt, EnterRefusesBadAndTakenNames) {
    TempFolder dir;
    write_saves(dir.path(), 1);
    struct Case {
        std::string name;
        WindowKey enter;
        std::string hint;  // empty: the prompt returns the name
    };
    const Case cases[] = {
        {"log-01", WindowKey::Enter, "A save named log-01 already exists."},
        {"", WindowKey::Enter, *saves::save_name_error("")},
        {"bad.name", WindowKey::NumPadEnter, *saves::save_name_error("bad.name")},
        {"log-02", WindowKey::NumPadEnter, ""},
    };
    // The hints for the empty and the dotted name are taken from save_name_error, so the prompt
    // must pass that text on unchanged. The number-pad Enter works like the main one here, though
    // the new-game prompt does not accept it.
    for (const Case& c : cases) {
        SavePrompt prompt(dir.path(), c.name);
        const Step<std::string> step = prompt.act(keys({c.enter}));
        if (c.hint.empty()) {
            EXPECT_EQ(step, Step<std::string>::done(c.name));
        } else {
            EXPECT_EQ(step, Step<std::string>::go_on()) << c.name;
            EXPECT_EQ(prompt.hint(), c.hint);
        }
    }
    // A link left where the name's file would go counts as taken, even when it leads nowhere.
    fs::create_symlink(dir / "nowhere", dir / "lost.json");
    SavePrompt prompt(dir.path(), "lost");
    EXPECT_EQ(prompt.act(keys({WindowKey::Enter})), Step<std::string>::go_on());
    EXPECT_EQ(prompt.hint(), "A save named lost already exists.");
}

TEST(SavePrompt, TheCursorBlinksOnTheLimitedFrameTimes) {
    TempFolder dir;
    SavePrompt prompt(dir.path(), "x");
    EXPECT_TRUE(prompt.page().cursor);
    struct Case {
        int frames;
        double dt;
        bool shown;  // after the frames
    };
    // 7.3 s counts as 0.1 s: unlimited, the running time would end at 8.675 s, hidden.
    const Case cases[] = {{7, 0.0625, true}, {1, 0.0625, false}, {7, 0.0625, false}, {1, 0.0625, true},
                          {1, 7.3, true},    {6, 0.0625, true},  {1, 0.0625, false}};
    // The cursor shows for half a second and hides for the next. The running time after the cases
    // is 0.4375, 0.5, 0.9375, 1.0, 1.1, 1.475 and 1.5375 s. Steps of 0.0625 are exact in binary,
    // so the edges at 0.5 and 1.0 are met exactly.
    for (const Case& c : cases) {
        for (int i = 0; i < c.frames; ++i) {
            Frame f = blank();
            f.dt = c.dt;
            (void)prompt.act(f);
        }
        EXPECT_EQ(prompt.page().cursor, c.shown) << c.frames << " x " << c.dt;
    }
}

// ---- Delete picker ----

using Deleted = orv_core::Result<Pick>;

TEST(DeletePicker, EscapeFirstWithdrawsTheQuestion) {
    TempFolder dir;
    write_saves(dir.path(), 3);
    DeletePicker picker = DeletePicker::open(dir.path());
    EXPECT_EQ(picker.page().help, "Up/Down, Enter to delete; Esc to go back");
    // The first Enter just asks; the help line turns into the question. While it stands Escape
    // answers no, and a further Escape leaves the picker.
    EXPECT_EQ(*picker.act(keys({WindowKey::Enter})), Pick::go_on());
    EXPECT_EQ(picker.page().help, "Delete the selected save? Enter confirms; Esc cancels");
    EXPECT_EQ(*picker.act(keys({WindowKey::Escape})), Pick::go_on());
    EXPECT_FALSE(picker.asking());
    EXPECT_EQ(*picker.act(keys({WindowKey::Escape})), Pick::cancel());
    EXPECT_EQ(saves::all_saves(dir.path())->size(), 3u);
}

TEST(DeletePicker, MovingWithdrawsTheQuestionAndASecondEnterDeletes) {
    TempFolder dir;
    const auto paths = write_saves(dir.path(), 3);
    DeletePicker picker = DeletePicker::open(dir.path());
    EXPECT_EQ(*picker.act(keys({WindowKey::Enter, WindowKey::Down})), Pick::go_on());
    EXPECT_FALSE(picker.asking());
    // The cursor is on the second save; Up and Down bring it back there, yet the question is gone.
    // Moving is what withdraws it, not ending up on a different save.
    EXPECT_EQ(*picker.act(keys({WindowKey::Enter, WindowKey::Up, WindowKey::Down})), Pick::go_on());
    EXPECT_FALSE(picker.asking());
    // The first Down reaches the last save and the second stays there; Enter after the moves asks
    // about it. Enter in the next frame then deletes paths[2].
    EXPECT_EQ(*picker.act(keys({WindowKey::Down, WindowKey::Down, WindowKey::Enter})), Pick::go_on());
    EXPECT_TRUE(picker.asking());
    EXPECT_EQ(*picker.act(keys({WindowKey::Enter})), Pick::done(paths[2]));
    EXPECT_FALSE(fs::exists(paths[2]));
    EXPECT_EQ(*saves::all_saves(dir.path()), (std::vector<fs::path>{paths[0], paths[1]}));
}

TEST(DeletePicker, AFailedDeletionEndsWithItsText) {
    TempFolder dir;
    const auto paths = write_saves(dir.path(), 2);
    DeletePicker picker = DeletePicker::open(dir.path());
    fs::remove(paths[0]);  // gone behind the picker's back
    (void)picker.act(keys({WindowKey::Enter}));
    const Deleted result = picker.act(keys({WindowKey::Enter}));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, saves::delete_save(dir.path(), paths[0]).error().text);
    EXPECT_EQ(picker.saves(), std::vector<fs::path>{paths[1]});
}

TEST(DeletePicker, NoSaves) {
    TempFolder dir;
    DeletePicker picker = DeletePicker::open(dir.path());
    EXPECT_EQ(texts_of(picker.page()),
              (std::vector<std::string>{"Delete Commander", "No commander saves.", "Esc to go back"}));
    // With a save present two Enters would ask and confirm; with none there is nothing to ask
    // about.
    EXPECT_EQ(*picker.act(keys({WindowKey::Enter, WindowKey::Enter})), Pick::go_on());
    EXPECT_EQ(*picker.act(keys({WindowKey::Escape})), Pick::cancel());
}

// ---- New-game prompt ----

TEST(NewGame, TheFirstEnterOrEscapeDecides) {
    struct Case {
        Frame frame;
        Step<bool> want;
    };
    Frame repeat_only = keys({WindowKey::Enter});
    repeat_only.pressed.clear();
    Frame pressed_only = keys({WindowKey::Enter});
    pressed_only.pressed_repeat.clear();
    // Escape here is an answer, false, and not a cancel. Y, Space and the number-pad Enter are
    // passed over, and Enter counts when it stands in pressed_repeat, whatever pressed holds.
    const Case cases[] = {
        {keys({WindowKey::Enter}), Step<bool>::done(true)},
        {keys({WindowKey::Escape}), Step<bool>::done(false)},
        {keys({WindowKey::Y, WindowKey::Escape, WindowKey::Enter}), Step<bool>::done(false)},
        {keys({WindowKey::Enter, WindowKey::Escape}), Step<bool>::done(true)},
        {keys({WindowKey::NumPadEnter, WindowKey::Space}), Step<bool>::go_on()},
        {repeat_only, Step<bool>::done(true)},
        {pressed_only, Step<bool>::go_on()},
    };
    for (const Case& c : cases) EXPECT_EQ(new_game_act(c.frame), c.want) << c.frame.line();
    EXPECT_EQ(texts_of(new_game_page()),
              (std::vector<std::string>{"New Game", "Start a new commander?", "Enter confirms; Esc cancels"}));
}

// ---- The loop ----

// A headless window that reports the close request after a number of updates.
class ClosingWindow final : public platform::Window {
public:
    explicit ClosingWindow(std::size_t open_updates) : left_(open_updates) {}
    std::size_t width() const override { return kWidth; }
    std::size_t height() const override { return kHeight; }
    orv_core::Result<void> update(std::span<const std::uint32_t>, std::size_t, std::size_t, std::size_t) override {
        ++updates;
        // The test for zero keeps the unsigned count from wrapping round to a huge number, which
        // would make a closed window report open again.
        if (left_ > 0) --left_;
        return {};
    }
    orv_core::Result<std::vector<std::uint32_t>> read_back() const override {
        return std::vector<std::uint32_t>(kWidth * kHeight);
    }
    void set_cursor_visible(bool) override {}
    void move_to(int, int) override {}
    // Closed as soon as the count reaches zero, so a window built with 0 is closed before its
    // first update.
    bool is_open() const override { return left_ > 0; }
    const platform::InputState& input() const override { return input_; }

    std::size_t updates = 0;

private:
    std::size_t left_;
    platform::InputState input_;
};

// Owns what the loops are handed. The window is moved in, so a test that wants its counters keeps
// a plain pointer, valid as long as the rig lives.
struct Rig {
    display::GameWindow window;
    display::Presenter presenter;
    screen::Screen screen = orv_test::screen::coded_screen();
    session::Session session;
};

Rig live_rig(std::unique_ptr<platform::Window> window) {
    // The first argument names a recording to write and the second one to play back; with both
    // empty the session is live.
    auto session = session::Session::open(std::nullopt, std::nullopt, "", "", false);
    EXPECT_TRUE(session.ok()) << session.error().text;
    return Rig{.window = display::GameWindow(std::move(window)), .presenter = {},
               .screen = orv_test::screen::coded_screen(), .session = std::move(*session)};
}

TEST(PickerLoop, AClosedWindowEndsEveryLoopAsACancel) {
    TempFolder dir;
    write_saves(dir.path(), 2);
    for (std::size_t open_updates : {0u, 1u, 3u}) {
        auto window = std::make_unique<ClosingWindow>(open_updates);
        ClosingWindow* closing = window.get();
        Rig rig = live_rig(std::move(window));
        const auto settings = wide();
        auto answer = confirm_new_game(rig.window, rig.presenter, settings, rig.screen, rig.session);
        ASSERT_TRUE(answer.ok()) << answer.error().text;
        // A closed window gives false here, while the other loops give an empty optional.
        EXPECT_FALSE(*answer);
        EXPECT_EQ(closing->updates, open_updates);  // no pass after the request
    }
    for (std::size_t open_updates : {0u, 2u}) {
        Rig rig = live_rig(std::make_unique<ClosingWindow>(open_updates));
        const auto settings = wide();
        auto load = run_load_picker(rig.window, rig.presenter, settings, rig.screen, rig.session, dir.path());
        ASSERT_TRUE(load.ok());
        EXPECT_EQ(*load, std::nullopt);
    }
    Rig rig = live_rig(std::make_unique<ClosingWindow>(2));
    auto named = run_save_prompt(rig.window, rig.presenter, wide(), rig.screen, rig.session, dir.path(), "keep");
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(*named, std::nullopt);
    Rig rig2 = live_rig(std::make_unique<ClosingWindow>(2));
    auto deleted = run_delete_picker(rig2.window, rig2.presenter, wide(), rig2.screen, rig2.session, dir.path());
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(*deleted, std::nullopt);
}

TEST(PickerLoop, AFailedPresentEndsTheLoopWithItsText) {
    TempFolder dir;
    auto window = std::make_unique<platform::HeadlessWindow>(kWidth, kHeight);
    window->fail_next_update("the display went away");
    Rig rig = live_rig(std::move(window));
    auto answer = run_delete_picker(rig.window, rig.presenter, wide(), rig.screen, rig.session, dir.path());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().text, "Window update: the display went away");
}

TEST(PickerLoop, LiveFramesCarryTheWheelAndTheLimitedTime) {
    TempFolder dir;
    const auto paths = write_saves(dir.path(), 3);
    TempFolder rec;
    {
        // This block must close before the replay: leaving it destroys the rig and its session, so
        // the recording is let go before it is opened for reading.
        auto window = std::make_unique<platform::HeadlessWindow>(kWidth, kHeight);
        platform::InputState down;
        down.wheel = std::pair{0.0f, -1.0f};
        platform::InputState enter;
        enter.pressed_repeat = {WindowKey::Enter};
        // The two wheel turns take the cursor to the third save and Enter picks it, one update for
        // each state.
        for (const auto& state : {down, down, enter}) window->script(state);
        platform::HeadlessWindow* headless = window.get();
        auto session = session::Session::open(rec / "run.orv-input", std::nullopt, "", "", false);
        ASSERT_TRUE(session.ok()) << session.error().text;
        Rig rig{.window = display::GameWindow(std::move(window)), .presenter = {},
                .screen = orv_test::screen::coded_screen(), .session = std::move(*session)};
        auto chosen = run_load_picker(rig.window, rig.presenter, wide(), rig.screen, rig.session, dir.path());
        ASSERT_TRUE(chosen.ok()) << chosen.error().text;
        EXPECT_EQ(*chosen, paths[2]);
        EXPECT_EQ(headless->updates(), 3u);
    }
    // The recorded frame times are the measured ones, never above 0.1 s.
    auto replay = session::Session::open(std::nullopt, rec / "run.orv-input", "", "", false);
    ASSERT_TRUE(replay.ok()) << replay.error().text;
    display::GameWindow window(std::make_unique<platform::HeadlessWindow>(kWidth, kHeight));
    // Three updates recorded three frames, so the replay has something left before each round and
    // nothing after the last.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(replay->replay_finished());
        const Frame f = replay->frame(window, 1.0);
        EXPECT_GE(f.dt, 0.0);
        EXPECT_LE(f.dt, 0.1);
    }
    EXPECT_TRUE(replay->replay_finished());
}

TEST(PickerLoop, AReplayThatRunsOutCancels) {
    TempFolder dir;
    write_saves(dir.path(), 2);
    orv_test::session::RecordingBuilder recording(kWidth, kHeight);
    // One frame with Down and three idle ones make four frames and so four updates. Enter is not
    // among them, so the loop ends because the replay does, and that counts as a cancel.
    recording.keys({WindowKey::Down}).idle(3);
    recording.write(dir / "rec" / "down.orv-input");
    auto session = session::Session::open(std::nullopt, dir / "rec" / "down.orv-input", "", "", false);
    ASSERT_TRUE(session.ok()) << session.error().text;
    auto window = std::make_unique<platform::HeadlessWindow>(kWidth, kHeight);
    platform::HeadlessWindow* headless = window.get();
    Rig rig{.window = display::GameWindow(std::move(window)), .presenter = {},
            .screen = orv_test::screen::coded_screen(), .session = std::move(*session)};
    auto answer = run_load_picker(rig.window, rig.presenter, wide(), rig.screen, rig.session, dir.path());
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(headless->updates(), 4u);
    EXPECT_FALSE(headless->shown().empty());
}

}  // namespace
}  // namespace orvane
