// The save pickers' passes and the one loop that runs them.
#include "orvane/saving/pickers.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/input/save_name.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/saves/folder.hpp"
#include "orvane/saves/save_game.hpp"
#include "orvane/session/session.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace orvane {

using input::WindowKey;
using orv_core::Result;

namespace {

// The longest frame time a pass hands on, so that a stall does not jump the cursor's blink.
constexpr double kMaxPassSeconds = 0.1;

constexpr std::string_view kLoadHelp = "Click a save to load it (or Up/Down, Enter); Esc to go back";
constexpr std::string_view kSaveHint = "Type a name; Enter saves, Esc goes back";
constexpr std::string_view kListed = "Saved commanders:";
constexpr std::string_view kNoSaves = "No commander saves.";
constexpr std::string_view kBackHelp = "Esc to go back";

// A folder that cannot be listed gives an empty list, so its error is not passed on: the page then
// reads like that of a folder without saves, and only Escape has an effect there.
std::vector<std::filesystem::path> listed_saves(const std::filesystem::path& folder) {
    auto saves = saves::all_saves(folder);
    return saves ? std::move(*saves) : std::vector<std::filesystem::path>{};
}

// The page's rows: up to `count` saves from `first` on, the cursor's one chosen.
std::vector<screen::ListRow> rows_from(const std::vector<std::filesystem::path>& saves, std::size_t first,
                                       std::size_t cursor, std::size_t count = screen::kListRows) {
    std::vector<screen::ListRow> rows;
    // Counting with i - first cannot wrap, because i starts at first; a first at or past the end
    // gives no rows. With 13 saves, first 2 and count 11 the rows are saves 2 to 12.
    for (std::size_t i = first; i < saves.size() && i - first < count; ++i)
        rows.push_back({.text = orv_core::text::lossy_utf8(saves[i].filename().native()), .chosen = i == cursor});
    return rows;
}

// The lowest first row that still shows the cursor among `count` rows: cursor - 10 (for
// eleven rows), or 0.
std::size_t lowest_first(std::size_t cursor, std::size_t count = screen::kListRows) {
    // With eleven rows a cursor at 10 still gives 0, as rows 0 to 10 show it, and a cursor at 12
    // gives 2, which puts it on the bottom row. The test comes before the subtraction because the
    // values are unsigned and would wrap below zero.
    return cursor < count - 1 ? 0 : cursor - (count - 1);
}

void cursor_down(std::size_t& cursor, std::size_t count) {
    // Written as cursor + 1 < count, since count - 1 would wrap for an empty list and let the
    // cursor run off it.
    if (cursor + 1 < count) ++cursor;
}
void cursor_up(std::size_t& cursor) {
    if (cursor > 0) --cursor;
}

// Counts whole UTF-8 sequences, not bytes, so a name with accented letters is measured as the
// player sees it. The loop relies on character_length giving at least 1 for each position.
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += orv_core::text::character_length(s, i)) ++n;
    return n;
}

// The name without its last character (a whole UTF-8 sequence).
void drop_last_character(std::string& s) {
    // Walks from the front and remembers where the latest character began, then cuts there. For
    // "Zoé", four bytes long, the starts are 0, 1 and 2, so the cut at 2 takes both bytes of the
    // last letter. Cutting one byte would leave a broken sequence.
    std::size_t last = 0;
    for (std::size_t i = 0; i < s.size(); i += orv_core::text::character_length(s, i)) last = i;
    s.erase(last);
}

