// The launcher's fourteen line icons, drawn from vector shapes on a 24 x 24 grid and scaled
// to the rectangle they are drawn in. The shapes are data (`icon_shapes`); `icon_layout`
// places them in a rectangle, and `icon` paints the placed shapes.
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/rect.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

namespace orv_launcher::draw {

enum class Icon : std::uint8_t {
    Play, Gear, Info, Folder, Check, Ring, Cross, Alert, Cube, Disc, Floppy, Download, Film, Code,
};
inline constexpr std::size_t kIconCount = 14;

enum class ShapeKind : std::uint8_t {
    Fill,       // a closed convex path, filled, no outline
    Outline,    // a closed path, stroked
    Polyline,   // an open path, stroked (a line is a polyline of two points)
    Circle,     // a circle's outline
    Disc,       // a filled circle
    Arc,        // an open arc of `arc_points` points from angle `from` to `to` (radians; 0
                // points right, negative angles point up), stroked
};

// A point of the 24 x 24 grid.
struct GridPoint {
    float x = 0, y = 0;
};

// One shape in grid units. `colour` none: the colour the icon is drawn in.
struct IconShape {
    ShapeKind kind;
    std::span<const GridPoint> points;
    GridPoint centre;
    float radius = 0;
    float width = 0;  // stroke width; unused by Fill and Disc
    std::optional<Color> colour;
    float from = 0, to = 0;
    std::uint32_t arc_points = 0;
};

// The shapes of an icon in drawing order.
std::span<const IconShape> icon_shapes(Icon icon);

// A shape placed in the window: points (Fill, Outline, Polyline, Arc), or centre and
// radius (Circle, Disc), in points; the stroke width scaled; the colour settled.
struct PlacedShape {
    ShapeKind kind;
    std::vector<ImVec2> points;
    ImVec2 centre{0, 0};
    float radius = 0;
    float width = 0;
    Color colour;
};

// The icon's shapes placed in the rectangle: the grid scaled by s = the smaller side / 24
// and centred. Strokes whose scaled width is not positive are left out (transparent), and
// a rectangle without area gives nothing.
std::vector<PlacedShape> icon_layout(Icon icon, const Rect& rect, Color colour);

void icon(ImDrawList& painter, Icon icon, const Rect& rect, Color colour);

}  // namespace orv_launcher::draw
