/*
 * Builds the launcher's controls on top of ImGui: labels, headings, pills, combo boxes, sliding
 * switches and option rows. ImGui items provide layout and input, custom shapes are painted over
 * them where needed, and item_log is told about them right after they are submitted. Area and
 * WrapRow carry layout state from one control to the next, while a switch's slide lives in the
 * window's storage under its identifier. toggle_grid and noted_option_row combine the smaller
 * pieces, each in an identifier scope of its own.
 */
#include "orv_launcher/widgets/widgets.hpp"

#include "orv_core/base/text.hpp"
#include "orv_launcher/draw/shapes.hpp"
#include "orv_launcher/draw/style.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/shell/shell.hpp"
#include "orv_launcher/draw/item_log.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <imgui_internal.h>

namespace orv_launcher {
namespace {

using namespace ui_colours;
using draw::Family;

// How far a slanted label's glyphs lean: this much to the right per point of height.
constexpr float kSlant = 0.2f;
// The switch's slide, in seconds.
constexpr float kToggleSeconds = 1.0f / 12.0f;
const ImVec2 kToggleSize(52, 26);
constexpr float kPillText = 17;
constexpr float kComboWidth = 220;

ImU32 imgui(draw::Color c) { return faded(c).to_imgui(); }

void text_item(Family family, float size, draw::Color colour, std::string_view text, bool wrapped) {
    draw::cover(text);
    ImGui::PushFont(draw::font(family, size));
    // The colour goes in unfaded, because ImGui applies the style's alpha to text itself and
    // fading it here would count alpha twice.
    ImGui::PushStyleColor(ImGuiCol_Text, colour.to_imgui_vec4());
    // Zero wraps at the right edge of the content region. Without `wrapped` nothing is pushed, so
    // a wrap position set by the caller, as in noted_option_row, stays in force.
    if (wrapped) ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    item_log::note_text(text, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    if (wrapped) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// Leans the glyph quads added to the painter since `first` to the right, each about the
// bottom of its own line of text.
void shear(ImDrawList& painter, int first, float top, float line_height) {
    for (int i = first; i + 3 < painter.VtxBuffer.Size; i += 4) {
        ImDrawVert* quad = &painter.VtxBuffer[i];
        float centre = 0;
        for (int k = 0; k < 4; ++k) centre += quad[k].pos.y / 4;
        const float line = std::floor((centre - top) / line_height);
        const float bottom = top + (line + 1) * line_height;
        for (int k = 0; k < 4; ++k) quad[k].pos.x += (bottom - quad[k].pos.y) * kSlant;
    }
}

// Smooth start and stop: 0, 0.5 and 1 stay as they are, while 0.25 becomes about 0.16. The slope
// is zero at both ends.
float ease(float t) { return t * t * (3 - 2 * t); }

draw::Color mix(draw::Color a, draw::Color b, float t) {
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// The switch's position from 0 (off) to 1 (on), kept by identifier in the window's storage
// and moved towards the value a step per frame; a switch seen for the first time starts
// where its value is.
float animate(ImGuiID id, bool on) {
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    // -1 is no real position, so it marks a switch not seen before. The pointer may go stale once
    // another entry is added to the storage, so it is not kept past this call.
    float* t = storage.GetFloatRef(id, -1.0f);
    const float target = on ? 1.0f : 0.0f;
    if (*t < 0) *t = target;
    // Measured in time, not frames: at 60 frames a second a step is 12 / 60 = 0.2, so a full slide
    // takes about five frames.
    const float step = ImGui::GetIO().DeltaTime / kToggleSeconds;
    *t = on ? std::min(*t + step, 1.0f) : std::max(*t - step, 0.0f);
    // The exact comparison works because the clamps above end on the target itself; from then on
    // no more repaints are requested. The stored position stays linear, and only the returned one
    // is eased.
    if (*t != target) {
        if (shell::Context* ctx = shell::current()) ctx->request_repaint();
    }
    return ease(*t);
}

}  // namespace

// Colours painted straight into a draw list miss the style's alpha, which ImGui applies only to
// its own widgets, so they have to pass through here.
draw::Color faded(draw::Color colour) { return colour.faded(ImGui::GetStyle().Alpha); }

void tooltip(std::string_view text) {
    const std::string shown(text);
    draw::cover(shown);
    // The text goes in as an argument, so a "%" in it, as a folder name may have, is not read as a
    // format.
    ImGui::SetTooltip("%s", shown.c_str());
    item_log::note_text("tooltip: " + shown, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
}

// Comes on top of the item spacing that ImGui has already added after the last item.
void gap(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

void label(Family family, float size, draw::Color colour, std::string_view text, bool wrapped) {
    text_item(family, size, colour, text, wrapped);
}

void slanted_label(std::string_view text, draw::Color colour, bool wrapped) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The vertex count and the top are taken before drawing, which changes both; the count
    // confines the shear to this label's glyphs.
    const int first = painter.VtxBuffer.Size;
    const float top = ImGui::GetCursorScreenPos().y;
    const float body = draw::text_size(draw::TextStyle::Body);
    text_item(Family::Regular, body, colour, text, wrapped);
    shear(painter, first, top, body);
}

Area Area::line() { return Area{}; }

Area Area::right_to_left(float right, float middle) {
    Area a;
    a.rtl_ = true;
    a.right_ = right;
    a.middle_ = middle;
    // With no control placed yet the bottom is the middle line; place moves it down as taller
    // controls arrive.
    a.bottom_ = middle;
    return a;
}

// Call this just before submitting a control, with that control's size. From right to left the
// first control is the rightmost: with the edge at 500, a width of 52 and a spacing of 8, it
// starts at 448 and the next one ends at 440.
void Area::place(ImVec2 size) {
    if (!rtl_) {
        if (!first_) ImGui::SameLine();
        first_ = false;
        return;
    }
    right_ -= size.x;
    ImGui::SetCursorScreenPos(ImVec2(right_, middle_ - size.y / 2));
    right_ -= ImGui::GetStyle().ItemSpacing.x;
    bottom_ = std::max(bottom_, middle_ + size.y / 2);
}

// Call this before each item with the width it will have. If the last item ends at 300, a width of
// 100 and a spacing of 8 reach 408; with the right edge at 400 SameLine is left out and the item
// starts a new line.
void WrapRow::next(float width) {
    if (first_) {
        first_ = false;
        return;
    }
    const float right = ImGui::GetWindowPos().x + ImGui::GetContentRegionMax().x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width <= right) ImGui::SameLine();
}

// Measures in the current font, so the font the button will be drawn with has to be pushed
// already.
ImVec2 button_size(std::string_view text) {
    const std::string s(text);
    const ImVec2 t = ImGui::CalcTextSize(s.c_str());
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    return {t.x + 2 * pad.x, t.y + 2 * pad.y};
}

void section(std::string_view title) {
    constexpr float kSize = 16, kLetterSpacing = 1.5f;
    gap(12);
    const std::string upper = orv_core::text::ascii_upper(title);
    ImFont* font = draw::font(Family::Bold, kSize);
    // The toolkit has no letter spacing: each character is painted on its own.
    float width = 0;
    std::vector<float> advances;
    for (std::size_t i = 0; i < upper.size();) {
        const std::size_t n = orv_core::text::character_length(upper, i);
        advances.push_back(font->CalcTextSizeA(kSize, FLT_MAX, 0, upper.data() + i, upper.data() + i + n).x);
        // Spacing goes between characters only: three characters of 10 points each give 30 + 2 *
        // 1.5 = 33.
        width += advances.back() + (i + n < upper.size() ? kLetterSpacing : 0);
        i += n;
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Painted text takes no room in ImGui's layout, so this reserves it; the position is read
    // beforehand because the call moves the cursor.
    ImGui::Dummy(ImVec2(width, kSize));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    float x = at.x;
    std::size_t k = 0;
    // Must cut the text exactly as the measuring loop did, since k picks the advance stored there
    // for the same character.
    for (std::size_t i = 0; i < upper.size(); ++k) {
        const std::size_t n = orv_core::text::character_length(upper, i);
        painter.AddText(font, kSize, ImVec2(x, at.y), imgui(kHeadingBlue), upper.data() + i, upper.data() + i + n);
        x += advances[k] + kLetterSpacing;
        i += n;
    }
    item_log::note_text(upper, {at, {at.x + width, at.y + kSize}});
    const ImVec2 rule = ImGui::GetCursorScreenPos();
    const float full = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(ImVec2(full, 1));
    painter.AddRectFilled(rule, ImVec2(rule.x + full, rule.y + 1), imgui(kHeadingRule));
    gap(2);
}

// Has to use the same weight, text size and padding as pill, or the size given would not be that
// of the pill drawn; bold text is usually wider.
ImVec2 pill_size(std::string_view text, bool selected) {
    const ImVec2 t = draw::text_size(selected ? Family::Bold : Family::Regular, kPillText, text);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    return {t.x + 2 * pad.x, t.y + 2 * pad.y};
}

bool pill(std::string_view text, bool selected) {
    ImGui::PushFont(draw::font(selected ? Family::Bold : Family::Regular, kPillText));
    ImGui::PushStyleColor(ImGuiCol_Text, kPrimary.to_imgui_vec4());
    ImGui::PushStyleColor(ImGuiCol_Button, (selected ? kOlive : kPill).to_imgui_vec4());
    ImGui::PushStyleColor(ImGuiCol_Border, (selected ? kPrimary : kPillOutline).to_imgui_vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    // The text is both caption and identifier, so two pills with the same text need different
    // identifier scopes.
    const std::string id(text);
    const bool clicked = ImGui::Button(id.c_str());
    item_log::note(text);
    if (selected && item_log::active())
        item_log::note_text("selected: " + id, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    ImGui::PopFont();
    return clicked;
}

bool combo(Area& area, std::string_view id, std::size_t& position, std::span<const std::string_view> options) {
    const std::size_t entry = position;
    // A position past the end falls back to the last option, and the result counts that as a
    // change: 5 with three options becomes 2 and returns true without a click. An empty list gives
    // 0.
    position = options.empty() ? 0 : std::min(position, options.size() - 1);
    const std::string preview = options.empty() ? std::string() : std::string(options[position]);
    const std::string salt(id);
    ImGui::PushID(salt.c_str());
    area.place(ImVec2(kComboWidth, ImGui::GetFrameHeight()));
    ImGui::SetNextItemWidth(kComboWidth);
    const bool open = ImGui::BeginCombo("##combo", preview.c_str());
    item_log::note(id);
    item_log::note_text(preview, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    if (open) {
        item_log::Scope scope(id);
        for (std::size_t i = 0; i < options.size(); ++i) {
            const std::string text(options[i]);
            if (ImGui::Selectable(text.c_str(), i == position)) position = i;
            item_log::note(options[i]);
        }
        // ImGui wants EndCombo only when BeginCombo returned true.
        ImGui::EndCombo();
    }
    ImGui::PopID();
    return position != entry;
}

// The identifier is the same for every switch, so the caller needs an identifier scope around each
// one; otherwise they would share clicks and slide.
bool toggle(Area& area, bool& value) {
    area.place(kToggleSize);
    const bool clicked = ImGui::InvisibleButton("toggle", kToggleSize);
    item_log::note("toggle");
    // Flipped before animate is called, so the slide begins in the frame of the click.
    if (clicked) value = !value;
    const bool hovered = ImGui::IsItemHovered();
    const draw::Rect box{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    const float t = animate(ImGui::GetItemID(), value);

    ImDrawList& painter = *ImGui::GetWindowDrawList();
    constexpr float kRadius = 13, kKnob = 9.5f;
    painter.AddRectFilled(box.min, box.max, imgui(mix(kTrackOff, kOlive, t)), kRadius);
    draw::inside_outline(painter, box, kRadius, 1.0f, faded(kTrackOutline));
    // The knob's centre stays one radius inside either end: in a box from 0 to 52 it goes from 13
    // to 39.
    const float x = (box.min.x + kRadius) * (1 - t) + (box.max.x - kRadius) * t;
    painter.AddCircleFilled(ImVec2(x, box.center().y), kKnob, imgui(kPrimary));
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return clicked;
}

void toggle_grid(std::string_view id, std::span<bool> values, std::span<const std::string_view> labels) {
    constexpr float kColumnGap = 60, kRowGap = 12;
    // Values without a label, and labels without a value, are left out.
    const std::size_t n = std::min(values.size(), labels.size());
    if (n == 0) return;
    const std::string salt(id);
    ImGui::PushID(salt.c_str());
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float text_height = ImGui::GetTextLineHeight();
    const float row_height = std::max(kToggleSize.y, text_height);
    std::array<float, 2> column{0, 0};
    // Widths are measured before anything is placed, because the second column starts after the
    // widest cell of the first.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string text(labels[i]);
        column[i % 2] = std::max(column[i % 2], kToggleSize.x + spacing + ImGui::CalcTextSize(text.c_str()).x);
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (std::size_t i = 0; i < n; ++i) {
        // Fills row by row: entry 3 is in the second column of the second row, 38 points down when
        // the text is no taller than the 26-point switch.
        const float x = origin.x + (i % 2 == 0 ? 0 : column[0] + kColumnGap);
        const float y = origin.y + static_cast<float>(i / 2) * (row_height + kRowGap);
        ImGui::PushID(static_cast<int>(i));
        item_log::Scope scope(labels[i]);
        ImGui::SetCursorScreenPos(ImVec2(x, y + (row_height - kToggleSize.y) / 2));
        Area cell = Area::line();
        toggle(cell, values[i]);
        ImGui::SetCursorScreenPos(ImVec2(x + kToggleSize.x + spacing, y + (row_height - text_height) / 2));
        label(Family::Regular, draw::text_size(draw::TextStyle::Body), kPrimary, labels[i]);
        ImGui::PopID();
    }
    const std::size_t rows = (n + 1) / 2;
    // The cells were placed by hand, so the cursor returns to the origin and one item claims the
    // whole grid, which makes later content start below it. Five entries make 3 rows, at least 3 *
    // 26 + 2 * 12 = 102 points high.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(column[0] + (n > 1 ? kColumnGap + column[1] : 0),
                        static_cast<float>(rows) * row_height + static_cast<float>(rows - 1) * kRowGap));
    ImGui::PopID();
}

void noted_option_row(std::string_view title, std::string_view note, std::optional<std::string_view> detail,
                      const std::function<void(Area&)>& control) {
    const float available = ImGui::GetContentRegionAvail().x;
    // Leaves 420 points for the control but keeps at least 300 for the text: 1000 available gives
    // 580, and 600 gives 300.
    const float column = std::max(available - 420, 300.0f);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // Grouping makes the labels one item, so a single bottom edge covers them all. The text has to
    // come first, because the control is centred on its height.
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column);
    label(Family::Bold, 19, kPrimary, title);
    slanted_label(note, kMuted);
    if (detail) label(Family::Bold, 15, kPrimary, *detail);
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    const float left_bottom = ImGui::GetItemRectMax().y;

    const std::string salt(title);
    ImGui::PushID(salt.c_str());
    item_log::Scope scope(title);
    Area right = Area::right_to_left(top.x + std::max(available, column), (top.y + left_bottom) / 2);
    control(right);
    ImGui::PopID();

    // The row ends below the taller of text and control. The empty item after the move lets ImGui
    // count the new position in the window's content.
    ImGui::SetCursorScreenPos(ImVec2(top.x, std::max(left_bottom, right.bottom())));
    ImGui::Dummy(ImVec2(0, 0));
    gap(4);
}

}  // namespace orv_launcher
