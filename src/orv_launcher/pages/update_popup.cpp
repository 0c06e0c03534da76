// The update pop-ups, modal over the dimmed window: "Updating to {}..." while an install
// runs, and the offer of a new version that the user has not skipped. Neither closes by a
// click beside it or by a key: each stays until its state changes (or "Skip").
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/style.hpp"
#include "orv_launcher/shell/shell.hpp"
#include "orv_launcher/widgets/widgets.hpp"

#include "orv_core/base/format.hpp"

#include <array>

namespace orv_launcher {
namespace {

namespace us = update_state;
using draw::Family;
using orv_core::format;

constexpr const char* kInstallingPopup = "installing update";
constexpr const char* kNewVersionPopup = "new version";
constexpr float kMargin = 22, kContentWidth = 360;
constexpr ImGuiWindowFlags kPopupFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoSavedSettings;

}  // namespace

void App::update_popup() {
    const auto* installing = std::get_if<us::Installing>(&update_state);
    const auto* available = std::get_if<us::Available>(&update_state);
    const char* wanted = installing                                                       ? kInstallingPopup
                         : available && !update::is_skipped(available->release.tag, launcher.skipped_update) ? kNewVersionPopup
                                                                                          : nullptr;
    ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ImVec4(0, 0, 0, 100.0f / 255.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kMargin, kMargin));
    for (const char* id : std::array{kInstallingPopup, kNewVersionPopup}) {
        if (id == wanted && !ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        if (!ImGui::BeginPopupModal(id, nullptr, kPopupFlags)) continue;
        if (id != wanted) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
            continue;
        }
        ImGui::Dummy(ImVec2(kContentWidth, 0));
        if (installing) {
            const ImVec2 at = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(draw::kInteractHeight, draw::kInteractHeight));
            draw::spinner(*ImGui::GetWindowDrawList(),
                          {at, {at.x + draw::kInteractHeight, at.y + draw::kInteractHeight}}, ImGui::GetTime());
            ImGui::SameLine();
            ImGui::AlignTextToFramePadding();
            label(Family::Regular, 20, ui_colours::kPrimary, format("Updating to {}...", update::shown_tag(installing->release.tag)));
        } else {
            // The pop-up works on its own copy: a click may change the state that holds it.
            const update::Release release = available->release;
            label(Family::Bold, 24, ui_colours::kPrimary, "New version available");
            gap(6);
            label(Family::Regular, 18, ui_colours::kMuted, format("{} (you have v0.9.27)", update::shown_tag(release.tag)));
            gap(14);
            const bool installable = running_appimage && running_appimage() && release.asset;
            if (pill(installable ? "Update" : "Open download page", true)) update_action(release);
            ImGui::SameLine();
            if (pill("Skip", false)) {
                // Only the version part: the rest of a tag is the service's text, which may
                // hold a line feed that would start a second setting.
                launcher.skipped_update = std::string(update::version_part(release.tag));
                save_launcher();
            }
        }
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

}  // namespace orv_launcher
