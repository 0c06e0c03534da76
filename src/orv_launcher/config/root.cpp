/*
 * Works out which folder the launcher treats as its data root and where the game program lies,
 * from the executable's path and two environment values. One search asks for the executable's path
 * once and uses it for both the start folder and the bundle rule, whose match ends the search
 * before the upward passes. The checks turn file system errors into a plain no, so a folder that
 * cannot be examined just does not match.
 */
#include "orv_launcher/config/root.hpp"

#include "orvane/app/options.hpp"

#include <array>
#include <cstdlib>
#include <vector>

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;

// Upward passes look at the start folder and at most four of its ancestors.
constexpr std::size_t kPassFolders = 5;

// The error_code overload keeps an unreadable path from throwing: it counts as no file.
bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// None at the top of the tree: the parent of "/" is "/" itself, and that of a bare "." is empty,
// so a start folder of "." has no ancestors to search.
std::optional<fs::path> parent_of(const fs::path& p) {
    fs::path parent = p.parent_path();
    if (parent.empty() || parent == p) return std::nullopt;
    return parent;
}

std::optional<fs::path> executable_of(const RootSources& sources) {
    if (!sources.executable) return std::nullopt;
    auto exe = sources.executable();
    if (!exe) return std::nullopt;
    return std::move(*exe);
}

fs::path start_folder(const RootSources& sources, const std::optional<fs::path>& exe) {
    if (sources.appimage) {
        // The variable may name a folder that is gone, so it is checked before it outranks the
        // executable's folder.
        if (auto folder = parent_of(fs::path(*sources.appimage)); folder && is_folder(*folder)) return *folder;
    }
    if (exe) {
        if (auto folder = parent_of(*exe)) return *folder;
    }
    return ".";
}

bool holds_launcher_settings(const fs::path& folder) { return is_file(folder / "saves" / "launcher.cfg"); }
bool holds_game(const fs::path& folder) { return is_file(folder / "game" / "VESSAMND.EXE"); }

// The application-bundle rule: an executable in <bundle>.app/Contents/MacOS keeps its data
// beside the bundle, or in the user's Application Support folder.
std::optional<fs::path> bundle_root(const RootSources& sources, const std::optional<fs::path>& exe) {
    if (!exe) return std::nullopt;
    const auto macos = parent_of(*exe);
    if (!macos || macos->filename() != "MacOS") return std::nullopt;
    const auto contents = parent_of(*macos);
    if (!contents || contents->filename() != "Contents") return std::nullopt;
    const auto bundle = parent_of(*contents);
    if (!bundle || bundle->extension() != ".app") return std::nullopt;
    // For /Apps/X.app/Contents/MacOS/run this is /Apps, the folder that holds the bundle.
    const auto beside = parent_of(*bundle);
    if (!beside) return std::nullopt;
    if (holds_launcher_settings(*beside) || holds_game(*beside)) return *beside;
    if (sources.home) {
        const fs::path support = fs::path(*sources.home) / "Library" / "Application Support" / "orvane";
        std::error_code ec;
        // The search itself makes this folder when nothing lies beside the bundle; if that fails,
        // the upward passes go on as usual.
        fs::create_directories(support, ec);
        if (!ec && is_folder(support)) return support;
    }
    return std::nullopt;
}

}  // namespace

RootSources RootSources::process() {
    RootSources sources;
    // Copied at once, as a later change of the environment may invalidate getenv's pointer.
    if (const char* appimage = std::getenv("APPIMAGE")) sources.appimage = std::string(appimage);
    if (const char* home = std::getenv("HOME")) sources.home = std::string(home);
    sources.executable = orvane::executable_path;
    return sources;
}

fs::path find_root(const RootSources& sources) {
    const std::optional<fs::path> exe = executable_of(sources);
    const fs::path start = start_folder(sources, exe);
    if (auto bundle = bundle_root(sources, exe)) return *bundle;

    std::vector<fs::path> folders{start};
    while (folders.size() < kPassFolders) {
        auto parent = parent_of(folders.back());
        if (!parent) break;
        folders.push_back(*parent);
    }
    using Test = bool (*)(const fs::path&);
    constexpr std::array<Test, 3> kPasses = {
        holds_launcher_settings,
        holds_game,
        // The launcher run from its source tree.
        [](const fs::path& folder) { return is_file(folder / "CMakeLists.txt") && is_folder(folder / "src"); },
    };
    // The passes are the outer loop: saved settings four levels up win over a game folder in the
    // start folder itself.
    for (Test pass : kPasses)
        for (const fs::path& folder : folders)
            if (pass(folder)) return folder;
    return start;
}

fs::path find_root() { return find_root(RootSources::process()); }

std::optional<fs::path> game_executable(const RootSources& sources) {
    const auto exe = executable_of(sources);
    if (!exe) return std::nullopt;
    const auto folder = parent_of(*exe);
    if (!folder) return std::nullopt;
    fs::path game = *folder / "orvane";
    if (!is_file(game)) return std::nullopt;
    return game;
}

std::optional<fs::path> game_executable() { return game_executable(RootSources::process()); }

}  // namespace orv_launcher::config
