#include "orv_launcher/draw/shapes.hpp"

#include "orv_launcher/draw/fonts.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imgui_internal.h>
#include <string>

namespace orv_launcher::draw {
namespace {

constexpr std::uint32_t kMinRows = 48;
constexpr std::uint32_t kMaxRows = 600;

std::uint8_t lerp_channel(std::uint8_t a, std::uint8_t b, float f) {
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * f;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::uint32_t gradient_rows(float height) {
    const float half = std::ceil(std::max(height, 0.0f) / 2.0f);
    if (!(half < static_cast<float>(kMaxRows))) return kMaxRows;
    return std::max(kMinRows, static_cast<std::uint32_t>(half));
}

Color gradient_color(std::span<const Stop> stops, float t) {
    if (t <= stops.front().position) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const Stop& a = stops[i - 1];
        const Stop& b = stops[i];
        if (t <= b.position) {
            const float f = std::clamp((t - a.position) / std::max(b.position - a.position, 0.000001f), 0.0f, 1.0f);
            return {lerp_channel(a.color.r, b.color.r, f), lerp_channel(a.color.g, b.color.g, f),
                    lerp_channel(a.color.b, b.color.b, f), lerp_channel(a.color.a, b.color.a, f)};
        }
    }
    return stops.back().color;
}

float gradient_inset(float d, float r) {
    if (!(d < r)) return 0;
    return r - std::sqrt(std::max(r * r - (r - d) * (r - d), 0.0f));
}

void chamfer_gradient(ImDrawList& painter, const Rect& rect, std::span<const Stop> stops, float radius) {
    const float h = rect.height();
    const std::uint32_t n = gradient_rows(h);
    const int vertices = static_cast<int>(2 * (n + 1));
    const int indices = static_cast<int>(6 * n);
    const ImVec2 uv = painter._Data->TexUvWhitePixel;
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    painter.PrimReserve(indices, vertices);
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float y = rect.min.y + t * h;
        const ImU32 col = gradient_color(stops, t).to_imgui();
        const float inset = gradient_inset(std::min(y - rect.min.y, rect.max.y - y), radius);
        painter.PrimWriteVtx(ImVec2(rect.min.x + inset, y), uv, col);
        painter.PrimWriteVtx(ImVec2(rect.max.x - inset, y), uv, col);
    }
    for (std::uint32_t i = 1; i <= n; ++i) {
        const auto at = [&](std::uint32_t k) { return static_cast<ImDrawIdx>(base + k); };
        painter.PrimWriteIdx(at(2 * i - 2));
        painter.PrimWriteIdx(at(2 * i - 1));
        painter.PrimWriteIdx(at(2 * i));
        painter.PrimWriteIdx(at(2 * i - 1));
        painter.PrimWriteIdx(at(2 * i + 1));
        painter.PrimWriteIdx(at(2 * i));
    }
}

void inside_outline(ImDrawList& painter, const Rect& rect, float radius, float width, Color color) {
    if (!(width > 0)) return;
    const float half = width / 2;
    painter.AddRect(ImVec2(rect.min.x + half, rect.min.y + half), ImVec2(rect.max.x - half, rect.max.y - half),
                    color.to_imgui(), std::max(radius - half, 0.0f), 0, width);
}

void small_button(ImDrawList& painter, const Rect& rect, bool hot) {
    constexpr float kRadius = 6;
    const Color fill = hot ? Color::rgb(52, 64, 12) : Color::unmultiplied(4, 10, 8, 230);
    // At the toolkit's current alpha, so that a disabled area's buttons fade with it.
    const float alpha = ImGui::GetCurrentContext() != nullptr ? ImGui::GetStyle().Alpha : 1.0f;
    painter.AddRectFilled(rect.min, rect.max, fill.faded(alpha).to_imgui(), kRadius);
    inside_outline(painter, rect, kRadius, 1.5f, palette::kText.faded(alpha));
}

std::array<ImVec2, 25> spinner_points(const Rect& square, double t) {
    std::array<ImVec2, 25> points;
    const ImVec2 c = square.center();
    const double radius = 0.36 * square.width();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Angle 0 points right; y grows downwards, so growing angles turn clockwise.
        const double angle = 5.0 * t + 1.5 * std::numbers::pi * static_cast<double>(i) / 24.0;
        points[i] = ImVec2(static_cast<float>(c.x + radius * std::cos(angle)),
                           static_cast<float>(c.y + radius * std::sin(angle)));
    }
    return points;
}