bool has(const input::KeyList& keys, WindowKey key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// The loop all four share. Before each pass: the window's close request, and whether the
// session still has input (a replay ends when its frames are used up); either ends the
// loop as a cancel. Each pass draws, presents, measures the real time since the previous
// pass (at most 0.1 s) for the session's next frame, and acts on that frame.
template <class T, class Draw, class Act>
Result<std::optional<T>> run_loop(display::GameWindow& window, display::Presenter& presenter,
                                  const display::DisplaySettings& settings, screen::Screen& screen,
                                  session::Session& session, Draw draw, Act act) {
    platform::Clock& clock = platform::steady_clock();
    auto last = clock.now();
    while (window.is_open() && !session.replay_finished()) {
        // Drawing comes before acting because the load picker settles its first visible row while
        // building the page, and the next act matches the pointer against that row.
        draw();
        ORV_TRY_VOID(presenter.present(window, screen.rgb, settings));
        const auto now = clock.now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxPassSeconds);
        last = now;
        const session::Frame frame = session.frame(window, dt);
        // A failure from act leaves the loop as an error, which the caller can tell apart from a
        // cancel.
        ORV_TRY(Step<T> step, act(frame));
        // The step's answer goes out as it is, so an empty one looks to the caller just like a
        // closed window.
        if (step.ends) return std::move(step.answer);
    }
    return std::optional<T>{};
}

void draw_list(screen::Screen& screen, const ListPage& page) {
    screen.draw_pref_list(page.title, page.heading, page.rows, page.help, page.note);
}

}  // namespace

// ---- Load picker ----

LoadPicker LoadPicker::open(const std::filesystem::path& saves_folder, RestoreTrial trial, std::ostream& errors) {
    // The folder is listed once, here; a save that appears while the picker is open does not join
    // the list.
    return LoadPicker(listed_saves(saves_folder), std::move(trial), errors);
}

// Only the address of the error stream is kept, so the stream must outlive the picker.
LoadPicker::LoadPicker(std::vector<std::filesystem::path> saves, RestoreTrial trial, std::ostream& errors)
    : saves_(std::move(saves)), trial_(std::move(trial)), errors_(&errors), help_(kLoadHelp) {}

// Both page() and row_under() take their row count from here. If they used different counts, a
// click could be matched against rows that are not on the page.
std::size_t LoadPicker::visible() const { return refusal_.empty() ? screen::kListRows : screen::kRowsBesideNote; }

ListPage LoadPicker::page() {
    // Scrolls no further than needed: first_ is held between the lowest row that still shows the
    // cursor and the cursor itself. With eleven rows and first_ 0, a cursor at 11 moves first_ to
    // 1; going back up to 5 leaves it at 1, and reaching 0 brings it back to 0. When a refusal
    // changes the row count, the same line brings the cursor back into view.
    first_ = std::max(std::min(first_, cursor_), lowest_first(cursor_, visible()));
    if (saves_.empty())
        return {.title = "Load Commander", .heading = std::string(kNoSaves), .rows = {},
                .help = std::string(kBackHelp), .note = {}};
    return {.title = "Load Commander", .heading = std::string(kListed),
            .rows = rows_from(saves_, first_, cursor_, visible()), .help = help_, .note = refusal_};
}

std::optional<std::size_t> LoadPicker::row_under(
    const std::optional<std::pair<std::int32_t, std::int32_t>>& point) const {
    // This also covers the empty list, and it keeps the subtraction below from wrapping.
    if (!point || first_ >= saves_.size()) return std::nullopt;
    // A short list offers only its real rows to the hit test: 5 saves from first_ 0 give 5, not
    // the full page.
    const std::size_t shown = std::min(saves_.size() - first_, visible());
    const auto row = screen::Screen::pref_list_row(point->first, point->second, shown);
    if (!row) return std::nullopt;
    return first_ + *row;
}

