/*
 * Drives sessions against real files in a temporary folder and a headless window. The usual path
 * is to open a session with a recording path, a replay path, both or neither, set input on the
 * window, ask for frames with a frame time, and then read the file back. Recorded lines are
 * buffered and the rest is written when the session ends, so tests that need the whole file close
 * the session in an inner block first. Other tests cover refused replays and recordings, write
 * errors, and the table that turns bind lines into key remaps.
 */
#include "orvane/session/session.hpp"

#include "orvane/display/game_window.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <sys/stat.h>

namespace orvane::session {
namespace {

using input::WindowKey;
using platform::HeadlessWindow;
using platform::InputState;
using testing_support::read_file;
using testing_support::TempFolder;

// The game window together with a borrowed pointer to the headless window it was built from. The
// pointer owns nothing and must not be used after the game window is gone.
struct Window {
    display::GameWindow window;
    HeadlessWindow* headless;
};

Window headless(std::size_t w = 640, std::size_t h = 480) {
    auto owned = std::make_unique<HeadlessWindow>(w, h);
    // Taken before the move, because afterwards owned can no longer be relied on to hold the
    // pointer. Tests feed input through it.
    HeadlessWindow* raw = owned.get();
    return {display::GameWindow(std::move(owned)), raw};
}

// Splits at line feeds and drops them. A final line feed adds no empty entry and an empty text
// gives no lines, but a carriage return would stay in its line, so the comparisons below would
// notice one.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Five frames of live input, one of them with a wheel movement.
const std::vector<InputState>& live_inputs() {
    // Built once and shared by reference. The index matches kTimes, and the last state keeps its
    // defaults so that one frame carries no input at all.
    static const std::vector<InputState> kInputs = [] {
        std::vector<InputState> states(5);
        states[0].keys_down = {WindowKey::W, WindowKey::Space};
        states[0].pressed = {WindowKey::Space};
        states[0].pressed_repeat = {WindowKey::Space};
        states[0].mouse = std::pair{160.5f, 100.0f};
        states[0].left = true;
        // The wheel is present in live frames but has no place in the recorded line, so replay has
        // to give none for this frame.
        states[1].wheel = std::pair{0.0f, 2.0f};
        states[1].mouse = std::pair{-3.25f, 1e6f};
        states[2].active = false;
        states[2].right = true;
        states[3].keys_down = {WindowKey::NumPadEnter};
        // Set without the plain pressed list, so the two lists have to be recorded independently.
        states[3].pressed_repeat = {WindowKey::NumPadEnter};
        return states;
    }();
    return kInputs;
}
// Several of these lose digits at six decimals: 0.016666667 is written as 0.016667, 1/12 as
// 0.083333 and 0.0200005 as 0.020001. 0.1 is the longest frame time a replay accepts.
constexpr double kTimes[] = {0.016666667, 0.1, 0.0, 1.0 / 12.0, 0.0200005};

// Mixes both kinds of line ending and holds a blank line, which has to survive recording and
// replay.
constexpr std::string_view kConfig = "version=1\r\nscale=4\n\nfit=fill-window\n";

TEST(Session, RecordedFramesReplayAsTheSameLines) {
    TempFolder folder;
    // Neither folder exists yet, so opening the recording has to make both.
    const auto path = folder / "deep/er/run.orv-input";
    // Keeps each line as the game saw it, to compare first with the file and then with the replay.
    std::vector<std::string> handed_out;
    {
        auto session = Session::open(path, std::nullopt, "--record x --skip-intro", kConfig, false);
        ASSERT_TRUE(session.ok()) << session.error().text;
        auto [window, shown] = headless();
        for (std::size_t i = 0; i < live_inputs().size(); ++i) {
            shown->set_input(live_inputs()[i]);
            const Frame frame = session->frame(window, kTimes[i]);
            EXPECT_EQ(frame.wheel, live_inputs()[i].wheel);  // live frames carry the wheel
            EXPECT_EQ(frame.width, 640u);
            handed_out.push_back(frame.line());
        }
        // Counts frame lines, not header lines. Frames still in the buffer count too, since five
        // are too few to cause a flush.
        EXPECT_EQ(session->written(), 5u);
    }
    const auto lines = lines_of(read_file(path));
    // Two header lines, four preference lines and five frames. The line feed that ends the
    // preferences does not make a fifth preference line.
    ASSERT_EQ(lines.size(), 2u + 4 + 5);
    EXPECT_EQ(lines[0], "orvane input v1");
    EXPECT_EQ(lines[1], "# args: --record x --skip-intro");
    EXPECT_EQ(lines[2], "# config: version=1");  // the carriage return before the line feed is dropped
    EXPECT_EQ(lines[3], "# config: scale=4");
    EXPECT_EQ(lines[4], "# config: ");
    EXPECT_EQ(lines[5], "# config: fit=fill-window");
    EXPECT_EQ(lines[6], "0.016667|640,480|1|W,Space|Space|Space|160.5,100|L");
    EXPECT_EQ(lines[7], "0.100000|640,480|1|-|-|-|-3.25,1000000|-");  // no wheel in the file
    EXPECT_EQ(lines[8], "0.000000|640,480|0|-|-|-|-|R");
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[6 + i], handed_out[i]);

