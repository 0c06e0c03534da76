// Rectangles in the toolkit's points, y growing downwards, and the canvas rectangles of the
// page layout: (x0, y0, x1, y1) measured from the canvas's top-left corner.
#pragma once

#include <imgui.h>

namespace orv_launcher::draw {

struct Rect {
    ImVec2 min{0, 0};
    ImVec2 max{0, 0};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    ImVec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    bool contains(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    // Every side moved inwards by `d` (outwards when negative).
    Rect shrunk(float dx, float dy) const { return {{min.x + dx, min.y + dy}, {max.x - dx, max.y - dy}}; }

    // The canvas rectangle (x0, y0)-(x1, y1) of a canvas whose top-left corner is `origin`.
    static Rect on_canvas(ImVec2 origin, float x0, float y0, float x1, float y1) {
        return {{origin.x + x0, origin.y + y0}, {origin.x + x1, origin.y + y1}};
    }
};

}  // namespace orv_launcher::draw
