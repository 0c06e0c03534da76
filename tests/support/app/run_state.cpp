#include "support/app/run_state.hpp"

#include "orv_content/cache/archive.hpp"
#include "orvane/display/viewport.hpp"
#include "orvane/platform/headless_window.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/install/installation_cache.hpp"

#include <array>
#include <sstream>
#include <utility>

namespace orv_test::app {

namespace {

// The effects of the sound events the key dispatch plays.
struct EventEffect {
    int event;
    int effect;
};
// The flight stage's: 12 hull hit, 13 shield hit, 19 docking; the docked dialogs' 3.
constexpr std::array<EventEffect, 13> kEffects{{{0, 12}, {1, 20}, {2, 21}, {3, 22}, {5, 25}, {6, 26}, {15, 32},
                                                {16, 33}, {17, 39}, {20, 15}, {12, 29}, {13, 28}, {19, 19}}};

}  // namespace

std::vector<int> Loop::take_sounds() {
    std::vector<int> events;
    for (const std::string& line : *calls) {
        std::istringstream in(line);
        std::string name;
        int effect = -1;
        in >> name >> effect;
        if (name != "play_sample") continue;
        int event = -effect;  // an effect outside the table shows as its negative
        for (const EventEffect& e : kEffects)
            if (e.effect == effect) event = e.event;
        events.push_back(event);
    }
    calls->clear();
    return events;
}

Loop loop_state(const std::filesystem::path& saves, const std::optional<std::filesystem::path>& replay) {
    Loop loop;
    const auto& image = install::installation_cache(exe::Release::Floppy);
    if (!image) return loop;
    auto cache = orv_content::read(*image);
    if (!cache) return loop;
    auto shared = std::make_shared<const orv_content::VerifiedCache>(std::move(*cache));
    auto screen = orvane::screen::Screen::create(*shared);
    const orvane::settings::Config config = orvane::settings::Config::defaults();
    auto session = orvane::session::Session::open(std::nullopt, replay, "", config.to_config(), false);
    if (!screen || !session) return loop;
    const orvane::prefs::Prefs prefs = orvane::prefs::Prefs::from_config(config, false);
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, false);
    orvane::display::GameWindow window(std::make_unique<orvane::platform::HeadlessWindow>(request.width, request.height));
    auto recorder = std::make_unique<audio::RecordingAudio>(loop.calls);
    recorder->flags_value.events = {1, 1, 1, 1, 1, 1, 1, 1};
    loop.state = std::make_unique<orvane::RunState>(orvane::RunState{shared,
                                                                     std::nullopt,
                                                                     std::move(*screen),
                                                                     saves,
                                                                     config,
                                                                     prefs,
                                                                     std::move(*session),
                                                                     {},
                                                                     {},
                                                                     std::move(window),
                                                                     request,
                                                                     {},
                                                                     false,
                                                                     orvane::sound::GameAudio(std::move(recorder))});
    auto viewer = orvane::model_viewer::ModelViewer::create(*shared);
    if (viewer) loop.state->model_viewer.emplace(std::move(*viewer));
    return loop;
}

orvane::session::Frame key_frame(std::vector<orvane::input::WindowKey> pressed,
                                 std::vector<orvane::input::WindowKey> held, double dt) {
    orvane::session::Frame f;
    f.keys_down = pressed;
    f.keys_down.insert(f.keys_down.end(), held.begin(), held.end());
    f.pressed = pressed;
    f.pressed_repeat = std::move(pressed);
    f.dt = dt;
    f.width = 640;
    f.height = 480;
    f.active = 1;
    return f;
}

orvane::session::Frame click_frame(std::int32_t x, std::int32_t y, double dt) {
    orvane::session::Frame f = key_frame({}, {}, dt);
    // The middle of the frame pixel's window area under the default display settings.
    const auto v = orvane::display::viewport(orvane::settings::Config::defaults().display, f.width, f.height);
    if (!v) return f;
    const auto centre = [](std::int32_t p, std::size_t origin, std::size_t size, std::size_t frame) {
        return static_cast<float>(origin) + (static_cast<float>(p) + 0.5f) * static_cast<float>(size) /
                                                static_cast<float>(frame);
    };
    f.mouse = std::pair{centre(x, v->x, v->width, orvane::display::kFrameWidth),
                        centre(y, v->y, v->height, orvane::display::kFrameHeight)};
    f.left = true;
    return f;
}

}  // namespace orv_test::app
