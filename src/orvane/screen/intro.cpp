// The intro frame: the scene of the intro time (a DOS-game model on its background), the
// game's logo under the view and the DOS game's credit lines, expanded into the output
// frame. The intro loop and the developer intro capture draw it.
#include "orvane/screen/screen.hpp"

#include <algorithm>

namespace orvane::screen {

using orv_core::Error;
using orv_core::Result;

namespace {

constexpr std::int32_t kLogoCentre = 160;
constexpr std::int32_t kLogoY = 158;

}  // namespace

std::array<std::uint32_t, 256> Screen::blit_table() const {
    std::array<std::uint32_t, 256> table{};
    std::copy(palette.begin(), palette.end(), table.begin());
    return table;
}

// The model front's part of the frame: its scene settings (the background code, the
// random word 0x789A3456 and the detail value), the model rendered with the intro's input
// block, light and camera, the background from its runtime palette, and the model's shapes
// drawn into the view. That comes with the model front; until then, and always without
// one, the background is the low palette's colour 0 and no model is drawn.
Result<void> Screen::draw_intro_scene(model_viewer::ModelViewer*, const front_end::IntroScene&, std::uint32_t) {
    std::fill(rgb.begin(), rgb.end(), palette[0]);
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
