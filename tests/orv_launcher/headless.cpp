/*
 * Drives ImGui frames from a scripted pointer and lets callers look up what was drawn. Both kinds
 * of frame go through one routine, which copies the pointer state into ImGui's IO, refills the
 * item log while the body draws, then drops the queued keys. Lookups, clicks and hovers by name
 * read the log of the last frame, so a frame must be drawn before a name can be found.
 */
#include "headless.hpp"

#include "orv_launcher/app/canvas.hpp"
#include "orv_launcher/draw/fonts.hpp"
#include "orv_launcher/draw/style.hpp"

namespace orv_launcher::testing {

Headless::Headless() : imgui_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(kCanvasWidth, kCanvasHeight);
    draw::bake(*io.Fonts, draw::FontFamilies{}, 1.0f);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // The pixels go unused: asking for them builds the atlas if need be, as no renderer does so
    // before the first NewFrame.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    draw::style(ctx);
}

Headless::~Headless() {
    // Should a body throw, run() skips its own uninstall; this keeps the log from being used after
    // it is destroyed.
    item_log::install(nullptr);
    ImGui::DestroyContext(imgui_);
}

void Headless::run(const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = pointer_;
    io.MouseDown[0] = down_;
    io.MouseWheel = wheel_;
    ImGui::NewFrame();
    // Invalidates pointers that item() returned for the previous frame.
    log_.clear();
    item_log::install(&log_);
    {
        shell::FrameScope scope(ctx);
        body();
    }
    item_log::install(nullptr);
    ImGui::Render();
    // A queued key press thus lasts for one frame.
    ctx.clear_key_presses();
}

void Headless::frame(App& app) {
    run([&] { app.update(ctx); });
}

void Headless::frame(const std::function<void()>& body) {
    run([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        body();
        ImGui::End();
    });
}

// The first match in drawing order wins when names repeat.
const item_log::Item* Headless::item(std::string_view name) const {
    for (const item_log::Item& item : log_)
        if (item.name == name) return &item;
    return nullptr;
}

std::optional<draw::Rect> Headless::find(std::string_view name) const {
    if (const item_log::Item* found = item(name)) return found->rect;
    return std::nullopt;
}

std::vector<std::string> Headless::names(std::string_view prefix, bool texts) const {
    std::vector<std::string> out;
    for (const item_log::Item& item : log_)
        if (item.text == texts && item.name.starts_with(prefix)) out.push_back(item.name);
    return out;
}

void Headless::click_at(ImVec2 point, const std::function<void()>& draw_frame) {
    pointer_ = point;
    down_ = false;
    draw_frame();
    down_ = true;
    draw_frame();
    down_ = false;
    draw_frame();
}

bool Headless::click(std::string_view name, const std::function<void()>& draw_frame) {
    const auto at = reveal(name, draw_frame);
    if (!at) return false;
    click_at(*at, draw_frame);
    return true;
}

bool Headless::hover(std::string_view name, const std::function<void()>& draw_frame) {
    const auto at = reveal(name, draw_frame);
    if (!at) return false;
    pointer_ = *at;
    draw_frame();
    return true;
}

std::optional<ImVec2> Headless::reveal(std::string_view name, const std::function<void()>& draw_frame) {
    for (int turn = 0; turn < 100; ++turn) {
        // Looked up afresh each turn, since drawing a frame refills the log.
        const item_log::Item* found = item(name);
        if (found == nullptr) return std::nullopt;
        const ImVec2 at = found->rect.center();
        if (found->visible.contains(at)) return at;
        // Scrolled out of its area: one wheel step towards it, the pointer over the area.
        pointer_ = found->visible.center();
        // With the centre at y 700 and the visible area ending at 600, the wheel turns by -1,
        // which scrolls down.
        wheel_ = at.y >= found->visible.max.y ? -1.0f : 1.0f;
        draw_frame();
        wheel_ = 0;
    }
    return std::nullopt;
}

void Headless::type(std::string_view text) {
    const std::string s(text);
    ImGui::GetIO().AddInputCharactersUTF8(s.c_str());
}

}  // namespace orv_launcher::testing
