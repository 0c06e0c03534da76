// The launcher's colours and its palette. A colour is kept premultiplied, each channel
// already scaled by its alpha, so that colours given either way in the look's tables
// compare and interpolate alike; the GUI toolkit blends straight alpha, so every colour is
// turned back into straight alpha (`to_imgui`) where it is handed to the painter.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace orv_launcher::draw {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied

    // Opaque.
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
    // Straight alpha: each channel becomes channel x a / 255, rounded to the nearest.
    static constexpr Color unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return {premultiply(r, a), premultiply(g, a), premultiply(b, a), a};
    }
    // Already premultiplied: used as given.
    static constexpr Color premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return {r, g, b, a};
    }

    // Straight alpha for the toolkit: channel x 255 / a, rounded and held at 255; a fully
    // transparent colour is (0, 0, 0, 0).
    ImU32 to_imgui() const;
    ImVec4 to_imgui_vec4() const;
    // Every channel scaled by `f` (0..1): the colour at that much of its opacity.
    Color faded(float f) const;

    bool operator==(const Color&) const = default;

private:
    static constexpr std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
        return static_cast<std::uint8_t>((static_cast<unsigned>(c) * a + 127u) / 255u);
    }
};

// The palette of the look.
namespace palette {
inline constexpr Color kText = Color::rgb(246, 245, 237);
inline constexpr Color kLinkBlue = Color::rgb(0, 169, 230);
inline constexpr Color kPanelBlack = Color::rgb(0, 0, 0);
inline constexpr Color kWindowGreen = Color::rgb(7, 18, 15);
inline constexpr Color kFieldGreen = Color::rgb(4, 12, 10);
inline constexpr Color kSelectionOlive = Color::rgb(80, 92, 0);
inline constexpr Color kIdleWidget = Color::rgb(16, 30, 24);
inline constexpr Color kIdleOutline = Color::unmultiplied(215, 222, 210, 110);
inline constexpr Color kHoveredWidget = Color::rgb(40, 52, 10);
inline constexpr Color kPressedWidget = Color::rgb(113, 128, 0);
}  // namespace palette

}  // namespace orv_launcher::draw
