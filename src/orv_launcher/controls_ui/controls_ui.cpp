/*
 * Supplies the pieces that the Controls tab is built from: the scheme as a single value over two
 * config flags, the names and grouping of the actions, the table from SDL keys to game key names,
 * the read-only lists and the binding chips. One set of groups orders both the read-only lists and
 * the editor, so the two agree. Nothing here keeps state between frames: set_scheme writes to the
 * config it is given, and a chip only reports its click for the caller to act on.
 */
#include "orv_launcher/controls_ui/controls_ui.hpp"

#include "orv_core/base/text.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/widgets/widgets.hpp"
#include "orvane/controls/labels.hpp"
#include "orvane/controls/presets.hpp"

#include <SDL2/SDL_keycode.h>
#include <glib.h>

namespace orv_launcher::controls_ui {
namespace {

using enum Action;
using namespace ui_colours;
using draw::Family;

// Indexed by the action's number, so the order must follow the Action enum. A name inserted or
// moved here alone would put wrong names beside the actions; a missing one leaves an empty name at
// the end.
constexpr std::array<std::string_view, orvane::input::kActionCount> kDisplayNames = {
    "Speed up",       "Slow down",       "Pitch up",          "Pitch down",      "Yaw left",
    "Yaw right",      "Roll left",       "Roll right",        "Brake",           "Fire lasers",
    "Launch missile", "E.C.M.",          "Chaff / centre map", "Next target",    "Autopilot",
    "Stop autopilot", "Docking clearance", "Launch / labels", "Navigation computer", "Galaxy map",
    "Hyperspace jump", "Pause",          "Status page",       "Cycle views",     "Front view",
    "Rear view",      "Turret view",     "External view",     "Missile view",    "Combat view",
    "Escape capsule", "Centre the map",
};

// The five lists hold 32 different actions, as many as there are names above. An action in none of
// them would appear neither in the read-only lists nor in the editor. The address of this first
// array also marks the flying group in readonly_list.
constexpr Action kFlying[] = {ThrustUp, ThrustDown, PitchUp, PitchDown, YawLeft, YawRight, RollLeft, RollRight, Brake};
constexpr Action kWeapons[] = {Fire, Missile, Ecm, Chaff};
constexpr Action kTargets[] = {Target, Autopilot, StopAutopilot, Docking, Launch, Hyperspace, Navigation};
constexpr Action kViews[] = {ViewCycle,   ViewFront,  ViewRear,  ViewTurret, ViewExternal,
                             ViewMissile, CombatView, GalaxyMap, MapCentre,  Status};
constexpr Action kOther[] = {Pause, EscapeCapsule};
// Shown in this order. The titles double as table identifiers, so they must differ from one
// another.
constexpr std::array<Group, 5> kGroups = {{
    {"Flying", kFlying},
    {"Weapons", kWeapons},
    {"Targets, autopilot and docking", kTargets},
    {"Views and maps", kViews},
    {"Other", kOther},
}};

struct KeyName {
    SDL_Keycode key;
    std::string_view name;
};
// The names are those Input::parse is given after "Key:", such as "Key7", and not the labels shown
// to the user. Shift, Ctrl and Alt are absent, which is why the capture passes over them and the
// prompt has buttons for them. SDL keycodes follow the keyboard layout: the row for A matches the
// key that types an A, wherever it sits.
constexpr KeyName kKeyNames[] = {
    {SDLK_DOWN, "Down"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"}, {SDLK_UP, "Up"},
    {SDLK_TAB, "Tab"}, {SDLK_BACKSPACE, "Backspace"}, {SDLK_RETURN, "Enter"}, {SDLK_SPACE, "Space"},
    {SDLK_INSERT, "Insert"}, {SDLK_DELETE, "Delete"}, {SDLK_HOME, "Home"}, {SDLK_END, "End"},
    {SDLK_PAGEUP, "PageUp"}, {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_COMMA, "Comma"}, {SDLK_BACKSLASH, "Backslash"}, {SDLK_SLASH, "Slash"},
    {SDLK_LEFTBRACKET, "LeftBracket"}, {SDLK_RIGHTBRACKET, "RightBracket"}, {SDLK_BACKQUOTE, "Backquote"},
    {SDLK_MINUS, "Minus"}, {SDLK_PERIOD, "Period"}, {SDLK_EQUALS, "Equal"}, {SDLK_SEMICOLON, "Semicolon"},
    {SDLK_QUOTE, "Apostrophe"},
    {SDLK_0, "Key0"}, {SDLK_1, "Key1"}, {SDLK_2, "Key2"}, {SDLK_3, "Key3"}, {SDLK_4, "Key4"},
    {SDLK_5, "Key5"}, {SDLK_6, "Key6"}, {SDLK_7, "Key7"}, {SDLK_8, "Key8"}, {SDLK_9, "Key9"},
    {SDLK_a, "A"}, {SDLK_b, "B"}, {SDLK_c, "C"}, {SDLK_d, "D"}, {SDLK_e, "E"}, {SDLK_f, "F"}, {SDLK_g, "G"},
    {SDLK_h, "H"}, {SDLK_i, "I"}, {SDLK_j, "J"}, {SDLK_k, "K"}, {SDLK_l, "L"}, {SDLK_m, "M"}, {SDLK_n, "N"},
    {SDLK_o, "O"}, {SDLK_p, "P"}, {SDLK_q, "Q"}, {SDLK_r, "R"}, {SDLK_s, "S"}, {SDLK_t, "T"}, {SDLK_u, "U"},
    {SDLK_v, "V"}, {SDLK_w, "W"}, {SDLK_x, "X"}, {SDLK_y, "Y"}, {SDLK_z, "Z"},
    {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"}, {SDLK_F4, "F4"}, {SDLK_F5, "F5"}, {SDLK_F6, "F6"},
    {SDLK_F7, "F7"}, {SDLK_F8, "F8"}, {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
};

constexpr std::string_view kSeparator = "  /  ";

// The controller column of the read-only lists: the default gamepad button, if any.
std::string_view controller_label(Action action) {
    // An action without a default gamepad button gives an empty text, which leaves its cell blank.
    const auto& pad = orvane::input::action_row(action).pad;
    return pad ? orvane::controls::pad_label(*pad) : std::string_view();
}

// The keys beside an action: those that do it in flight (the classic pitch keys crossed).
std::string preset_text(Action action, bool modern) {
    std::string out;
    for (orvane::input::WindowKey key : orvane::controls::shown_keys(action, modern)) {
        // The separator goes in front of each key but the first, so two keys read "A  /  B" and a
        // single one stands alone.
        if (!out.empty()) out += kSeparator;
        out += orvane::controls::key_label(key);
    }
    return out;
}

void cell(Family family, float size, draw::Color colour, std::string_view text) {
    // Moves on before drawing, so a row is one TableNextRow followed by its cells from left to
    // right.
    ImGui::TableNextColumn();
    label(family, size, colour, text);
}

draw::Color chip_fill(orvane::controls::Input::Kind kind) {
    using Kind = orvane::controls::Input::Kind;
    switch (kind) {
        case Kind::Key: return draw::Color::rgb(24, 46, 38);
        case Kind::Pad: return draw::Color::rgb(16, 44, 62);
        case Kind::JoyButton:
        case Kind::JoyAxis: return draw::Color::rgb(62, 46, 16);
    }
    // Reached only for a value outside the enum; it then gets the colour of a key.
    return draw::Color::rgb(24, 46, 38);
}

}  // namespace

Scheme scheme_of(const orvane::settings::Config& config) {
    // The custom flag is tested first because set_scheme sets the modern flag along with it; the
    // other order would show Custom as Modern.
    if (config.custom) return Scheme::Custom;
    return config.modern ? Scheme::Modern : Scheme::Classic;
}

void set_scheme(orvane::settings::Config& config, Scheme scheme) {
    // The flags (modern, custom) become false and false for Classic, true and false for Modern,
    // true and true for Custom.
    config.modern = scheme != Scheme::Classic;
    config.custom = scheme == Scheme::Custom;
}

std::string_view scheme_note(Scheme scheme) {
    switch (scheme) {
        case Scheme::Classic:
            return "The original's keys. Hold the right mouse button and drag to steer; Enter and right Shift raise "
                   "and lower the speed; Z and A raise and lower the nose, comma and full stop yaw, [ and ] roll.";
        case Scheme::Modern:
            return "W and S raise and lower the speed, the arrow keys pitch and yaw, Q and E roll. The mouse does "
                   "not steer.";
        case Scheme::Custom:
            return "Your own: keys, controller buttons and sticks, and joystick buttons and axes for every action. "
                   "It starts as a copy of Modern. The mouse does not steer.";
    }
    return {};
}

// There is no range check: the action's number must be below kActionCount.
std::string_view display_name(Action action) { return kDisplayNames[static_cast<std::size_t>(action)]; }

std::span<const Group> groups() { return kGroups; }

// None for a key without a row, which captured_key treats as a press to ignore.
std::optional<std::string_view> key_name(std::int32_t key) {
    for (const KeyName& row : kKeyNames)
        if (row.key == key) return row.name;
    return std::nullopt;
}

void readonly_list(bool modern) {
    section(modern ? "Modern keys" : "Classic keys");
    label(Family::Regular, 18, kMuted, "These are fixed. Choose Custom to set your own: it starts as a copy of Modern.",
          true);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(14, 3));  // column gap 28, row gap 6
    for (const Group& group : kGroups) {
        section(group.title);
        // The prefix gives the Modern and Classic tables of one group separate identities in the
        // toolkit.
        const std::string id = std::string(modern ? "modern-" : "classic-") + std::string(group.title);
        if (!ImGui::BeginTable(id.c_str(), 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) continue;
        item_log::Scope scope(group.title);
        ImGui::TableNextRow();
        // The headings are an ordinary first row, drawn with the same helper as the actions below.
        for (std::string_view heading : {"Action", "Keyboard", "Controller"}) cell(Family::Bold, 15, kMuted, heading);
        for (Action action : group.actions) {
            ImGui::TableNextRow();
            cell(Family::Regular, 18, kPrimary, display_name(action));
            cell(Family::Regular, 18, kPrimary, preset_text(action, modern));
            cell(Family::Regular, 18, kMuted, controller_label(action));
        }
        // The group is recognised by its array and not its title, so rewording the title does not
        // lose this row. Only Classic steers with the mouse.
        if (!modern && group.actions.data() == kFlying) {
            ImGui::TableNextRow();
            cell(Family::Regular, 18, kPrimary, "Steer the ship");
            cell(Family::Regular, 18, kPrimary, "Hold the right mouse button and move the mouse");
            cell(Family::Regular, 18, kPrimary, "");
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    gap(6);
    // The line keeps its old words about a controller's Start and D-pad, which no build of
    // the game reads: only keys and the mouse reach it.
    label(Family::Regular, 18, kMuted,
          "Also fixed: Escape opens the options pages (Start on a controller), 6-0 set the speed of time (the D-pad "
          "up and down), U works the undercarriage, F5 saves and Shift+F5 loads.",
          true);
}

// The two escaped bytes are the multiplication sign in UTF-8, shown after the label as the mark
// for removal.
std::string chip_text(const orvane::controls::Input& input) { return input.label() + "  \xC3\x97"; }

float chip_width(const orvane::controls::Input& input) {
    // Measures the same text in the same font and size as chip draws, plus the button's padding on
    // both sides. A change to either function needs the same change in the other, or the row wraps
    // in the wrong place.
    return draw::text_size(Family::Regular, 16, chip_text(input)).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// Draws one binding as a button and reports click and hover. The identity comes from the text
// alone, so the caller pushes an ID for each chip. A binding shared with other actions gets a
// thicker amber border.
ChipResponse chip(const orvane::controls::Input& input, std::span<const Action> others) {
    const std::string text = chip_text(input);
    const bool shared = !others.empty();
    ImGui::PushFont(draw::font(Family::Regular, 16));
    ImGui::PushStyleColor(ImGuiCol_Text, kPrimary.to_imgui_vec4());
    ImGui::PushStyleColor(ImGuiCol_Button, chip_fill(input.kind()).to_imgui_vec4());
    ImGui::PushStyleColor(ImGuiCol_Border,
                          (shared ? kAmber : draw::Color::unmultiplied(215, 222, 210, 90)).to_imgui_vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 7.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, shared ? 2.0f : 1.0f);
    ChipResponse response;
    response.clicked = ImGui::Button(text.c_str());
    // Logged without the removal mark, so the entry is the plain label.
    item_log::note(input.label());
    response.hovered = ImGui::IsItemHovered();
    // The counts must match the pushes above: two style variables, three colours, one font. They
    // are undone before the tooltip, which would otherwise be drawn in the chip's style.
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    ImGui::PopFont();
    if (response.hovered) {
        std::string tip;
        // An input shared with two actions gives, for example, "Also used for: Brake, Pause." on a
        // line above the hint about removal.
        if (shared) {
            tip = "Also used for: ";
            for (std::size_t i = 0; i < others.size(); ++i) tip += std::string(i > 0 ? ", " : "") + std::string(display_name(others[i]));
            tip += ".\n";
        }
        tip += "Click to remove this binding";
        tooltip(tip);
    }
    return response;
}

std::string lower_case(std::string_view text) {
    // GLib's case functions require valid UTF-8, so other bytes are replaced first. Filter text
    // and labels both pass through here and are therefore compared in the same form, accented
    // letters included.
    const std::string valid = orv_core::text::lossy_utf8(text);
    gchar* lowered = g_utf8_strdown(valid.c_str(), static_cast<gssize>(valid.size()));
    std::string out = lowered != nullptr ? lowered : valid;
    // The text was allocated by GLib and is released by it once copied; g_free accepts null.
    g_free(lowered);
    return out;
}

}  // namespace orv_launcher::controls_ui
