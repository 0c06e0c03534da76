// The planet page scene: while the player reads the pages of a planet or system, a whole
// frame over the cockpit picture with the rendered body and its name, or an information
// page in its place, and in both cases a caption and a word-wrapped description on the
// console beside the message area.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/lines.hpp"
#include "orv_core/render/model_execute.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kNameColour = 15;
constexpr std::uint8_t kCaptionColour = 17;
constexpr std::uint8_t kDescriptionColour = 15;
constexpr std::int32_t kDescriptionX = 195;
constexpr std::int64_t kDescriptionTop = 173;
constexpr std::int64_t kLineStep = 8;
constexpr std::uint64_t kDescriptionWrap = 120;

}  // namespace

void Screen::draw_planet_scene(const MapScene& scene, model_viewer::ModelViewer& model_front) {
    copy_cabin();
    if (scene.page) {
        draw_map_page(*scene.page);
    } else {
        draw_planet_body(scene, model_front);
        // The name's line ends above the frame of the cockpit picture (the DOS game's y 147
        // runs onto it), the subtitle's a line higher.
        shadowed_text(6, kPageLastLine, scene.name, kNameColour);
        if (scene.subtitle) shadowed_text(6, kPageLastLine - 10, *scene.subtitle, kNameColour);
    }
    text_clipped(195, 164, scene.caption, kCaptionColour);

    // Paragraphs at each carriage return, wrapped at 120 pixels; every line, an empty
    // paragraph's too, moves 8 rows down, and lines below the frame are clipped away.
    std::int64_t y = kDescriptionTop;
    for (std::string_view paragraph : orv_core::lines::fields(scene.description, '\r'))
        for (const std::string& line : wrap_words(paragraph, kDescriptionWrap)) {
            text_clipped(kDescriptionX, clamp_i32(y), line, kDescriptionColour);
            y += kLineStep;
        }
    recompose();
}

// The body's shapes (the galaxy map's stars and lines too) over the cockpit picture, clipped
// to the whole 3D view as the flight view's are. The picture is the view's background, the
// same 320x158, not a frame around it: what it shows at its edge lies inside the view, and
// the map's lines cross it as the system map's orbits do.
void Screen::draw_planet_body(const MapScene& scene, model_viewer::ModelViewer& model_front) {
    draw_shapes_in(model_front, scene.shapes, std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
}

}  // namespace orvane::screen
