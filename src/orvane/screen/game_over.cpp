// The game-over scene: the commander's tombstone model turning slowly about its vertical
// axis and receding into the dark as the game-over counter grows, over the whole screen.
#include "orvane/screen/screen.hpp"

#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

// The camera never comes nearer than this.
constexpr std::int64_t kNearest = 35'000;
// The light falls from the upper front at 45 degrees.
constexpr model_viewer::Vec3d kLight = {23'170.0, 0.0, 23'170.0};
constexpr std::uint64_t kSceneRandom = 0x456789AB12345678;
// The scale key 0 stands in for the scale of the model's own record.
constexpr std::uint32_t kScaleKey = 0;

}  // namespace

Screen::GameOverCamera Screen::game_over_camera(std::int64_t counter) {
    return {.distance = static_cast<double>(counter > kNearest ? counter : kNearest),
            .angle = static_cast<std::uint16_t>(static_cast<std::uint64_t>(counter) / 2)};
}

orv_core::Result<void> Screen::draw_game_over(model_viewer::ModelViewer& model_front, std::uint32_t model,
                                              std::int64_t counter) {
    std::fill(rgb.begin(), rgb.end(), 0u);
    const auto full_height = orv_core::model_execute::ViewHeightGuard::full_screen();

    const GameOverCamera camera = game_over_camera(counter);
    const orv_core::model_math::Rows rows = orv_core::model_animation::build_yzt(model_front.sine, 0, camera.angle);
    model_viewer::Mat3d axes{};
    for (std::size_t i = 0; i < 9; ++i) axes[i / 3][i % 3] = std::ldexp(static_cast<double>(rows[i]), -31);

    // Parameter words, locals and the surface state all zero.
    model_viewer::Instance instance;
    instance.random = kSceneRandom;
    ORV_TRY(const model_viewer::Frame frame,
            model_front.render_scene_with_scale_key(model, kScaleKey, 0, axes, {0.0, 0.0, camera.distance}, kLight,
                                                    instance));
    draw_shapes_in(model_front, frame.shapes, kHeight);
    recompose();
    return {};
}

}  // namespace orvane::screen
