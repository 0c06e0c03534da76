// The page frame: the background picture, the side bar that switches pages and opens the
// repository, the current page, and the bottom line with the status line, the update
// notice and the launcher's name and version.
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/app/canvas.hpp"
#include "orv_launcher/app/repository.hpp"
#include "orv_launcher/checks/report_view.hpp"
#include "orv_launcher/draw/icons.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/widgets/widgets.hpp"
#include "orvane/cli/cli.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace orv_launcher {
namespace {

using draw::Color;

// One row of the side bar. The label is drawn and also, with "nav/" in front, noted in the item
// log.
struct SideItem {
    std::string_view label;
    std::optional<Page> page;  // none: the repository link
    draw::Icon icon;
    // Distance from the canvas's top edge; the origin is added when the row is drawn.
    float top;
};
// The first three tops are 60 apart, a 54-high row and a gap of 6. The repository link stands
// alone under the dividing line at 862 and ends at 877 + 54 = 931, inside the bar's lower edge of
// 945.
constexpr std::array<SideItem, 4> kSideItems = {{
    {"Play", Page::Play, draw::Icon::Play, 388},
    {"Settings", Page::Settings, draw::Icon::Gear, 448},
    {"About", Page::About, draw::Icon::Info, 508},
    {"GitHub", std::nullopt, draw::Icon::Code, 877},
}};
constexpr float kItemX0 = 34, kItemX1 = 275, kItemHeight = 54;

// The panel of the Settings and About pages and the margins of the area inside it.
constexpr float kPanelX0 = 309, kPanelY0 = 372, kPanelX1 = 1515, kPanelY1 = 932;
constexpr float kPanelInsetX = 30, kPanelInsetY = 22;

// The vertical middle of the bottom line: the update notice, 963 to 993, is centred on it too.
constexpr float kBottomLine = 978;
constexpr float kBottomSize = 19;
// The status line's room: from the left of the pages to the launcher's name, and from
// under the launch button to the canvas's foot.
constexpr float kStatusX = 330, kStatusTop = 952, kStatusBottom = 1022;
// The left edge and text size that status_line changes to together when the text is too wide for
// one line.
constexpr float kStatusWideX = 34, kStatusSmall = 15;
constexpr std::string_view kMore = "more";

}  // namespace

// Draws back to front, as ImGui paints in call order: margins, background, side bar, page, bottom
// line. side_bar has to run before current_page is tested here, since it may change it.
void App::page_frame(const draw::Rect& panel) {
    const ImVec2 origin = canvas_origin(panel);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    for (const draw::Rect& margin : canvas_margins(panel))
        painter.AddRectFilled(margin.min, margin.max, draw::palette::kPanelBlack.to_imgui());
    shell::opaque_image(painter, background, origin, ImVec2(origin.x + kCanvasWidth, origin.y + kCanvasHeight));
    side_bar(origin);

    // The Settings page opens at its tab's top.
    if (current_page != Page::Settings) scrolled_tab_.reset();
    if (current_page == Page::Play) {
        play(origin);
    } else {
        const draw::Rect page = draw::Rect::on_canvas(origin, kPanelX0, kPanelY0, kPanelX1, kPanelY1);
        painter.AddRectFilled(page.min, page.max, Color::unmultiplied(7, 18, 15, 236).to_imgui(), 16);
        painter.AddRect(page.min, page.max, Color::rgb(0xD7, 0xDE, 0xD2).to_imgui(), 16, 0, 1.5f);
        const draw::Rect area = page.shrunk(kPanelInsetX, kPanelInsetY);
        if (current_page == Page::Settings) {
            // A child window opens at the cursor, so the cursor goes to the inset corner first.
            // NoBackground lets the panel painted above show through.
            ImGui::SetCursorScreenPos(area.min);
            ImGui::BeginChild("page", ImVec2(area.width(), area.height()), false, ImGuiWindowFlags_NoBackground);
            settings();
            ImGui::EndChild();
        } else {
            about(area);
        }
    }
    bottom_line(origin);
}

