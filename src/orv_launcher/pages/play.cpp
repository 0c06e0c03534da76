/*
 * Draws the Play page anew each frame from the application's state and acts on what the user does
 * there. play() first works out the two file rows with game_row_status and videos_subtitle, then
 * draws the rows, the options panel and the launch button from top to bottom. A running child
 * disables the rows and options, and the button also waits for a report without errors and an
 * empty job list. Changed launcher options are found by comparing with a copy and saved at once,
 * while folder choices go through ask_folder.
 */
#include "orv_launcher/pages/play.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/widgets/widgets.hpp"

#include <algorithm>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using draw::Color;
using draw::Icon;

using ui_colours::kAmber;
using ui_colours::kGreen;
using ui_colours::kMuted;
using ui_colours::kPrimary;
// Taken from the error tone, so a change of that colour carries over to the rows.
constexpr Color kRed = checks::tone_look(checks::Tone::Error).colour;

bool is_folder(const fs::path& p) {
    // With an error code the query does not throw: a path that cannot be examined counts as no
    // folder.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Exactly "VESSAMND.EXE": a name in another letter case does not count.
bool holds_exact_executable(const fs::path& game) {
    std::error_code ec;
    return fs::exists(game / "VESSAMND.EXE", ec);
}

// The folder's last component as text (invalid UTF-8 replaced); its whole text when it has
// none. Trailing separators and "." do not count as components.
std::string last_component(const fs::path& folder) {
    std::optional<fs::path> last;
    // relative_path() drops the root. "/media/cd/DATA/" yields media, cd, DATA and an empty part
    // for the trailing slash, so the result is DATA. "/" yields no part and gives its whole text,
    // as does a path that ends in "..".
    for (const fs::path& part : folder.relative_path()) {
        if (part.empty() || part == ".") continue;
        last = part;
    }
    if (!last || *last == "..") return orv_core::files::path_text(folder);
    return orv_core::files::path_text(*last);
}

// The drop-down's texts, in the order of START_LOCATIONS.
constexpr auto kStartNames = [] {
    // Built from START_LOCATIONS at compile time, so an index picked in the drop-down means the
    // same entry in both arrays.
    std::array<std::string_view, START_LOCATIONS.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = START_LOCATIONS[i].name;
    return names;
}();

// Which option of START_LOCATIONS the setting selects: its own, else the first.
std::size_t start_index(std::uint8_t start) {
    // Looks the value up instead of using it as an index: an unknown 9 gives 0, the first option.
    for (std::size_t i = 0; i < START_LOCATIONS.size(); ++i)
        if (START_LOCATIONS[i].value == start) return i;
    return 0;
}

}  // namespace

RowStatus game_row_status(bool checking, const std::optional<checks::Report>& report, const fs::path& game) {
    if (checking) return {"Verifying...", kPrimary, true, Icon::Ring};
    if (!report) {
        // A folder without a report shows as verifying even when the caller says no check is under
        // way.
        if (is_folder(game)) return {"Verifying...", kPrimary, true, Icon::Ring};
        return {"Not configured", kPrimary, false, Icon::Ring};
    }
    if (report->status == checks::Tone::Error) {
        if (holds_exact_executable(game)) return {"Not recognised", kRed, false, Icon::Cross};
        return {"Not found", kRed, false, Icon::Cross};
    }
    // Shareware is told from the start of a report line's text alone, so this prefix must change
    // together with the wording the checks write.
    const bool shareware = std::any_of(report->lines.begin(), report->lines.end(),
                                       [](const checks::Line& l) { return l.text.starts_with("Shareware identified;"); });
    if (shareware) return {"Experimental", kAmber, false, Icon::Alert};
    return {"Verified", kGreen, false, Icon::Check};
}

std::string videos_subtitle(const std::optional<fs::path>& folder, std::uint64_t avi_count) {
    if (!folder) return "Optional: Browse to the CD-ROM's DATA folder";
    if (avi_count > 0) return orv_core::format("{} AVI files found in {}", avi_count, last_component(*folder));
    return "No AVI files in that folder";
}

