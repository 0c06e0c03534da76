// The route map scene: the star map of the route planner as a whole frame, on a dark blue
// gradient with its grid, darkened bands for the key and hints along the top and the
// status lines at the bottom, the range circle, the plotted route, mission marks, stars
// and their labels, the pointers to the player's system and to Sol, waypoints, and an
// information panel about the star under the pointer; or an information page over the
// cockpit picture instead. The route map logic lays everything out in frame pixels.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/navigation/entries.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::screen {
namespace {

using orv_core::format;

constexpr std::int64_t kCentreX = 160, kCentreY = 79;
constexpr std::int32_t kLastViewRow = kViewHeight - 1;

constexpr std::uint8_t kCaptionColour = 17;
constexpr std::uint8_t kTextColour = 15;
constexpr std::uint8_t kRangeColour = 10;
constexpr std::uint8_t kRouteColour = 13;
constexpr std::uint8_t kBlockedRouteColour = 16;
constexpr std::uint8_t kSelectionColour = 15;
constexpr std::uint8_t kHomeColour = 117;
constexpr std::uint8_t kSolColour = 18;
constexpr std::uint8_t kMarkColour = 95;  // mission marks and waypoints

constexpr std::uint32_t rgb_word(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }
constexpr std::uint32_t kMajorGrid = rgb_word(26, 42, 70);
constexpr std::uint32_t kMinorGrid = rgb_word(13, 22, 38);

constexpr std::uint64_t kHintLineLimit = 309;  // a joined hint line must measure less
constexpr std::uint64_t kPanelLimit = 112;     // a panel line measures less than 113 pixels
constexpr std::int64_t kPanelBoxWidth = 118;
constexpr std::int64_t kPanelTextEnd = 147;    // no panel line starts at or below this row

// Every channel of the view's pixels in columns x0..x1 of rows y0..y_end - 1 (clipped to
// the view) scaled to floor(c x percent / 100).
void darken(std::span<std::uint32_t> rgb, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y_end,
            std::uint32_t percent) {
    const std::int64_t first_row = std::max<std::int64_t>(y0, 0), end_row = std::min<std::int64_t>(y_end, kViewHeight);
    const std::int64_t first_col = std::max<std::int64_t>(x0, 0), last_col = std::min<std::int64_t>(x1, kWidth - 1);
    for (std::int64_t y = first_row; y < end_row; ++y)
        for (std::int64_t x = first_col; x <= last_col; ++x) {
            std::uint32_t& w = rgb[static_cast<std::size_t>(y * kWidth + x)];
            const std::uint32_t r = (w >> 16 & 0xFF) * percent / 100, g = (w >> 8 & 0xFF) * percent / 100,
                                b = (w & 0xFF) * percent / 100;
            w = rgb_word(r, g, b);
        }
}

// A filled arrowhead with its tip at `tip`, pointing away from the view's centre: its base
// `back` pixels behind the tip, `half` pixels to each side. Nothing when the tip lies
// less than a pixel from the centre, where it has no direction.
void arrowhead(std::span<std::uint32_t> rgb, Point tip, double back, double half, std::uint32_t value) {
    const double dx = static_cast<double>(tip.x - kCentreX), dy = static_cast<double>(tip.y - kCentreY);
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d >= 1.0)) return;
    const double ux = dx / d, uy = dy / d;
    const double bx = tip.x - back * ux, by = tip.y - back * uy;
    using orv_core::decimal::round_saturating;
    const Point corners[3] = {tip,
                              {round_saturating<std::int32_t>(bx - half * uy), round_saturating<std::int32_t>(by + half * ux)},
                              {round_saturating<std::int32_t>(bx + half * uy), round_saturating<std::int32_t>(by - half * ux)}};
    Screen::fill_value(rgb, corners, value);
}

// A pointer label's place around the point (px, py): centred on px, below a point in the
// upper half of the view and above one in the lower half. Kept within x 2..318 - w; when
// the label is wider than that allows, its start stays visible at x 2.
Point label_place(Point p, std::int64_t w) {
    const std::int64_t x = std::max<std::int64_t>(std::min<std::int64_t>(p.x - w / 2, 318 - w), 2);
    const std::int64_t y = p.y < kCentreY ? std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t{p.y} + 6, 2), 148)
                                          : std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t{p.y} - 12, 2), 148);
    return {clamp_i32(x), clamp_i32(y)};
}

std::string light_years(std::string_view who, std::uint32_t distance) {
    return std::string(who) + " " + navigation::light_years(distance, "ly");
}

}  // namespace

