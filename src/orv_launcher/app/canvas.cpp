#include "orv_launcher/app/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace orv_launcher {

float fit_zoom(float width, float height) {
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

}  // namespace orv_launcher
