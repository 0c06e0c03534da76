// Starting the game program from the Play page and watching it from the per-frame update.
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/config/saves_folder.hpp"
#include "orv_launcher/game/command.hpp"
#include "orv_launcher/game/ending.hpp"

#include <chrono>

namespace orv_launcher {

namespace fs = std::filesystem;

void App::launch() {
    // The game reads what the Settings page shows; a failure is reported and the start goes on.
    save_config();
    const std::optional<fs::path> program = game_program ? game_program() : std::nullopt;
    if (!program) {
        status = Status{checks::Tone::Error, orv_core::format("{} was not found beside the launcher.", game_name)};
        return;
    }
    // The game refuses a saves folder that is a link: it is not started to say so where no
    // log can take its words.
    if (auto made = config::make_saves(saves); !made) {
        status = Status{checks::Tone::Error, orv_core::format("Could not start the game: {}", made.error().text)};
        return;
    }
    std::optional<fs::path> videos;
    if (video_folder && avi_count > 0) videos = video_folder;
    std::optional<fs::path> recording;
    if (launcher.record) {
        std::error_code ec;
        fs::create_directories(root / "recordings", ec);  // a failure shows in the game, not here
        const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_1970).count();
        recording = game::recording_file(root, seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0);
    }
    const fs::path log = saves / "last-run.log";
    auto started = desktop::start_watched({program->native(), game::arguments(root, launcher, videos, recording), root, log});
    if (!started) {
        status = Status{checks::Tone::Error, orv_core::format("Could not start the game: {}", started.error().text)};
        return;
    }
    child = *started;
    if (child->logged)
        status = Status{checks::Tone::Ok, "The game is running."};
    else
        status = Status{checks::Tone::Notice, orv_core::format("The game is running without its log: {}: {}.",
                                                               orv_core::files::path_text(log), child->unlogged)};
}

void App::watch_game() {
    if (!child) return;
    const desktop::Poll asked = desktop::poll(*child);
    // Not ended, or the system could not say: asked again in the next frame.
    if (asked.state != desktop::Poll::State::Ended) return;
    const game::Ending ended = game::ending(asked.status, child->logged, saves / "last-run.log");
    status = Status{ended.tone, ended.text};
    child.reset();
    // The options the game saved while it ran show on the Settings page.
    if (auto preferences = orvane::settings::load_config(saves)) config = std::move(*preferences);
}

}  // namespace orv_launcher
