/*
 * Turns a window size into a zoom and a panel into the canvas's place and uncovered edges, with
 * plain arithmetic and no stored state; canvas_margins builds on canvas_origin, so both agree on
 * where the canvas lies.
 */
#include "orv_launcher/app/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace orv_launcher {

float fit_zoom(float width, float height) {
    // A 1152 x 960 area gives the ratios 0.75 and 0.9375; the smaller keeps both sides in view, so
    // the zoom is 0.75.
    return std::max(std::min(width / kCanvasWidth, height / kCanvasHeight), kMinZoom);
}

std::optional<float> zoom_change(float current, float wanted) {
    if (std::fabs(wanted - current) > kZoomTolerance) return wanted;
    return std::nullopt;
}

ImVec2 canvas_origin(const draw::Rect& panel) {
    const ImVec2 c = panel.center();
    return {c.x - kCanvasWidth / 2, c.y - kCanvasHeight / 2};
}

std::vector<draw::Rect> canvas_margins(const draw::Rect& panel) {
    const ImVec2 o = canvas_origin(panel);
    const draw::Rect canvas{o, {o.x + kCanvasWidth, o.y + kCanvasHeight}};
    std::vector<draw::Rect> out;
    if (canvas.min.x > panel.min.x) out.push_back({panel.min, {canvas.min.x, panel.max.y}});
    if (canvas.max.x < panel.max.x) out.push_back({{canvas.max.x, panel.min.y}, panel.max});
    if (canvas.min.y > panel.min.y) out.push_back({panel.min, {panel.max.x, canvas.min.y}});
    if (canvas.max.y < panel.max.y) out.push_back({{panel.min.x, canvas.max.y}, panel.max});
    return out;
}

}  // namespace orv_launcher
