// The ship information page: the viewed hull's model turning slowly on the left of the
// view, and the page's coded texts (ship_view::page) drawn with the DOS game's text
// controls, every run shadowed.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kBlockColour = 125;
// The colours that byte 1 and a selector 0..8 choose; a larger selector keeps the colour.
constexpr std::array<std::uint8_t, 9> kSelectedColours = {15, 16, 16, 95, 17, 15, 18, 15, 67};
constexpr std::uint8_t kMarkColour = 15;

}  // namespace

void Screen::draw_ship_view(const ShipViewFrame& frame, model_viewer::ModelViewer* model_front) {
    if (model_front) {
        // Left of and above the view's centre, 1,000 distance units ahead; turned by the
        // open time in game-clock units, about one axis at half the rate of the other.
        const double r = frame.distance;
        const model_viewer::Vec3d position = {r * -93'000 / 256, r * 1'000 / -256, r * 1'000};
        const double t = frame.elapsed / 65'536.0 * 994 * 50;
        const auto angle = [](double v) {
            return static_cast<std::uint16_t>(orv_core::decimal::to_u64_saturating(v));
        };
        const orv_core::model_math::Rows rows =
            orv_core::model_animation::build_yzt(model_front->sine, angle(t / 8), angle(t / 16));
        model_viewer::Mat3d orientation{};
        for (std::size_t i = 0; i < 9; ++i) orientation[i / 3][i % 3] = std::ldexp(static_cast<double>(rows[i]), -31);

        model_viewer::Instance instance;
        instance.globals[0] = static_cast<std::uint16_t>(frame.clock >> 10);
        instance.locals = orv_core::model_animation::top_level_locals(model_front->default_shades);
        instance.random = orv_core::model::kJitterSeed;
        const auto rendered = model_front->render_scene_with_scale_key(frame.model, std::nullopt, 0, orientation,
                                                                       position, model_front->lighting.unit_direction(),
                                                                       instance);
        if (rendered)
            draw_shapes_in(*model_front, rendered->shapes,
                           std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
    }

    for (std::int32_t y = 131; y <= 134; ++y) rgb[static_cast<std::size_t>(y * kWidth + 4)] = palette[kMarkColour];

    for (const ship_view::TextBlock& block : frame.blocks) {
        const auto& bytes = block.bytes;
        std::int64_t pen_x = block.x, pen_y = block.y;
        std::uint8_t colour = kBlockColour;
        std::vector<std::uint8_t> run;
        const auto flush = [&] {
            if (pen_x >= 0 && pen_y >= 0) shadowed_text(pen_x, pen_y, run, colour);
            pen_x += static_cast<std::int64_t>(text_width(run));
            run.clear();
        };
        const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
        for (std::size_t i = 0; i < bytes.size();) {
            const std::uint8_t b = at(i);
            if (b == 1) {
                flush();
                if (i + 1 >= bytes.size()) break;
                if (at(i + 1) < kSelectedColours.size()) colour = kSelectedColours[at(i + 1)];
                i += 2;
            } else if (b == 13) {
                flush();
                pen_x = block.x;
                pen_y += 10;
                ++i;
            } else if (b == 30 || b == 253) {
                flush();
                if (i + 1 >= bytes.size()) break;
                pen_x = 2 * std::int64_t{at(i + 1)};
                i += 2;
            } else if (b == 31 || b == 254) {
                flush();
                if (i + 2 >= bytes.size()) break;
                pen_x = 2 * std::int64_t{at(i + 1)};
                pen_y = at(i + 2);
                i += 3;
            } else {
                if (b >= 32) run.push_back(b);
                ++i;
            }
        }
        flush();
    }
}

}  // namespace orvane::screen
