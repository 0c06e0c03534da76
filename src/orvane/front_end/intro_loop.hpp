// The intro before play: a modal loop of its own that draws the intro at its clock, plays
// the front-end music, and waits for the player to toggle full screen, pick a start, open
// the load picker or close the window. One pass is a plain function of the intro's state
// and one input frame, so the choices can be driven by built frames; the loop around it
// only draws, presents, measures and reads the session.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/saving/restore_trial.hpp"
#include "orvane/session/frame.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace orvane::display {
class GameWindow;
class Presenter;
struct DisplaySettings;
}  // namespace orvane::display
namespace orvane::screen {
class Screen;
}
namespace orvane::model_viewer {
class ModelViewer;
}
namespace orvane::sound {
class GameAudio;
}
namespace orvane::session {
class Session;
}

namespace orvane {

// The intro clock when the loop begins, and the first time at which it starts over at 0.
inline constexpr std::uint32_t kIntroStartTime = 1'024;
inline constexpr std::uint32_t kIntroRepeatAt = 8'289'142;

// What the player chose in the intro: quit, a new game of a start type, or a save to load.
struct IntroChoice {
    enum class Kind : std::uint8_t { Quit, Start, Load };
    Kind kind = Kind::Quit;
    std::uint8_t start = 0;       // Start: the start type
    std::filesystem::path save;   // Load: the chosen save file

    static IntroChoice quit() { return {}; }
    static IntroChoice start_type(std::uint8_t type) { return {.kind = Kind::Start, .start = type, .save = {}}; }
    static IntroChoice load(std::filesystem::path save) { return {.kind = Kind::Load, .start = 0, .save = std::move(save)}; }
    bool operator==(const IntroChoice&) const = default;
};

struct IntroState {
    std::uint32_t t = kIntroStartTime;  // intro time, 49,700 units a second
    bool extra_line = false;            // V has shown the extra credit line
};

// What a pass decided: go on (neither set), toggle full screen, or end with a choice.
struct IntroStep {
    bool toggle = false;
    std::optional<IntroChoice> choice;
    bool operator==(const IntroStep&) const = default;
};

// The load picker as the intro opens it: the chosen save's path, nothing when cancelled,
// or its error.
using IntroPicker = std::function<orv_core::Result<std::optional<std::filesystem::path>>()>;

// A frame's time in whole milliseconds: seconds x 1,000 clamped to 0..4,294,967,295.
std::uint32_t intro_milliseconds(double seconds);
// The intro clock after `ms` milliseconds: t + ms x 994 / 20 (truncating, saturating at
// the 32-bit maximum), starting over at 0 from kIntroRepeatAt on.
std::uint32_t advance_intro(std::uint32_t t, std::uint32_t ms);

// One pass on one input frame. Enter while an Alt key or Menu is held toggles full screen
// and ends the pass (no other key, no time). Otherwise the keys pressed are taken in
// order: 1, 2, 3 or 5 choose that start; 4 or L open the picker (a chosen save is a load
// choice, a cancel goes on with the next key, its error is the pass's error); V shows the
// extra line from its time on; Shift, Ctrl, Alt and Super are passed over; any other key
// chooses `default_start`. Without a choice the clock advances by the frame's time.
orv_core::Result<IntroStep> intro_pass(IntroState& state, const session::Frame& frame, std::uint8_t default_start,
                                       const IntroPicker& pick);

// The intro loop until a choice is made: the front-end music plays from its start; each
// pass draws the intro at its clock, presents it, reads one input frame of the real time
// since the last pass (at most 0.1 s) and acts on it, ticking the audio by its time. A
// start leaves the front-end music and presents once more; a closed window or a replay
// that has run out leaves the music and quits. A toggle flips `fullscreen` and opens the
// window anew. Refused: the drawing's, the presenter's, the window's or the picker's text.
orv_core::Result<IntroChoice> run_intro(display::GameWindow& window, display::Presenter& presenter,
                                        const display::DisplaySettings& settings, screen::Screen& screen,
                                        model_viewer::ModelViewer* model_front, sound::GameAudio& audio,
                                        session::Session& session, bool& fullscreen, std::uint8_t default_start,
                                        const IntroPicker& pick);

// The same with the load picker over the saves folder, which keeps a chosen save that
// `trial` refuses and shows why.
orv_core::Result<IntroChoice> run_intro(display::GameWindow& window, display::Presenter& presenter,
                                        const display::DisplaySettings& settings, screen::Screen& screen,
                                        model_viewer::ModelViewer* model_front, sound::GameAudio& audio,
                                        const std::filesystem::path& saves_folder, session::Session& session,
                                        bool& fullscreen, std::uint8_t default_start, const RestoreTrial& trial = {});

}  // namespace orvane
