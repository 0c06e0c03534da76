/*
 * Draws the Settings page and edits the game's configuration in place. settings() shows the title
 * and tab pills, calls the drawing method of the chosen tab, and at the end compares config with a
 * snapshot taken before the tab ran, so a frame's edits lead to at most one save_config(). While
 * the game runs the tab is disabled and that save is held back. The video folder belongs to the
 * launcher settings instead and goes through ask_folder() or save_launcher(). settings_tab ties
 * together the pills, the tab drawn and the part that restore_tab_defaults() resets.
 */
#include "orv_launcher/pages/settings.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/pages/enhancement_rows.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/widgets/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
namespace display = orvane::display;
using draw::Family;
using namespace ui_colours;

// The position is the tab number in settings_tab, which the switches in settings() and
// restore_tab_defaults() rely on; a new order here needs the same order there.
constexpr std::array<std::string_view, 4> kTabs = {"Display", "Game options", "Controls", "Enhancements"};

// Index plus one is the stored scale, so index 2 stands for 3.
constexpr std::array<std::string_view, 5> kScales = {"1x", "2x", "3x", "4x", "5x"};

constexpr Option<display::FitMode> kFits[] = {
    {display::FitMode::PixelPerfect, "Pixel-perfect"},
    {display::FitMode::FillWindow, "Fill window"},
};
constexpr Option<display::PixelAspect> kAspects[] = {
    {display::PixelAspect::Dos4x3, "4:3 DOS"},
    {display::PixelAspect::Wide, "Widescreen"},
};
constexpr Option<std::uint32_t> kStrengths[] = {{20, "20%"}, {30, "30%"}, {50, "50%"}, {70, "70%"}, {90, "90%"}};

struct FilterCard {
    display::Filter filter;
    std::string_view name;
    std::string_view description;
};
constexpr FilterCard kFilterCards[] = {
    {display::Filter::Nearest, "Nearest", "Sharp square pixels: the original look."},
    {display::Filter::Linear, "Linear", "Smooth scaling; differs from Nearest only when the size is not a whole number."},
    {display::Filter::Xbrz2x, "xBRZ 2x", "Edge-smoothing pixel-art upscaler, doubled before fitting the window."},
    {display::Filter::Scale2x, "Scale2x", "A fast edge-directed doubling that keeps edges sharper than xBRZ."},
};

// The labels carry no key of their own: they are handed to toggle_grid beside config.other, so
// their order has to follow that of its options.
constexpr std::array<std::string_view, 10> kOtherLabels = {
    "Space dust, clouds etc",        "Background stars",
    "Lock external view to ship",    "Reverse left-right controls",
    "Reverse up-down controls",      "Ostrel control method in space",
    "Show targeting tunnels",        "Allow targeting tunnels for ships",
    "Use filename extensions",       "Video",
};
constexpr std::array<std::string_view, 5> kMapLabels = {"Stalks", "Grid", "Trade routes", "Names text", "Orbits"};

bool button(Area& area, std::string_view text) {
    area.place(button_size(text));
    // ImGui wants a null-terminated string, which a string_view does not promise.
    const std::string s(text);
    const bool clicked = ImGui::Button(s.c_str());
    item_log::note(text);
    return clicked;
}

// An invisible button across the remaining width takes the click, and the card is then painted
// over the rectangle that button took. The cards are all given the same current, so choosing one
// ends the choice of another.
void filter_card(std::size_t index, display::Filter& current) {
    const FilterCard& card = kFilterCards[index];
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(static_cast<int>(index));
    const bool clicked = ImGui::InvisibleButton("card", ImVec2(width, 38));
    ImGui::PopID();
    item_log::note(card.name);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float left = min.x, middle = (min.y + max.y) / 2;
    // Read before this frame's click is applied, so the clicked card itself shows its mark from
    // the next frame.
    const bool chosen = current == card.filter;

    ImDrawList& painter = *ImGui::GetWindowDrawList();
    if (chosen)
        painter.AddRectFilled(min, max, faded(draw::Color::unmultiplied(113, 128, 0, 70)).to_imgui(), 8);
    else if (hovered)
        painter.AddRectFilled(min, max, faded(draw::Color::unmultiplied(120, 130, 30, 35)).to_imgui(), 8);
    painter.AddCircle(ImVec2(left + 22, middle), 9, faded(kPrimary).to_imgui(), 0, 1.5f);
    if (chosen) painter.AddCircleFilled(ImVec2(left + 22, middle), 5, faded(kGreen).to_imgui());
    draw::text(painter, Family::Bold, 19, kPrimary, ImVec2(left + 46, middle), draw::Align::Left, card.name);
    draw::text(painter, Family::Italic, 17, kMuted, ImVec2(left + 176, middle), draw::Align::Left, card.description);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The cards drawn after this one already show the new choice.
    if (clicked) current = card.filter;
}

}  // namespace