void App::side_bar(ImVec2 origin) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const draw::Rect bar = draw::Rect::on_canvas(origin, 22, 372, 287, 945);
    const draw::Stop panel[] = {{0.0f, Color::unmultiplied(26, 34, 8, 210)},
                                {0.6f, Color::unmultiplied(10, 16, 8, 200)},
                                {1.0f, Color::unmultiplied(30, 40, 8, 120)}};
    draw::chamfer_gradient(painter, bar, panel, 18);
    painter.AddRect(bar.min, bar.max, Color::unmultiplied(220, 225, 200, 90).to_imgui(), 18, 0, 1.0f);
    painter.AddLine(ImVec2(origin.x + 46, origin.y + 862), ImVec2(origin.x + 263, origin.y + 862),
                    Color::unmultiplied(220, 225, 200, 60).to_imgui(), 1.0f);

    const draw::Stop selected[] = {{0.0f, Color::rgb(0x96, 0xA4, 0x14)},
                                   {0.5f, Color::rgb(0x62, 0x70, 0x06)},
                                   {1.0f, Color::rgb(0x2C, 0x36, 0x02)}};
    for (std::size_t i = 0; i < kSideItems.size(); ++i) {
        const SideItem& item = kSideItems[i];
        const draw::Rect rect = draw::Rect::on_canvas(origin, kItemX0, item.top, kItemX1, item.top + kItemHeight);
        ImGui::SetCursorScreenPos(rect.min);
        // The four buttons share the id text "nav", so the index is pushed to keep their ImGui ids
        // apart; without it they would clash.
        ImGui::PushID(static_cast<int>(i));
        const bool clicked = ImGui::InvisibleButton("nav", ImVec2(rect.width(), rect.height()));
        ImGui::PopID();
        item_log::note(std::string("nav/") + std::string(item.label));
        // Asks about the last item submitted, so it must stay ahead of any other widget.
        const bool hovered = ImGui::IsItemHovered();
        // Tested before this item's own click is applied, so a clicked item gets its highlight in
        // the next frame. The repository link has no page and can only take the hover fill.
        if (item.page && current_page == *item.page) {
            draw::chamfer_gradient(painter, rect, selected, 12);
            painter.AddRect(rect.min, rect.max, ui_colours::kPrimary.to_imgui(), 12, 0, 1.5f);
        } else if (hovered) {
            painter.AddRectFilled(rect.min, rect.max, Color::unmultiplied(120, 130, 30, 55).to_imgui(), 12);
        }
        // 27 is half of kItemHeight, so the 34-wide icon and the label share the row's middle
        // line.
        const ImVec2 icon_centre(origin.x + 70, origin.y + item.top + 27);
        draw::icon(painter, item.icon, {{icon_centre.x - 17, icon_centre.y - 17}, {icon_centre.x + 17, icon_centre.y + 17}},
                   ui_colours::kPrimary);
        draw::text(painter, draw::Family::Bold, 26, ui_colours::kPrimary,
                   ImVec2(origin.x + 110, origin.y + item.top + 27), draw::Align::Left, item.label);
        if (hovered) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (!item.page) {
                const std::string tip(kRepositoryUrl.empty() ? kNoRepository : kRepositoryUrl);
                tooltip(tip);
            }
        }
        // A click switches the page at once: the items below and the page body of this
        // frame already follow it.
        if (clicked && item.page) current_page = *item.page;
        // The link does nothing when the address is empty or no open handler is set. current_page
        // stays as it is either way.
        if (clicked && !item.page && !kRepositoryUrl.empty() && open) open(std::filesystem::path(std::string(kRepositoryUrl)));
    }
}

// Shows one of two states and draws nothing in any other: plain text while an update installs, so
// there is nothing to click, or a button while one is available.
void App::update_notice(ImVec2 origin) {
    const draw::Rect notice = draw::Rect::on_canvas(origin, 640, 963, 1020, 993);
    if (const auto* installing = std::get_if<update_state::Installing>(&update_state)) {
        draw::text(*ImGui::GetWindowDrawList(), draw::Family::Italic, kBottomSize, ui_colours::kAmber,
                   notice.center(), draw::Align::Centre, "Installing " + update::shown_tag(installing->release.tag) + "...");
    } else if (const auto* available = std::get_if<update_state::Available>(&update_state)) {
        // A copy: the click may change the state that holds the release.
        const update::Release release = available->release;
        // Offering to install needs all three: the running_appimage callback is set, its result
        // counts as true, and the release carries an asset. Otherwise the wording offers the page;
        // both wordings lead to the same update_action call.
        const bool installable = running_appimage && running_appimage() && release.asset;
        const std::string tag = update::shown_tag(release.tag);
        const std::string text =
            installable ? "Update to " + tag + " - click to install" : tag + " is available - click for the page";
        ImGui::SetCursorScreenPos(notice.min);
        draw::cover(text);
        ImGui::PushStyleColor(ImGuiCol_Text, ui_colours::kAmber.to_imgui_vec4());
        const bool clicked = ImGui::Button(text.c_str(), ImVec2(notice.width(), notice.height()));
        item_log::note(text);
        ImGui::PopStyleColor();
        if (clicked) update_action(release);
    }
}

