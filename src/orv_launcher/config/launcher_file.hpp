// The launcher's own settings, launcher.cfg in the saves folder: the game folder, the start
// location, the intro, recording and update switches, a skipped release and the folder of
// the CD videos. Read leniently (a file that cannot be read gives the defaults, a bad line
// is skipped); written whole through a temporary file and a rename. No value holds a
// control character: a line feed in a folder's name or a release tag would start a second
// setting, so such a folder is refused when chosen and such a value is skipped when read.
// A folder is kept byte for byte: the bytes of its name that are not UTF-8 are written as
// byte escapes (\xff), and so is a backslash that would read as one (\x5c).
//
// launcher.cfg, UTF-8 lines ending in a line feed, in this order:
//   # orvane launcher
//   version=1                 ignored on reading
//   game=<folder>
//   start=<0..3>
//   skip_intro=on|off
//   record=on|off
//   check_updates=on|off
//   skipped_update=<version>  only when not empty: a tag's version part, "v1.2.3"
//   videos=<folder>           only when set
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orv_launcher::config {

inline constexpr std::uint64_t kLauncherFileLimit = 16384;
inline constexpr std::uint8_t kStartLocations = 4;  // start is 0..3

// Why a folder cannot be kept in launcher.cfg: its path holds a control character. None
// when it can.
std::optional<std::string> folder_refusal(const std::filesystem::path& folder);

struct Launcher {
    std::filesystem::path game;  // the DOS game's folder
    std::uint8_t start = 0;      // the start location handed to the game
    bool skip_intro = false;
    bool record = false;  // record the player's input while the game runs
    bool check_updates = true;
    std::string skipped_update;  // the version part of a release tag the user chose to skip
    std::optional<std::filesystem::path> videos;

    // The defaults: the root's `game` folder, start 0, updates checked.
    static Launcher defaults(const std::filesystem::path& root);
    // launcher.cfg of the saves folder over the defaults; a game folder below which the DOS
    // game cannot be found is replaced by the one found below the root, if any.
    static Launcher load(const std::filesystem::path& saves, const std::filesystem::path& root);
    // The same, and why launcher.cfg was not used when it exists but cannot be read (not a
    // regular file, too large, unreadable, not UTF-8): read_text's reason. None when it was
    // read or is missing. Single bad lines are skipped, never refused.
    static Launcher load(const std::filesystem::path& saves, const std::filesystem::path& root,
                         std::optional<std::string>& refused);
    // The settings of a file's text over `base`, lines in file order (the last accepted
    // line of a key wins); a value that holds a control character, also through a byte
    // escape in a folder, is skipped; the game folder is not checked.
    static Launcher parse(std::string_view text, Launcher base);

    // The file's text; paths as their bytes, with byte escapes for those that are not UTF-8.
    // One setting a line only when save would write it (no value holds a control character).
    std::string to_text() const;
    // Writes launcher.cfg in the folder (the saves folder), which is made when missing and
    // must be a real directory (`make_saves`). The error is folder_refusal's for a game or
    // video folder that cannot be kept, make_saves' for the folder, or that of the atomic
    // writer (which names the file).
    orv_core::Result<void> save(const std::filesystem::path& folder) const;
    // The same after a refused load: while `refused` holds the reason, the refused file is
    // first kept as launcher.cfg.refused (`settings::save_text_keeping`).
    orv_core::Result<void> save(const std::filesystem::path& folder, std::optional<std::string>& refused) const;

    bool operator==(const Launcher&) const = default;
};

}  // namespace orv_launcher::config
