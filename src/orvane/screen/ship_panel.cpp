// The status view's ship panel: while the status view is open the 3D view shows the
// cockpit picture of the player's hull with the hull's own model turning slowly in front
// of it, and on the equipment and cargo pages the cargo space, cabin and cash captions.
// The status pages are drawn over it.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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

// The player's hull turning in front of the cockpit picture, placed by its statistics'
// viewing distance r: right of and above the view's centre, 1,000 r ahead. Without a model
// front, without statistics for the hull or when the render fails, the picture stays bare.
void Screen::draw_panel_model(model_viewer::ModelViewer* model_front) {
    if (!model_front) return;
    const ShipPanel& p = ship_panel;
    if (p.ship >= model_front->ship_stats.size() || !model_front->ship_stats[p.ship]) return;
    const double r = static_cast<std::int16_t>(model_front->ship_stats[p.ship]->view_distance);
    const model_viewer::Vec3d position = {std::floor(r * 90'000 / 256), std::floor(r * 11'000 / 256), r * 1'000};

    // Turned by the open time in game-clock units: once in about 10.5 s about one axis and
    // once in about 21 s about the other.
    const double t = p.turn / 65'536.0 * 994 * 50;
    const auto angle = [](double v) { return static_cast<std::uint16_t>(orv_core::decimal::to_u64_saturating(v)); };
    const orv_core::model_math::Rows rows = orv_core::model_animation::build_yzt(model_front->sine, angle(t * 0.125),
                                                                                 angle(t * 0.0625));
    model_viewer::Mat3d orientation{};
    for (std::size_t i = 0; i < 9; ++i) orientation[i / 3][i % 3] = std::ldexp(static_cast<double>(rows[i]), -31);

    const model_viewer::Vec3d light = model_front->lighting.unit_direction();

    model_viewer::Instance instance;
    instance.globals[0] = static_cast<std::uint16_t>(p.animation >> 10);
    instance.globals[1] = p.gear;
    instance.locals = orv_core::model_animation::top_level_locals(model_front->default_shades);
    instance.random = orv_core::model::kJitterSeed;

    const auto frame =
        model_front->render_scene_with_scale_key(p.ship, std::nullopt, 0, orientation, position, light, instance);
    if (frame)
        draw_shapes_in(*model_front, frame->shapes, std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
}

void Screen::draw_ship_panel(model_viewer::ModelViewer* model_front) {
    if (!ship_panel.present()) return;
    copy_cabin();
    draw_panel_model(model_front);
    if (ship_panel.kind != 1) return;

    // Two lines: the label, "{used} :", the second number and "Cash" or the cash, each at
    // its column (the second number at x 252, the cash at 264) unless a wide text before
    // it pushes it right (Screen::fit_line); the lines end above the frame of the cockpit
    // picture, from y 135 and 144 (the DOS game draws them from y 138 and 148, the second
    // number right after a first wider than 18 pixels).
    struct Piece {
        std::int64_t x;
        std::string text;
        std::uint8_t colour;
    };
    const auto line = [&](std::int64_t y, const std::array<Piece, 4>& pieces) {
        std::vector<std::pair<std::int64_t, std::int64_t>> extents;
        for (const Piece& p : pieces) extents.emplace_back(p.x, static_cast<std::int64_t>(measure(p.text)));
        const std::vector<std::int64_t> starts = fit_line(extents, kPanelX, kPageRight + 1);
        for (std::size_t k = 0; k < pieces.size(); ++k) shadowed_text(starts[k], y, pieces[k].text, pieces[k].colour);
    };
    line(kPageLastLine - 9, {{{kPanelX, "Cargo Space", kLabelColour},
                              {kValueX, format("{} :", ship_panel.hold_used), kValueColour},
                              {kSecondValueX, format("{}", ship_panel.hold_capacity), kValueColour},
                              {272, "Cash", kLabelColour}}});
    line(kPageLastLine, {{{kPanelX, "Cabins", kLabelColour},
                          {kValueX, format("{} :", ship_panel.cabins_occupied), kValueColour},
                          {kSecondValueX, format("{}", ship_panel.cabins), kValueColour},
                          {264, cash_text(ship_panel.credits), kValueColour}}});
}

}  // namespace orvane::screen
