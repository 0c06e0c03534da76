/*
 * Writes, lists, loads and deletes the game's save files in one folder. A save is encoded and
 * checked in memory first; its bytes then go to write_atomic, with Replace in save_atomic and
 * LinkNew in write_new_atomic. The name rules tie the rest together: save_name_error decides which
 * names a player may use, which files the listing shows beside the two fixed ones and, through the
 * listing, which files may be deleted. Loading goes through read_game, which gives a bare reason,
 * and load_game, which puts the path in front of it. Numbers are found by reading the folder again
 * on each call.
 */
#include "orvane/saves/folder.hpp"

#include "orv_core/base/atomic_write.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace orvane::saves {
namespace {

namespace fs = std::filesystem;
using orv_core::Error;
using orv_core::format;
using orv_core::files::path_text;
using orv_core::files::system_text;

constexpr std::string_view kNumberedHead = "commander-";
constexpr std::string_view kJson = ".json";
// 10 bytes of head, 8 digits and 5 bytes of extension: 10 + 8 + 5 = 23. It must change along with
// either text above or with the digit count.
constexpr std::size_t kNumberedLength = 23;

// The two ways of placing a file differ in one message only, that of the final step. Each text
// starts with a slot for the path, so that a file error names its file.
orv_core::files::AtomicTexts save_texts(orv_core::files::Placing placing) {
    return {
        .no_parent = "{}: save has no parent directory",
        .invalid_name = "{}: invalid save name",
        .no_temporary = "{}: cannot make a temporary save name",
        .cannot_create = "{}: cannot create a temporary save: {}",
        .write_failed = "{}: save write failed: {}",
        .cannot_place = placing == orv_core::files::Placing::Replace ? "{}: cannot replace the save atomically: {}"
                                                                      : "{}: cannot create the save: {}",
        .folder_sync = "{}: save write failed: {}",
    };
}

long own_pid() { return static_cast<long>(::getpid()); }

// A name the saves folder writes saves under: quick.json, autosave.json, or a save name
// (numbered names among them) and ".json". Every save clears the temporary files that
// writers of any of them left when they were killed (the one rule of the folder's writes).
bool save_file_name(std::string_view name) {
    // These two need a test of their own: save_name_error reserves both names, so the rule below
    // would turn them down.
    if (name == kQuickName || name == kAutoName) return true;
    return name.size() > kJson.size() && name.ends_with(kJson) &&
           !save_name_error(name.substr(0, name.size() - kJson.size()));
}

// The names of the folder's entries, or "{folder}: {system text}".
orv_core::Result<std::vector<std::string>> entry_names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A failed step is reported in ec and ends the loop. The names gathered so far are then
    // dropped, so that part of a folder is not taken for the whole.
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().native());
    if (ec) return Error{format("{}: {}", path_text(folder), system_text(ec.value()))};
    return names;
}

// The number of a numbered-save name: exactly "commander-", 8 ASCII digits, ".json".
std::optional<std::uint32_t> numbered(std::string_view name) {
    // The exact length rules out other digit counts: commander-0000007.json has 22 bytes and is no
    // numbered save, though it can still be a named one.
    if (name.size() != kNumberedLength || !name.starts_with(kNumberedHead) || !name.ends_with(kJson))
        return std::nullopt;
    const std::string_view digits = name.substr(kNumberedHead.size(), 8);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // Eight digits make at most 99,999,999, which fits in 32 bits.
    return orv_core::decimal::parse_unsigned<std::uint32_t>(digits);
}

// The zero padding keeps name order equal to number order: 00000009 sorts before 00000010.
// numbered_saves and next_numbered depend on this.
std::string numbered_name(std::uint32_t number) { return format("commander-{:08}", number); }