void Screen::draw_route_map(const EnhancedGalaxy& map) {
    // The map's colours are low-palette indices; the mask only keeps a stray one in the table.
    const auto palette_word = [&](std::uint8_t colour) { return palette[colour & 0x7F]; };

    if (map.page) {
        copy_cabin();
        draw_map_page(*map.page);
        text_clipped(195, 164, map.caption, kCaptionColour);
        recompose();
        return;
    }

    // The gradient, (2, 5, 11) at the top to (5, 10, 22) at row 157.
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(kViewHeight); ++r)
        std::fill_n(rgb.begin() + r * kWidth, kWidth, rgb_word(2 + 12 * r / 474, 5 + 12 * r / 316, 11 + 12 * r / 158));

    // The grid.
    for (const GridLine& line : map.grid_lines) {
        const std::uint32_t value = line.major ? kMajorGrid : kMinorGrid;
        if (line.vertical) {
            if (line.position < 0 || line.position >= kWidth) continue;
            for (std::int32_t y = 0; y < kViewHeight; ++y) rgb[static_cast<std::size_t>(y * kWidth + line.position)] = value;
        } else if (line.position >= 0 && line.position < kViewHeight) {
            std::fill_n(rgb.begin() + line.position * kWidth, kWidth, value);
        }
    }

    // The hints packed into lines of less than 309 pixels, three spaces apart; a hint
    // that does not measure starts a line of its own.
    std::vector<std::string> hint_lines;
    for (const std::string& hint : map.hints) {
        if (!hint_lines.empty()) {
            std::string joined = hint_lines.back() + "   " + hint;
            // A joined line is never empty and every glyph advances, so 0 is a failed measurement.
            const std::uint64_t w = measure(joined);
            if (w != 0 && w < kHintLineLimit) {
                hint_lines.back() = std::move(joined);
                continue;
            }
        }
        hint_lines.push_back(hint);
    }
    const std::int64_t n = static_cast<std::int64_t>(hint_lines.size());
    const std::int64_t band_end = 10 * n + 14;  // the rows under the key and the hints

    // The bands.
    darken(rgb, 0, kWidth - 1, 0, std::min<std::int64_t>(band_end, kViewHeight), 45);
    const std::int64_t bottom_band = map.danger_line ? 136 : 146;
    darken(rgb, 0, 199, bottom_band, kViewHeight, 45);

    // The range circle.
    const RangeCircle& range = map.range_circle;
    circle(range.x, range.y, range.radius < 2 ? 2 : clamp_i32(2 * std::int64_t{range.radius}), kRangeColour);

    // The route: the segments, then a circle at the end of each.
    if (map.route_points.size() >= 2) {
        const auto colour_of = [&](std::size_t k) {
            return k >= map.route_flags.size() || map.route_flags[k] ? kRouteColour : kBlockedRouteColour;
        };
        for (std::size_t k = 0; k + 1 < map.route_points.size(); ++k)
            line_value(rgb, map.route_points[k], map.route_points[k + 1], palette_word(colour_of(k)));
        for (std::size_t k = 0; k + 1 < map.route_points.size(); ++k)
            circle(map.route_points[k + 1].x, map.route_points[k + 1].y, 12, colour_of(k));
    }

    // Mission marks.
    for (const Point& m : map.mission_marks) {
        const std::int64_t x = m.x, y = m.y;
        const Point triangle[3] = {{clamp_i32(x), clamp_i32(y - 5)}, {clamp_i32(x - 4), clamp_i32(y + 3)},
                                   {clamp_i32(x + 4), clamp_i32(y + 3)}};
        fill_value(rgb, triangle, palette_word(kMarkColour));
    }

    // The selection ring.
    if (map.selection.selected)
        circle(map.selection.x, map.selection.y,
               clamp_i32(std::max<std::int64_t>(std::int64_t{map.selection.radius} + 14, 18)), kSelectionColour);

    // The stars.
    for (const MapStar& star : map.stars)
        disc_value(rgb, star.x, star.y, std::max(star.radius, 1), palette_word(star.colour));

    // Star labels, kept out of the top band and, left of x 200, out of the bottom band.
    for (const StarLabel& label : map.star_labels) {
        if (label.text.empty()) continue;
        const std::int64_t x = std::max<std::int64_t>(std::int64_t{label.x} + 3, 0);
        const std::int64_t y = std::max<std::int64_t>(std::int64_t{label.y} - 4, 0);
        if (y >= band_end && (x >= 200 || y <= bottom_band - 8)) shadowed_text(x, y, label.text, kTextColour);
    }

    // The line and arrowhead towards the player's system, unless it is close to the centre.
    const HomePointer& home = map.home;
    const Point home_point{home.x, home.y};
    if (std::abs(home.x - kCentreX) + std::abs(home.y - kCentreY) >= 11) {
        line_value(rgb, {kCentreX, kCentreY}, home_point, palette_word(kHomeColour));
        arrowhead(rgb, home_point, 6, 3, palette_word(kHomeColour));
    }

    // The home marker, or the distance label at the pointer.
    std::optional<std::pair<Point, std::int64_t>> home_label;  // where, and how wide
    if (home.shown) {
        circle(range.x, range.y, 14, kHomeColour);
        shadowed_text(std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t{range.x} + 8, 0), 300),
                      std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t{range.y} + 4, 0), 148), "You", kHomeColour);
    } else {
        const std::string text = light_years("You", home.distance);
        const auto w = static_cast<std::int64_t>(measure(text));
        const Point at = label_place(home_point, w);
        shadowed_text(at.x, at.y, text, kHomeColour);
        home_label = {at, w};
    }

    // Sol: a ring and its name in the view, else a pointer on the edge box with its
    // distance, moved 10 rows away from an overlapping home label.
    const SolMark& sol = map.sol;
    if (sol.x >= 0 && sol.x < kWidth && sol.y >= 0 && sol.y < kViewHeight) {
        circle(sol.x, sol.y, 6, kSolColour);
        text_clipped(clamp_i32(std::int64_t{sol.x} + 4), clamp_i32(std::int64_t{sol.y} - 4), "Sol", kSolColour);
    } else {
        const double dx = static_cast<double>(sol.x - kCentreX), dy = static_cast<double>(sol.y - kCentreY);
        const double inf = std::numeric_limits<double>::infinity();
        const double tx = dx != 0 ? 146 / std::abs(dx) : inf;
        const double ty = dy > 0 ? 33 / dy : dy < 0 ? 49 / std::abs(dy) : inf;
        const double t = std::min(tx, ty);
        using orv_core::decimal::round_saturating;
        const Point edge{round_saturating<std::int32_t>(kCentreX + dx * t), round_saturating<std::int32_t>(kCentreY + dy * t)};
        line_value(rgb, {kCentreX, kCentreY}, edge, palette_word(kSolColour));
        arrowhead(rgb, edge, 6, 3, palette_word(kSolColour));

        const std::string text = light_years("Sol", sol.distance);
        const auto w = static_cast<std::int64_t>(measure(text));
        Point at = label_place(edge, w);
        if (home_label) {
            const auto [home_at, home_w] = *home_label;
            if (std::abs(std::int64_t{at.x} - home_at.x) < std::max(w, home_w) + 2 &&
                std::abs(std::int64_t{at.y} - home_at.y) <= 9)
                at.y = home_at.y <= 13 ? home_at.y + 10 : home_at.y - 10;
        }
        shadowed_text(at.x, at.y, text, kSolColour);
    }

    // Waypoints: a diamond in the view, an arrowhead on the edge box outside it.
    for (const Waypoint& place : map.waypoints) {
        const std::int64_t x = place.x, y = place.y;
        if (place.shown) {
            const Point corners[4] = {{clamp_i32(x), clamp_i32(y - 8)}, {clamp_i32(x + 8), clamp_i32(y)},
                                      {clamp_i32(x), clamp_i32(y + 8)}, {clamp_i32(x - 8), clamp_i32(y)}};
            for (std::size_t i = 0; i < 4; ++i) line_value(rgb, corners[i], corners[(i + 1) % 4], palette_word(kMarkColour));
        } else {
            arrowhead(rgb, {place.x, place.y}, 7, 3.5, palette_word(kMarkColour));
        }
        // Kept within x 2..318 - w (a label too wide for that starts at 2) and between the
        // top band and row 148 (row 148 when the band reaches below it).
        const auto w = static_cast<std::int64_t>(measure(place.name));
        const std::int64_t lx = std::max<std::int64_t>(std::min<std::int64_t>(x - w / 2, 318 - w), 2);
        const std::int64_t ly = std::min<std::int64_t>(std::max<std::int64_t>(y < kCentreY ? y + 10 : y - 18, band_end), 148);
        shadowed_text(lx, ly, place.name, kMarkColour);
    }

    // The key, the hints and the bottom lines.
    std::int64_t key_x = 6;
    for (const ColouredText& item : map.key_items) {
        shadowed_text(key_x, 4, item.text, item.colour);
        key_x += static_cast<std::int64_t>(measure(item.text)) + 8;
    }
    for (std::size_t k = 0; k < hint_lines.size(); ++k)
        shadowed_text(6, 14 + 10 * static_cast<std::int64_t>(k), hint_lines[k], kTextColour);
    shadowed_text(6, 147, map.course_line, kTextColour);
    if (map.danger_line) shadowed_text(6, 137, map.danger_line->text, map.danger_line->colour);

    // The information panel, on the left when the selected star stands on the right.
    if (!map.panel.empty()) {
        const std::int64_t px = map.selection.selected && map.selection.x >= 194 ? 4 : 198;
        std::vector<ColouredText> lines;
        for (const ColouredText& record : map.panel)
            for (std::string& line : wrap_words(record.text, kPanelLimit)) lines.push_back({std::move(line), record.colour});
        const auto m = static_cast<std::int64_t>(lines.size());
        const std::int64_t top = 10 * n + 16;
        darken(rgb, px, px + kPanelBoxWidth - 1, top, top + std::min(9 * m + 6, 138 - 10 * n), 30);
        std::int64_t y = 10 * n + 19;
        for (const ColouredText& line : lines) {
            if (y >= kPanelTextEnd) break;
            shadowed_text(px + 3, y, line.text, line.colour);
            y += 9;
        }
    }

    // The caption on the console.
    text_clipped(195, 164, map.caption, kCaptionColour);
    recompose();
}

}  // namespace orvane::screen
