// The list pages that take the place of the 3D view: the systems list with its plot of
// nearby systems, the navigation list of the system's bodies and the places list of
// autopilot targets; their drawers and the hit tests that turn a click into a row.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kPanelColour = 1;
constexpr std::uint8_t kRowColour = 15;
constexpr std::uint8_t kCentreColour = 12;
constexpr std::uint8_t kTitleColour = 17;
constexpr std::uint8_t kSelectedColour = 18;

constexpr std::string_view kSystemsListHelp = "MAP ICON/G SYSTEMS  H HYPERSPACE  ENTER";
constexpr std::size_t kSystemsRows = 11;
constexpr std::size_t kSystemsRowChars = 30;
constexpr std::int32_t kPlotLeft = 176, kPlotRight = 311, kPlotTop = 12, kPlotBottom = 147;
constexpr double kPlotScale = 66;
constexpr double kPlotX = 244, kPlotY = 80;

// A plot point's colour and square size by kind; kinds 5..7 draw nothing.
struct PointStyle {
    std::uint8_t colour;
    std::int64_t size;
};
constexpr PointStyle kPointStyles[8] = {{14, 3}, {10, 2}, {9, 2}, {13, 2}, {13, 2}, {0, 0}, {0, 0}, {0, 0}};

constexpr std::size_t kColumnRows = 9;
constexpr std::size_t kTwoColumns = 18;  // places shown
constexpr std::size_t kNavLeftChars = 28;
constexpr std::size_t kNavRightChars = 10;

constexpr std::int32_t column_x(std::size_t i) { return i < kColumnRows ? 10 : 230; }

// The first `n` font bytes of a text (one byte a character).
std::vector<std::uint8_t> first_chars(std::string_view text, std::size_t n) {
    std::vector<std::uint8_t> bytes = font_bytes(text);
    if (bytes.size() > n) bytes.resize(n);
    return bytes;
}

// The first shown row of the systems list: the selected row sits sixth unless the list
// begins or ends nearer.
std::int64_t first_systems_row(std::int64_t selected, std::int64_t count) {
    return std::min(std::max<std::int64_t>(selected - 5, 0), std::max<std::int64_t>(count - 11, 0));
}

}  // namespace

void Screen::draw_map(std::string_view title, std::span<const std::string> rows, std::size_t selected,
                      std::span<const PlotPoint> points, std::string_view help) {
    fill_rect(4, 4, 315, 155, kPanelColour);
    text_screen(10, 8, title, kSelectedColour);

    const auto count = static_cast<std::int64_t>(std::min<std::size_t>(rows.size(), 1u << 30));
    const auto chosen = static_cast<std::int64_t>(std::min<std::size_t>(selected, 1u << 30));
    const std::int64_t first = first_systems_row(chosen, count);
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(kSystemsRows) && first + k < count; ++k) {
        const std::int64_t index = first + k;
        text_bytes_rows(10, static_cast<std::int32_t>(22 + 11 * k),
                        first_chars(rows[static_cast<std::size_t>(index)], kSystemsRowChars),
                        index == chosen ? kSelectedColour : kRowColour, 0, kHeight);
    }

    fill_rect(kPlotLeft, kPlotTop, kPlotRight, kPlotTop, kRowColour);
    fill_rect(kPlotLeft, kPlotBottom, kPlotRight, kPlotBottom, kRowColour);
    fill_rect(kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom, kRowColour);
    fill_rect(kPlotRight, kPlotTop, kPlotRight, kPlotBottom, kRowColour);
    fill_rect(243, 79, 245, 81, kCentreColour);

    for (const PlotPoint& point : points) {
        // Rounded, then held to the unsigned range (a point left of or above the frame
        // lands on its edge).
        const auto px = static_cast<std::int64_t>(
            orv_core::decimal::round_saturating<std::uint32_t>(static_cast<double>(point.x) * kPlotScale + kPlotX));
        const auto py = static_cast<std::int64_t>(
            orv_core::decimal::round_saturating<std::uint32_t>(static_cast<double>(point.y) * kPlotScale + kPlotY));
        PointStyle style = point.kind < std::size(kPointStyles) ? kPointStyles[point.kind] : PointStyle{0, 0};
        if (point.highlighted) style = {kSelectedColour, point.kind == 0 ? 3 : 2};
        fill_rect(std::max<std::int64_t>(px - 1, 0), std::max<std::int64_t>(py - 1, 0), px - 2 + style.size,
                  py - 2 + style.size, style.colour);
    }

    text_screen(10, 146, help.empty() ? kSystemsListHelp : help, kSelectedColour);
    recompose();
}

void Screen::draw_nav_list(std::span<const NavRow> rows, std::string_view help) {
    fill_rect(0, 0, kWidth - 1, kViewHeight - 1, kPanelColour);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NavRow& row = rows[i];
        const std::int32_t x = column_x(i);
        // Rows from 18 on fall over the second column's; the main loop pages its list.
        const auto y = static_cast<std::int32_t>(15 * (i % kColumnRows));
        const std::uint8_t box = row.target ? kTitleColour : row.cursor ? kSelectedColour : kCentreColour;
        fill_rect(x, y + 5, x + 9, y + 14, box);
        const std::string upper = orv_core::text::ascii_upper(row.text);
        text_bytes_rows(x + 15, y + 6, first_chars(upper, i < kColumnRows ? kNavLeftChars : kNavRightChars),
                        row.cursor ? kSelectedColour : kRowColour, 0, kHeight);
    }
    fill_rect(0, 142, kWidth - 1, 142, kRowColour);
    text_screen(5, 146, help, kSelectedColour);
}

void Screen::draw_places(std::span<const std::string> names, std::size_t count) {
    const std::size_t n = std::min({count, kTwoColumns, names.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t x = column_x(i);
        const auto y = static_cast<std::int32_t>(15 * (i % kColumnRows) + 5);
        if (box_bitmap) box_bitmap->blit_rgb(rgb, blit_table(), x, y);
        text_screen(x + 15, y, names[i], kTitleColour);
    }
    recompose();
}

std::optional<std::size_t> Screen::map_row(std::int64_t scroll, std::size_t count, std::int32_t x, std::int32_t y) {
    if (x < 10 || x > 190 || y < 21 || y > 141) return std::nullopt;
    const auto rows = static_cast<std::int64_t>(std::min<std::size_t>(count, 1u << 30));
    const std::int64_t first = std::min(std::max<std::int64_t>(scroll - 5, 0), std::max<std::int64_t>(rows - 11, 0));
    const std::int64_t index = first + (y - 21) / 11;
    if (index >= rows) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::optional<std::size_t> Screen::nav_row(std::int32_t x, std::int32_t y) {
    if (x < 10 || x > 309 || y < 5 || y > 139) return std::nullopt;
    return static_cast<std::size_t>((y - 5) / 15 + (x >= 230 ? 9 : 0));
}

std::optional<std::size_t> Screen::place_row(std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < 18; ++i) {
        const std::int32_t x0 = i < 9 ? 10 : 230;
        const auto r = static_cast<std::int32_t>(i % 9);
        if (x >= x0 && x <= x0 + 10 && y >= 5 + 15 * r && y <= 15 + 15 * r) return i;
    }
    return std::nullopt;
}

}  // namespace orvane::screen