void App::play(ImVec2 origin) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const bool running = child.has_value();

    // 1-2. The rows' states.
    FileRow game_row;
    game_row.title = "Varanthe: Vessamund (Ostrel 3)";
    game_row.subtitle = "Original game files (required)";
    game_row.icon = Icon::Disc;
    if (report && report->edition) {
        game_row.subtitle = report->edition->second;
        // Counts on from Disc by the edition's number, so the icons after Disc must stand in the
        // same order as the editions: 0 gives Disc itself, 1 the icon after it.
        game_row.icon = static_cast<Icon>(static_cast<std::uint8_t>(Icon::Disc) + static_cast<std::uint8_t>(report->edition->first));
    }
    game_row.folder = launcher.game;
    game_row.name = "game";
    game_row.prompt = "Choose the folder with VESSAMND.EXE";
    game_row.status = game_row_status(!jobs.empty(), report, launcher.game);
    game_row.details = true;
    // While the check renders the music pack, the row says how far it is.
    if (!jobs.empty())
        if (std::string line = jobs.back().first.progress->line(); !line.empty()) game_row.subtitle = std::move(line);

    FileRow videos_row;
    videos_row.title = "Game videos (FMV)";
    videos_row.subtitle = videos_subtitle(video_folder, avi_count);
    videos_row.folder = video_folder.value_or(fs::path());
    videos_row.name = "videos";
    videos_row.prompt = "Choose the folder with the game's AVI videos (the CD-ROM's DATA folder)";
    videos_row.status = avi_count > 0 ? RowStatus{"Verified", kGreen, false, Icon::Check}
                                      : RowStatus{"Not found", kMuted, false, Icon::Ring};
    videos_row.icon = Icon::Film;

    // 3. The file rows, disabled while the game runs.
    ImGui::BeginDisabled(running);
    const RowAction game_action = file_row(draw::Rect::on_canvas(origin, 309, 495, 1515, 567), game_row);
    const RowAction videos_action = file_row(draw::Rect::on_canvas(origin, 309, 576, 1515, 648), videos_row);
    ImGui::EndDisabled();
    // page_frame has already picked this page for the current frame, so About shows from the next
    // one.
    if (game_action.kind == RowAction::Kind::Details) current_page = Page::About;
    if (game_action.kind == RowAction::Kind::Browse) ask_folder(FolderFor::Game, game_row.prompt, game_action.folder);
    if (videos_action.kind == RowAction::Kind::Browse)
        ask_folder(FolderFor::Videos, videos_row.prompt, videos_action.folder);

    // 4. The options panel.
    const draw::Rect options = draw::Rect::on_canvas(origin, 309, 658, 1515, 826);
    painter.AddRectFilled(options.min, options.max, Color::premultiplied(6, 16, 13, 224).to_imgui(), 14);
    painter.AddRect(options.min, options.max, kPrimary.to_imgui(), 14, 0, 1.5f);
    const draw::Rect inside = options.shrunk(28, 10);
    ImGui::SetCursorScreenPos(inside.min);
    ImGui::BeginChild("options", ImVec2(inside.width(), inside.height()), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::BeginDisabled(running);
    const config::Launcher before = launcher;
    std::size_t selected = start_index(launcher.start);
    // Taken before the drop-down runs, so the note for a newly picked place follows one frame
    // later.
    const StartLocation& shown = START_LOCATIONS[selected];
    noted_option_row("Starting location", shown.note, std::nullopt,
                     [&](Area& area) { combo(area, "start-location", selected, kStartNames); });
    // Written back every frame: a stored 9 shows the first option, becomes 0 and, as it then
    // differs from the copy, is saved. The min keeps the index inside the array.
    launcher.start = START_LOCATIONS[std::min(selected, START_LOCATIONS.size() - 1)].value;
    noted_option_row("Skip intro", "Go straight to the game.", std::nullopt,
                     [&](Area& area) { toggle(area, launcher.skip_intro); });
    // Every field of the launcher settings: start, skip_intro, record, check_updates, game,
    // videos and skipped_update. Input recording has no control; launcher.cfg alone sets it.
    if (launcher != before) save_launcher();
    ImGui::EndDisabled();
    ImGui::EndChild();

    // 5. The launch button.
    const draw::Rect button = draw::Rect::on_canvas(origin, 309, 840, 1515, 946);
    // Reads the members afresh at each call. It is asked once for the button's look and again at
    // the click, so launch() runs only if there is still no job and no child.
    auto ready = [&] { return report && report->status != checks::Tone::Error && jobs.empty() && !child; };
    const bool enabled = ready();
    ImGui::SetCursorScreenPos(button.min);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton("launch", ImVec2(button.width(), button.height()));
    item_log::note("launch");
    const bool hovered = enabled && ImGui::IsItemHovered();
    const bool pressed = enabled && ImGui::IsItemActive();
    ImGui::EndDisabled();
    // Only a running game changes the caption; during a check or after an error it stays "LAUNCH"
    // but cannot be clicked.
    const std::string_view caption = running ? "GAME RUNNING" : "LAUNCH";
    draw::launch_button(painter, button, caption, enabled, hovered, pressed);
    item_log::note_text(caption, button);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (clicked && ready()) launch();
}

}  // namespace orv_launcher
