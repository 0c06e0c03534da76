// The HUD's text records: the player's own lines (speeds, altitude, shields, hull, the
// autopilot and turret captions) and the selected target's marker and status, which the
// main loop fills each frame and the flight view draws over the 3D view. The texts are
// made here; the placing and drawing are the screen's.
#pragma once

#include "orvane/indexed/font.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::hud {

// A HUD line at its place.
struct PlacedLine {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PlacedLine&) const = default;
};

struct PlayerHud {
    std::string status_text;                 // a free status line, right column, when not empty
    std::optional<std::int32_t> set_speed;   // velocity words; negative: reverse
    std::optional<std::int32_t> altitude;    // metres
    std::optional<std::pair<std::int32_t, std::int32_t>> turret;  // declination, rotation: tenths of a degree
    std::pair<std::uint16_t, std::uint16_t> shields{};  // current, maximum
    std::pair<std::uint16_t, std::uint16_t> hull{};     // current, maximum
    std::int32_t speed = 0;                  // velocity words
    bool show_hull = false;
    bool autopilot = false;

    // A signed value as a decimal with `digits` places: fraction(1234, 2) is "12.34",
    // fraction(5, 2) "0.05", fraction(-5, 1) "-0.5".
    static std::string fraction(std::int64_t value, std::uint32_t digits);
    // A speed: below 290,910 units in the font's first unit glyph ("{"), from there in its
    // second ("|").
    static std::string speed_text(std::int32_t value);
    // The left column ("Set:" without the autopilot, "Act:") and the right one ("Alt:",
    // the status line), each entry wrapped to 139 pixels.
    std::pair<std::vector<std::string>, std::vector<std::string>> speed_columns(const indexed::BitmapFont& font) const;
    // The columns at x 2 and 266, each ending at row 149 and growing upward.
    static std::vector<PlacedLine> speed_layout(const std::vector<std::string>& left,
                                                const std::vector<std::string>& right);
    // "Decn.: " and "Rotn.: " lines of the turret angles with the font's degree glyph.
    std::optional<std::pair<std::string, std::string>> turret_lines() const;
};

// The selected target's place and range (absent without a target).
struct TargetMarker {
    std::int32_t x = 0;       // view pixels, when the target projects
    std::int32_t y = 0;
    std::int32_t range = 0;   // hundredths of a km, or thousandths of an AU with `in_au`
    std::uint8_t colour = 0;  // palette index of the range text
    bool in_au = false;
    bool behind = false;       // behind the camera
    bool unprojected = false;  // ahead, but without a projection
};

// The selected target's condition (absent when none is known).
struct TargetStatus {
    std::int32_t hull = 0;                // tenths of a percent
    std::optional<std::int32_t> shields;  // whole percent
    std::int16_t shield_strength = 0;     // meaningful with `shields`
    // The ship's speed relative to the player ("Speed: {} m/s"), shown under the hull and
    // shield figures; absent unless the relative speed enhancement is on.
    std::optional<std::string> speed;
};

}  // namespace orvane::hud
