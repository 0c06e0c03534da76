/*
 * Turns premultiplied colours into the straight alpha that ImGui blends, and fades them.
 */
#include "orv_launcher/draw/color.hpp"

namespace orv_launcher::draw {
namespace {

// Needs `a` above 0. Adding a / 2 rounds to the nearest: c = 64, a = 128 gives (16320 + 64) / 128
// = 128.
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
    const unsigned v = (static_cast<unsigned>(c) * 255u + a / 2u) / a;
    return static_cast<std::uint8_t>(v > 255u ? 255u : v);
}

}  // namespace

ImU32 Color::to_imgui() const {
    if (a == 0) return IM_COL32(0, 0, 0, 0);
    return IM_COL32(unpremultiply(r, a), unpremultiply(g, a), unpremultiply(b, a), a);
}

ImVec4 Color::to_imgui_vec4() const { return ImGui::ColorConvertU32ToFloat4(to_imgui()); }

Color Color::faded(float f) const {
    const float k = f < 0 ? 0.0f : (f > 1 ? 1.0f : f);
    auto scale = [k](std::uint8_t c) { return static_cast<std::uint8_t>(static_cast<float>(c) * k + 0.5f); };
    return {scale(r), scale(g), scale(b), scale(a)};
}

}  // namespace orv_launcher::draw
