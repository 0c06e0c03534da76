// The window shell on the real display (scripts/test starts a private Xvfb): a window of
// 1152 x 768 at zoom 0.75 shows a launch button at the Play page's place, which XTest
// hovers and presses; the window widened to 1920 x 640 shows the canvas at zoom 0.625
// between black margins. What the window shows is kept as PNG files in the build folder's
// captures.
#include "orv_launcher/app/canvas.hpp"
#include "orv_launcher/draw/background.hpp"
#include "orv_launcher/draw/fonts.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/style.hpp"
#include "orv_launcher/shell/shell.hpp"
#include "x11_probe.hpp"
#include "support/build/build_files.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;

// The canvas with the background picture and the launch button where the Play page has it.
class ButtonPage final : public shell::Application {
public:
    ImTextureID background = nullptr;
    bool hovered = false, pressed = false;
    static constexpr float kX0 = 309, kY0 = 840, kX1 = 1515, kY1 = 946;

    void update(shell::Context& ctx) override {
        const float zoom = ctx.zoom();
        const ImVec2 size = ctx.content_size();
        if (auto z = zoom_change(zoom, fit_zoom(size.x * zoom, size.y * zoom))) ctx.set_zoom(*z);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 255));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        const ImVec2 origin = canvas_origin({ImVec2(0, 0), size});
        ImDrawList& painter = *ImGui::GetWindowDrawList();
        painter.AddImage(background, origin, ImVec2(origin.x + kCanvasWidth, origin.y + kCanvasHeight));
        const draw::Rect button = draw::Rect::on_canvas(origin, kX0, kY0, kX1, kY1);
        ImGui::SetCursorScreenPos(button.min);
        ImGui::InvisibleButton("launch", ImVec2(button.width(), button.height()));
        hovered = ImGui::IsItemHovered();
        pressed = ImGui::IsItemActive();
        draw::launch_button(painter, button, "LAUNCH", true, hovered, pressed);
        ImGui::End();
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(2);
    }
};

struct Rgb {
    int r, g, b;
};

Rgb pixel(const shell::Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

// The face's colour at a canvas height inside the button, for a state.
Rgb face(draw::ButtonState state, float canvas_y) {
    const draw::LaunchLook& look = draw::launch_look(state);
    const draw::Stop stops[] = {{0, look.stops[0]}, {0.45f, look.stops[1]}, {1, look.stops[2]}};
    const draw::Color c = draw::gradient_color(stops, (canvas_y - ButtonPage::kY0) / (ButtonPage::kY1 - ButtonPage::kY0));
    return {c.r, c.g, c.b};
}

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

void save(const shell::Image& image, const std::string& name) {
    const fs::path folder = ORV_LAUNCHER_CAPTURES;
    std::error_code ec;
    fs::create_directories(folder, ec);
    stbi_write_png((folder / name).c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4);
}

// Runs frames until the condition holds (at most a few seconds); the last frame's picture.
bool frames_until(shell::Shell& shell, ButtonPage& page, shell::Image& shot, const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        shell.frame(page, false, &shot);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(WindowShell, LaunchButtonFollowsThePointerAndTheCanvasFitsTheWindow) {
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    shell::WindowOptions options{"launcher window test", "orvane Launcher test", 1152, 768, 768, 512, draw::window_icon()};
    auto opened = shell::Shell::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    shell::Shell& shell = **opened;
    shell::Context& ctx = shell.context();
    draw::fonts(ctx);
    draw::style(ctx);
    ButtonPage page;
    page.background = draw::background(ctx);
    SDL_SetWindowPosition(shell.window(), 0, 0);

    shell::Image shot;
    ASSERT_TRUE(frames_until(shell, page, shot, [&] { return ctx.zoom() == 0.75f; }));
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(shell.window(), &wx, &wy);

    // A point on the face, left of the play triangle: canvas (400, 850.67), window (300, 638).
    const int px = 300, py = 638;
    const float canvas_y = static_cast<float>(py) / 0.75f;
    probe.move_pointer(wx + 1100, wy + 60);
    ASSERT_TRUE(frames_until(shell, page, shot, [&] { return !page.hovered && shot.width == 1152; }));
    EXPECT_TRUE(near(pixel(shot, px, py), face(draw::ButtonState::Normal, canvas_y)));
    save(shot, "launcher-button-normal.png");

    probe.move_pointer(wx + px, wy + py);
    ASSERT_TRUE(frames_until(shell, page, shot, [&] { return page.hovered; }));
    EXPECT_TRUE(near(pixel(shot, px, py), face(draw::ButtonState::Hovered, canvas_y)));
    save(shot, "launcher-button-hovered.png");

    probe.press(true);
    ASSERT_TRUE(frames_until(shell, page, shot, [&] { return page.pressed; }));
    EXPECT_TRUE(near(pixel(shot, px, py), face(draw::ButtonState::Pressed, canvas_y)));
    save(shot, "launcher-button-pressed.png");
    probe.press(false);
    ASSERT_TRUE(frames_until(shell, page, shot, [&] { return !page.pressed && page.hovered; }));
    probe.move_pointer(wx + 1100, wy + 60);

    // Wider than 3:2: the height bounds the zoom and the canvas stands between margins.
    SDL_SetWindowSize(shell.window(), 1920, 640);
    ASSERT_TRUE(frames_until(shell, page, shot, [&] { return ctx.zoom() == 0.625f && shot.width == 1920; }));
    frames_until(shell, page, shot, [] { return true; });
    save(shot, "launcher-wide.png");
    ASSERT_EQ(shot.height, 640);
    int lit_inside = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x : {0, 240, 479, 1440, 1700, 1919}) {
            const Rgb p = pixel(shot, x, y);
            ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << x << "," << y;
        }
        const Rgb edge = pixel(shot, 481, y);
        lit_inside += edge.r + edge.g + edge.b > 0;
    }
    EXPECT_GT(lit_inside, 0);
}

}  // namespace
}  // namespace orv_launcher
