/*
 * Turns the text of config.cfg into a `Config` and back. Reading starts from the default record
 * and overwrites it line by line, so an absent key keeps its default. The first fault ends that
 * pass with its line number; otherwise the display settings read the same text in a pass of their
 * own. Writing has to produce words and ranges the reader accepts, because one refused line
 * discards the whole text. Loading turns to two older files when config.cfg is not found, and
 * saving hands the finished text to the text file helpers.
 */
#include "orvane/settings/config.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/settings/text_file.hpp"

#include <algorithm>
#include <sys/stat.h>

namespace orvane::settings {
namespace {

namespace decimal = orv_core::decimal;

using orv_core::Error;
using orv_core::Result;
using orv_core::lines::KeyValue;
using orv_core::text::trim;

// A fault of one line, without the line's number; nothing when the line is taken.
using Fault = std::optional<std::string>;

Fault bad_value(std::string_view key) { return orv_core::format("bad value for {}", orv_core::text::shown(key)); }

struct OnOffWord {
    std::string_view word;
    bool on;
};

// `on_off` writes "on" and "off", so both must stay in this table or the switches of a saved file
// would be refused at the next load.
constexpr std::array<OnOffWord, 8> kOnOffWords = {{
    {"1", true}, {"on", true}, {"yes", true}, {"true", true},
    {"0", false}, {"off", false}, {"no", false}, {"false", false},
}};

const char* on_off(bool on) { return on ? "on" : "off"; }

// A number no larger than `max`.
Fault read_number(const KeyValue& line, std::size_t max, std::size_t& out) {
    auto n = decimal::parse_unsigned<std::size_t>(line.value);
    // The parse is tested first because `*n` may be read only when there is a number. `out` keeps
    // its old value on a refusal: with a `max` of 4, "4" is stored and "5" is a fault.
    if (!n || *n > max) return bad_value(line.key);
    out = *n;
    return std::nullopt;
}

// A key of the form prefix + index, such as "other_3", with an on/off value.
template <std::size_t N>
Fault read_indexed_switch(const KeyValue& line, std::string_view prefix, std::array<bool, N>& flags) {
    // The callers have already matched the prefix, so what remains is the index: "other_3" leaves
    // "3" and sets `flags[3]`. The bound is the array's own size, so with ten flags "other_10" is
    // refused before anything is written.
    auto index = decimal::parse_unsigned<std::size_t>(line.key.substr(prefix.size()));
    if (!index || *index >= N) return orv_core::format("no switch {}", orv_core::text::shown(line.key));
    auto on = parse_on_off(line.value);
    if (!on) return bad_value(line.key);
    flags[*index] = *on;
    return std::nullopt;
}

// Applies one line of config.cfg; a fault refuses the whole text. The display keys are read
// by the display settings' own pass over the text.
Fault apply(Config& c, bool& version_seen, const KeyValue& line) {
    const std::string_view key = line.key, value = line.value;
    if (key == "version") {
        auto v = decimal::parse_unsigned<std::uint32_t>(value);
        if (!v || *v < 1 || *v > 2) return bad_value(key);
        // Set only once the number has passed, and looked at after the last line, so the version
        // line may stand anywhere in the text.
        version_seen = true;
    } else if (key == "controls") {
        // Each scheme assigns both flags, so a repeated "controls" line replaces the earlier one
        // completely.
        if (value == "classic") c.modern = false, c.custom = false;
        else if (value == "modern") c.modern = true, c.custom = false;
        else if (value == "custom") c.modern = true, c.custom = true;
        else return bad_value(key);
    } else if (key.starts_with("custom.")) {
        c.custom_controls.set_from_config(key.substr(7), value);
    } else if (key == "space_colour") {
        return read_number(line, 4, c.space_colour);
    } else if (key == "shape_detail") {
        return read_number(line, 3, c.shape_detail);
    } else if (key.starts_with("other_")) {
        return read_indexed_switch(line, "other_", c.other);
    } else if (key.starts_with("map_")) {
        return read_indexed_switch(line, "map_", c.map);
    } else if (key.starts_with("sound_")) {
        return read_indexed_switch(line, "sound_", c.sound);
    } else if (key == "station_approach") {
        return read_number(line, 3, c.station_approach);
    } else if (key == "starport_approach") {
        return read_number(line, 4, c.starport_approach);
    } else if (key == "fullscreen") {
        auto on = parse_on_off(value);
        if (!on) return bad_value(key);
        c.fullscreen = *on;
    } else if (key.starts_with("enhancement.")) {
        // An unknown name or a bad value is dropped by `Enhancements::set` without a fault, unlike
        // the numbered switches above, where either one refuses the text.
        c.enhancements.set(key.substr(12), value);
    } else if (key.starts_with("bind.")) {
        const std::string_view name = key.substr(5);
        if (name.empty() || value.empty()) return orv_core::format("{} needs a name and a value", orv_core::text::shown(key));
        // Assignment makes the last line win when a name is repeated. The map owns its strings, so
        // the record does not depend on the text it was read from.
        c.binds[std::string(name)] = std::string(value);
    }
    // Every other key is ignored, among them the keys of older versions (backend, traffic,
    // pirates, police, combat, font, police_pirates, advanced_traffic).
    return std::nullopt;
}

}  // namespace

// The whole text must equal a table word, case included: "on" is found, while "On" or "on " gives
// nothing.
std::optional<bool> parse_on_off(std::string_view text) {
    for (const OnOffWord& w : kOnOffWords)
        if (w.word == text) return w.on;
    return std::nullopt;
}

void Enhancements::set(std::string_view name, std::string_view value) {
    auto on = parse_on_off(value);
    if (!on) return;
    // The row's member pointer selects the flag to write. `to_config` walks the same table, so a
    // new flag needs a row there to be both loaded and saved.
    for (const EnhancementRow& row : kEnhancements)
        if (row.name == name) this->*row.flag = *on;
}

std::string Enhancements::to_config() const {
    std::string out;
    for (const EnhancementRow& row : kEnhancements)
        out += orv_core::format("enhancement.{}={}\n", row.name, on_off(this->*row.flag));
    return out;
}

Result<Config> Config::from_config(std::string_view text) {
    Config c;
    bool version_seen = false;
    for (const orv_core::lines::Line& line : orv_core::lines::settings(text)) {
        const auto kv = orv_core::lines::key_value(line.text);
        if (!kv) return Error{orv_core::format("line {}: no equals sign", line.number)};
        if (Fault fault = apply(c, version_seen, *kv))
            return Error{orv_core::format("line {}: {}", line.number, *fault)};
    }
    if (!version_seen) return Error{"no version line"};
    // Reached only when every line has passed `apply` and a version was seen. A refusal by the
    // display settings refuses the whole record too.
    ORV_TRY(c.display, display::DisplaySettings::from_config(text));
    return c;
}

std::string Config::to_config() const {
    std::string out = "# orvane preferences; version 2 adds the preference pages.\n";
    out += "version=2\n";
    // `custom` is tested first because the custom scheme sets `modern` as well; the other order
    // would save it as "modern".
    out += std::string("controls=") + (custom ? "custom" : modern ? "modern" : "classic") + '\n';
    out += custom_controls.to_config();
    // The caps match the limits in `apply`. A value of 7 in memory is written as 4, where an
    // unclamped 7 would make the next load refuse the file.
    out += orv_core::format("space_colour={}\n", std::min<std::size_t>(space_colour, 4));
    out += orv_core::format("shape_detail={}\n", std::min<std::size_t>(shape_detail, 3));
    // The number written is the position in the array, so reordering the switches would change the
    // meaning of files already saved.
    for (std::size_t i = 0; i < other.size(); ++i) out += orv_core::format("other_{}={}\n", i, on_off(other[i]));
    for (std::size_t i = 0; i < map.size(); ++i) out += orv_core::format("map_{}={}\n", i, on_off(map[i]));
    for (std::size_t i = 0; i < sound.size(); ++i) out += orv_core::format("sound_{}={}\n", i, on_off(sound[i]));
    out += orv_core::format("station_approach={}\n", station_approach);
    out += orv_core::format("starport_approach={}\n", starport_approach);
    out += display.to_config();
    out += orv_core::format("fullscreen={}\n", on_off(fullscreen));
    out += enhancements.to_config();
    for (const auto& [name, value] : binds) out += orv_core::format("bind.{}={}\n", name, value);
    return out;
}

// Accepts a bare scheme word or a "preset=" line, and the last one wins. For "version=2" then
// "preset=modern", the first line is checked and skipped, and the second leaves "modern", giving
// true. A version line alone gives nothing, since `scheme` was never set.
std::optional<bool> load_controls(const std::filesystem::path& path) {
    auto text = read_text(path, kLegacyControlsLimit);
    if (!text) return std::nullopt;
    std::optional<bool> scheme;
    for (const orv_core::lines::Line& settings_line : orv_core::lines::settings(*text)) {
        const std::string_view line = settings_line.text;
        std::string_view word = line;
        if (line.starts_with("preset=")) {
            word = trim(line.substr(7));
        } else if (line.starts_with("version=")) {
            auto v = decimal::parse_unsigned<std::uint32_t>(trim(line.substr(8)));
            if (!v || *v < 1 || *v > 2) return std::nullopt;
            continue;
        }
        if (word == "modern") scheme = true;
        else if (word == "classic") scheme = false;
        else return std::nullopt;
    }
    return scheme;
}

Result<Config> load_config(const std::filesystem::path& saves) {
    const std::filesystem::path path = saves / "config.cfg";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // No config.cfg yet: the older files are read, and only then.
        Config c;
        // The two older files are taken independently: one that cannot be used leaves its part at
        // the defaults and does not affect the other. No error is reported for either.
        if (auto modern = load_controls(saves / "controls.cfg")) c.modern = *modern;
        if (auto text = read_text(saves / "display.cfg", kLegacyDisplayLimit))
            if (auto display = display::DisplaySettings::from_config(*text)) c.display = *display;
        return c;
    }
    // From here the older files are no longer consulted; a failed read or a refused text goes back
    // to the caller as the error.
    ORV_TRY(const std::string text, read_text(path, kConfigLimit));
    return Config::from_config(text);
}

Config startup_config(const std::filesystem::path& saves, std::ostream& errors) {
    auto config = load_config(saves);
    if (config) return std::move(config).value();
    errors << orv_core::format("Preferences in {} not used: {}\n", orv_core::files::path_text(saves / "config.cfg"),
                               config.error().text);
    return Config::defaults();
}

orv_core::Result<void> save_config(const std::filesystem::path& saves, const Config& config) {
    return save_text(saves / "config.cfg", config.to_config());
}

// `refused` is cleared by the helper once the old file has been dealt with, so the caller should
// pass the same variable to each save.
orv_core::Result<void> save_config(const std::filesystem::path& saves, const Config& config,
                                   std::optional<std::string>& refused) {
    return save_text_keeping(saves / "config.cfg", config.to_config(), refused);
}

}  // namespace orvane::settings
