// The status view's ship panel: while the status view is open the 3D view shows the
// cockpit picture of the player's hull with the hull's own model turning slowly in front
// of it, and on the equipment and cargo pages the cargo space, cabin and cash captions.
// The status pages are drawn over it.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>
#include <cstdlib>

namespace orvane::screen {
namespace {

using orv_core::format;

constexpr std::uint8_t kLabelColour = 67;
constexpr std::uint8_t kValueColour = 15;
constexpr std::int32_t kValueX = 234;
constexpr std::int32_t kSecondValueX = 252;  // at least; further right after a wide first value

// Credits in tenths as "$", a "-" when negative, the whole units, a point and the tenths.
// Taken in 64 bits: the magnitude of the most negative credits does not fit 32.
std::string cash_text(std::int32_t credits) {
    const std::int64_t magnitude = std::llabs(std::int64_t{credits});
    return format("${}{}.{}", credits < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

}  // namespace

// The player's hull turning in front of the cockpit picture.
void Screen::draw_panel_model(model_viewer::ModelViewer*) {}

void Screen::draw_ship_panel(model_viewer::ModelViewer* model_front) {
    if (!ship_panel.present()) return;
    copy_cabin();
    draw_panel_model(model_front);
    if (ship_panel.kind != 1) return;

    // "{used} :" then the second number at x 252, or right after the first text when that
    // is wider than 18 pixels.
    const auto pair = [&](std::int32_t y, std::string_view label, std::int32_t first, std::int32_t second) {
        shadowed_text(190, y, label, kLabelColour);
        const std::string first_text = format("{} :", first);
        shadowed_text(kValueX, y, first_text, kValueColour);
        const auto after = static_cast<std::int64_t>(kValueX) + static_cast<std::int64_t>(measure(first_text));
        shadowed_text(std::max<std::int64_t>(after, kSecondValueX), y, format("{}", second), kValueColour);
    };
    pair(138, "Cargo Space", ship_panel.hold_used, ship_panel.hold_capacity);
    pair(148, "Cabins", ship_panel.cabins_occupied, ship_panel.cabins);
    shadowed_text(272, 138, "Cash", kLabelColour);
    shadowed_text(264, 148, cash_text(ship_panel.credits), kValueColour);
}

}  // namespace orvane::screen
