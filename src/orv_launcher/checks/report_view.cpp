/*
 * Draws the check's state into a borderless child window placed over the given area, rebuilt on
 * each call from the arguments alone. Text goes through ImGui's layout, while the spinner and the
 * icons are painted straight onto the window's draw list over space reserved for them.
 */
#include "orv_launcher/checks/report_view.hpp"

#include "orv_launcher/draw/fonts.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/style.hpp"
#include "orv_launcher/shell/shell.hpp"

namespace orv_launcher {

void report(const draw::Rect& area, const std::optional<checks::Report>& report, bool busy) {
    ImGui::SetCursorScreenPos(area.min);
    ImGui::BeginChild("report", ImVec2(area.width(), area.height()), false, ImGuiWindowFlags_NoBackground);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    if (busy) {
        // The toolkit has no spinner: the busy row draws the look's, at the widget height.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Painting on the draw list does not move the layout cursor, so Dummy reserves the square.
        // The position is read before it because Dummy advances the cursor.
        ImGui::Dummy(ImVec2(draw::kInteractHeight, draw::kInteractHeight));
        draw::spinner(painter, {at, {at.x + draw::kInteractHeight, at.y + draw::kInteractHeight}}, ImGui::GetTime());
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(kQuietText.to_imgui_vec4(), "Working...");
        item_log::note_text("Working...", {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
        // Asks for another frame so that the spinner, which is drawn from the current time, keeps
        // turning without user input.
        if (shell::Context* ctx = shell::current()) ctx->request_repaint();
    } else if (!report) {
        ImGui::TextColored(kQuietText.to_imgui_vec4(), "Not checked yet.");
        item_log::note_text("Not checked yet.", {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    } else {
        draw::cover(report->title);
        ImGui::PushFont(draw::font(draw::Family::Bold, kReportTitleSize));
        // The text is passed as an argument to "%s" so that a percent sign in it is not read as a
        // format.
        ImGui::TextColored(checks::tone_look(report->status).colour.to_imgui_vec4(), "%s", report->title.c_str());
        ImGui::PopFont();
        for (const checks::Line& line : report->lines) {
            const checks::ToneLook look = checks::tone_look(line.tone);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(kReportIconBox, kReportIconBox));
            draw::icon(painter, look.icon, {at, {at.x + kReportIconBox, at.y + kReportIconBox}}, look.colour);
            ImGui::SameLine();
            // Zero wraps at the right edge of the window's content, so a long message continues
            // below itself.
            ImGui::PushTextWrapPos(0.0f);
            draw::cover(line.text);
            ImGui::TextColored(draw::palette::kText.to_imgui_vec4(), "%s", line.text.c_str());
            ImGui::PopTextWrapPos();
        }
    }
    // ImGui requires EndChild after every BeginChild, whatever that returned.
    ImGui::EndChild();
}

}  // namespace orv_launcher
