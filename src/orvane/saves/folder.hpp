// The saves folder: quick, automatic, numbered and named saves as files, written so that
// none is ever half there (a quick or automatic save replaces the old file by one rename;
// a numbered or named save is hard-linked into place and never replaces a file), the
// rules for save names, the numbering, the listing in display order, loading and
// deletion. Every operation takes the folder (or a path in it) and keeps no state: the
// folder's content is the only state. File errors begin with the path concerned; a load's
// failures, the codec's messages (saves/save_game) among them, are load refusals that
// name the file once.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/saves/save_game.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::saves {

inline constexpr std::string_view kQuickName = "quick.json";
inline constexpr std::string_view kAutoName = "autosave.json";
inline constexpr std::uint32_t kMaxNumbered = 99'999'999;
inline constexpr std::size_t kMaxSaveNameCharacters = 24;

// Encodes `save` and puts it at `path`, replacing a file there. The temporary file's name
// carries the process id, given for tests.
orv_core::Result<void> save_atomic(const std::filesystem::path& path, const SaveGame& save);
orv_core::Result<void> save_atomic(const std::filesystem::path& path, const SaveGame& save, long pid);
// Puts `bytes` at `path`, which must not exist yet.
orv_core::Result<void> write_new_atomic(const std::filesystem::path& path, std::string_view bytes);
orv_core::Result<void> write_new_atomic(const std::filesystem::path& path, std::string_view bytes, long pid);

// quick.json and autosave.json: their paths.
orv_core::Result<std::filesystem::path> save_quick(const std::filesystem::path& folder, const SaveGame& save);
orv_core::Result<std::filesystem::path> save_auto(const std::filesystem::path& folder, const SaveGame& save);
// The next numbered save, commander-NNNNNNNN.json.
orv_core::Result<std::filesystem::path> save_numbered(const std::filesystem::path& folder, const SaveGame& save);
// `name`.json; never over an existing file.
orv_core::Result<std::filesystem::path> save_named(const std::filesystem::path& folder, std::string_view name,
                                                   const SaveGame& save);

// The message of the first save-name rule that `name` breaks, or none.
std::optional<std::string> save_name_error(std::string_view name);
// The folder joined with `name`.json, or the name's message.
orv_core::Result<std::filesystem::path> named_path(const std::filesystem::path& folder, std::string_view name);
// commander- and the next number in 8 digits; commander-00000001 when that fails.
std::string default_save_name(const std::filesystem::path& folder);

// The numbered saves by name alone (any kind of file), ascending.
orv_core::Result<std::vector<std::filesystem::path>> numbered_saves(const std::filesystem::path& folder);
// The highest number present plus one (1 in a folder without one).
orv_core::Result<std::uint32_t> next_numbered(const std::filesystem::path& folder);

// Quick save, automatic save, then the named and numbered saves newest first.
orv_core::Result<std::vector<std::filesystem::path>> all_saves(const std::filesystem::path& folder);

// A load's refusal, in the one form every loader gives: "Cannot load {path}: {reason}".
std::string load_refusal(const std::filesystem::path& path, std::string_view reason);
// The decoded save of one regular file; every failure a load refusal naming the file.
orv_core::Result<SaveGame> load_game(const std::filesystem::path& path);
// The same, each failure the reason alone (the text a load refusal gives after the path).
orv_core::Result<SaveGame> read_game(const std::filesystem::path& path);
// quick.json: its path and save.
orv_core::Result<std::pair<std::filesystem::path, SaveGame>> load_quick(const std::filesystem::path& folder);
// The quick save when anything is at quick.json, else the highest numbered save.
orv_core::Result<std::pair<std::filesystem::path, SaveGame>> load_quick_or_latest(const std::filesystem::path& folder);

// Deletes one save of the listing.
orv_core::Result<void> delete_save(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace orvane::saves
