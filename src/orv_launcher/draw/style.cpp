/*
 * Overwrites the toolkit's current style in place: ImGui's dark colours are loaded first, then
 * selected entries and a few sizes are replaced, so a colour not assigned here keeps its dark
 * default. An ImGui context must already be current, since the style belongs to it.
 */
#include "orv_launcher/draw/style.hpp"

#include "orv_launcher/draw/color.hpp"

namespace orv_launcher::draw {

void style(shell::Context&) {
    ImGui::StyleColorsDark();
    ImGuiStyle& s = ImGui::GetStyle();
    ImVec4* c = s.Colors;
    using namespace palette;
    c[ImGuiCol_Text] = kText.to_imgui_vec4();
    c[ImGuiCol_WindowBg] = kWindowGreen.to_imgui_vec4();
    c[ImGuiCol_PopupBg] = kWindowGreen.to_imgui_vec4();
    c[ImGuiCol_MenuBarBg] = kPanelBlack.to_imgui_vec4();
    c[ImGuiCol_FrameBg] = kFieldGreen.to_imgui_vec4();
    c[ImGuiCol_FrameBgHovered] = kHoveredWidget.to_imgui_vec4();
    c[ImGuiCol_FrameBgActive] = kPressedWidget.to_imgui_vec4();
    c[ImGuiCol_TextSelectedBg] = kSelectionOlive.to_imgui_vec4();
    c[ImGuiCol_Header] = kSelectionOlive.to_imgui_vec4();
    c[ImGuiCol_HeaderHovered] = kHoveredWidget.to_imgui_vec4();
    c[ImGuiCol_HeaderActive] = kPressedWidget.to_imgui_vec4();
    c[ImGuiCol_Button] = kIdleWidget.to_imgui_vec4();
    c[ImGuiCol_ButtonHovered] = kHoveredWidget.to_imgui_vec4();
    c[ImGuiCol_ButtonActive] = kPressedWidget.to_imgui_vec4();
    c[ImGuiCol_CheckMark] = kText.to_imgui_vec4();
    c[ImGuiCol_SliderGrab] = kIdleWidget.to_imgui_vec4();
    c[ImGuiCol_SliderGrabActive] = kPressedWidget.to_imgui_vec4();
    c[ImGuiCol_Border] = kIdleOutline.to_imgui_vec4();
    c[ImGuiCol_ModalWindowDimBg] = Color::unmultiplied(0, 0, 0, 100).to_imgui_vec4();

    s.ItemSpacing = ImVec2(12, 8);
    // The vertical padding counts twice: 18 + 2 * 7 = 32, which is kInteractHeight, so change them
    // together.
    s.FramePadding = ImVec2(16, 7);  // with the 18-point button text: 32 high
    s.ScrollbarSize = 8;
    // ImGui's default is 0, which draws no frame border; the Border colour set above shows round
    // buttons and fields only with a width here.
    s.FrameBorderSize = 1.0f;
    s.FrameRounding = kWidgetRounding;
    s.GrabRounding = kWidgetRounding;
    s.PopupRounding = kWidgetRounding;
}

}  // namespace orv_launcher::draw
