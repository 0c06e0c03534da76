// A toolkit frame without a window, for drawing code that only fills draw lists: a fresh
// GUI context, its default font built, one frame begun and one window open.
#pragma once

#include <imgui.h>

namespace orv_launcher::testing {

class ImGuiFrame {
public:
    ImGuiFrame() : ctx_(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1536, 1024);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::Begin("test");
    }
    ~ImGuiFrame() {
        ImGui::End();
        ImGui::EndFrame();
        ImGui::DestroyContext(ctx_);
    }
    ImGuiFrame(const ImGuiFrame&) = delete;
    ImGuiFrame& operator=(const ImGuiFrame&) = delete;

    ImDrawList& painter() { return *ImGui::GetWindowDrawList(); }

private:
    ImGuiContext* ctx_;
};

}  // namespace orv_launcher::testing