// stat follows a symbolic link, so the answer is about the link's target. A failed stat, as for a
// missing file, gives false.
bool regular_file(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True for a directory or another kind of entry as well. Any failure of stat gives false, so a
// link whose target is missing counts as nothing there.
bool anything_at(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

orv_core::Result<void> save_atomic(const fs::path& path, const SaveGame& save) {
    return save_atomic(path, save, own_pid());
}

orv_core::Result<void> save_atomic(const fs::path& path, const SaveGame& save, long pid) {
    // Encoding comes before any file work, so a save that fails its checks leaves the old file as
    // it was.
    ORV_TRY(const std::string bytes, encode_game(save));
    using orv_core::files::Placing;
    return orv_core::files::write_atomic(path, bytes, pid, Placing::Replace, save_texts(Placing::Replace),
                                         save_file_name);
}

orv_core::Result<void> write_new_atomic(const fs::path& path, std::string_view bytes) {
    return write_new_atomic(path, bytes, own_pid());
}

orv_core::Result<void> write_new_atomic(const fs::path& path, std::string_view bytes, long pid) {
    using orv_core::files::Placing;
    return orv_core::files::write_atomic(path, bytes, pid, Placing::LinkNew, save_texts(Placing::LinkNew),
                                         save_file_name);
}

orv_core::Result<fs::path> save_quick(const fs::path& folder, const SaveGame& save) {
    const fs::path path = folder / kQuickName;
    ORV_TRY_VOID(save_atomic(path, save));
    return path;
}

orv_core::Result<fs::path> save_auto(const fs::path& folder, const SaveGame& save) {
    const fs::path path = folder / kAutoName;
    ORV_TRY_VOID(save_atomic(path, save));
    return path;
}

// Nothing reserves the number, so two processes may pick the same one. The write settles it:
// write_new_atomic does not replace a file, so the later process gets an error and the earlier
// save stays.
orv_core::Result<fs::path> save_numbered(const fs::path& folder, const SaveGame& save) {
    ORV_TRY(const std::uint32_t number, next_numbered(folder));
    const fs::path path = folder / (numbered_name(number) + std::string(kJson));
    ORV_TRY(const std::string bytes, encode_game(save));
    ORV_TRY_VOID(write_new_atomic(path, bytes));
    return path;
}

// The name may have the form of a numbered save. With commander-00000041 given here, the file
// joins the numbering, and next_numbered answers 42 if no higher number is present.
orv_core::Result<fs::path> save_named(const fs::path& folder, std::string_view name, const SaveGame& save) {
    ORV_TRY(const fs::path path, named_path(folder, name));
    // This look gives the player a clear message before the work of encoding. A file that appears
    // after it is still not overwritten, because write_new_atomic never replaces one.
    if (anything_at(path)) return Error{format("A save named {} already exists.", name)};
    ORV_TRY(const std::string bytes, encode_game(save));
    ORV_TRY_VOID(write_new_atomic(path, bytes));
    return path;
}

std::optional<std::string> save_name_error(std::string_view name) {
    // Names the DOS-era file systems keep for devices, and the two saves of fixed name.
    static constexpr std::array<std::string_view, 6> kReserved = {"CON", "PRN", "AUX", "NUL", "AUTOSAVE", "QUICK"};
    // Must stay ahead of the tests below, which call front() and back(); those need a name that is
    // not empty.
    if (name.empty()) return "Type a name for the save.";
    std::size_t characters = 0;
    // Counts characters, not bytes: a name of 24 two-byte letters has 48 bytes but passes this
    // limit, and is then refused for its letters rather than its length.
    for (std::size_t i = 0; i < name.size(); i += orv_core::text::character_length(name, i)) ++characters;
    if (characters > kMaxSaveNameCharacters) return "That name is too long.";
    // Neither a dot nor a slash is allowed, so the joined path stays directly inside the folder
    // and the appended .json is its only extension.
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
               c == '_';
    };
    if (!std::all_of(name.begin(), name.end(), allowed)) return "Use letters, digits, spaces, - and _ only.";
    if (name.front() == ' ' || name.back() == ' ') return "A name cannot start or end with a space.";
    // Compared in upper case, so con, Con and CON are all refused. The whole name must match:
    // CONSOLE passes, COM1 and LPT0 do not, and COM10 passes because it has five characters.
    const std::string upper = orv_core::text::ascii_upper(name);
    const bool device_number = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
                               upper[3] >= '0' && upper[3] <= '9';
    if (device_number || std::find(kReserved.begin(), kReserved.end(), upper) != kReserved.end())
        return "That name is reserved.";
    return std::nullopt;
}

orv_core::Result<fs::path> named_path(const fs::path& folder, std::string_view name) {
    if (auto message = save_name_error(name)) return Error{std::move(*message)};
    return folder / (std::string(name) + std::string(kJson));
}

// Only a suggestion. An unreadable folder and a used-up numbering both lead to 1, so the name may
// be taken; save_named finds that out when the name is used.
std::string default_save_name(const fs::path& folder) {
    const auto next = next_numbered(folder);
    return numbered_name(next ? *next : 1);
}

orv_core::Result<std::vector<fs::path>> numbered_saves(const fs::path& folder) {
    ORV_TRY(const std::vector<std::string> names, entry_names(folder));
    std::vector<fs::path> paths;
    for (const std::string& name : names)
        if (orv_core::text::is_valid_utf8(name) && numbered(name)) paths.push_back(folder / name);
    // The paths share their folder and the names their length, so this is numeric order and back()
    // is the highest number.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Gaps are not filled: with 2 and 7 present the result is 8. Once the highest save is deleted, its
// number is given out again.
orv_core::Result<std::uint32_t> next_numbered(const fs::path& folder) {
    ORV_TRY(const std::vector<fs::path> paths, numbered_saves(folder));
    if (paths.empty()) return std::uint32_t{1};
    // The optional has a value here, because numbered_saves keeps only names that numbered()
    // accepts.
    const std::uint32_t last = *numbered(paths.back().filename().native());
    // One more would need a ninth digit, and numbered() would not recognise the file name.
    if (last >= kMaxNumbered) return Error{"Numbered save limit reached."};
    return last + 1;
}

// Entries are chosen by name, not by kind, so a directory called old.json is listed too; read_game
// refuses it on loading.
orv_core::Result<std::vector<fs::path>> all_saves(const fs::path& folder) {
    ORV_TRY(const std::vector<std::string> names, entry_names(folder));
    struct Listed {
        fs::path path;
        std::optional<std::pair<std::int64_t, std::int64_t>> time;  // seconds, nanoseconds
    };
    std::vector<Listed> listed;
    for (const std::string& name : names) {
        // The ending is tested before the subtraction, which would wrap for a shorter name. The
        // two fixed names drop out here whatever their letter case, since save_name_error reserves
        // them; they are added separately below, so neither appears twice.
        if (!orv_core::text::is_valid_utf8(name) || !name.ends_with(kJson) ||
            orv_core::text::equals_ignoring_ascii_case(name, kQuickName) ||
            save_name_error(std::string_view(name).substr(0, name.size() - kJson.size())))
            continue;
        Listed entry{.path = folder / name, .time = std::nullopt};
        struct stat st {};
        // lstat takes the time of a link itself, not of its target. An entry whose time cannot be
        // read, for instance because it has just gone, stays in the list without one.
        if (::lstat(entry.path.c_str(), &st) == 0)
            entry.time = std::pair<std::int64_t, std::int64_t>{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
        listed.push_back(std::move(entry));
    }
    // Entries with a time come before those without, then newer before older: 100 s 9 ns precedes
    // 100 s 5 ns. The path settles ties, so the order does not depend on how the folder was read.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
        if (a.time && *a.time != *b.time) return *a.time > *b.time;
        return a.path < b.path;
    });
    std::vector<fs::path> paths;
    // The fixed names take no part in the sort: quick.json comes first even when it is the oldest
    // file.
    for (const fs::path& front : {folder / kQuickName, folder / kAutoName})
        if (regular_file(front)) paths.push_back(front);
    for (Listed& entry : listed) paths.push_back(std::move(entry.path));
    return paths;
}

std::string load_refusal(const fs::path& path, std::string_view reason) {
    return format("Cannot load {}: {}", path_text(path), reason);
}

// Adds the path to read_game's reason. Those reasons must stay without it, or the message would
// name the file twice.
orv_core::Result<SaveGame> load_game(const fs::path& path) {
    auto save = read_game(path);
    if (!save) return Error{load_refusal(path, save.error().text)};
    return save;
}

orv_core::Result<SaveGame> read_game(const fs::path& path) {
    using orv_core::files::ReadFault;
    const auto refused = [](std::string_view reason) { return Error{std::string(reason)}; };
    struct stat st {};
    // A missing file gets the bare system text from here. errno is read at once, before another
    // call can change it.
    if (::lstat(path.c_str(), &st) != 0) return refused(system_text(errno));
    const auto read = orv_core::files::read_regular(path, kSaveLimit);
    // Each case but None returns, so the decoding after the switch runs only on a read without a
    // fault.
    switch (read.fault) {
    case ReadFault::None:
        break;
    case ReadFault::NotRegular:
        return refused("a save must be a regular file, not a link or directory.");
    case ReadFault::TooLarge:
        // For a file that grew, the message gives the limit alone and no size.
        if (read.grew) return refused(format("save exceeds the {}-byte limit.", kSaveLimit));
        return refused(format("save is {} bytes, larger than the {}-byte limit.", read.size, kSaveLimit));
    case ReadFault::Missing:  // gone since the look above
    case ReadFault::Io:
        return refused(format("cannot read save: {}", read.system_text));
    }
    return decode_game(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

orv_core::Result<std::pair<fs::path, SaveGame>> load_quick(const fs::path& folder) {
    fs::path path = folder / kQuickName;
    ORV_TRY(SaveGame save, load_game(path));
    return std::pair{std::move(path), std::move(save)};
}

// The fallback looks at numbered saves only, not at autosave.json or named saves, and goes by the
// highest number, not by file time.
orv_core::Result<std::pair<fs::path, SaveGame>> load_quick_or_latest(const fs::path& folder) {
    // A quick save that is there but broken is the answer: no older save stands in for it.
    if (anything_at(folder / kQuickName)) return load_quick(folder);
    ORV_TRY(std::vector<fs::path> paths, numbered_saves(folder));
    if (paths.empty()) return Error{format("No save in {}; F5 quick-saves.", path_text(folder))};
    ORV_TRY(SaveGame save, load_game(paths.back()));
    return std::pair{std::move(paths.back()), std::move(save)};
}

orv_core::Result<void> delete_save(const fs::path& folder, const fs::path& path) {
    ORV_TRY(const std::vector<fs::path> listed, all_saves(folder));
    // The path must equal a listed one as written: ./saves/a.json does not match saves/a.json.
    // This keeps deletion to the folder's own saves.
    if (std::find(listed.begin(), listed.end(), path) == listed.end())
        return Error{format("{}: not a commander save", path_text(path))};
    if (::unlink(path.c_str()) != 0) {
        // Copied first, because the calls that build the message may change errno.
        const int error = errno;
        return Error{format("{}: cannot delete save: {}", path_text(path), system_text(error))};
    }
    return {};
}

}  // namespace orvane::saves