    auto replay = Session::open(std::nullopt, path, "", "", false);
    ASSERT_TRUE(replay.ok()) << replay.error().text;
    // The preference lines are joined again with plain line feeds, so the text differs from
    // kConfig by the carriage return alone.
    EXPECT_EQ(replay->recorded_config(), std::optional<std::string>("version=1\nscale=4\n\nfit=fill-window\n"));
    // Smaller than the recorded window on purpose: replayed frames have to report 640 by 480, and
    // the first frame after the end 320 by 200.
    auto [window, shown] = headless(320, 200);
    shown->set_input(live_inputs()[0]);  // typing during a replay changes nothing
    const double times[] = {0.016667, 0.1, 0.0, 0.083333, 0.020001};  // exact at six decimals
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(replay->replay_finished());
        // The 0.5 passed in has no effect while recorded frames remain; the time from the file is
        // used instead.
        const Frame frame = replay->frame(window, 0.5);
        EXPECT_EQ(frame.line(), handed_out[i]);
        EXPECT_EQ(frame.dt, times[i]);
        EXPECT_EQ(frame.wheel, std::nullopt);
    }
    EXPECT_TRUE(replay->replay_finished());
    EXPECT_FALSE(replay->should_exit());  // without --replay-exit the game goes on
    // Past the end the frame is empty even though the window still holds the keys and pointer set
    // above. Its size comes from the window and its time from the argument.
    const Frame after = replay->frame(window, 0.05);
    EXPECT_EQ(after.line(), "0.050000|320,200|1|-|-|-|-|-");
    // The clock adds up the times handed out, so the ignored 0.5 values do not appear in the sum
    // and the third frame adds nothing.
    EXPECT_DOUBLE_EQ(replay->elapsed(), 0.016667 + 0.1 + 0.083333 + 0.020001 + 0.05);
}

TEST(Session, FlushesEveryThirtyFrames) {
    TempFolder folder;
    const auto path = folder / "run.orv-input";
    auto session = Session::open(path, std::nullopt, "", "", false);
    ASSERT_TRUE(session.ok());
    auto [window, shown] = headless();
    for (int i = 0; i < 29; ++i) session->frame(window, 0.02);
    EXPECT_EQ(read_file(path), "");  // header and 29 lines still in the buffer
    session->frame(window, 0.02);
    // With no preferences the header is two lines: the format name and the arguments line, which
    // is written even when empty.
    EXPECT_EQ(lines_of(read_file(path)).size(), 2u + 30);
    session->frame(window, 0.02);
    // The 31st line waits in the buffer, which shows that the count starts again after a flush.
    EXPECT_EQ(lines_of(read_file(path)).size(), 2u + 30);
}

