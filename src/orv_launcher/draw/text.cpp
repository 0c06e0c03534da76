/*
 * Measures and paints single lines of text and breaks longer text into several. Painting uses the
 * same measurement that callers get, so the anchor offset and the logged rectangle come from one
 * size. Wrapping knows nothing of fonts: it relies on the caller's measuring function.
 */
#include "orv_launcher/draw/text.hpp"

#include "orv_launcher/draw/item_log.hpp"

#include <cmath>

namespace orv_launcher::draw {

ImVec2 text_size(Family family, float size, std::string_view text) {
    ImFont* f = font(family, size);
    // With no font or no text the width is 0 but the height stays `size`, so a layout built on it
    // keeps its row height.
    if (f == nullptr || text.empty()) return {0, size};
    ImVec2 extent = f->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
    // Whole points, rounded up, as the toolkit sizes its own text items.
    extent.x = std::floor(extent.x + 0.99999f);
    return extent;
}

void text(ImDrawList& painter, Family family, float size, Color colour, ImVec2 at, Align align, std::string_view text) {
    ImFont* f = font(family, size);
    if (f == nullptr || text.empty()) return;
    cover(text);
    const ImVec2 extent = text_size(family, size, text);
    float x = at.x;
    if (align == Align::Centre) x -= extent.x / 2;
    if (align == Align::Right) x -= extent.x;
    const ImVec2 top_left(x, at.y - extent.y / 2);
    painter.AddText(f, size, top_left, ImGui::GetColorU32(colour.to_imgui()), text.data(), text.data() + text.size());
    item_log::note_text(text, {top_left, {top_left.x + extent.x, top_left.y + extent.y}});
}

std::vector<std::string> wrap(std::string_view text, float width,
                              const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    // The longest start of `word` (at least one character) that fits a line.
    auto fitting = [&](std::string_view word) {
        std::size_t end = 0;
        for (std::size_t i = 1; i <= word.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so a cut before one would
            // split it.
            if (i < word.size() && (static_cast<unsigned char>(word[i]) & 0xC0) == 0x80) continue;
            // The first character is accepted even when it is too wide; otherwise the cut could be
            // 0 and the loop that shortens the word would never end.
            if (measure(word.substr(0, i)) > width && end > 0) break;
            end = i;
        }
        return end;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end + 1;
        // Neighbouring spaces give empty words; skipping them turns a run of spaces into a single
        // one.
        if (word.empty()) continue;
        if (!line.empty()) {
            if (measure(line + " " + std::string(word)) <= width) {
                line += " ";
                line += word;
                continue;
            }
            lines.push_back(std::move(line));
            line.clear();
        }
        // A word wider than a whole line is cut where it must be.
        while (measure(word) > width) {
            const std::size_t cut = fitting(word);
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        // What is left of a cut word opens the next line, and later words may still join it.
        line = std::string(word);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace orv_launcher::draw
