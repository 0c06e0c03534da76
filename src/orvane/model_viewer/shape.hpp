// The 2D shapes that the model front makes of model programs and planet surfaces: flat
// and shaded polygons, faces, outlines, lines, curves, pixels, textured faces, screen
// texts and runs of pixels, each in RGB colours. Frames keep them beside their depth keys
// and the screen paints them far first (`screen::Screen::draw_shapes_in`).
#pragma once

#include "orvane/palette/runtime_palette.hpp"

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace orvane::model_viewer {

using Rgb = palette::Rgb;

// A screen point: x to the right, y down from the frame's top-left corner.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Point16 {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const Point16&) const = default;
};

// Texture coordinates in texels.
struct Uv {
    std::int16_t u = 0;
    std::int16_t v = 0;
    bool operator==(const Uv&) const = default;
};

// A horizontal run of `length` pixels from (x, y).
struct Run {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = 0;
    bool operator==(const Run&) const = default;
};

// A face that carries a texture: texel value k is drawn in colours[k], black past the end.
// Bits 0-11 of the code select the texture of the viewer's texture set, bits 12-14 the
// corner order of a quad's default coordinates.
struct Textured {
    std::vector<Point> points;
    std::vector<Rgb> colours;
    std::uint32_t code = 0;
    bool operator==(const Textured&) const = default;
};

struct Shape {
    struct Polygon {
        std::vector<Point> points;
        Rgb colour;
        bool operator==(const Polygon&) const = default;
    };
    struct Shaded {  // a Gouraud triangle: one colour per point
        std::vector<Point> points;
        std::vector<Rgb> colours;
        bool operator==(const Shaded&) const = default;
    };
    struct Face {
        std::vector<Point> points;
        Rgb colour;
        bool operator==(const Face&) const = default;
    };
    struct Outline {
        std::vector<std::array<Point16, 2>> segments;  // (from, to)
        Rgb colour;
        bool operator==(const Outline&) const = default;
    };
    struct Line {
        Point from;
        Point to;
        Rgb colour;
        bool operator==(const Line&) const = default;
    };
    struct Curve {
        std::array<Point16, 4> controls{};  // start, two control points, end
        Rgb colour;
        bool operator==(const Curve&) const = default;
    };
    struct Pixel {
        Point at;
        Rgb colour;
        bool operator==(const Pixel&) const = default;
    };
    struct TexturedFace {
        Textured face;
        bool operator==(const TexturedFace&) const = default;
    };
    struct MappedFace {
        Textured face;
        std::vector<Uv> uv;  // one per point
        bool operator==(const MappedFace&) const = default;
    };
    struct ThrusterFlame {  // four points, a six-colour ramp as palette
        Textured face;
        bool operator==(const ThrusterFlame&) const = default;
    };
    struct Text {  // in the screen font's bytes, drawn in low-palette colour 15
        std::vector<std::uint8_t> text;
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Text&) const = default;
    };
    struct Runs {
        std::vector<Run> runs;
        Rgb colour;
        bool operator==(const Runs&) const = default;
    };

    std::variant<Polygon, Shaded, Face, Outline, Line, Curve, Pixel, TexturedFace, MappedFace, ThrusterFlame, Text,
                 Runs>
        value;

    bool operator==(const Shape&) const = default;

    // The points the model viewer frames a model by: every point of the polygons, faces and
    // textured faces, both ends of each outline segment and of a line, the four controls of
    // a curve, a pixel's point and the start of each run; flames and texts have none.
    std::vector<Point> points() const;
};

}  // namespace orvane::model_viewer
