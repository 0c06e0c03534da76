// The window shell draws after input until the interface has settled, on the real display
// (scripts/test starts a private Xvfb): a click whose press and release arrive together
// lands a frame after the press, and the frame after that is the one that shows it whole.
#include "orv_launcher/draw/fonts.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/shell/shell.hpp"
#include "x11_probe.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

namespace orv_launcher {
namespace {

// Two tabs side by side, each a button filled green while selected and red otherwise. A
// click selects at once, so in the frame of a click on the second the first, drawn
// earlier, still shows the old choice.
class Tabs final : public shell::Application {
public:
    static constexpr std::array<float, 2> kLeft = {50, 300};
    static constexpr float kTop = 50, kWidth = 200, kHeight = 100;
    int selected = 0;

    void update(shell::Context& ctx) override {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ctx.content_size());
        ImGui::Begin("tabs", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        ImDrawList& painter = *ImGui::GetWindowDrawList();
        for (std::size_t i = 0; i < 2; ++i) {
            const ImVec2 min(kLeft[i], kTop), max(kLeft[i] + kWidth, kTop + kHeight);
            ImGui::SetCursorScreenPos(min);
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::InvisibleButton("tab", ImVec2(kWidth, kHeight))) selected = static_cast<int>(i);
            ImGui::PopID();
            painter.AddRectFilled(min, max, selected == static_cast<int>(i) ? IM_COL32(0, 255, 0, 255) : IM_COL32(255, 0, 0, 255));
        }
        ImGui::End();
    }
};

// Whether the tab's centre is green in the picture.
bool lit(const shell::Image& shot, std::size_t tab) {
    const int x = static_cast<int>(Tabs::kLeft[tab] + Tabs::kWidth / 2);
    const int y = static_cast<int>(Tabs::kTop + Tabs::kHeight / 2);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) * 4;
    return shot.rgba[i] < 64 && shot.rgba[i + 1] > 192;
}

// Frames as the launcher's loop draws them (waiting for input between them) until the
// shell would wait; at most a few seconds.
void until_settled(shell::Shell& shell, Tabs& tabs, shell::Image& shot) {
    for (int i = 0; i < 100 && !shell.waiting(); ++i) shell.frame(tabs, true, &shot);
}

TEST(WindowSettle, AfterATabClickTheLastFrameShowsTheNewTabAlone) {
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    shell::WindowOptions options{"launcher settle test", "orvane Launcher test", 600, 300, 600, 300, std::nullopt};
    auto opened = shell::Shell::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    shell::Shell& shell = **opened;
    draw::fonts(shell.context());
    SDL_SetWindowPosition(shell.window(), 0, 0);
    Tabs tabs;
    shell::Image shot;
    until_settled(shell, tabs, shot);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(shell.window(), &wx, &wy);

    probe.move_pointer(wx + 400, wy + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shell.frame(tabs, true, &shot);
    until_settled(shell, tabs, shot);
    ASSERT_TRUE(lit(shot, 0));
    ASSERT_FALSE(lit(shot, 1));

    // Press and release queued together, before the next frame takes them.
    probe.press(true);
    probe.press(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shell.frame(tabs, true, &shot);
    const shell::Image first = shot;
    until_settled(shell, tabs, shot);
    EXPECT_EQ(tabs.selected, 1);
    EXPECT_FALSE(lit(shot, 0));
    EXPECT_TRUE(lit(shot, 1));
    // The click landed after the first frame of the input: settling drew more.
    EXPECT_NE(first.rgba, shot.rgba);
}

// One line of a folder path in Cyrillic, which the baked ranges lack.
class PathLine final : public shell::Application {
public:
    void update(shell::Context& ctx) override {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ctx.content_size());
        ImGui::Begin("path", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        draw::text(*ImGui::GetWindowDrawList(), draw::Family::Regular, 30, draw::Color{255, 255, 255, 255}, ImVec2(20, 50),
                   draw::Align::Left, "/home/\u0416\u0443\u043a\u043e\u0432\u043e");
        ImGui::End();
    }
};

// DejaVu Sans stands in for the system's CJK font: the first frame shows U+FFFD marks, the
// fonts are baked again with the path's letters before the next, and then the shell waits.
TEST(WindowSettle, ATextWithCharactersTheAtlasLacksIsBakedAgainThenSettles) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no DejaVu Sans installed";
    testing::X11Probe probe;
    if (!probe.ok()) GTEST_SKIP() << "no X display reachable";
    shell::WindowOptions options{"launcher glyph test", "orvane Launcher test", 600, 300, 600, 300, std::nullopt};
    auto opened = shell::Shell::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().text;
    shell::Shell& shell = **opened;
    draw::FontSources sources = draw::FontSources::system();
    sources.find_cjk = [dejavu] { return draw::SystemFont{.path = dejavu, .face = 0}; };
    draw::fonts(shell.context(), sources);
    PathLine path;
    shell::Image first, shot;
    shell.frame(path, false, &first);
    int frames = 0;
    for (; frames < 100 && !shell.waiting(); ++frames) shell.frame(path, true, &shot);
    EXPECT_TRUE(shell.waiting()) << frames << " frames";
    EXPECT_NE(draw::font(draw::Family::Regular, 30)->FindGlyphNoFallback(0x0416), nullptr);
    EXPECT_NE(first.rgba, shot.rgba);
}

}  // namespace
}  // namespace orv_launcher
