/*
 * Draws one file row card and tells what the user asked of it in this frame. The look is painted
 * at fixed offsets from the card's left edge and middle line, and hit_area lays invisible buttons
 * over the status, Open and Browse... parts to catch the mouse. Open is carried out here through
 * the App's `open`, while Details and Browse are only returned for the caller to act on.
 */
#include "orv_launcher/widgets/file_row.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/widgets/widgets.hpp"

namespace orv_launcher {
namespace {

using namespace ui_colours;

draw::Rect square(ImVec2 centre, float side) {
    return {{centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2}};
}

// A clickable rectangle of the card, its identifier under the row's; whether it was clicked.
bool hit_area(const draw::Rect& rect, const char* id, std::string_view name) {
    // The button must stay ImGui's last item until the caller has asked IsItemHovered, so no other
    // item may be submitted between the two.
    ImGui::SetCursorScreenPos(rect.min);
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(rect.width(), rect.height()));
    item_log::note(name);
    return clicked;
}

}  // namespace

RowAction App::file_row(const draw::Rect& card, const FileRow& row) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // Horizontal places are offsets from this edge; the rightmost is 1181, so a narrower card
    // would not hold the Browse... button.
    const float x0 = card.min.x;
    const float cy = card.center().y;
    RowAction result;

    painter.AddRectFilled(card.min, card.max, faded(kCard).to_imgui(), 14);
    draw::inside_outline(painter, card, 14, 1.5f, faded(kCardOutline));
    draw::icon(painter, row.icon, square(ImVec2(x0 + 69, cy), 48), faded(kPrimary));
    draw::text(painter, draw::Family::Bold, 25, kPrimary, ImVec2(x0 + 132, cy - 13), draw::Align::Left, row.title);
    draw::text(painter, draw::Family::Italic, 20, kPrimary, ImVec2(x0 + 132, cy + 14), draw::Align::Left, row.subtitle);

    // Each row uses the identifiers "status", "open" and "browse"; the row's name keeps them
    // apart, so rows drawn in the same window need different names. The matching PopID is at the
    // end, so no return may come before it.
    ImGui::PushID(row.name.c_str());
    item_log::Scope scope(row.name);

    // The status: clickable for details only while it offers them.
    const bool offers_details = row.details && !row.status.busy;
    // Submitted even when there are no details to show; offers_details alone decides whether a
    // click counts.
    const bool status_clicked = hit_area({{x0 + 722, cy - 22}, {x0 + 930, cy + 22}}, "status", "status");
    const bool status_hovered = ImGui::IsItemHovered();
    const draw::Rect badge = square(ImVec2(x0 + 743, cy), 34);
    if (row.status.busy) {
        draw::spinner(painter, badge, ImGui::GetTime());
        // The arc turns with ImGui's clock, so each frame has to ask for the next one, or it would
        // stand still until something else redraws the window.
        if (shell::Context* ctx = shell::current()) ctx->request_repaint();
    } else {
        draw::icon(painter, row.status.icon, badge, faded(row.status.colour));
    }
    draw::text(painter, draw::Family::Regular, 21, row.status.colour, ImVec2(x0 + 775, cy), draw::Align::Left,
               row.status.text);
    if (offers_details) {
        if (status_hovered) {
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            tooltip("Details");
        }
        if (status_clicked) result.kind = RowAction::Kind::Details;
    }

    // Open: the folder in the desktop's file manager, when it is one.
    const draw::Rect open_rect{{x0 + 946, cy - 21}, {x0 + 1012, cy + 21}};
    const bool open_clicked = hit_area(open_rect, "open", "open");
    const bool open_hovered = ImGui::IsItemHovered();
    // Painted after the hit area is submitted, because its look depends on the hover of this same
    // frame.
    draw::small_button(painter, open_rect, open_hovered);
    draw::icon(painter, draw::Icon::Folder, square(open_rect.center(), 30), faded(kPrimary));
    if (open_hovered) {
        if (row.folder.empty())
            tooltip("No folder chosen");
        else
            tooltip(orv_core::format("Open {}", orv_core::files::path_text(row.folder)));
    }
    if (open_clicked && !row.folder.empty()) {
        std::error_code ec;
        // With the error code a failed check gives false and does not throw, so a click on a
        // folder that has vanished, or on a path that is a file, does nothing.
        if (std::filesystem::is_directory(row.folder, ec) && open) open(row.folder);
    }

    // Browse...: asks for the desktop's folder dialog, which wins over Details.
    const draw::Rect browse_rect{{x0 + 1036, cy - 21}, {x0 + 1181, cy + 21}};
    const bool browse_clicked = hit_area(browse_rect, "browse", "browse");
    const bool browse_hovered = ImGui::IsItemHovered();
    draw::small_button(painter, browse_rect, browse_hovered);
    draw::text(painter, draw::Family::Regular, 21, kPrimary, browse_rect.center(), draw::Align::Centre, "Browse...");
    if (browse_hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // The caller opens the dialog, off the window thread.
    if (browse_clicked) result = RowAction{RowAction::Kind::Browse, row.folder};

    ImGui::PopID();
    return result;
}

}  // namespace orv_launcher
