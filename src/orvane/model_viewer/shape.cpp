/*
 * Flattens a shape of whichever kind into one list of points, through a visitor that appends to
 * the caller's vector in stored order and removes no duplicates.
 */
#include "orvane/model_viewer/shape.hpp"

namespace orvane::model_viewer {
namespace {

// Widening keeps the sign, so (-5, 300) stays (-5, 300).
Point wide(Point16 p) { return {p.x, p.y}; }

// std::visit needs a call for every alternative of the variant, so a new kind of shape must get an
// overload here, even an empty one.
struct PointsOf {
    std::vector<Point>& out;

    void operator()(const Shape::Polygon& s) { out.insert(out.end(), s.points.begin(), s.points.end()); }
    void operator()(const Shape::Shaded& s) { out.insert(out.end(), s.points.begin(), s.points.end()); }
    void operator()(const Shape::Face& s) { out.insert(out.end(), s.points.begin(), s.points.end()); }
    void operator()(const Shape::Outline& s) {
        // Joined segments repeat their shared ends: a closed triangle gives six points.
        for (const auto& segment : s.segments) {
            out.push_back(wide(segment[0]));
            out.push_back(wide(segment[1]));
        }
    }
    void operator()(const Shape::Line& s) {
        out.push_back(s.from);
        out.push_back(s.to);
    }
    void operator()(const Shape::Curve& s) {
        for (Point16 p : s.controls) out.push_back(wide(p));
    }
    void operator()(const Shape::Pixel& s) { out.push_back(s.at); }
    void operator()(const Shape::TexturedFace& s) { out.insert(out.end(), s.face.points.begin(), s.face.points.end()); }
    void operator()(const Shape::MappedFace& s) { out.insert(out.end(), s.face.points.begin(), s.face.points.end()); }
    void operator()(const Shape::ThrusterFlame&) {}
    void operator()(const Shape::Text&) {}
    void operator()(const Shape::Runs& s) {
        // The length is dropped: ten pixels from (3, 7) give just (3, 7).
        for (const Run& r : s.runs) out.push_back({r.x, r.y});
    }
};

}  // namespace

std::vector<Point> Shape::points() const {
    std::vector<Point> out;
    std::visit(PointsOf{out}, value);
    return out;
}

}  // namespace orvane::model_viewer
