// The Controls tab's fixed data and its parts that need no application record: the control
// schemes, the actions' display names and groups, the key names the capture prompt
// accepts, the read-only lists of the two presets, and a binding's chip.
#pragma once

#include "orvane/controls/input.hpp"
#include "orvane/input/action.hpp"
#include "orvane/settings/config.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_launcher::controls_ui {

using orvane::input::Action;

// Derived each frame from the record's two flags; never stored.
enum class Scheme : std::uint8_t { Classic, Modern, Custom };
Scheme scheme_of(const orvane::settings::Config& config);
// Classic: modern and custom off; Modern: modern on, custom off; Custom: both on.
void set_scheme(orvane::settings::Config& config, Scheme scheme);
std::string_view scheme_note(Scheme scheme);

// The launcher's name for an action ("Speed up", "E.C.M.").
std::string_view display_name(Action action);

struct Group {
    std::string_view title;
    std::span<const Action> actions;
};
// The five groups in their order, each with its actions in display order.
std::span<const Group> groups();

// The game key name of a key the prompt can capture (SDL key code of the layout's
// unshifted symbol): arrows, editing keys, punctuation, digits, letters, F1 to F12. None
// for every other key: Escape, modifiers, shifted symbols, F13 and above, keypad keys.
std::optional<std::string_view> key_name(std::int32_t key);

// The fixed key table of Modern (true) or Classic (false), group by group, each action
// beside the keys that do it in flight.
void readonly_list(bool modern);

// What the toolkit reports of a chip.
struct ChipResponse {
    bool clicked = false;
    bool hovered = false;
};
// One binding: its label and "×" on a button filled by the input's kind, outlined in amber
// when other actions use it, with a tooltip naming them.
ChipResponse chip(const orvane::controls::Input& input, std::span<const Action> others);
float chip_width(const orvane::controls::Input& input);

// The text lower-cased by the Unicode rules (the filter's matching); invalid UTF-8 is
// replaced first.
std::string lower_case(std::string_view text);

}  // namespace orv_launcher::controls_ui