TEST(Session, DeliveryStepAppliesToLiveFramesOnly) {
    TempFolder folder;
    const auto first = folder / "first.orv-input";
    // Appends without looking whether Space is already there, so a second run on the same frame
    // would show up as a duplicate key.
    const std::function<void(Frame&)> add_fire = [](Frame& f) { f.keys_down.push_back(WindowKey::Space); };
    {
        auto session = Session::open(first, std::nullopt, "", "", false);
        ASSERT_TRUE(session.ok());
        auto [window, shown] = headless();
        EXPECT_EQ(session->frame_with(window, add_fire, 0.02).keys_down, input::KeyList{WindowKey::Space});
    }
    // Space is in the file, so the step runs before the frame is recorded.
    EXPECT_EQ(lines_of(read_file(first)).back(), "0.020000|640,480|1|Space|-|-|-|-");

    // Replayed and re-recorded: the replayed frame goes out as it was, with no second Space,
    // and the new file's preferences are those passed in, not the replayed ones.
    const auto second = folder / "second.orv-input";
    {
        auto session = Session::open(second, first, "again", "version=1\nnew=1\n", true);
        ASSERT_TRUE(session.ok()) << session.error().text;
        // The first file was recorded with empty preferences and has no preference lines, which
        // reads as no value rather than as an empty text.
        EXPECT_EQ(session->recorded_config(), std::nullopt);
        auto [window, shown] = headless(800, 600);
        EXPECT_EQ(session->frame_with(window, add_fire, 0.5).keys_down, input::KeyList{WindowKey::Space});
        // The replay held a single frame, and exit on end was asked for when the session was
        // opened.
        EXPECT_TRUE(session->should_exit());
        // The step is skipped here as well: the last recorded line below has no Space, although
        // this frame takes its size and time from the window and the call.
        session->frame_with(window, add_fire, 0.5);  // an empty frame after the end
    }
    EXPECT_EQ(lines_of(read_file(second)),
              (std::vector<std::string>{"orvane input v1", "# args: again", "# config: version=1", "# config: new=1",
                                        "0.020000|640,480|1|Space|-|-|-|-", "0.500000|800,600|1|-|-|-|-|-"}));
}

TEST(Session, EmptyReplayEndsAtOnceWithReplayExit) {
    TempFolder folder;
    // A file of zero bytes is accepted as a replay without frames, whereas a file that has content
    // must start with the format line.
    const auto path = folder.write("empty.orv-input", "");
    auto session = Session::open(std::nullopt, path, "", "", true);
    ASSERT_TRUE(session.ok());
    EXPECT_TRUE(session->is_replay());
    EXPECT_TRUE(session->should_exit());
    EXPECT_EQ(session->recorded_config(), std::nullopt);
}

TEST(Session, ClockAdvancesByTheFrameTimes) {
    auto session = Session::open(std::nullopt, std::nullopt, "", "", false);
    ASSERT_TRUE(session.ok());
    const auto start = session->now();
    auto [window, shown] = headless();
    session->frame(window, 0.5);
    session->frame(window, 0.25);
    // 0.5 and 0.25 are exact in binary, so the sum can be compared with 750 ms without tolerance.
    EXPECT_EQ(session->now() - start, std::chrono::milliseconds(750));
    session->frame(window, 1e300);  // saturates instead of overflowing
    EXPECT_EQ(session->now(), std::chrono::steady_clock::time_point::max());
}

