/*
 * Assembles a complete run state without a real window or sound device, makes input frames for it
 * and reads back which effects were played. key_state builds the cache, screen, session, window
 * and audio in turn and hands them to one RunState. The caller's log is shared with the recording
 * audio, so what the state plays later turns up there, and played drains it between steps.
 */
#include "support/frame/key_state.hpp"

#include "orv_content/cache/archive.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/platform/headless_window.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/install/installation_cache.hpp"

#include <filesystem>
#include <cstdio>

namespace orv_test::frame {

using orvane::input::WindowKey;

std::unique_ptr<orvane::RunState> key_state(const audio::CallLog& log) {
    const auto& image = install::installation_cache(exe::Release::Floppy);
    if (!image) return nullptr;
    auto cache = orv_content::read(*image);
    if (!cache) return nullptr;
    // The state holds this shared pointer too, so the cache outlives this function along with the
    // screen and viewer made from it.
    auto shared = std::make_shared<const orv_content::VerifiedCache>(std::move(*cache));
    auto screen = orvane::screen::Screen::create(*shared);
    const orvane::settings::Config config = orvane::settings::Config::defaults();
    auto session = orvane::session::Session::open(std::nullopt, std::nullopt, "", config.to_config(), false);
    if (!screen || !session) return nullptr;
    // The request sizes the headless window and is also stored in the state, so the two agree.
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, false);
    orvane::display::GameWindow window(
        std::make_unique<orvane::platform::HeadlessWindow>(request.width, request.height));
    auto recording = std::make_unique<audio::RecordingAudio>(log);
    // The flags must be set here, because the move into GameAudio below leaves this pointer null.
    recording->flags_value.events.fill(1);
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "orv-key-state";
    // The initialisers are positional and must follow the order in which RunState declares its
    // members. The window, screen, session and recording are moved in and must not be used
    // afterwards.
    auto state = std::make_unique<orvane::RunState>(orvane::RunState{shared,
                                                                     std::nullopt,
                                                                     std::move(*screen),
                                                                     root / "saves",
                                                                     config,
                                                                     orvane::prefs::Prefs::from_config(config, false),
                                                                     std::move(*session),
                                                                     {},
                                                                     {},
                                                                     std::move(window),
                                                                     request,
                                                                     {},
                                                                     false,
                                                                     orvane::sound::GameAudio(std::move(recording))});
    // A viewer that cannot be created does not fail the call: the state is returned with
    // model_viewer unset, so a test that needs it has to check.
    if (auto viewer = orvane::model_viewer::ModelViewer::create(*shared)) state->model_viewer.emplace(std::move(*viewer));
    state->player = orvane::flight::Flight::free_flight();
    // Drops whatever was logged during construction, so the first call of played reports just the
    // test's own effects.
    log->clear();
    return state;
}

orvane::session::Frame keys_frame(std::initializer_list<WindowKey> pressed, std::initializer_list<WindowKey> held) {
    orvane::session::Frame frame;
    frame.dt = 0.02;
    frame.width = 640;
    frame.height = 480;
    frame.active = 1;
    // Held keys come first, then the pressed ones, since a key going down now is also down. A key
    // given in both lists appears twice in keys_down.
    frame.keys_down.assign(held.begin(), held.end());
    frame.keys_down.insert(frame.keys_down.end(), pressed.begin(), pressed.end());
    frame.pressed.assign(pressed.begin(), pressed.end());
    frame.pressed_repeat = frame.pressed;
    return frame;
}

std::vector<int> played(const audio::CallLog& log) {
    std::vector<int> effects;
    for (const std::string& line : *log) {
        int effect = 0;
        // The result is 1 only when the words match and a number follows: "play_sample 12" gives
        // 12, and other calls in the log are passed over.
        if (std::sscanf(line.c_str(), "play_sample %d", &effect) == 1) effects.push_back(effect);
    }
    log->clear();
    return effects;
}

}  // namespace orv_test::frame
