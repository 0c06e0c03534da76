// The preferences record and its file, config.cfg in the saves folder: control scheme and
// custom bindings, the preference pages' choices, the display settings, full screen, the
// optional enhancements and the "bind." key remaps. The game and the launcher read and
// write the same file with this code, so no window or game state here.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/controls/custom_controls.hpp"
#include "orvane/display/display_settings.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::settings {

inline constexpr std::uint64_t kConfigLimit = 65536;
inline constexpr std::uint64_t kLegacyControlsLimit = 64;
inline constexpr std::uint64_t kLegacyDisplayLimit = 256;

// The optional corrections and additions to the DOS game's behaviour, all off by default.
// Each subsystem reads its own flag.
struct Enhancements {
    bool turrets_paused = false;
    bool missile_launch = false;
    bool autopilot_waypoint = false;
    bool autopilot_braking = false;
    bool autopilot_collisions = false;
    bool missile_swept = false;
    bool mission_fixes = false;
    bool ecm_nn500 = false;
    bool npc_speed = false;
    bool npc_labels = false;
    bool edge_indicator = false;
    bool enhanced_galaxy_map = false;
    bool laser_sight = false;
    bool hyperspace_streaks = false;
    bool velocity_markers = false;
    bool mission_tracker = false;
    bool autosave = false;
    bool market_average = false;

    // Sets the flag of that exact name to an on/off value; anything else changes nothing.
    void set(std::string_view name, std::string_view value);
    // The 18 "enhancement.{}={}" lines, in the table's order.
    std::string to_config() const;

    bool operator==(const Enhancements&) const = default;
};

struct EnhancementRow {
    std::string_view name;
    bool Enhancements::*flag;
};

inline constexpr std::array<EnhancementRow, 18> kEnhancements = {{
    {"turrets_paused", &Enhancements::turrets_paused},
    {"missile_launch", &Enhancements::missile_launch},
    {"autopilot_waypoint", &Enhancements::autopilot_waypoint},
    {"autopilot_braking", &Enhancements::autopilot_braking},
    {"autopilot_collisions", &Enhancements::autopilot_collisions},
    {"missile_swept", &Enhancements::missile_swept},
    {"mission_fixes", &Enhancements::mission_fixes},
    {"ecm_nn500", &Enhancements::ecm_nn500},
    {"npc_speed", &Enhancements::npc_speed},
    {"npc_labels", &Enhancements::npc_labels},
    {"edge_indicator", &Enhancements::edge_indicator},
    {"enhanced_galaxy_map", &Enhancements::enhanced_galaxy_map},
    {"laser_sight", &Enhancements::laser_sight},
    {"hyperspace_streaks", &Enhancements::hyperspace_streaks},
    {"velocity_markers", &Enhancements::velocity_markers},
    {"mission_tracker", &Enhancements::mission_tracker},
    {"autosave", &Enhancements::autosave},
    {"market_average", &Enhancements::market_average},
}};

// Switches of the "Other options" page that play reads, by their place in `other`.
inline constexpr std::size_t kSpaceDust = 0;         // "Space dust, clouds etc"
inline constexpr std::size_t kBackgroundStars = 1;   // "Background stars"
inline constexpr std::size_t kLockExternalView = 2;  // "Lock external view to ship"
inline constexpr std::size_t kReverseLeftRight = 3;  // "Reverse left-right controls"
inline constexpr std::size_t kReverseUpDown = 4;     // "Reverse up-down controls"
inline constexpr std::size_t kTargetingTunnels = 6;  // "Show targeting tunnels"
inline constexpr std::size_t kShipTunnels = 7;       // "Allow targeting tunnels for ships"

struct Config {
    // The scheme: classic (neither flag), modern (modern only), custom (both).
    bool modern = false;
    bool custom = false;
    controls::CustomControls custom_controls = controls::CustomControls::modern();
    std::size_t space_colour = 4;  // 0..4
    std::size_t shape_detail = 2;  // 0..3
    std::array<bool, 10> other = {true, true, true, false, false, false, true, false, true, true};
    std::array<bool, 10> sound = {true, true, true, true, true, true, true, true, true, true};
    std::array<bool, 5> map = {true, true, true, true, true};
    std::size_t station_approach = 0;   // 0..3
    std::size_t starport_approach = 0;  // 0..4
    display::DisplaySettings display;
    bool fullscreen = false;
    Enhancements enhancements;
    std::map<std::string, std::string> binds;  // "bind." name to value, in byte order of the names

    static Config defaults() { return Config{}; }

    // The record of a preferences text. Refused as a whole when any line is refused or no
    // valid version line is present, with the reason: "line {}: {}" (the line counted from
    // 1 and its fault: "no equals sign", "bad value for {key}", "no switch {key}", "{key}
    // needs a name and a value") or "no version line". A replay's recorded preferences are
    // read with it too; their refusal is not shown.
    static orv_core::Result<Config> from_config(std::string_view text);
    // The file text: 57 lines, the 32 "custom." lines and one line per "bind." entry.
    std::string to_config() const;

    // Every field compared; the intensity as a float, so not-a-number never equals itself.
    bool operator==(const Config&) const = default;
};

// "1", "on", "yes", "true" are on; "0", "off", "no", "false" off; anything else nothing.
std::optional<bool> parse_on_off(std::string_view text);

// The record of config.cfg in the saves folder. Without that file, the defaults with the
// older controls.cfg and display.cfg applied. When config.cfg exists but cannot be read or
// is refused, why: the reason of read_text or of Config::from_config.
orv_core::Result<Config> load_config(const std::filesystem::path& saves);

// The preferences the game starts with: those of config.cfg, or the defaults when it is
// refused. The defaults replace the file at the next save, so a refusal is not silent: it
// is written on `errors` as "Preferences in {} not used: {}" with the file's path and the
// reason.
Config startup_config(const std::filesystem::path& saves, std::ostream& errors);

// Writes config.cfg in the saves folder atomically.
orv_core::Result<void> save_config(const std::filesystem::path& saves, const Config& config);
// The same after a refused load: while `refused` holds load_config's reason, the refused
// config.cfg is first kept as config.cfg.refused (`save_text_keeping`).
orv_core::Result<void> save_config(const std::filesystem::path& saves, const Config& config,
                                   std::optional<std::string>& refused);

// The scheme of an older controls file: true for modern, false for classic; nothing when it
// cannot be read, holds an unknown line, or names no scheme.
std::optional<bool> load_controls(const std::filesystem::path& path);

}  // namespace orvane::settings
