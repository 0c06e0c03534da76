// The in-system transit scene: in place of the flight view, the DOS game's transit model
// (model 165) animated by the transit's frame number, in front of a flat background in
// the runtime palette's colour 4.
#include "orvane/screen/screen.hpp"

#include "orv_core/render/model.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

constexpr std::uint32_t kTransitModel = 165;
constexpr std::uint16_t kBackground = 4;  // a 12-bit colour: the darkest blue
constexpr double kScale = 0.9921875;      // the orientation's diagonal
constexpr double kDistance = 84'000;

}  // namespace

void Screen::draw_transit(model_viewer::ModelViewer& model_front, std::uint16_t frame) {
    model_front.always_colour = kBackground;
    const auto background = model_front.palette_rgb(kBackground);
    const std::uint32_t word =
        background ? std::uint32_t{background->red} << 16 | std::uint32_t{background->green} << 8 | background->blue : 0;
    std::fill_n(rgb.begin(), kViewWords, word);

    const model_viewer::Mat3d orientation = {{{kScale, 0, 0}, {0, kScale, 0}, {0, 0, kScale}}};
    const model_viewer::Vec3d position = {0, 0, kDistance};
    const model_viewer::Vec3d light = model_front.lighting.unit_direction();

    // The frame number reaches the model only as its time word.
    model_viewer::Instance instance;
    instance.globals[0] = frame;
    instance.locals = orv_core::model_animation::top_level_locals(model_front.lighting.shades);
    instance.random = orv_core::model::kJitterSeed;

    const auto rendered =
        model_front.render_scene_with_scale_key(kTransitModel, std::nullopt, 0, orientation, position, light, instance);
    if (rendered) draw_frame(model_front, *rendered);
}

}  // namespace orvane::screen