TEST(Session, RefusedReplays) {
    TempFolder folder;
    // The member want holds what follows the path in the message: either a sentence about the
    // file, or a line number and the reason.
    struct Case { const char* name; std::string content; std::string want; };
    const std::string p = (folder / "r").string();
    const Case kCases[] = {
        {"trailing-space", "orvane input v1 \n", " is not an orvane input file"},
        {"blank-first", "\norvane input v1\n", " is not an orvane input file"},
        {"bad-key", "orvane input v1\n# args: x\n\n0.1|1,1|1|Foo|-|-|-|-\n", ":4: unknown key Foo"},
        {"crlf-bad-key", "orvane input v1\r\n# note\r\n0.1|1,1|1|-|-|-|-|-\r\n0.1|1,1|1|w|-|-|-|-\r\n", ":4: unknown key w"},
        {"nan-time", "orvane input v1\n0.1|1,1|1|-|-|-|-|-\nNaN|1,1|1|-|-|-|-|-\n", ":3: bad frame time"},
        {"inf-time", "orvane input v1\ninf|1,1|1|-|-|-|-|-\n", ":2: bad frame time"},
        {"negative-time", "orvane input v1\n# config: a=b\n-0.016667|1,1|1|-|-|-|-|-\n", ":3: bad frame time"},
        {"word-time", "orvane input v1\nsoon|1,1|1|-|-|-|-|-\n", ":2: bad frame time"},
        // No frame the game records is longer than 0.1 s; a longer one would reach the
        // simulation and the audio as it stands.
        {"long-time", "orvane input v1\n0.1|1,1|1|-|-|-|-|-\n0.100001|1,1|1|-|-|-|-|-\n",
         ":3: frame time 0.100001 is longer than 0.1 s"},
        {"huge-time", "orvane input v1\n1e300|1,1|1|-|-|-|-|-\n", ":2: frame time 1e300 is longer than 0.1 s"},
        {"fields", "orvane input v1\n0.1|1,1|1|-|-|-|-\n", ":2: expected 8 or 9 fields, found 7"},
        {"binary", "orvane input v1\n\xff\xfe\n", ":2: stream did not contain valid UTF-8"},
    };
    // The content is checked when the session is opened, so a bad line far down is reported before
    // the first frame is asked for.
    for (const Case& c : kCases) {
        const auto path = folder.write(c.name, c.content);
        auto session = Session::open(std::nullopt, path, "", "", false);
        ASSERT_FALSE(session.ok()) << c.name;
        EXPECT_EQ(session.error().text, path.string() + c.want) << c.name;
    }
    // The last line needs no line feed; -0 is not negative.
    auto ok = Session::open(std::nullopt, folder.write("ok", "orvane input v1\n-0|1,1|1|-|-|-|-|-"), "", "", false);
    ASSERT_TRUE(ok.ok()) << ok.error().text;

    const auto missing = Session::open(std::nullopt, folder / "missing", "", "", false);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "cannot open " + (folder / "missing").string() + ": No such file or directory");
}

