// The named gamepad controls a binding can use: their text names and the labels the
// launcher shows for them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::controls {

// The values double as positions in kPads, from South at 0 to RightStickRight at 23, so a new
// control needs its row at the same place there. Bindings are written by name, not by number.
enum class Pad : std::uint8_t {
    South, East, West, North, LeftBumper, RightBumper, LeftTrigger, RightTrigger,
    Select, Start, LeftThumb, RightThumb, DPadUp, DPadDown, DPadLeft, DPadRight,
    LeftStickUp, LeftStickDown, LeftStickLeft, LeftStickRight,
    RightStickUp, RightStickDown, RightStickLeft, RightStickRight,
};

// The name is what to_text writes after "Pad:" and what pad_from_name compares, so it must be
// unique and changing it makes stored bindings unreadable. The label is only shown and may be
// reworded.
struct PadRow {
    Pad pad;
    std::string_view name;
    std::string_view label;
};

// Rows must keep the order of Pad, because pad_row picks them by position: Select is 8 and takes
// the ninth row. A row out of place would give a control another one's name and label.
inline constexpr std::array<PadRow, 24> kPads = {{
    {Pad::South, "South", "A / Cross"},
    {Pad::East, "East", "B / Circle"},
    {Pad::West, "West", "X / Square"},
    {Pad::North, "North", "Y / Triangle"},
    {Pad::LeftBumper, "LeftBumper", "LB / L1"},
    {Pad::RightBumper, "RightBumper", "RB / R1"},
    {Pad::LeftTrigger, "LeftTrigger", "LT / L2"},
    {Pad::RightTrigger, "RightTrigger", "RT / R2"},
    {Pad::Select, "Select", "View / Back"},
    {Pad::Start, "Start", "Menu / Start"},
    {Pad::LeftThumb, "LeftThumb", "Left stick press"},
    {Pad::RightThumb, "RightThumb", "Right stick press"},
    {Pad::DPadUp, "DPadUp", "D-pad up"},
    {Pad::DPadDown, "DPadDown", "D-pad down"},
    {Pad::DPadLeft, "DPadLeft", "D-pad left"},
    {Pad::DPadRight, "DPadRight", "D-pad right"},
    {Pad::LeftStickUp, "LeftStickUp", "Left stick up"},
    {Pad::LeftStickDown, "LeftStickDown", "Left stick down"},
    {Pad::LeftStickLeft, "LeftStickLeft", "Left stick left"},
    {Pad::LeftStickRight, "LeftStickRight", "Left stick right"},
    {Pad::RightStickUp, "RightStickUp", "Right stick up"},
    {Pad::RightStickDown, "RightStickDown", "Right stick down"},
    {Pad::RightStickLeft, "RightStickLeft", "Right stick left"},
    {Pad::RightStickRight, "RightStickRight", "Right stick right"},
}};

// There is no range check: the value must be one of the 24 enumerators.
constexpr const PadRow& pad_row(Pad pad) { return kPads[static_cast<std::size_t>(pad)]; }
constexpr std::string_view pad_name(Pad pad) { return pad_row(pad).name; }
constexpr std::string_view pad_label(Pad pad) { return pad_row(pad).label; }

// The pad control with exactly this name (case matters).
constexpr std::optional<Pad> pad_from_name(std::string_view name) {
    // Returns the row's own control, so this direction does not depend on the row order.
    for (const PadRow& row : kPads)
        if (row.name == name) return row.pad;
    return std::nullopt;
}

}  // namespace orvane::controls
