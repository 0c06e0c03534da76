/*
 * Builds the game's argument list and the path of an input recording from values passed in;
 * neither function checks that a path exists.
 */
#include "orv_launcher/game/command.hpp"

#include "orv_launcher/config/stamp.hpp"

namespace orv_launcher::game {

std::vector<std::string> arguments(const std::filesystem::path& root, const config::Launcher& launcher,
                                   const std::optional<std::filesystem::path>& videos,
                                   const std::optional<std::filesystem::path>& recording) {
    // Each option and its value are separate elements, so a path with spaces needs no quoting. The
    // program's own path is not among them; App::launch passes it separately.
    std::vector<std::string> args = {"--root", root.native(), "--game", launcher.game.native(),
                                     "--start", std::to_string(launcher.start)};
    if (videos) {
        args.emplace_back("--videos");
        args.push_back(videos->native());
    }
    if (launcher.skip_intro) args.emplace_back("--skip-intro");
    if (recording) {
        args.emplace_back("--record");
        args.push_back(recording->native());
    }
    return args;
}

std::filesystem::path recording_file(const std::filesystem::path& root, std::uint64_t seconds) {
    // Only the path is formed; App::launch creates the folder beforehand.
    return root / "recordings" / (config::stamp(seconds) + ".orv-input");
}

}  // namespace orv_launcher::game
