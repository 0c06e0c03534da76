// The launcher's widgets, drawn on the immediate-mode toolkit: section headings, pills, a
// row of pills choosing one value, a drop-down, an animated switch, a two-column grid of
// switches and the option row that pairs a title and a note with a control. Each draws
// itself where the toolkit's cursor (or the given area) puts it, reads and writes the value
// it is bound to at once, and keeps nothing between frames but what the toolkit keeps by
// identifier (a drop-down's open state, a switch's animation).
#pragma once

#include "orv_launcher/draw/color.hpp"
#include "orv_launcher/draw/fonts.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include <imgui.h>

namespace orv_launcher {

namespace ui_colours {
inline constexpr draw::Color kPrimary = draw::Color::rgb(0xF6, 0xF5, 0xED);
inline constexpr draw::Color kMuted = draw::Color::rgb(0xAA, 0xB2, 0xA0);
inline constexpr draw::Color kAmber = draw::Color::rgb(0xF0, 0xBE, 0x46);
inline constexpr draw::Color kGreen = draw::Color::rgb(0x8D, 0xFF, 0x00);
inline constexpr draw::Color kHeadingBlue = draw::Color::rgb(0x00, 0xA9, 0xE6);
inline constexpr draw::Color kHeadingRule = draw::Color::unmultiplied(0, 169, 230, 90);
inline constexpr draw::Color kOlive = draw::Color::rgb(0x71, 0x80, 0x00);
inline constexpr draw::Color kPill = draw::Color::rgb(0x10, 0x1E, 0x18);
inline constexpr draw::Color kPillOutline = draw::Color::unmultiplied(215, 222, 210, 80);
inline constexpr draw::Color kTrackOff = draw::Color::rgb(0x1E, 0x2C, 0x26);
inline constexpr draw::Color kTrackOutline = draw::Color::unmultiplied(215, 222, 210, 120);
inline constexpr draw::Color kCard = draw::Color::premultiplied(6, 16, 13, 224);
inline constexpr draw::Color kCardOutline = draw::Color::rgb(0xD7, 0xDE, 0xD2);
}  // namespace ui_colours

// The colour at the toolkit's current alpha: faded inside a disabled area.
draw::Color faded(draw::Color colour);

// Shows the text as the toolkit's tooltip (call while the item is hovered).
void tooltip(std::string_view text);

// Moves the next item down by `points` beyond the toolkit's item spacing.
void gap(float points);

// A label in the family at the size, in the colour; `wrapped` wraps it at the area's right
// edge, otherwise it wraps only where the caller pushed a wrap position.
void label(draw::Family family, float size, draw::Color colour, std::string_view text, bool wrapped = false);

// A label in the body font, slanted. The toolkit has no italics option, so the glyphs it
// draws are sheared: each line leans right about its own bottom edge.
void slanted_label(std::string_view text, draw::Color colour, bool wrapped = false);

// Where a widget goes: after the previous one on the current line (left to right), or,
// in the right part of an option row, from the right edge leftwards. The toolkit has no
// right-to-left layout: each widget states its size and is placed from the edge.
class Area {
public:
    static Area line();
    // Items from `right` leftwards, each vertically centred on `middle` (screen points).
    static Area right_to_left(float right, float middle);
    // Puts the toolkit's cursor where the next item of this size goes.
    void place(ImVec2 size);
    // The lowest edge of the items placed right to left so far.
    float bottom() const { return bottom_; }

private:
    bool rtl_ = false;
    bool first_ = true;
    float right_ = 0, middle_ = 0, bottom_ = 0;
};

// A row of items that wraps onto a new line when the next item would pass the area's right
// edge (the toolkit does not wrap): call `next` with each item's width before drawing it.
class WrapRow {
public:
    void next(float width);

private:
    bool first_ = true;
};

// A plain toolkit button's size for the text in the current font.
ImVec2 button_size(std::string_view text);

// A 12-point gap, the title in upper case (bold, 16, letter-spaced 1.5) in heading blue, a
// one-point rule across the area, a 2-point gap.
void section(std::string_view title);

// A toolkit button with the pill's look: bold when selected, regular otherwise, at 17, on
// olive or pill green, outlined. True when clicked.
bool pill(std::string_view text, bool selected);
ImVec2 pill_size(std::string_view text, bool selected);

template <class T>
struct Option {
    T value;
    std::string_view label;
};

// A pill per option, drawn from the last to the first so that, right to left in an option
// row, they read in list order; the bound value becomes a clicked pill's value at once.
template <class T>
void choice(Area& area, T& value, std::span<const Option<T>> options) {
    for (std::size_t k = options.size(); k-- > 0;) {
        const Option<T>& option = options[k];
        const bool selected = option.value == value;
        area.place(pill_size(option.label, selected));
        if (pill(option.label, selected)) value = option.value;
    }
}

// A 220-point drop-down over the options showing the bound position, which is first
// clamped to the last option (0 without options). True when the position differs from its
// value on entry: a clamp counts as a change without any click.
bool combo(Area& area, std::string_view id, std::size_t& position, std::span<const std::string_view> options);

// A 52 x 26 switch; a click flips the bound value. True when flipped in this frame. Its
// knob slides over the animation time, asking for frames until it settles.
bool toggle(Area& area, bool& value);

// Two columns of switches with their labels, 60 points apart, rows 12 apart; pairs beyond
// the shorter list are ignored.
void toggle_grid(std::string_view id, std::span<bool> values, std::span<const std::string_view> labels);

// A row: a left column (at least 300 points, else the width less 420) with the title (bold,
// 19), the note (slanted, muted, wrapped) and the detail (bold, 15), and on the right the
// control, laid out from the right edge, vertically centred. A 4-point gap follows.
void noted_option_row(std::string_view title, std::string_view note, std::optional<std::string_view> detail,
                      const std::function<void(Area&)>& control);

}  // namespace orv_launcher
