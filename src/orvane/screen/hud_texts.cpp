// The HUD texts of the flight view: the player's own lines, the target's range line,
// status column and name, the labels of bodies and ships, the combat computer's readouts
// and the mission tracker, drawn straight into the RGB frame.
#include "orvane/screen/projection.hpp"
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kTurretColour = 18;
constexpr std::uint8_t kReadoutColour = 95;
constexpr std::uint8_t kBracketColour = 16;    // also the marker colour that the brackets go with
constexpr std::uint8_t kStationColour = 17;    // a marker colour whose line sits higher
constexpr std::uint8_t kTrackerColour = 17, kTrackerHighlight = 16;
constexpr std::int32_t kStatusX = 235;
constexpr std::uint64_t kStatusWidth = 316 - kStatusX;  // no glyph starts beyond x 315
constexpr std::size_t kTargetLines = 3;
constexpr std::int32_t kLineStep = 10;
constexpr std::uint64_t kTrackerWidth = 158;
constexpr std::int64_t kTrackerSpan = 306;  // the tracker's lines are centred on x 153
constexpr double kFocal = 256, kCentreX = 160, kCentreY = 79;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The range line's status: 4 well inside the view, 5 behind, 6 ahead without projection,
// else the quadrant (bit 0 right, bit 1 below).
std::uint8_t range_status(const hud::TargetMarker& m) {
    if (m.behind) return 5;
    if (m.unprojected) return 6;
    if (m.x >= 5 && m.x < 317 && m.y >= 5 && m.y < 147) return 4;
    return static_cast<std::uint8_t>((m.x >= 160 ? 1 : 0) | (m.y > 79 ? 2 : 0));
}

std::int32_t positive_or_zero(std::int64_t v) {
    return v > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)) : 0;
}

// The text without its last character: one UTF-8 character of up to four bytes.
void drop_character(std::string& text) {
    std::size_t n = 1;
    while (n < 4 && n < text.size() && (static_cast<std::uint8_t>(text[text.size() - n]) & 0xC0) == 0x80) ++n;
    text.resize(text.size() - n);
}

}  // namespace

void Screen::draw_player_hud(camera::ViewMode view) {
    if (view == camera::ViewMode::Missile) return;
    const hud::PlayerHud& h = player_hud;
    if (h.shields.second != 0 && h.shields.first != h.shields.second)
        shadowed_text(2, 1, font_bytes(orv_core::format("Shields: {}%", std::uint32_t{h.shields.first} * 100 / h.shields.second)),
                      kTextColour);
    if (h.hull.second != 0 && h.show_hull) {
        const std::uint32_t v = std::uint32_t{h.hull.first} * 1000 / h.hull.second;
        shadowed_text(2, 11, font_bytes(orv_core::format("Hull: {}.{}%", v / 10, v % 10)), kTextColour);
    }
    if (h.autopilot) shadowed_text(2, 139, font_bytes("Autopilot"), kTextColour);
    const auto [left, right] = h.speed_columns(font);
    for (const hud::PlacedLine& line : hud::PlayerHud::speed_layout(left, right))
        shadowed_text(line.x, line.y, font_bytes(line.text), kTextColour);
    if (view == camera::ViewMode::TopTurret || view == camera::ViewMode::BottomTurret) {
        if (const auto lines = h.turret_lines()) {
            shadowed_text(5, 76, font_bytes(lines->first), kTurretColour);
            shadowed_text(5, 86, font_bytes(lines->second), kTurretColour);
        }
    }
}

