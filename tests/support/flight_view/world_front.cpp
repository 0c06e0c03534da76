/*
 * Builds a model viewer from flat one-colour triangles, so that a test can tell from a shape's
 * colour which model or which global value produced it. global_probe writes the colours into a
 * model's program, world_front turns the model into part of a viewer, and probe_values maps the
 * colours of the resulting shapes back to numbers. The encoding and decoding sides share
 * kProbeColours, whose order is the code.
 */
#include "support/flight_view/world_front.hpp"

#include "support/render/model_program.hpp"

#include <algorithm>

namespace orv_test::flight_view {

namespace fx = orv_test::model_viewer;
using orvane::model_viewer::Shape;

namespace {

// Eight 12-bit colours that take neither the tint nor the lit base (bit 13).
constexpr std::array<std::uint16_t, 8> kProbeColours = {0x2F00, 0x20F0, 0x200F, 0x2FF0,
                                                        0x20FF, 0x2F0F, 0x2FFF, 0x2888};

}  // namespace

orvane::model_viewer::ModelViewer world_front(const std::vector<fx::TestModel>& extra) {
    std::vector<fx::TestModel> models = {
        fx::triangle_model(kHull, 0x20F0, {{{60, 0}, {0, 60}, {-60, 0}}}),
        fx::triangle_model(74, 0x2F00, {{{80, 0}, {0, 80}, {-80, 0}}}),
        fx::triangle_model(156, 0x200F, {{{10, 0}, {0, 10}, {-10, 0}}}),
        fx::triangle_model(157, 0x2FF0, {{{120, 0}, {0, 120}, {-120, 0}}}),  // wider than the hull
        [] {
            auto stars = fx::triangle_model(315, 0x20FF, {{{100, 0}, {0, 100}, {-100, 0}}});
            stars.scale = 5;  // wide enough to show round the bodies at the view's centre
            return stars;
        }(),
    };
    for (const fx::TestModel& m : extra) {
        // Erasing before appending keeps one model per index: an extra hull removes the stock one
        // and goes to the end of the list, and of two extras with the same index the later one
        // stays.
        std::erase_if(models, [&](const fx::TestModel& old) { return old.index == m.index; });
        models.push_back(m);
    }
    return fx::viewer_of(fx::front_assets(models));
}

std::optional<orvane::model_viewer::Rgb> shape_colour(const Shape& shape) {
    return std::visit(
        [](const auto& s) -> std::optional<orvane::model_viewer::Rgb> {
            // Shape alternatives without a colour member, or with one that is not a single Rgb,
            // are sorted out at compile time and fall through to the empty result.
            if constexpr (requires { s.colour; }) {
                if constexpr (std::is_same_v<std::decay_t<decltype(s.colour)>, orvane::model_viewer::Rgb>)
                    return s.colour;
            }
            return std::nullopt;
        },
        shape.value);
}

fx::TestModel global_probe(std::uint32_t index, const std::vector<unsigned>& globals,
                           std::array<std::array<int, 2>, 3> points) {
    // Only the points and the other defaults of this model are kept; its colour 0 goes away when
    // the program is replaced below.
    fx::TestModel m = fx::triangle_model(index, 0, points);
    render::ModelAsm program;
    for (const unsigned g : globals) {
        // The colour command's selector reads the global; the triangle takes the tint only.
        render::program::colour(program, {kProbeColours.begin(), kProbeColours.end()}, false, 0,
                                static_cast<std::uint8_t>(0x80 | g));
        render::program::triangle(program, 0x3000, 0, 2, 4, 0);
    }
    program.end();
    m.program = program.bytes();
    return m;
}

std::vector<std::optional<unsigned>> probe_values(const orvane::model_viewer::ModelViewer& viewer,
                                                  const std::vector<Shape>& shapes) {
    std::vector<std::optional<unsigned>> out;
    for (const Shape& shape : shapes) {
        std::optional<unsigned> value;
        const auto colour = shape_colour(shape);
        // The position in the table is the value, so a shape in the colour 0x00F gives 2. The mask
        // drops bit 13 and leaves the 12 colour bits for the lookup; a shape without a single
        // colour skips the loop and stays empty.
        for (unsigned i = 0; colour && i < kProbeColours.size(); ++i)
            if (*colour == viewer.textures.rgb(kProbeColours[i] & 0xFFF)) value = i;
        out.push_back(value);
    }
    return out;
}

}  // namespace orv_test::flight_view
