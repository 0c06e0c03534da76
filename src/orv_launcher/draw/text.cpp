#include "orv_launcher/draw/text.hpp"

#include "orv_launcher/draw/item_log.hpp"

#include <cmath>

namespace orv_launcher::draw {

ImVec2 text_size(Family family, float size, std::string_view text) {
    ImFont* f = font(family, size);
    if (f == nullptr || text.empty()) return {0, size};
    ImVec2 extent = f->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    // Whole points, rounded up, as the toolkit sizes its own text items.
    extent.x = std::floor(extent.x + 0.99999f);
    return extent;
}

void text(ImDrawList& painter, Family family, float size, Color colour, ImVec2 at, Align align, std::string_view text) {
    ImFont* f = font(family, size);
    if (f == nullptr || text.empty()) return;
    const ImVec2 extent = text_size(family, size, text);
    float x = at.x;
    if (align == Align::Centre) x -= extent.x / 2;
    if (align == Align::Right) x -= extent.x;
    const ImVec2 top_left(x, at.y - extent.y / 2);
    painter.AddText(f, size, top_left, ImGui::GetColorU32(colour.to_imgui()), text.data(), text.data() + text.size());
    item_log::note_text(text, {top_left, {top_left.x + extent.x, top_left.y + extent.y}});
}

}  // namespace orv_launcher::draw
