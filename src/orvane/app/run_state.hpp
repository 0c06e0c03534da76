// The main loop's state as the start-up leaves it: everything the run owns from the
// content cache to the window, in one record that the frame loop takes over. Made once the
// window is open and the audio made; the steps after them add their parts as they are built.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/fmv/library.hpp"
#include "orvane/gamepad/gamepads.hpp"
#include "orvane/prefs/prefs.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/session/session.hpp"
#include "orvane/settings/config.hpp"
#include "orvane/sound/game_audio.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace orvane {

struct RunState {
    std::shared_ptr<const orv_content::VerifiedCache> cache;  // shared read-only for the whole run
    std::optional<fmv::Library> videos;                       // none: no cutscenes
    screen::Screen screen;
    std::filesystem::path saves;  // the data root's saves folder, a real folder
    settings::Config config;      // the preferences in force
    prefs::Prefs prefs;           // made from `config`, pages closed
    session::Session session;
    session::RemapTable remap;    // the "bind." remaps of `config`
    gamepad::Gamepads gamepads;
    display::GameWindow window;
    display::WindowRequest request;  // what `window` was opened with
    display::Presenter presenter;
    bool trace = false;  // ORV_TRACE is set
    sound::GameAudio audio;
};

}  // namespace orvane
