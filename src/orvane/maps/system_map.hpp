// The orbit map of one star system: a perspective view of its bodies as coloured dots (or,
// far off, as the distant-object sprites), their orbits, name labels and a short block on
// the selected body. The view is centred on one focused body and can be zoomed, turned and
// moved in time. The main loop owns the map, feeds it input and asks for one `Frame` per
// frame, which `scene` turns into the screen's system map scene.
#pragma once

#include "orv_core/render/model_animation.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/body.hpp"
#include "orvane/screen/map_scenes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane::system_map {

// The model front's descriptor of a model index; none when the model (or the front) is missing.
using DescriptorLookup = std::function<std::optional<model_viewer::ObjectDescriptor>(std::uint32_t)>;

// Where the map was left: the focused body's object number (111 without focus) and the scale.
struct View {
    std::uint64_t object = 111;
    std::int16_t mantissa = 32767;
    std::int16_t exponent = 42;
    friend bool operator==(const View&, const View&) = default;
};

struct Plain {
    friend bool operator==(const Plain&, const Plain&) = default;
};
// A distant-object sprite as the object set-up gives it.
struct Sprite {
    std::uint32_t model = 0;
    std::int32_t position = 0;  // x in the low 16 bits, y in the high 16 bits
    std::int32_t size = 0;
    std::int32_t depth = 0;
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

struct Dot {
    std::size_t index = 0;
    double depth = 0;  // camera-space depth, 0 when the centre does not project; the sort key
    std::variant<Plain, Sprite> look = Plain{};
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t radius = 0;
    bool selected = false;
    navigation::Kind kind = navigation::Kind::Planet;
    std::uint8_t colour = 0;
};

struct Label {
    std::string text;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool selected = false;
};

struct Frame {
    std::vector<std::vector<screen::Point>> orbits;  // each at least two points
    std::vector<Dot> dots;                           // farthest first
    std::vector<Label> labels;
    std::string time_text;
    std::vector<std::string> info_lines;
};

// A projected point: screen x, y and camera depth.
struct Projected {
    double x = 0;
    double y = 0;
    double depth = 0;
};

// The projection of one view (its rows and camera offset worked out once).
struct Projector {
    std::array<std::array<double, 3>, 3> rows{};
    double back = 0;  // -s / 65,536: the camera offset per unit of 32,768 x the view axis
    std::optional<Projected> operator()(const std::array<double, 3>& v) const;
};

// Whether a logical screen point lies on the time slider.
bool on_slider(std::int32_t x, std::int32_t y);

// The screen's scene of a frame, with the date text as the caption.
screen::SystemMapScene scene(const Frame& frame, std::string date_text);

struct SystemMap {
    std::optional<std::size_t> selected;
    std::vector<navigation::Body> bodies;
    std::string system_name;
    double base_time = 0;
    double time_point = 0;
    double angles[2] = {256, 256};  // in 1/1024 turn
    std::size_t focus = 0;          // past the end: no focus
    std::int16_t mantissa = 32767;  // the scale is mantissa x 2^(exponent - 15) units
    std::int16_t exponent = 42;
    std::int16_t smallest_exponent = 0;
    bool live = false;
    bool autopilot_pick = false;

    static SystemMap open(std::vector<navigation::Body> bodies, std::string system_name, bool live, const View& view,
                          double time);

    View view() const;
    void focus_on(std::size_t index);
    void reset_focus();
    void fit();
    void zoom(double factor);
    void zoom_out();
    std::optional<std::size_t> pick(std::int32_t x, std::int32_t y) const;
    void set_time(std::vector<navigation::Body> new_bodies, double time);
    Frame frame_with(const std::string& time_text, std::optional<std::string> range_text,
                     const DescriptorLookup& lookup) const;

    orv_core::model_animation::SetupCamera object_camera() const;
    std::optional<Projected> project_vector(const std::array<double, 3>& v) const;
    Projector projector() const;
    std::optional<Dot> dot(std::size_t index, const orv_core::model_animation::SetupCamera& camera,
                           const DescriptorLookup& lookup) const;

private:
    std::optional<Dot> dot_with(std::size_t index, const orv_core::model_animation::SetupCamera& camera,
                                const Projector& project, const DescriptorLookup& lookup) const;
    bool has_focus() const { return focus < bodies.size(); }
    void set_scale(double v);
};

}  // namespace orvane::system_map