// Only a regular file within the size limit is read as a replay, so that a device, a pipe
// or a folder named by mistake is refused at once instead of filling the memory.
TEST(Session, ReplayKindAndSize) {
    TempFolder folder;
    const std::string good = "orvane input v1\n0.05|1,1|1|-|-|-|-|-\n";
    std::filesystem::create_directory(folder / "dir");
    // Nothing writes to this pipe, so an ordinary open for reading would block and the test would
    // hang. The kind of file has to be found out without waiting for a writer.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.write("real.orv-input", good), folder / "link.orv-input");
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling.orv-input");
    // Sparse files: their size costs no disk.
    std::filesystem::resize_file(folder.write("over", ""), kReplayLimit + 1);
    // Together with the file above this pins the boundary: a size equal to the limit is read and
    // one byte more is refused. The limit is 64 * 1024 * 1024 = 67108864 bytes.
    std::filesystem::resize_file(folder.write("at", ""), kReplayLimit);

    struct Case {
        std::filesystem::path path;
        std::string want;  // empty: accepted
    };
    const Case kCases[] = {
        {folder / "dir", "cannot replay " + (folder / "dir").string() + ": it is not a regular file"},
        {folder / "fifo", "cannot replay " + (folder / "fifo").string() + ": it is not a regular file"},
        {"/dev/zero", "cannot replay /dev/zero: it is not a regular file"},
        {folder / "over", "cannot replay " + (folder / "over").string() + ": it is larger than 67108864 bytes"},
        // At the limit the file is read: 64 MiB of zero bytes are no recording.
        {folder / "at", (folder / "at").string() + " is not an orvane input file"},
        {folder / "dangling.orv-input",
         "cannot open " + (folder / "dangling.orv-input").string() + ": No such file or directory"},
        {folder / "link.orv-input", ""},  // a link to a regular file is followed
    };
    for (const Case& c : kCases) {
        auto session = Session::open(std::nullopt, c.path, "", "", false);
        // An accepted replay gives an empty text, so success and failure go through the same
        // comparison.
        EXPECT_EQ(session.ok() ? "" : session.error().text, c.want) << c.path;
    }
    auto linked = Session::open(std::nullopt, folder / "link.orv-input", "", "", false);
    ASSERT_TRUE(linked.ok());
    auto [window, shown] = headless();
    // 0.05 comes from the file behind the link and not from the 0.1 passed in, which proves that
    // the linked content was read.
    EXPECT_EQ(linked->frame(window, 0.1).dt, 0.05);
}

// The replay is read and checked before the recording is made: a refused replay leaves an
// existing recording as it was and makes none where there was none.
TEST(Session, ARefusedReplayLeavesTheRecordingUntouched) {
    TempFolder folder;
    const std::string before = "orvane input v1\n# args: earlier\n0.020000|640,480|1|-|-|-|-|-\n";
    const auto recording = folder.write("earlier.orv-input", before);
    folder.write("bad.orv-input", "orvane input v1\n0.1|1,1|1|Foo|-|-|-|-\n");
    std::filesystem::create_directory(folder / "dir");
    // Three different reasons for refusal: the file is not there, its content is bad, and it is
    // not a regular file.
    const std::filesystem::path kReplays[] = {folder / "missing.orv-input", folder / "bad.orv-input", folder / "dir"};
    for (const auto& replay : kReplays) {
        // Opened without a recording first, to get the text that the combined call has to repeat
        // word for word.
        const auto alone = Session::open(std::nullopt, replay, "", "", false);
        ASSERT_FALSE(alone.ok()) << replay;
        const auto both = Session::open(recording, replay, "--record", "version=2\n", false);
        ASSERT_FALSE(both.ok()) << replay;
        EXPECT_EQ(both.error().text, alone.error().text) << replay;
        // Comparing the content catches a recording that was opened, and so emptied, before the
        // replay was checked.
        EXPECT_EQ(read_file(recording), before) << replay;

        const auto fresh = Session::open(folder / "new/run.orv-input", replay, "", "", false);
        ASSERT_FALSE(fresh.ok()) << replay;
        // Looks for the folder rather than the file, since making the folder would already be a
        // trace of the refused session.
        EXPECT_FALSE(std::filesystem::exists(folder / "new")) << replay;
    }
    // When both fail, the replay's text is the one reported.
    const auto blocker = folder.write("file", "");
    const auto both = Session::open(blocker / "sub/run.orv-input", folder / "missing.orv-input", "", "", false);
    ASSERT_FALSE(both.ok());
    EXPECT_EQ(both.error().text, "cannot open " + (folder / "missing.orv-input").string() + ": No such file or directory");
}

