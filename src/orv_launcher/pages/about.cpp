// The About page: what the program is, where its files live, the last game-file check in
// full, the self-update state with its buttons and start-up option, the repository, and a
// closing note. Everything is read from the application record in each frame.
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/app/repository.hpp"
#include "orv_launcher/checks/report_view.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/draw/style.hpp"
#include "orv_launcher/widgets/widgets.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

#include <string>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
namespace us = update_state;
using draw::Family;
using orv_core::format;
using ui_colours::kMuted;
using ui_colours::kPrimary;

constexpr std::string_view kDescription =
    "orvane is a native port of Varanthe: Vessamund, checked against the Kelvrin reconstruction of the original. "
    "It needs your own copy of the game: the launcher fingerprints the files and the game reads its content "
    "straight from them at startup.";
constexpr std::string_view kUpdateNote =
    "Asks GitHub for the latest release when the launcher opens. Nothing but the request is sent.";
constexpr std::string_view kNotes =
    "Never share the game files or recordings of copyrighted content. The launcher artwork is concept art, not "
    "original game assets.";

float body_size() { return draw::text_size(draw::TextStyle::Body); }

// A plain button in a wrapping row; a disabled one is named so in the item log.
bool button(WrapRow& row, std::string_view text, bool enabled = true) {
    row.next(button_size(text).x);
    if (!enabled) ImGui::BeginDisabled();
    const std::string s(text);
    const bool clicked = ImGui::Button(s.c_str());
    item_log::note(text);
    if (!enabled) {
        item_log::note_text("disabled: " + s, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
        ImGui::EndDisabled();
    }
    return clicked;
}

std::string update_line(const UpdateState& state) {
    struct Line {
        std::string operator()(const us::Idle&) const {
            return "Updates are checked when you ask, or at start if enabled below.";
        }
        std::string operator()(const us::Checking&) const { return "Checking GitHub for a newer release..."; }
        std::string operator()(const us::UpToDate&) const { return "You have the latest release (v0.9.27)."; }
        std::string operator()(const us::Available& a) const {
            return format("{} is available (you have v0.9.27).", update::shown_tag(a.release.tag));
        }
        std::string operator()(const us::Installing& i) const { return format("Installing {}...", update::shown_tag(i.release.tag)); }
        std::string operator()(const us::Failed& f) const { return f.message; }
    };
    return std::visit(Line{}, state);
}

// The height the check report takes in the page: its busy or empty row, or its title and
// one row per line (a long line may wrap once).
float report_height(const std::optional<checks::Report>& report, bool busy) {
    const ImGuiStyle& style = ImGui::GetStyle();
    if (busy || !report) return draw::kInteractHeight + style.ItemSpacing.y;
    const float row = kReportIconBox + style.ItemSpacing.y;
    return kReportTitleSize + style.ItemSpacing.y + static_cast<float>(report->lines.size()) * row * 1.5f + 4;
}

}  // namespace

void App::about(const draw::Rect& area) {
    ImGui::SetCursorScreenPos(area.min);
    ImGui::BeginChild("page", ImVec2(area.width(), area.height()), false, ImGuiWindowFlags_NoBackground);
    label(Family::Bold, 30, kPrimary, "About");
    ImGui::BeginChild("about", ImVec2(0, 0), false, ImGuiWindowFlags_NoBackground);

    label(Family::Regular, body_size(), kPrimary, kDescription, true);
    gap(4);
    label(Family::Regular, body_size(), kMuted, format("Saves and recordings: {}", orv_core::files::path_text(root)));

    section("Game files");
    const bool busy = !jobs.empty();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = report_height(report, busy);
    orv_launcher::report({at, {at.x + ImGui::GetContentRegionAvail().x, at.y + height}}, report, busy);
    {
        WrapRow row;
        if (button(row, "Open saves folder") && open) open(saves);
        // Tested every frame: the first game start makes the log.
        const fs::path log = saves / "last-run.log";
        std::error_code ec;
        if (button(row, "Open last game log", fs::is_regular_file(log, ec)) && open) open(log);
    }

    section("Updates");
    label(Family::Regular, body_size(), kPrimary, update_line(update_state), true);
    {
        WrapRow row;
        if (button(row, "Check for updates", !updating())) check_for_update();
        if (const auto* available = std::get_if<us::Available>(&update_state)) {
            // Copies: a click may change the state that holds the release.
            const update::Release release = available->release;
            const bool installable = running_appimage && running_appimage() && release.asset;
            if (button(row, installable ? "Install update" : "Open release page")) update_action(release);
            if (button(row, "Release notes") && open) open(fs::path(release.page));
        }
    }
    bool changed = false;
    noted_option_row("Check for updates at start", kUpdateNote, std::nullopt,
                     [&](Area& area) { changed = toggle(area, launcher.check_updates); });
    // Takes effect at the next start; a check already running goes on.
    if (changed) save_launcher();

    section("Source code");
    {
        const std::string address(kRepositoryUrl.empty() ? kNoRepository : kRepositoryUrl);
        WrapRow row;
        row.next(ImGui::CalcTextSize(address.c_str()).x);
        ImGui::AlignTextToFramePadding();
        label(Family::Regular, body_size(), kPrimary, address);
        if (button(row, "Open on GitHub", !kRepositoryUrl.empty()) && open)
            open(fs::path(std::string(kRepositoryUrl)));
    }

    section("Notes");
    label(Family::Regular, body_size(), kMuted, kNotes, true);

    ImGui::EndChild();
    ImGui::EndChild();
}

}  // namespace orv_launcher