void Screen::draw_target_hud() {
    if (target_marker) {
        const hud::TargetMarker& m = *target_marker;
        const std::uint8_t status = range_status(m);
        const bool brackets = status == 4 && m.colour == kBracketColour && npc_button != 0;
        std::int32_t tx = 50, ty = m.colour == kStationColour ? 50 : 60;
        if (status == 4) {
            // Below the brackets while they show.
            tx = positive_or_zero(std::int64_t{m.x} - 5);
            ty = positive_or_zero(std::int64_t{m.y} + 5 + (brackets ? 8 : 0));
        }
        // The bytes as they are: the line holds the font's arrow glyphs 125..128.
        text_bytes_rows(tx, ty, targeter::range_text(status, m.range, m.in_au), m.colour, 0, kHeight);
        if (brackets) {
            const std::uint32_t value = palette[kBracketColour];
            for (const std::int32_t dx : {-1, 1}) {
                for (const std::int32_t dy : {-1, 1}) {
                    const Point corner{m.x + 10 * dx, m.y + 10 * dy};
                    line_value(rgb, corner, {m.x + 5 * dx, corner.y}, value);
                    line_value(rgb, corner, {corner.x, m.y + 5 * dy}, value);
                }
            }
        }
    }
    std::int32_t y = 1;
    const auto column_line = [&](std::string_view text) {
        text_screen(kStatusX, y, text, kTextColour);
        y += kLineStep;
    };
    if (target_status) {
        const hud::TargetStatus& s = *target_status;
        // The remainder keeps the hull's sign, as the DOS engine writes it.
        column_line(orv_core::format("Hull: {}.{}%", s.hull / 10, s.hull % 10));
        if (s.shields) {
            column_line(orv_core::format("Shields: {}.0%", *s.shields));
            column_line(orv_core::format("Shield Strength {}", s.shield_strength));
        } else {
            column_line("Shields: None");
        }
        // The relative speed has no place of the DOS game's: it stands under the figures.
        if (s.speed) column_line(*s.speed);
    }
    // The target line ("TARGET: NAME 0.265 AU") runs past the frame's edge from the column's
    // x in a font as wide as the synthetic one: it goes on under itself, broken between
    // words, so that its range keeps its unit.
    if (target_name)
        for (const std::vector<std::uint8_t>& line : fitted_lines(*target_name, kStatusWidth, kTargetLines)) {
            text_bytes_rows(kStatusX, y, line, kTextColour, 0, kHeight);
            y += kLineStep;
        }
}

void Screen::draw_body_labels(const camera::Camera& camera) {
    for (const LabelPosition& label : body_label_positions(body_labels, camera))
        text_screen(label.x, label.y, label.name, kTextColour);
}

void Screen::draw_combat_readouts(const camera::Camera& camera) {
    for (const combat_computer::Readout& r : readouts) {
        const Vec3 d = {r.position[0] - camera.eye[0], r.position[1] - camera.eye[1], r.position[2] - camera.eye[2]};
        const double z = dot(d, camera.axes[2]);
        if (!(z > 2)) continue;
        const double fx = kCentreX + kFocal * dot(d, camera.axes[0]) / z;
        const double fy = kCentreY - kFocal * dot(d, camera.axes[1]) / z;
        if (std::abs(fx) > 2000 || std::abs(fy) > 2000) continue;
        const std::int32_t px = orv_core::decimal::to_i32_saturating(fx);
        const std::int32_t py = orv_core::decimal::to_i32_saturating(fy);
        if (px < 0 || px >= kWidth || py >= 128) continue;
        const std::int32_t x = px < 8 ? 0 : px - 8;
        text_screen(x, py + 9, r.range_text, kReadoutColour);
        text_screen(x, py + 17, r.condition, kReadoutColour);
        text_screen(x, py + 25, r.name, kReadoutColour);
    }
}

void Screen::draw_mission_tracker(const std::pair<std::string, std::string>& lines, bool highlight) {
    const std::string* texts[2] = {&lines.first, &lines.second};
    for (std::int32_t k = 0; k < 2; ++k) {
        std::string text = *texts[k];
        auto width = font.width(bytes_of(text));
        // Fitted to 158 pixels: the last character goes, then any spaces and commas before it.
        while (text.size() >= 2 && width && *width > kTrackerWidth) {
            drop_character(text);
            while (text.size() > 1 && (text.back() == ' ' || text.back() == ',')) text.pop_back();
            width = font.width(bytes_of(text));
        }
        std::int64_t x = kTrackerSpan / 2;
        if (!text.empty() && width) {
            const std::int64_t room = kTrackerSpan - static_cast<std::int64_t>(*width);
            if (room < -1) continue;
            x = room / 2;
        }
        shadowed_text(x, 10 * k + 1, font_bytes(text), highlight ? kTrackerHighlight : kTrackerColour);
    }
}

}  // namespace orvane::screen
