// The save pickers and the new-game prompt: four small modal loops that take over the window
// until they return. Each pass draws its list or text-box page, presents the frame, reads one
// input frame (dt at most 0.1 s) and acts on it; the window's close request, or a replayed
// recording that runs out, ends a loop as a cancel. The pickers never load or write a save
// themselves, apart from the load picker's trial load and the delete picker's deletion: the
// caller acts on what they return.
//
// Each loop's state and its pass (state and one input frame in, what the pass decided out)
// are declared here too, so that the passes can be driven by built frames without a window.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/saving/restore_trial.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/session/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::display {
class GameWindow;
class Presenter;
struct DisplaySettings;
}  // namespace orvane::display

namespace orvane::session {
class Session;
}

namespace orvane {

// ---- The passes, one loop's state each ----

// What a pass decided: the loop goes on, or it ends with the answer (nothing when cancelled).
template <class T>
struct Step {
    bool ends = false;
    std::optional<T> answer;

    static Step go_on() { return {}; }
    static Step cancel() { return {.ends = true, .answer = std::nullopt}; }
    static Step done(T value) { return {.ends = true, .answer = std::move(value)}; }
    bool operator==(const Step&) const = default;
};

// A list page as `screen::Screen::draw_pref_list` draws it.
struct ListPage {
    std::string title;
    std::string heading;
    std::vector<screen::ListRow> rows;
    std::string help;
    std::string note;  // wrapped over the row lines below the rows
};

// The load picker: the listed saves, the cursor, the first visible row, the refusal shown
// and the pointer and button of the previous pass.
class LoadPicker {
public:
    // The saves of the folder as `saves::all_saves` lists them; none when listing fails.
    // A chosen save is read, then tried by `trial` when one is given; a refusal goes to
    // `errors` whole ("LOAD ERROR: Cannot load {path}: {reason}") and onto the page.
    static LoadPicker open(const std::filesystem::path& saves_folder, RestoreTrial trial = {},
                           std::ostream& errors = std::cerr);
    explicit LoadPicker(std::vector<std::filesystem::path> saves, RestoreTrial trial = {},
                        std::ostream& errors = std::cerr);

    // Brings the first visible row into range (an earlier first row is kept while the
    // cursor stays in view) and gives the page to draw. While a refusal is shown the page
    // has screen::kRowsBesideNote rows and the refusal as its note.
    ListPage page();
    // Acts on one frame: pointer, wheel, click, then the keys with key repeat; a confirmed
    // choice is read and tried. The pointer is mapped with the frame's window size. A
    // refusal stays on the page until the cursor moves to another save.
    Step<std::filesystem::path> act(const session::Frame& frame, const display::DisplaySettings& settings);

    std::size_t cursor() const { return cursor_; }
    std::size_t first() const { return first_; }
    const std::string& help() const { return help_; }
    // "Cannot load {file name}: {reason}", or empty.
    const std::string& refusal() const { return refusal_; }

private:
    std::size_t visible() const;
    std::optional<std::size_t> row_under(const std::optional<std::pair<std::int32_t, std::int32_t>>& point) const;

    std::vector<std::filesystem::path> saves_;
    RestoreTrial trial_;
    std::ostream* errors_;
    std::size_t cursor_ = 0;
    std::size_t first_ = 0;
    std::string help_;
    std::string refusal_;
    std::optional<std::pair<std::int32_t, std::int32_t>> pointer_;  // none: outside the page
    bool left_was_down_ = true;  // a button held when the picker opens chooses nothing
};

// The save-name prompt: the typed name, the hint and the running time of the passes.
class SavePrompt {
public:
    SavePrompt(std::filesystem::path saves_folder, std::string_view proposed);

    // The text box's contents as `screen::Screen::draw_pref_textbox` draws them.
    struct Page {
        std::string_view title;
        std::string_view heading;
        std::string_view name;
        std::string_view suffix;
        bool cursor = false;  // shown in the first half of every second
        std::string_view hint;
    };
    Page page() const;
    // Adds the frame's time (at most 0.1 s) to the running time, then acts on the keys
    // pressed without key repeat, in list order.
    Step<std::string> act(const session::Frame& frame);

    const std::string& name() const { return name_; }
    const std::string& hint() const { return hint_; }

private:
    std::filesystem::path folder_;
    std::string name_;
    std::string hint_;
    double time_ = 0;
};

// The delete picker: the listed saves, the cursor and the question pending. The mouse is
// not used.
class DeletePicker {
public:
    static DeletePicker open(const std::filesystem::path& saves_folder);
    DeletePicker(std::filesystem::path saves_folder, std::vector<std::filesystem::path> saves);

    // The first visible row is always max(cursor - 10, 0).
    ListPage page() const;
    // Acts on the keys with key repeat, in list order. A confirmed deletion takes the save
    // out of the list and deletes it: the path that was deleted, or the deletion's text.
    orv_core::Result<Step<std::filesystem::path>> act(const session::Frame& frame);

    std::size_t cursor() const { return cursor_; }
    bool asking() const { return asking_; }
    const std::vector<std::filesystem::path>& saves() const { return saves_; }

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> saves_;
    std::size_t cursor_ = 0;
    bool asking_ = false;
};

// The new-game prompt has no state: its page, and the first Enter (true) or Escape (false)
// among the keys with key repeat.
ListPage new_game_page();
Step<bool> new_game_act(const session::Frame& frame);

// ---- The four loops ----

// The path of the chosen save (it was read, and tried by `trial` when one is given), or
// nothing when cancelled. Refused: the presenter's text.
orv_core::Result<std::optional<std::filesystem::path>> run_load_picker(display::GameWindow& window,
                                                                       display::Presenter& presenter,
                                                                       const display::DisplaySettings& settings,
                                                                       screen::Screen& screen,
                                                                       session::Session& session,
                                                                       const std::filesystem::path& saves_folder,
                                                                       const RestoreTrial& trial = {});

// The typed name (free in the folder, or one whose path cannot be made: the caller's writer
// reports that), or nothing when cancelled. `proposed` is the name the box starts with.
// Refused: the presenter's text.
orv_core::Result<std::optional<std::string>> run_save_prompt(display::GameWindow& window,
                                                             display::Presenter& presenter,
                                                             const display::DisplaySettings& settings,
                                                             screen::Screen& screen, session::Session& session,
                                                             const std::filesystem::path& saves_folder,
                                                             std::string_view proposed);

// The path of the save that was deleted, or nothing when cancelled. Refused: the presenter's
// text, or the deletion's.
orv_core::Result<std::optional<std::filesystem::path>> run_delete_picker(display::GameWindow& window,
                                                                         display::Presenter& presenter,
                                                                         const display::DisplaySettings& settings,
                                                                         screen::Screen& screen,
                                                                         session::Session& session,
                                                                         const std::filesystem::path& saves_folder);

// True to start a new commander; false when declined or cancelled. Refused: the presenter's
// text.
orv_core::Result<bool> confirm_new_game(display::GameWindow& window, display::Presenter& presenter,
                                        const display::DisplaySettings& settings, screen::Screen& screen,
                                        session::Session& session);

}  // namespace orvane