TEST(Session, RecordingOverTheReplayIsRefusedBeforeAnythingIsTouched) {
    TempFolder folder;
    const std::string content = "orvane input v1\n# args: \n0.020000|640,480|1|-|-|-|-|-\n";
    const auto replay = folder.write("run.orv-input", content);
    std::filesystem::create_hard_link(replay, folder / "link.orv-input");
    std::filesystem::create_symlink(replay, folder / "symlink.orv-input");
    // Four names for one file: the same path, a hard link, a symbolic link and a detour through a
    // subfolder. Comparing path texts would find the first alone, so the check has to identify the
    // file itself.
    for (const auto& record : {replay, folder / "link.orv-input", folder / "symlink.orv-input",
                               folder / "sub/../run.orv-input"}) {
        // The detour resolves only while sub exists. Making it again on later rounds does nothing.
        std::filesystem::create_directories(folder / "sub");
        auto session = Session::open(record, replay, "", "", false);
        ASSERT_FALSE(session.ok()) << record;
        EXPECT_EQ(session.error().text,
                  "cannot record to " + record.string() + ": it is the replay file " + replay.string());
        // Opening the recording for writing would have emptied the replay, so its content shows
        // whether the refusal came in time.
        EXPECT_EQ(read_file(replay), content);
    }
    // A new name in the same folder is accepted with the same replay, so the refusals above come
    // from the shared file and not from using both paths at once.
    auto other = Session::open(folder / "new.orv-input", replay, "", "", false);
    EXPECT_TRUE(other.ok());
}

// A link at the recording's name is replaced by the recording, as a quick save replaces
// one: the file it leads to keeps its content, and a link that leads nowhere makes no file
// at its end.
TEST(Session, ALinkAtTheRecordingsNameIsReplaced) {
    TempFolder folder;
    const std::string elsewhere = "not a recording\n";
    const auto target = folder.write("target.txt", elsewhere);
    std::filesystem::create_symlink(target, folder / "linked.orv-input");
    std::filesystem::create_symlink(folder / "nowhere.txt", folder / "dangling.orv-input");
    for (const char* name : {"linked.orv-input", "dangling.orv-input"}) {
        const std::filesystem::path record = folder / name;
        {
            auto session = Session::open(record, std::nullopt, "--record", "", false);
            ASSERT_TRUE(session.ok()) << session.error().text;
            auto [window, shown] = headless();
            session->frame(window, 0.02);
        }
        // Asks about the name itself without following it. A check for existence would follow a
        // link and could not tell it from a file.
        EXPECT_FALSE(std::filesystem::is_symlink(record)) << name;
        EXPECT_EQ(lines_of(read_file(record)),
                  (std::vector<std::string>{"orvane input v1", "# args: --record", "0.020000|640,480|1|-|-|-|-|-"}))
            << name;
    }
    EXPECT_EQ(read_file(target), elsewhere);
    // The frame was recorded under the link's own name, so nothing may have been created where the
    // dangling link pointed.
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere.txt"));
}

TEST(Session, RecordingFolderThatCannotBeMade) {
    TempFolder folder;
    // A file where a folder is needed makes the creation fail for any user, including one who may
    // write everywhere.
    const auto blocker = folder.write("file", "");
    auto session = Session::open(blocker / "sub/run.orv-input", std::nullopt, "", "", false);
    ASSERT_FALSE(session.ok());
    // Just the start is compared, because the reason after it is the system's wording. The message
    // names the folder, not the recording.
    EXPECT_TRUE(session.error().text.starts_with("cannot create " + (blocker / "sub").string() + ": "))
        << session.error().text;
}

TEST(Session, WriteFailureIsReportedOnceAndTheRunGoesOn) {
    // This device can be opened, but writes to it fail as if the disk were full, so the failure
    // comes after a successful open.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    const std::string want =
        "RECORDING: cannot write /dev/full: No space left on device; the frames after this point are not recorded.\n";
    // With 75 frames the failure comes at frame 30, and neither the later frames nor the end of
    // the session may report it again. With 3 frames nothing is written until the session closes.
    for (int frames : {75, 3}) {  // failing at the flush of frame 30, or at the flush when the session ends
        // Declared outside the inner block because the session may still write to it while it is
        // being destroyed.
        std::ostringstream errors;
        {
            auto session = Session::open("/dev/full", std::nullopt, "", "", false, errors);
            ASSERT_TRUE(session.ok()) << session.error().text;
            auto [window, shown] = headless();
            shown->set_input(live_inputs()[0]);
            // Live input has to keep arriving after the failed write, not just before it.
            for (int i = 0; i < frames; ++i) EXPECT_EQ(session->frame(window, 0.02).keys_down, live_inputs()[0].keys_down);
            EXPECT_EQ(errors.str(), frames >= 30 ? want : "");
        }
        EXPECT_EQ(errors.str(), want) << frames;
    }
}

