// The canvas: every page is laid out on a surface of 1536 x 1024 points (the size of the
// background picture), centred in the window and scaled to it by the zoom factor.
#pragma once

#include "orv_launcher/draw/rect.hpp"

#include <optional>
#include <vector>

#include <imgui.h>

namespace orv_launcher {

inline constexpr float kCanvasWidth = 1536;
inline constexpr float kCanvasHeight = 1024;
inline constexpr float kMinZoom = 0.3f;
// A wanted zoom this close to the current one is not applied (no endless relayout).
inline constexpr float kZoomTolerance = 0.001f;

// The zoom at which the canvas fits a content area of this size (at zoom 1): the smaller
// of the two ratios, at least 0.3.
float fit_zoom(float width, float height);
// The zoom to apply, when it differs from the current one by more than the tolerance.
std::optional<float> zoom_change(float current, float wanted);
// The canvas's top-left corner: the panel's centre minus half the canvas.
ImVec2 canvas_origin(const draw::Rect& panel);
// The parts of the panel that the canvas does not cover: none, the bands left and right,
// or above and below.
std::vector<draw::Rect> canvas_margins(const draw::Rect& panel);

}  // namespace orv_launcher
