#include "orvane/settings/config.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orvane/settings/text_file.hpp"
#include "orvane/text/decimal.hpp"

#include <algorithm>
#include <sys/stat.h>

namespace orvane::settings {
namespace {

using orv_core::text::trim;

struct Line {
    std::string_view key;
    std::string_view value;
};

// The meaningful lines of a preferences text: each trimmed, empty and comment lines left out,
// split at the first equals sign. Gives false when a line has no equals sign.
template <class Visit>
bool for_each_line(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        if (!visit(Line{trim(line.substr(0, eq)), trim(line.substr(eq + 1))})) return false;
    }
    return true;
}

struct OnOffWord {
    std::string_view word;
    bool on;
};

constexpr std::array<OnOffWord, 8> kOnOffWords = {{
    {"1", true}, {"on", true}, {"yes", true}, {"true", true},
    {"0", false}, {"off", false}, {"no", false}, {"false", false},
}};

const char* on_off(bool on) { return on ? "on" : "off"; }

// A number no larger than `max`.
bool read_number(std::string_view value, std::size_t max, std::size_t& out) {
    auto n = decimal::parse_unsigned<std::size_t>(value);
    if (!n || *n > max) return false;
    out = *n;
    return true;
}

// A key of the form prefix + index, such as "other_3", with an on/off value.
template <std::size_t N>
bool read_indexed_switch(std::string_view key, std::string_view prefix, std::string_view value,
                         std::array<bool, N>& flags) {
    auto index = decimal::parse_unsigned<std::size_t>(key.substr(prefix.size()));
    auto on = parse_on_off(value);
    if (!index || *index >= N || !on) return false;
    flags[*index] = *on;
    return true;
}

// Applies one line of config.cfg; false refuses the whole text. The display keys are read by
// the display settings' own pass over the text.
bool apply(Config& c, bool& version_seen, const Line& line) {
    const std::string_view key = line.key, value = line.value;
    if (key == "version") {
        auto v = decimal::parse_unsigned<std::uint32_t>(value);
        if (!v || *v < 1 || *v > 2) return false;
        version_seen = true;
    } else if (key == "controls") {
        if (value == "classic") c.modern = false, c.custom = false;
        else if (value == "modern") c.modern = true, c.custom = false;
        else if (value == "custom") c.modern = true, c.custom = true;
        else return false;
    } else if (key.starts_with("custom.")) {
        c.custom_controls.set_from_config(key.substr(7), value);
    } else if (key == "space_colour") {
        return read_number(value, 4, c.space_colour);
    } else if (key == "shape_detail") {
        return read_number(value, 3, c.shape_detail);
    } else if (key.starts_with("other_")) {
        return read_indexed_switch(key, "other_", value, c.other);
    } else if (key.starts_with("map_")) {
        return read_indexed_switch(key, "map_", value, c.map);
    } else if (key.starts_with("sound_")) {
        return read_indexed_switch(key, "sound_", value, c.sound);
    } else if (key == "station_approach") {
        return read_number(value, 3, c.station_approach);
    } else if (key == "starport_approach") {
        return read_number(value, 4, c.starport_approach);
    } else if (key == "fullscreen") {
        auto on = parse_on_off(value);
        if (!on) return false;
        c.fullscreen = *on;
    } else if (key.starts_with("enhancement.")) {
        c.enhancements.set(key.substr(12), value);
    } else if (key.starts_with("bind.")) {
        const std::string_view name = key.substr(5);
        if (name.empty() || value.empty()) return false;
        c.binds[std::string(name)] = std::string(value);
    }
    // Every other key is ignored, among them the keys of older versions (backend, traffic,
    // pirates, police, combat, font, police_pirates, advanced_traffic).
    return true;
}

}  // namespace

std::optional<bool> parse_on_off(std::string_view text) {
    for (const OnOffWord& w : kOnOffWords)
        if (w.word == text) return w.on;
    return std::nullopt;
}

void Enhancements::set(std::string_view name, std::string_view value) {
    auto on = parse_on_off(value);
    if (!on) return;
    for (const EnhancementRow& row : kEnhancements)
        if (row.name == name) this->*row.flag = *on;
}

std::string Enhancements::to_config() const {
    std::string out;
    for (const EnhancementRow& row : kEnhancements)
        out += orv_core::format("enhancement.{}={}\n", row.name, on_off(this->*row.flag));
    return out;
}

std::optional<Config> Config::from_config(std::string_view text) {
    Config c;
    bool version_seen = false;
    if (!for_each_line(text, [&](const Line& line) { return apply(c, version_seen, line); })) return std::nullopt;
    if (!version_seen) return std::nullopt;
    auto display = display::DisplaySettings::from_config(text);
    if (!display) return std::nullopt;
    c.display = *display;
    return c;
}

std::string Config::to_config() const {
    std::string out = "# orvane preferences; version 2 adds the preference pages.\n";
    out += "version=2\n";
    out += std::string("controls=") + (custom ? "custom" : modern ? "modern" : "classic") + '\n';
    out += custom_controls.to_config();
    out += orv_core::format("space_colour={}\n", std::min<std::size_t>(space_colour, 4));
    out += orv_core::format("shape_detail={}\n", std::min<std::size_t>(shape_detail, 3));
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

std::optional<bool> load_controls(const std::filesystem::path& path) {
    auto text = read_text(path, kLegacyControlsLimit);
    if (!text) return std::nullopt;
    std::optional<bool> scheme;
    std::string_view rest = *text;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find('\n', start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view line = trim(rest.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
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

std::optional<Config> load_config(const std::filesystem::path& saves) {
    const std::filesystem::path path = saves / "config.cfg";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // No config.cfg yet: the older files are read, and only then.
        Config c;
        if (auto modern = load_controls(saves / "controls.cfg")) c.modern = *modern;
        if (auto text = read_text(saves / "display.cfg", kLegacyDisplayLimit))
            if (auto display = display::DisplaySettings::from_config(*text)) c.display = *display;
        return c;
    }
    auto text = read_text(path, kConfigLimit);
    if (!text) return std::nullopt;
    return Config::from_config(*text);
}

orv_core::Result<void> save_config(const std::filesystem::path& saves, const Config& config) {
    return save_text(saves / "config.cfg", config.to_config());
}

}  // namespace orvane::settings
