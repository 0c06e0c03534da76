// The save pickers' loops and passes.
#include "orvane/saving/pickers.hpp"

#include "orvane/display/display_settings.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/session/session.hpp"

namespace orvane {

using orv_core::Error;
using orv_core::Result;

Result<std::optional<std::filesystem::path>> run_load_picker(display::GameWindow&, display::Presenter&,
                                                             const display::DisplaySettings&, screen::Screen&,
                                                             session::Session&, const std::filesystem::path&) {
    return Error{"The load picker is not built yet."};
}

Result<std::optional<std::string>> run_save_prompt(display::GameWindow&, display::Presenter&,
                                                   const display::DisplaySettings&, screen::Screen&,
                                                   session::Session&, const std::filesystem::path&,
                                                   std::string_view) {
    return Error{"The save prompt is not built yet."};
}

Result<std::optional<std::filesystem::path>> run_delete_picker(display::GameWindow&, display::Presenter&,
                                                               const display::DisplaySettings&, screen::Screen&,
                                                               session::Session&, const std::filesystem::path&) {
    return Error{"The delete picker is not built yet."};
}

Result<bool> confirm_new_game(display::GameWindow&, display::Presenter&, const display::DisplaySettings&,
                              screen::Screen&, session::Session&) {
    return Error{"The new-game prompt is not built yet."};
}

}  // namespace orvane