void spinner(ImDrawList& painter, const Rect& square, double t) {
    const auto points = spinner_points(square, t);
    painter.AddPolyline(points.data(), static_cast<int>(points.size()), palette::kLinkBlue.to_imgui(), 0, 2.5f);
}

ButtonState launch_state(bool enabled, bool hovered, bool pressed) {
    if (!enabled) return ButtonState::Disabled;
    if (pressed) return ButtonState::Pressed;
    if (hovered) return ButtonState::Hovered;
    return ButtonState::Normal;
}

const LaunchLook& launch_look(ButtonState state) {
    constexpr Color kOutline = Color::rgb(242, 244, 221);
    constexpr Color kCaption = Color::rgb(246, 245, 237);
    static constexpr LaunchLook kLooks[] = {
        {{Color::rgb(137, 149, 9), Color::rgb(75, 90, 0), Color::rgb(21, 32, 4)}, kOutline, kCaption},     // normal
        {{Color::rgb(164, 178, 20), Color::rgb(92, 108, 2), Color::rgb(28, 42, 6)}, kOutline, kCaption},   // hovered
        {{Color::rgb(107, 118, 6), Color::rgb(58, 70, 0), Color::rgb(16, 24, 3)}, kOutline, kCaption},     // pressed
        {{Color::rgb(92, 96, 80), Color::rgb(56, 60, 48), Color::rgb(22, 26, 20)}, Color::rgb(140, 142, 130),
         Color::rgb(170, 172, 160)},  // disabled
    };
    return kLooks[static_cast<std::size_t>(state)];
}

LaunchLayout launch_layout(const Rect& rect, ImVec2 caption_size) {
    const ImVec2 c = rect.center();
    const float left = c.x - (caption_size.x + kLaunchGap) / 2;
    return {{ImVec2(left, c.y - 25), ImVec2(left + 46, c.y), ImVec2(left, c.y + 25)},
            ImVec2(left + kLaunchGap, c.y - caption_size.y / 2)};
}

void launch_button(ImDrawList& painter, const Rect& rect, std::string_view caption, bool enabled, bool hovered,
                   bool pressed) {
    const LaunchLook& look = launch_look(launch_state(enabled, hovered, pressed));
    const Stop stops[] = {{0.0f, look.stops[0]}, {0.45f, look.stops[1]}, {1.0f, look.stops[2]}};
    chamfer_gradient(painter, rect, stops, kLaunchRadius);
    inside_outline(painter, rect, kLaunchRadius, kLaunchOutline, look.outline);

    ImFont* bold = font(Family::Bold, kLaunchCaptionSize);
    ImVec2 size(0, kLaunchCaptionSize);
    if (bold != nullptr) size = bold->CalcTextSizeA(kLaunchCaptionSize, FLT_MAX, 0, caption.data(), caption.data() + caption.size());
    const LaunchLayout layout = launch_layout(rect, size);
    const ImU32 colour = look.caption.to_imgui();
    painter.AddTriangleFilled(layout.triangle[0], layout.triangle[1], layout.triangle[2], colour);
    if (!caption.empty() && bold != nullptr)
        painter.AddText(bold, kLaunchCaptionSize, layout.caption, colour, caption.data(), caption.data() + caption.size());
}

}  // namespace orv_launcher::draw