// Pointer, wheel, click and keys all move the one cursor, in that order. A click or Enter only
// sets a flag, and the trial runs at most once, after all input, on the save where the cursor then
// stands.
Step<std::filesystem::path> LoadPicker::act(const session::Frame& frame, const display::DisplaySettings& settings) {
    const std::size_t cursor_before = cursor_;
    // The pointer: it moves the cursor only when it moved itself, so that a still pointer
    // over the list does not fight the keys.
    std::optional<std::pair<std::int32_t, std::int32_t>> point;
    // Without a mouse position the point stays empty and is remembered as such, so a pointer that
    // comes back counts as moved.
    if (frame.mouse)
        point = display::logical_point(settings, frame.width, frame.height, frame.mouse->first, frame.mouse->second);
    // The hit is taken before the cursor or the refusal can change, so it refers to the page the
    // player was looking at.
    const std::optional<std::size_t> hit = row_under(point);
    if (point && point != pointer_ && hit) cursor_ = *hit;
    pointer_ = point;

    if (frame.wheel) {
        // Only the sign counts: a frame's wheel movement is one row, however large it is.
        if (frame.wheel->second > 0) cursor_up(cursor_);
        else if (frame.wheel->second < 0) cursor_down(cursor_, saves_.size());
    }

    bool confirmed = false;
    // Only the change from up to down counts, so holding the button does not try the same save
    // again on each pass.
    if (frame.left && !left_was_down_ && hit) {
        // Set again even though the pointer may have done so already: the wheel can have moved the
        // cursor since, and a still pointer does not move it at all.
        cursor_ = *hit;
        confirmed = true;
    }
    left_was_down_ = frame.left;

    for (WindowKey key : frame.pressed_repeat) {
        switch (key) {
        case WindowKey::Down: cursor_down(cursor_, saves_.size()); break;
        case WindowKey::Up: cursor_up(cursor_); break;
        case WindowKey::Enter: confirmed = true; break;
        // Leaves at once, so a click or Enter from the same frame is dropped without a trial.
        case WindowKey::Escape: return Step<std::filesystem::path>::cancel();
        default: break;
        }
    }

    // A refusal stays on the page while the cursor is on its save.
    if (cursor_ != cursor_before) refusal_.clear();

    // The range check makes Enter on an empty list do nothing.
    if (confirmed && cursor_ < saves_.size()) {
        // A trial: the caller loads the chosen save again and applies it.
        const std::filesystem::path& path = saves_[cursor_];
        // A file that does not read and a save that does not restore end in the same result, so
        // one path below reports both. Without a trial function, reading is the only test.
        auto save = saves::read_game(path);
        orv_core::Result<void> tried = save ? (trial_ ? trial_(std::move(*save)) : orv_core::Result<void>{})
                                            : orv_core::Result<void>(std::move(save).error());
        // Only a save that passed ends the picker. Otherwise the list stays open with the cursor
        // on the refused save, and the reason is shown until the cursor moves.
        if (tried) return Step<std::filesystem::path>::done(path);
        *errors_ << orv_core::format("LOAD ERROR: {}\n", saves::load_refusal(path, tried.error().text)) << std::flush;
        // The page has room for the file's own name, not for its folder.
        refusal_ = orv_core::format("Cannot load {}: {}", orv_core::text::shown(path.filename().native()),
                                    tried.error().text);
    }
    return Step<std::filesystem::path>::go_on();
}

// ---- Save prompt ----

SavePrompt::SavePrompt(std::filesystem::path saves_folder, std::string_view proposed)
    : folder_(std::move(saves_folder)), name_(proposed), hint_(kSaveHint) {}

// The text cursor shows during the first half of each second: at 2.3 the fraction 0.3 shows it, at
// 2.7 it is hidden.
SavePrompt::Page SavePrompt::page() const {
    return {.title = "Save Commander", .heading = "Name for the new save:", .name = name_, .suffix = ".json",
            .cursor = time_ - std::floor(time_) < 0.5, .hint = hint_};
}

