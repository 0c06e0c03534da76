#include "orv_launcher/config/launcher_file.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"
#include "orv_launcher/config/detect_game.hpp"
#include "orv_launcher/config/saves_folder.hpp"
#include "orvane/settings/text_file.hpp"

namespace orv_launcher::config {
namespace {

namespace fs = std::filesystem;
namespace text = orv_core::text;

std::string_view on_off(bool on) { return on ? "on" : "off"; }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Whether the value holds a byte escape, \x and two hex digits, at `i`.
bool escape_at(std::string_view value, std::size_t i) {
    return value.size() - i >= 4 && value[i] == '\\' && value[i + 1] == 'x' && is_hex_digit(value[i + 2]) &&
           is_hex_digit(value[i + 3]);
}

// A path as launcher.cfg holds it: its bytes, but each byte of a sequence that is not UTF-8
// as a byte escape (\xff), and a backslash that would start one as \x5c. So the file stays
// UTF-8 text and a folder whose name is not UTF-8 reads back as the same bytes, where the
// replacement character would name another folder.
std::string path_value(const fs::path& path) {
    const std::string& bytes = path.native();
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = text::character_length(bytes, i);
        const std::string_view character(bytes.data() + i, n);
        if (!text::is_valid_utf8(character)) {
            for (const char b : character) out += orv_core::format("\\x{:02x}", static_cast<std::uint8_t>(b));
        } else if (escape_at(bytes, i)) {
            out += "\\x5c";
        } else {
            out += character;
        }
        i += n;
    }
    return out;
}

// The path of a launcher.cfg value: each byte escape read as its byte, the rest as it is.
fs::path path_of_value(std::string_view value) {
    std::string bytes;
    for (std::size_t i = 0; i < value.size();) {
        if (escape_at(value, i)) {
            bytes += static_cast<char>(hex_value(value[i + 2]) << 4 | hex_value(value[i + 3]));
            i += 4;
        } else {
            bytes += value[i++];
        }
    }
    return fs::path(std::move(bytes));
}

// Why the settings cannot be written one setting a line: the first folder that cannot be
// kept.
std::optional<std::string> settings_refusal(const Launcher& l) {
    if (auto refused = folder_refusal(l.game)) return refused;
    if (l.videos) return folder_refusal(*l.videos);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> folder_refusal(const fs::path& folder) {
    if (!text::has_control_character(path_value(folder))) return std::nullopt;
    return orv_core::format("The folder {} cannot be used: its name holds a control character.",
                            orv_core::files::path_text(folder));
}

Launcher Launcher::defaults(const fs::path& root) {
    Launcher l;
    l.game = root / "game";
    return l;
}

Launcher Launcher::parse(std::string_view text, Launcher l) {
    for (const orv_core::lines::Line& line : orv_core::lines::settings(text)) {
        const auto kv = orv_core::lines::key_value(line.text);
        if (!kv) continue;
        const std::string_view key = kv->key, value = kv->value;
        // No value this file writes holds one, escaped or not; a hand-made line that does is
        // not used.
        if (text::has_control_character(value)) continue;
        const bool path = key == "game" || key == "videos";
        if (path && text::has_control_character(path_of_value(value).native())) continue;
        if (key == "game") {
            if (!value.empty()) l.game = path_of_value(value);
        } else if (key == "start") {
            const auto start = orv_core::decimal::parse_unsigned<std::uint64_t>(value);
            if (start && *start < kStartLocations) l.start = static_cast<std::uint8_t>(*start);
        } else if (key == "skip_intro") {
            l.skip_intro = value == "on";
        } else if (key == "record") {
            l.record = value == "on";
        } else if (key == "check_updates") {
            l.check_updates = value != "off";
        } else if (key == "skipped_update") {
            l.skipped_update = std::string(value);
        } else if (key == "videos") {
            if (value.empty())
                l.videos.reset();
            else
                l.videos = path_of_value(value);
        }
    }
    return l;
}

Launcher Launcher::load(const fs::path& saves, const fs::path& root) {
    std::optional<std::string> refused;
    return load(saves, root, refused);
}

Launcher Launcher::load(const fs::path& saves, const fs::path& root, std::optional<std::string>& refused) {
    Launcher l = defaults(root);
    refused.reset();
    // Missing: the defaults. A link, too large, unreadable or not UTF-8: the defaults and
    // the reason, so that the caller can say so and keep the file at the next save.
    const fs::path file = saves / "launcher.cfg";
    if (auto text = orvane::settings::read_text(file, kLauncherFileLimit)) {
        l = parse(*text, l);
    } else {
        std::error_code ec;
        if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) refused = text.error().text;
    }
    if (!detect_game(l.game)) {
        if (auto found = detect_game(root); found && !folder_refusal(*found)) l.game = *found;
    }
    return l;
}

std::string Launcher::to_text() const {
    std::string t = "# orvane launcher\nversion=1\n";
    t += "game=" + path_value(game) + "\n";
    t += "start=" + std::to_string(start) + "\n";
    t += "skip_intro=" + std::string(on_off(skip_intro)) + "\n";
    t += "record=" + std::string(on_off(record)) + "\n";
    t += "check_updates=" + std::string(on_off(check_updates)) + "\n";
    if (!skipped_update.empty()) t += "skipped_update=" + skipped_update + "\n";
    if (videos) t += "videos=" + path_value(*videos) + "\n";
    return t;
}

orv_core::Result<void> Launcher::save(const fs::path& folder) const {
    if (auto refused = settings_refusal(*this)) return orv_core::Error{std::move(*refused)};
    ORV_TRY_VOID(make_saves(folder));
    // Through a temporary file of this process's own, removed on failure: two launchers
    // sharing one data root never move each other's half-written file into place.
    return orvane::settings::save_text(folder / "launcher.cfg", to_text());
}

orv_core::Result<void> Launcher::save(const fs::path& folder, std::optional<std::string>& refused) const {
    if (auto unkept = settings_refusal(*this)) return orv_core::Error{std::move(*unkept)};
    ORV_TRY_VOID(make_saves(folder));
    return orvane::settings::save_text_keeping(folder / "launcher.cfg", to_text(), refused);
}

}  // namespace orv_launcher::config
