/*
 * Runs the intro ahead of the game and returns what the player chose. The loop draws and presents
 * at the current intro time first, then measures the time since the last pass and has the session
 * turn it into an input frame, which intro_pass judges. IntroState carries the clock and the
 * extra-line flag from pass to pass; intro_pass changes it and reports the outcome in an
 * IntroStep. The frame's dt drives both that clock and the audio. The window and the full-screen
 * flag belong to the caller, so a toggle changes them in place.
 */
#include "orvane/front_end/intro_loop.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/front_end/intro_timeline.hpp"
#include "orvane/platform/pacer.hpp"
#include "orvane/saving/pickers.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/session/session.hpp"
#include "orvane/sound/game_audio.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace orvane {

using input::WindowKey;
using orv_core::Result;

namespace {

// After a long stall, such as an open load picker, the session is handed no more than this, worth
// 100 x 994 / 20 = 4,970 intro units.
constexpr double kMaxPassSeconds = 0.1;

bool has(const input::KeyList& keys, WindowKey key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// Key4 yields nothing here because intro_pass opens the load picker for it, and the digits are
// tested before the picker keys.
std::optional<std::uint8_t> start_digit(WindowKey key) {
    switch (key) {
        case WindowKey::Key1: return 1;
        case WindowKey::Key2: return 2;
        case WindowKey::Key3: return 3;
        case WindowKey::Key5: return 5;
        default: return std::nullopt;
    }
}

// Without this set, pressing Alt on the way to Alt+Enter would count as any other key and start a
// game.
bool modifier(WindowKey key) {
    switch (key) {
        case WindowKey::LeftShift:
        case WindowKey::RightShift:
        case WindowKey::LeftCtrl:
        case WindowKey::RightCtrl:
        case WindowKey::LeftAlt:
        case WindowKey::RightAlt:
        case WindowKey::LeftSuper:
        case WindowKey::RightSuper: return true;
        default: return false;
    }
}

}  // namespace

std::uint32_t intro_milliseconds(double seconds) {
    return orv_core::decimal::to_saturating<std::uint32_t>(seconds * 1000.0);
}

std::uint32_t advance_intro(std::uint32_t t, std::uint32_t ms) {
    // Widened to 64 bits because the product and the sum can both pass 32 bits. The division
    // truncates on each call: 16 ms gives 15,904 / 20 = 795 units, and twenty calls of 1 ms give
    // 980 where one call of 20 ms gives 994.
    const std::uint64_t next = std::uint64_t{t} + std::uint64_t{ms} * 994 / 20;
    const std::uint32_t held = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, std::numeric_limits<std::uint32_t>::max()));
    // The overshoot is dropped: 8,289,000 plus 795 is past the limit and gives 0, not the
    // remainder. A saturated time ends at 0 the same way.
    return held >= kIntroRepeatAt ? 0 : held;
}

Result<IntroStep> intro_pass(IntroState& state, const session::Frame& frame, std::uint8_t default_start,
                             const IntroPicker& pick) {
    const bool alt = has(frame.keys_down, WindowKey::LeftAlt) || has(frame.keys_down, WindowKey::RightAlt) ||
                     has(frame.keys_down, WindowKey::Menu);
    // Tested before the key loop, where Enter would otherwise start a game of the default type.
    if (alt && has(frame.pressed, WindowKey::Enter)) return IntroStep{.toggle = true, .choice = std::nullopt};

    // The first key that decides ends the pass: later keys are dropped and the clock stays put. A
    // cancelled picker or a V lets the next key have its turn, so V followed by 2 in one frame
    // still returns start 2.
    for (WindowKey key : frame.pressed) {
        if (auto digit = start_digit(key)) return IntroStep{.toggle = false, .choice = IntroChoice::start_type(*digit)};
        if (key == WindowKey::Key4 || key == WindowKey::L) {
            ORV_TRY(std::optional<std::filesystem::path> save, pick());
            if (save) return IntroStep{.toggle = false, .choice = IntroChoice::load(std::move(*save))};
            continue;
        }
        if (key == WindowKey::V) {
            // V is consumed before its time as well, so an early press does not fall through to
            // the default start. The flag stays set when the clock starts over at 0.
            if (state.t >= front_end::kExtraLineFrom) state.extra_line = true;
            continue;
        }
        if (modifier(key)) continue;
        return IntroStep{.toggle = false, .choice = IntroChoice::start_type(default_start)};
    }
    state.t = advance_intro(state.t, intro_milliseconds(frame.dt));
    return IntroStep{};
}

Result<IntroChoice> run_intro(display::GameWindow& window, display::Presenter& presenter,
                              const display::DisplaySettings& settings, screen::Screen& screen,
                              model_viewer::ModelViewer* model_front, sound::GameAudio& audio,
                              session::Session& session, bool& fullscreen, std::uint8_t default_start,
                              const IntroPicker& pick) {
    audio.front_end_music();
    IntroState state;
    platform::Clock& clock = platform::steady_clock();
    auto last = clock.now();
    while (window.is_open() && !session.replay_finished()) {
        ORV_TRY_VOID(screen.draw_intro(model_front, state.t, state.extra_line));
        ORV_TRY_VOID(presenter.present(window, screen.rgb, settings));
        const auto now = clock.now();
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), kMaxPassSeconds);
        // Taken before the input is handled, so time spent in the picker or in reopening the
        // window falls into the next measurement, where the cap trims it.
        last = now;
        const session::Frame frame = session.frame(window, dt);
        ORV_TRY(IntroStep step, intro_pass(state, frame, default_start, pick));
        if (step.toggle) {
            fullscreen = !fullscreen;
            ORV_TRY(display::GameWindow reopened, display::open_window(std::string(display::kWindowTitle),
                                                                        display::window_request(settings, fullscreen)));
            window = std::move(reopened);
            presenter.forget_viewport();
            // Skips the audio tick, in step with intro_pass, which leaves the intro clock alone on
            // a toggle.
            continue;
        }
        if (step.choice) {
            if (step.choice->kind == IntroChoice::Kind::Start) {
                audio.leave_front_end();
                ORV_TRY_VOID(presenter.present(window, screen.rgb, settings));
            }
            return std::move(*step.choice);
        }
        audio.tick(std::chrono::milliseconds(intro_milliseconds(frame.dt)));
    }
    audio.leave_front_end();
    return IntroChoice::quit();
}

Result<IntroChoice> run_intro(display::GameWindow& window, display::Presenter& presenter,
                              const display::DisplaySettings& settings, screen::Screen& screen,
                              model_viewer::ModelViewer* model_front, sound::GameAudio& audio,
                              const std::filesystem::path& saves_folder, session::Session& session, bool& fullscreen,
                              std::uint8_t default_start, const RestoreTrial& trial) {
    // The captured references need to last only for the call below. A toggle moves the new window
    // into the same object, so the picker opens on the reopened window too.
    const IntroPicker pick = [&] {
        return run_load_picker(window, presenter, settings, screen, session, saves_folder, trial);
    };
    return run_intro(window, presenter, settings, screen, model_front, audio, session, fullscreen, default_start, pick);
}

}  // namespace orvane