// A bind line has the wanted key or action as its name and the physical key as its value, which
// matches the target-first order of the table.
TEST(Bindings, RemapTableFromBindLines) {
    struct Case { std::vector<std::pair<std::string, std::string>> binds; RemapTable want; };
    using enum WindowKey;
    // An action name gives one pair for each of its keys, so thrust_up on J makes W and Enter. A
    // pair that maps a key to itself is left out, which is why W on W gives an empty table and ecm
    // on E lists just the other two keys. Names are matched with their case, and a line that is
    // not understood adds no pair and causes no error.
    const Case kCases[] = {
        {{{"A", "B"}, {"C", "B"}}, {{A, B}, {C, B}}},
        {{{"W", "W"}}, {}},
        {{{"Space", "J"}}, {{Space, J}}},
        {{{"thrust_up", "J"}}, {{W, J}, {Enter, J}}},
        {{{"W", "J"}, {"thrust_up", "J"}}, {{W, J}, {Enter, J}}},  // "W" sorts first; its pair is not repeated
        {{{"ecm", "E"}}, {{Semicolon, E}, {Insert, E}}},            // E itself is one of the targets
        {{{"A", "b"}, {"Thrust_up", "J"}, {"nothing", "K"}}, {}},   // bad key value, unknown names
    };
    for (const Case& c : kCases) {
        settings::Config config;
        // Entries are stored by name, so the order in which a case lists them does not carry over
        // to the table.
        for (const auto& [name, value] : c.binds) config.binds[name] = value;
        EXPECT_EQ(bindings(config), c.want) << c.binds.front().first;
    }

    settings::Config config;
    // Runs the table through a frame: held B becomes A and C, B itself goes because no pair
    // targets it, and D has no pair and stays.
    config.binds = {{"A", "B"}, {"C", "B"}};
    Frame frame;
    frame.keys_down = {B, D};
    frame.remap(bindings(config));
    EXPECT_EQ(frame.keys_down, (input::KeyList{A, C, D}));
}

// The arguments line is a note, never read back: an argument holding a line feed or ESC is
// written escaped, so the recording keeps one header line for it and a replay reads no
// frame that nobody recorded.
TEST(Session, ArgumentsWithControlCharactersStayOnTheirLine) {
    TempFolder folder;
    const std::filesystem::path record = folder / "args.orv-input";
    {
        // The text after the line feed is shaped like a frame line. Written unescaped it would
        // stand on a line of its own, and the replay below would be refused because 0.5 is longer
        // than 0.1 s.
        auto session = Session::open(record, std::nullopt, "--load a\n0.5|640,480|1|L|-|-|-|-\x1b[2J", "", false);
        ASSERT_TRUE(session.ok()) << session.error().text;
        auto [window, shown] = headless();
        session->frame(window, 0.02);
    }
    // The line feed appears as a backslash and an n, and ESC as its code in braces, so the header
    // keeps its two lines and the one real frame follows.
    EXPECT_EQ(lines_of(read_file(record)),
              (std::vector<std::string>{"orvane input v1", "# args: --load a\\n0.5|640,480|1|L|-|-|-|-\\u{1b}[2J",
                                        "0.020000|640,480|1|-|-|-|-|-"}));
    auto replay = Session::open(std::nullopt, record, "", "", false);
    ASSERT_TRUE(replay.ok()) << replay.error().text;
}

}  // namespace
}  // namespace orvane::session
