// The intro frame: the scene of the intro time (a DOS-game model rendered by the model
// front on its background), the game's logo under the view and the DOS game's credit
// lines, expanded into the output frame. The intro loop and the developer intro capture
// draw it.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvane::screen {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::int32_t kLogoCentre = 160;
constexpr std::int32_t kLogoY = 158;

// The random word of the model front's scene settings while the intro draws.
constexpr std::uint32_t kIntroSurfaceSeed = 0x789A3456;
// The camera: 84,000 units in front of the model, looking down the z axis, every axis
// scaled by the orientation's diagonal.
constexpr double kScale = 0.9921875;
constexpr double kDistance = 84'000;
// The intro's models are rendered with a scale key of 0, which stands in for the scale of
// the model's own record.
constexpr std::uint32_t kIntroScaleKey = 0;

std::uint32_t rgb_word(model_viewer::Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

}  // namespace

std::array<std::uint32_t, 256> Screen::blit_table() const {
    std::array<std::uint32_t, 256> table{};
    std::copy(palette.begin(), palette.end(), table.begin());
    return table;
}

// The model front's part of the frame: its scene settings as the flight view sets them
// (the background code, the random word 0x789A3456 as the surface pass's first word and
// the detail value as its second), the model rendered with the intro's input block, light
// and camera, the background from its runtime palette, and the model's shapes drawn into
// the view. Without a model front no model is drawn; without one, or when the runtime
// palette cannot give the code's colour, the background is the low palette's colour 0.
Result<void> Screen::draw_intro_scene(model_viewer::ModelViewer* model_front, const front_end::IntroScene& scene,
                                      std::uint32_t) {
    std::optional<model_viewer::Frame> frame;
    if (model_front != nullptr) {
        model_viewer::ModelViewer& front = *model_front;
        front.always_colour = scene.background;
        front.surface_seed = kIntroSurfaceSeed;
        front.surface_word = static_cast<std::uint32_t>(std::max(surface_word, 0));
        // Past the last scene no model registers its colours: the background is registered
        // and the runtime palette rebuilt here.
        if (!scene.model) front.prepare_palette();
    }

    if (model_front != nullptr && scene.model) {
        model_viewer::ModelViewer& front = *model_front;
        const model_viewer::Mat3d orientation = {{{kScale, 0, 0}, {0, kScale, 0}, {0, 0, kScale}}};
        const model_viewer::Vec3d position = {0, 0, kDistance};
        const model_viewer::Vec3d light = front.lighting.unit_direction();

        // The intro loop starts the intro's animation state from the model front's default
        // one and nothing changes it, so the locals come from the default shades.
        model_viewer::Instance instance;
        instance.globals[0] = scene.animation;
        instance.locals = orv_core::model_animation::top_level_locals(front.default_shades);
        instance.random = orv_core::model::kJitterSeed;

        ORV_TRY(frame, front.render_scene_with_scale_key(*scene.model, kIntroScaleKey, 0, orientation, position,
                                                         light, instance));
        // A part of the model that could not be drawn is told once per screen; the rest is
        // drawn all the same.
        if (frame->error && intro_flag == 0) {
            std::cerr << orv_core::format("Intro model {}: {}\n", *scene.model, *frame->error) << std::flush;
            intro_flag = 1;
        }
    }

    std::uint32_t background = palette[0];
    if (model_front != nullptr)
        if (const auto colour = model_front->palette_rgb(scene.background)) background = rgb_word(*colour);
    std::fill(rgb.begin(), rgb.end(), background);
    if (frame)
        draw_shapes_in(*model_front, frame->shapes, std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
    return {};
}

Result<void> Screen::draw_intro(model_viewer::ModelViewer* model_front, std::uint32_t t, bool extra_line) {
    const front_end::IntroScene scene = front_end::intro_scene(t);
    ORV_TRY_VOID(draw_intro_scene(model_front, scene, t));

    if (scene.logo) {
        if (!intro_logo) return Error{"Cache lacks base:bitmap/primary/066 (R962's bitmap 0x42)."};
        // Half the width toward zero; the picture's own offsets apply on top.
        const auto x = kLogoCentre - static_cast<std::int32_t>(intro_logo->width() / 2);
        intro_logo->blit_rgb(rgb, blit_table(), x, kLogoY);
    }

    std::vector<front_end::IntroLine> lines = front_end::IntroTimeline::at(t);
    if (scene.credits && extra_line && t >= front_end::kExtraLineFrom) lines.push_back(front_end::kExtraLine);
    if (!lines.empty() && !intro_text) return Error{"Cache lacks the intro credits/widths (cache v27)."};
    for (const front_end::IntroLine& line : lines) ORV_TRY_VOID(intro_text->draw(line, font, palette, rgb));

    recompose();
    return {};
}

}  // namespace orvane::screen