Step<std::string> SavePrompt::act(const session::Frame& frame) {
    // A NaN added to the time would stay there, and the blink test would then be false for good; a
    // negative step would run the blink backwards.
    if (std::isfinite(frame.dt) && frame.dt > 0) time_ += std::min(frame.dt, kMaxPassSeconds);
    const bool shift = has(frame.keys_down, WindowKey::LeftShift) || has(frame.keys_down, WindowKey::RightShift);
    // Keys are taken in order, so letters typed before Enter in the same frame are part of the
    // saved name.
    for (WindowKey key : frame.pressed) {
        switch (key) {
        case WindowKey::Backspace:
            if (!name_.empty()) drop_last_character(name_);
            hint_ = kSaveHint;
            break;
        case WindowKey::Enter:
        case WindowKey::NumPadEnter: {
            // The name rules come first, so a path is made only from a name that passed them. A
            // fault becomes the hint and the prompt stays open.
            if (auto fault = saves::save_name_error(name_)) {
                hint_ = *fault;
                break;
            }
            // A path that cannot be made goes back with the name: the writer reports it.
            auto path = saves::named_path(folder_, name_);
            std::error_code ec;
            // The link itself is examined, not its target, so a dangling link still counts as a
            // taken name. With the error code nothing is thrown, and a status that cannot be
            // determined is not not_found either, so it also blocks the name.
            if (path && std::filesystem::symlink_status(*path, ec).type() != std::filesystem::file_type::not_found) {
                hint_ = orv_core::format("A save named {} already exists.", name_);
                break;
            }
            // Nothing is written here: the caller gets the name, not the path.
            return Step<std::string>::done(name_);
        }
        case WindowKey::Escape: return Step<std::string>::cancel();
        default: {
            const std::optional<char> c = input::save_name_char(key, shift);
            if (!c) break;
            // Tested before appending, so a name can reach the limit exactly but not pass it. A
            // longer proposed name is kept and can only be shortened.
            if (characters(name_) < saves::kMaxSaveNameCharacters) {
                name_ += *c;
                hint_ = kSaveHint;
            } else {
                hint_ = "That name is too long.";
            }
            break;
        }
        }
    }
    return Step<std::string>::go_on();
}

// ---- Delete picker ----

DeletePicker DeletePicker::open(const std::filesystem::path& saves_folder) {
    return DeletePicker(saves_folder, listed_saves(saves_folder));
}

DeletePicker::DeletePicker(std::filesystem::path saves_folder, std::vector<std::filesystem::path> saves)
    : folder_(std::move(saves_folder)), saves_(std::move(saves)) {}

// Keeps no scroll position, unlike the load picker: the first row follows from the cursor alone.
// With eleven rows, any cursor from 10 on sits on the bottom row, also while moving up.
ListPage DeletePicker::page() const {
    if (saves_.empty())
        return {.title = "Delete Commander", .heading = std::string(kNoSaves), .rows = {},
                .help = std::string(kBackHelp), .note = {}};
    return {.title = "Delete Commander",
            .heading = std::string(kListed),
            .rows = rows_from(saves_, lowest_first(cursor_), cursor_),
            .help = asking_ ? "Delete the selected save? Enter confirms; Esc cancels"
                            : "Up/Down, Enter to delete; Esc to go back",
            .note = {}};
}

// Deleting takes two Enters: the first sets asking_, which changes the help line to the question,
// and the second deletes.
Result<Step<std::filesystem::path>> DeletePicker::act(const session::Frame& frame) {
    for (WindowKey key : frame.pressed_repeat) {
        switch (key) {
        case WindowKey::Down:
            cursor_down(cursor_, saves_.size());
            // Any arrow key withdraws the question, even at the end of the list, so a confirmation
            // cannot carry over to another save.
            asking_ = false;
            break;
        case WindowKey::Up:
            cursor_up(cursor_);
            asking_ = false;
            break;
        case WindowKey::Enter:
            if (cursor_ >= saves_.size()) break;
            if (asking_) {
                // A copy, because erasing the entry would leave a reference to it naming the next
                // save or nothing.
                const std::filesystem::path gone = saves_[cursor_];
                saves_.erase(saves_.begin() + static_cast<std::ptrdiff_t>(cursor_));
                // A failed deletion is returned as an error, which ends the loop instead of
                // showing a note on the page.
                ORV_TRY_VOID(saves::delete_save(folder_, gone));
                return Step<std::filesystem::path>::done(gone);
            }
            asking_ = true;
            break;
        case WindowKey::Escape:
            // Escape goes back one stage: it first withdraws an open question, and leaves the
            // picker only when none is open.
            if (!asking_) return Step<std::filesystem::path>::cancel();
            asking_ = false;
            break;
        default: break;
        }
    }
    return Step<std::filesystem::path>::go_on();
}