// Turns an intensity into the nearest whole percent: 0.333 gives 33. The tests are written as
// negated comparisons because comparing with a not-a-number value is false, so such a value leaves
// at the first one with 0.
std::uint32_t strength_percent(float intensity) {
    const float scaled = std::round(intensity * 100.0f);
    if (!(scaled > 0)) return 0;  // negative or not a number
    // 4294967296 is 2 to the power 32, one past the largest result. Converting it or infinity
    // would be undefined behaviour, so the result stops at the maximum.
    if (!(scaled < 4294967296.0f)) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(scaled);
}

// Copies parts of a fresh default configuration over config and leaves saving to the caller, whose
// snapshot test notices the change. A tab number outside 0 to 3 changes nothing.
void restore_tab_defaults(orvane::settings::Config& config, std::uint8_t tab) {
    const orvane::settings::Config fresh = orvane::settings::Config::defaults();
    switch (tab) {
        case 0: config.display = fresh.display; break;
        // The Game options tab shows two grids, so two parts are reset. The video folder on the
        // same tab is a launcher setting and stays.
        case 1:
            config.other = fresh.other;
            config.map = fresh.map;
            break;
        case 2:
            config.modern = fresh.modern;
            config.custom = fresh.custom;
            config.custom_controls = fresh.custom_controls;
            break;
        case 3: config.enhancements = fresh.enhancements; break;
        default: break;
    }
}

// Gives the folder's whole path, where the Play page's subtitle gives its last component only. The
// count matters only when there is a folder.
std::string videos_note(const std::optional<fs::path>& folder, std::uint64_t avi_count) {
    if (!folder) return "None found: the game folder has no DATA folder. Browse to the CD-ROM's DATA folder.";
    const std::string shown = orv_core::files::path_text(*folder);
    if (avi_count > 0) return orv_core::format("{} AVI files in {}", avi_count, shown);
    return orv_core::format("No AVI files in {}", shown);
}

void App::settings() {
    const bool running = child.has_value();
    // 1. The title and the tab pills; they stay usable while the game runs.
    label(Family::Bold, 30, kPrimary, "Settings");
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        // The first pill stands 20 after the title; -1 asks ImGui for its normal spacing between
        // the others.
        ImGui::SameLine(0, i == 0 ? 20.0f : -1.0f);
        // A click switches the tab at once: the pills after it and the tab below follow.
        if (pill(kTabs[i], settings_tab == i)) settings_tab = static_cast<std::uint8_t>(i);
    }
    // 2-3.
    gap(4);
    if (running)
        slanted_label("The game is running: it saves its own options when it closes.", kAmber);
    else
        slanted_label("Saved to saves/config.cfg, the file the in-game options pages use.", kMuted);
    gap(6);
    // 4. The snapshot for the change test.
    const orvane::settings::Config snapshot = config;
    // 5. The tab and "Restore defaults" in a scroll area.
    ImGui::BeginChild("settings-scroll");
    // A tab opens at its top, not where another tab was scrolled to.
    if (scrolled_tab_ != settings_tab) ImGui::SetScrollY(0);
    // page_frame clears this while another page is shown, so coming back to the same tab also
    // starts at the top.
    scrolled_tab_ = settings_tab;
    // Begins after BeginChild and ends before EndChild, since ImGui wants a disabled block closed
    // in the window that opened it.
    ImGui::BeginDisabled(running);
    switch (settings_tab) {
        case 0: display_tab(); break;
        case 1: game_tab(); break;
        case 2: controls_tab(); break;
        default: enhancements_tab(); break;
    }
    gap(10);
    // The tab above is already drawn, so it shows the defaults from the next frame. They are still
    // saved in this one, through the test against the snapshot.
    if (ImGui::Button("Restore defaults")) {
        restore_tab_defaults(config, settings_tab);
        // Tab 2 is Controls: a binding still pending there is dropped along with the reset.
        if (settings_tab == 2) pending_binding.reset();
    }
    item_log::note("Restore defaults");
    if (ImGui::IsItemHovered()) tooltip("Key bindings (bind.*) are kept.");
    ImGui::EndDisabled();
    ImGui::EndChild();
    // 6. One write per changed frame. Never while the game runs: it writes the same file
    // when it closes, and the Display tab's own corrections would otherwise reach the file
    // under it when the page is first shown during a run (they are saved after it ends).
    if (!running && !(config == snapshot)) save_config();
}