// Needs status to hold a value, which bottom_line checks before calling. right is a screen
// coordinate with the origin already in it, while the kStatus constants are canvas coordinates
// that get the origin added here.
void App::status_line(ImVec2 origin, float right) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // One line in the bottom line's size when it fits beside the pages; otherwise smaller
    // lines that take the whole foot of the canvas left of the name, under the side bar too.
    const bool single = draw::text_size(draw::Family::Italic, kBottomSize, status->text).x <= right - (origin.x + kStatusX);
    const float size = single ? kBottomSize : kStatusSmall;
    const float left = origin.x + (single ? kStatusX : kStatusWideX);
    const float width = right - left;
    const auto measure = [size](std::string_view t) { return draw::text_size(draw::Family::Italic, size, t).x; };
    // "Ag" has a tall letter and a descender, so its height serves as the distance from line to
    // line.
    const float step = draw::text_size(draw::Family::Italic, size, "Ag").y;
    // Whole lines that fit in the 70 units from kStatusTop to kStatusBottom: with a step of 18, 70
    // / 18 gives 3. It is at least 1 because room - 1 below is unsigned and would wrap round at 0.
    const std::size_t room = std::max<std::size_t>(1, static_cast<std::size_t>((kStatusBottom - kStatusTop) / step));
    std::vector<std::string> lines = draw::wrap(status->text, width, measure);
    // More than the frame holds: the last line that shows ends in "more", which opens the
    // game's log; the whole text is its tooltip.
    const bool more = lines.size() > room;
    const float more_width = measure(kMore) + 12;
    if (more) {
        std::string rest;
        for (std::size_t i = room - 1; i < lines.size(); ++i) rest += (rest.empty() ? "" : " ") + lines[i];
        lines.resize(room - 1);
        lines.push_back(draw::wrap(rest, width - more_width, measure).front());
    }
    // Distance between the middles of the first and last lines: 0 for a single line, which then
    // sits on kBottomLine beside the name.
    const float block = static_cast<float>(lines.size() - 1) * step;
    // Centres the block on 978, then keeps it inside the strip. Three lines with a step of 18 have
    // a block of 36: 978 - 18 = 960 is raised to 952 + 9 = 961, and the upper limit is 1022 - 9 -
    // 36 = 977.
    const float first = std::clamp(kBottomLine - block / 2, kStatusTop + step / 2, kStatusBottom - step / 2 - block);
    const draw::Color colour = checks::tone_look(status->tone).colour;
    painter.PushClipRect(ImVec2(left, origin.y + kStatusTop), ImVec2(right, origin.y + kStatusBottom), true);
    for (std::size_t i = 0; i < lines.size(); ++i)
        draw::text(painter, draw::Family::Italic, size, colour,
                   ImVec2(left, origin.y + first + static_cast<float>(i) * step), draw::Align::Left, lines[i]);
    // Popped ahead of the early return, so that it pairs with the push on both paths.
    painter.PopClipRect();
    if (!more) return;
    const float y = origin.y + first + block;
    // The link starts 12 after the kept text. more_width counted the same 12, which is how the
    // link fits before right.
    const ImVec2 at(left + measure(lines.back()) + 12, y - step / 2);
    const ImVec2 extent(measure(kMore), step);
    ImGui::SetCursorScreenPos(at);
    const bool clicked = ImGui::InvisibleButton("status-more", extent);
    item_log::note("status/more");
    const bool hovered = ImGui::IsItemHovered();
    draw::text(painter, draw::Family::Bold, size, ui_colours::kPrimary, ImVec2(at.x, y), draw::Align::Left, kMore);
    painter.AddLine(ImVec2(at.x, at.y + extent.y - 1), ImVec2(at.x + extent.x, at.y + extent.y - 1),
                    ImGui::GetColorU32(ui_colours::kPrimary.to_imgui()), 1.0f);
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        tooltip(status->text);
    }
    if (clicked && open) open(saves / "last-run.log");
}

void App::bottom_line(ImVec2 origin) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    update_notice(origin);
    const std::string name = "Varanthe: Vessamund (Ostrel 3) Launcher v" + std::string(orvane::cli::kVersion);
    draw::text(painter, draw::Family::Italic, kBottomSize, Color::rgb(0xF6, 0xF5, 0xED),
               ImVec2(origin.x + 1508, origin.y + kBottomLine), draw::Align::Right, name);
    // The status may reach to 24 short of the name's left edge: a name 400 wide gives 1508 - 400 -
    // 24 = 1084 on the canvas. Without a status the call is skipped, as status_line reads it
    // unchecked.
    if (status) status_line(origin, origin.x + 1508 - draw::text_size(draw::Family::Italic, kBottomSize, name).x - 24);
}

}  // namespace orv_launcher