// ---- New-game prompt ----

ListPage new_game_page() {
    return {.title = "New Game", .heading = "Start a new commander?", .rows = {},
            .help = "Enter confirms; Esc cancels", .note = {}};
}

// Escape is an answer of false here, not a cancel; the first of the two keys in the frame decides.
Step<bool> new_game_act(const session::Frame& frame) {
    for (WindowKey key : frame.pressed_repeat) {
        if (key == WindowKey::Enter) return Step<bool>::done(true);
        if (key == WindowKey::Escape) return Step<bool>::done(false);
    }
    return Step<bool>::go_on();
}

// ---- The loops ----

Result<std::optional<std::filesystem::path>> run_load_picker(display::GameWindow& window, display::Presenter& presenter,
                                                             const display::DisplaySettings& settings,
                                                             screen::Screen& screen, session::Session& session,
                                                             const std::filesystem::path& saves_folder,
                                                             const RestoreTrial& trial) {
    LoadPicker picker = LoadPicker::open(saves_folder, trial);
    // The picker shows its refusals itself and its act cannot fail; the wrapping only gives it the
    // type the loop expects.
    return run_loop<std::filesystem::path>(
        window, presenter, settings, screen, session, [&] { draw_list(screen, picker.page()); },
        [&](const session::Frame& frame) { return Result<Step<std::filesystem::path>>(picker.act(frame, settings)); });
}

Result<std::optional<std::string>> run_save_prompt(display::GameWindow& window, display::Presenter& presenter,
                                                   const display::DisplaySettings& settings, screen::Screen& screen,
                                                   session::Session& session,
                                                   const std::filesystem::path& saves_folder,
                                                   std::string_view proposed) {
    SavePrompt prompt(saves_folder, proposed);
    return run_loop<std::string>(
        window, presenter, settings, screen, session,
        [&] {
            const SavePrompt::Page page = prompt.page();
            screen.draw_pref_textbox(page.title, page.heading, page.name, page.suffix, page.cursor, page.hint);
        },
        [&](const session::Frame& frame) { return Result<Step<std::string>>(prompt.act(frame)); });
}

Result<std::optional<std::filesystem::path>> run_delete_picker(display::GameWindow& window,
                                                               display::Presenter& presenter,
                                                               const display::DisplaySettings& settings,
                                                               screen::Screen& screen, session::Session& session,
                                                               const std::filesystem::path& saves_folder) {
    DeletePicker picker = DeletePicker::open(saves_folder);
    return run_loop<std::filesystem::path>(
        window, presenter, settings, screen, session, [&] { draw_list(screen, picker.page()); },
        [&](const session::Frame& frame) { return picker.act(frame); });
}

Result<bool> confirm_new_game(display::GameWindow& window, display::Presenter& presenter,
                              const display::DisplaySettings& settings, screen::Screen& screen,
                              session::Session& session) {
    // Built once, since this page does not change between passes.
    const ListPage page = new_game_page();
    auto answer = run_loop<bool>(
        window, presenter, settings, screen, session, [&] { draw_list(screen, page); },
        [](const session::Frame& frame) { return Result<Step<bool>>(new_game_act(frame)); });
    if (!answer) return std::move(answer).error();
    // A closed window or a finished replay leaves no answer, which counts as no.
    return answer->value_or(false);
}

}  // namespace orvane
