// The scene records of the maps and planet pages, laid out by the map and page builders in
// frame pixels and drawn by the screen as whole-frame scenes: the planet page scene
// (`MapScene`), the route map (`EnhancedGalaxy`) and the system map (`SystemMapScene`).
// The screen only draws them; every position, text and colour is the builder's choice.
// Colours are low-palette indices (below 128).
#pragma once

#include "orvane/map_pages/page.hpp"
#include "orvane/model_viewer/shape.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::screen {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// A text with its own colour.
struct ColouredText {
    std::string text;
    std::uint8_t colour = 15;
};

// ---- The planet page scene ----

struct MapScene {
    std::vector<model_viewer::Shape> shapes{};  // the rendered body, in drawing order
    std::string name{};                       // bottom left of the 3D view
    std::string caption{};                    // on the console at (195, 164)
    std::string description{};                // a carriage return separates paragraphs
    std::optional<std::string> subtitle{};    // a line above the name
    std::optional<map_pages::Page> page{};    // an information page shown instead of the body
};

// ---- The route map ----

struct MapStar {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t radius = 0;
    std::uint8_t colour = 15;
};

struct StarLabel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string text;
};

struct GridLine {
    std::int32_t position = 0;
    std::uint8_t vertical = 0;  // 1: a column, 0: a row
    std::uint8_t major = 0;
};

struct Waypoint {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t shown = 0;  // set while the place lies inside the view
};

struct MapSelection {
    std::uint8_t selected = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t radius = 0;
};

// Where the player's system lies; with `shown` clear, (x, y) is the point on the view's
// edge box in its direction.
struct HomePointer {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t distance = 0;  // hundredths of a light year
    std::uint8_t shown = 0;
};

struct RangeCircle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t radius = 0;
};

struct SolMark {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t distance = 0;  // hundredths of a light year
};

struct EnhancedGalaxy {
    std::vector<MapStar> stars;             // in drawing order
    std::vector<StarLabel> star_labels;
    std::vector<Point> route_points;        // the stops of the plotted route, in order
    std::vector<std::uint8_t> route_flags;  // segment k runs from point k to k + 1; a missing flag counts as set
    // The route's stops without a market where the fuel left will not cover the next leg;
    // the map's drawer shows none of them.
    std::vector<Point> refuel_points;
    std::vector<Point> mission_marks;
    std::string course_line;                // bottom left
    std::vector<GridLine> grid_lines;
    std::string caption;                    // on the console at (195, 164)
    std::vector<ColouredText> panel;        // the information panel's records
    std::vector<ColouredText> key_items;    // the colour key along the top
    std::vector<std::string> hints;         // control hints under the key
    std::vector<Waypoint> waypoints;
    std::optional<ColouredText> danger_line;  // a second bottom-left line
    std::optional<map_pages::Page> page;      // an information page shown instead of the map
    MapSelection selection;
    HomePointer home;
    RangeCircle range_circle;  // the home marker stands at its centre
    SolMark sol;
};

// ---- The system map ----

struct SystemMapBody {
    std::uint8_t dot = 0;  // bit 0: draw as the DOS engine's distant-object dot when possible
    std::uint32_t object_dot = 0;  // index into the object-dot tables
    std::int32_t dot_a = 0;        // the three dot parameters
    std::int32_t dot_b = 0;
    std::int32_t dot_c = 0;
    std::int32_t x = 0;  // centre
    std::int32_t y = 0;
    std::int32_t radius = 0;
    std::uint8_t selected = 0;  // 1: boxed
    std::uint8_t colour = 15;
};

struct SystemMapLabel {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t choice = 0;  // colour 15 + 3 x choice
};

struct SystemMapScene {
    std::vector<std::vector<Point>> orbits;  // polylines
    std::vector<SystemMapBody> bodies;       // in drawing order
    std::vector<SystemMapLabel> labels;
    std::vector<std::string> info_lines;     // bottom left, the last one lowest
    std::string title;                       // at (10, 148)
    std::string caption;                     // on the console at (195, 164)
};

}  // namespace orvane::screen
