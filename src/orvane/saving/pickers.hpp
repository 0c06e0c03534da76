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
#include "orvane/screen/screen.hpp"
#include "orvane/session/frame.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// ---- The four loops ----

// The path of the chosen save (it loaded as a trial), or nothing when cancelled. Refused:
// the presenter's text.
orv_core::Result<std::optional<std::filesystem::path>> run_load_picker(display::GameWindow& window,
                                                                       display::Presenter& presenter,
                                                                       const display::DisplaySettings& settings,
                                                                       screen::Screen& screen,
                                                                       session::Session& session,
                                                                       const std::filesystem::path& saves_folder);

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