void App::display_tab() {
    // A reference, so the rows write straight into config and settings() finds the change
    // afterwards.
    display::DisplaySettings& d = config.display;
    section("Window");
    noted_option_row("Window size", "The starting window, in multiples of 320x240.", std::nullopt, [&](Area& area) {
        // Turns the multiple into an index: 3 becomes 2. The upper bound of 6 is one past the
        // list, so a stored 9 becomes index 5 and goes the same way as the stored 6 described
        // below.
        std::size_t position = std::clamp<std::uint32_t>(d.scale, 1, 6) - 1;
        // The drop-down counts its own clamp as a change: a stored 6 is shown as 5x and
        // written back as 5 the first time this tab draws; a stored 0 shows 1x and stays.
        if (combo(area, "scale", position, kScales)) d.scale = static_cast<std::uint32_t>(position + 1);
    });
    noted_option_row("Full screen", "Start in a borderless full-screen window. Alt+Enter switches while playing.",
                     std::nullopt, [&](Area& area) { toggle(area, config.fullscreen); });
    noted_option_row("Fit", "Whole-pixel scaling with borders, or fill the window.", std::nullopt,
                     [&](Area& area) { choice<display::FitMode>(area, d.fit, kFits); });
    noted_option_row("Pixel aspect", "The original's 4:3 DOS monitor, or a widescreen (16:10) picture with square pixels.",
                     std::nullopt, [&](Area& area) { choice<display::PixelAspect>(area, d.aspect, kAspects); });

    section("Video filter");
    // One d.filter is shared by the cards, and each is drawn in table order.
    for (std::size_t i = 0; i < std::size(kFilterCards); ++i) filter_card(i, d.filter);

    section("CRT effect");
    noted_option_row("Scanlines", "Dark lines between the picture's rows, like the original's monitor.", std::nullopt,
                     [&](Area& area) { toggle(area, d.scanlines); });
    if (d.scanlines) {
        // The choice works on whole percents. 0.333 becomes 33 and is stored as 0.33; the next
        // frame gives 33 and 0.33 again, so it is saved once and not every frame. With scanlines
        // off the intensity is left untouched.
        std::uint32_t percent = strength_percent(d.scanline_intensity);
        noted_option_row("Scanline strength", "How dark the lines are.", std::nullopt,
                         [&](Area& area) { choice<std::uint32_t>(area, percent, kStrengths); });
        // Every frame, clicked or not: an intensity between whole percentages is rounded
        // (and so saved) the first time the row shows.
        d.scanline_intensity = static_cast<float>(percent) / 100.0f;
    }
}

void App::game_tab() {
    section("Game videos");
    videos_section();
    section("Other options");
    toggle_grid("others", config.other, kOtherLabels);
    section("Galaxy map");
    toggle_grid("maps", config.map, kMapLabels);
}

void App::videos_section() {
    // The row's callback just notes the clicks. The actions run after noted_option_row returns, so
    // the folder's state does not change while its row is being laid out.
    bool browse = false, use_data = false;
    noted_option_row("Video folder", videos_note(video_folder, avi_count), std::nullopt, [&](Area& area) {
        browse = button(area, "Browse...");
        if (videos_set) use_data = button(area, "Use the game's DATA folder");
    });
    // ask_folder is given the present video folder, or the game folder when there is none.
    if (browse)
        ask_folder(FolderFor::Videos, "Choose the folder with the game's AVI videos",
                   video_folder ? *video_folder : launcher.game);
    if (use_data) {
        // Cleared first, so that the refresh and the save both work from the cleared setting. It
        // needs its own save because launcher is not part of the config that settings() compares.
        launcher.videos.reset();
        refresh_video_state();
        save_launcher();
    }
}

void App::enhancements_tab() {
    section("Optional enhancements");
    slanted_label("Each improvement is off unless switched on. They are saved as enhancement.<name>=on|off in "
                  "config.cfg and never in a commander save, so a toggle can be changed between games without "
                  "affecting one.",
                  kMuted, true);
    // The rows come from kEnhancementGroups, so an entry added to that table appears here with its
    // switch and no further code.
    for (const EnhancementGroup& group : kEnhancementGroups) {
        section(group.title);
        for (const EnhancementRow& row : group.rows) {
            // An empty detail is passed as no value, since an optional holding an empty text would
            // still count as present.
            const std::optional<std::string_view> detail =
                row.detail.empty() ? std::nullopt : std::optional<std::string_view>(row.detail);
            // row.flag is a pointer to a member of config.enhancements, so the toggle writes that
            // field directly and the snapshot test sees it.
            noted_option_row(row.title, row.note, detail,
                             [&](Area& area) { toggle(area, config.enhancements.*row.flag); });
        }
    }
}

}  // namespace orv_launcher
