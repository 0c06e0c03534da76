// The 32 bindable player actions: their names in "custom." and "bind." preference lines,
// their keys under the two preset schemes, the default gamepad control, the key an active
// action delivers into a frame under custom bindings, and the keys a "bind." line naming
// the action remaps. Shared with the launcher: no window or game state here.
#pragma once

#include "orvane/controls/pad.hpp"
#include "orvane/input/window_key.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvane::input {

enum class Action : std::uint8_t {
    ThrustUp, ThrustDown, PitchUp, PitchDown, YawLeft, YawRight, RollLeft, RollRight,
    Brake, Fire, Missile, Ecm, Chaff, Target, Autopilot, StopAutopilot,
    Docking, Launch, Navigation, GalaxyMap, Hyperspace, Pause, Status, ViewCycle,
    ViewFront, ViewRear, ViewTurret, ViewExternal, ViewMissile, CombatView, EscapeCapsule, MapCentre,
};

inline constexpr std::size_t kActionCount = 32;

// Up to three keys, in order.
struct Keys {
    std::array<WindowKey, 3> keys{};
    std::uint8_t count = 0;

    constexpr Keys() = default;
    constexpr Keys(WindowKey a) : keys{a, a, a}, count(1) {}
    constexpr Keys(WindowKey a, WindowKey b) : keys{a, b, b}, count(2) {}
    constexpr Keys(WindowKey a, WindowKey b, WindowKey c) : keys{a, b, c}, count(3) {}
    constexpr std::span<const WindowKey> view() const { return {keys.data(), count}; }
};

struct ActionRow {
    Action action;
    std::string_view name;
    Keys modern;
    Keys classic;
    std::optional<controls::Pad> pad;
    WindowKey delivery;
    Keys bind_targets;
};

namespace action_table {
using enum WindowKey;
using enum controls::Pad;
inline constexpr std::optional<controls::Pad> None = std::nullopt;

// E is the modern roll_right key and the classic ecm key, and outside the custom scheme the
// combat keys fire the ECM on E in both preset schemes; chaff and map_centre share C. Both
// are the DOS game's own layout, kept as it is.
inline constexpr std::array<ActionRow, kActionCount> kActions = {{
    {Action::ThrustUp, "thrust_up", {W}, {Enter}, RightTrigger, W, {W, Enter}},
    {Action::ThrustDown, "thrust_down", {S}, {RightShift}, LeftTrigger, S, {S, RightShift}},
    {Action::PitchUp, "pitch_up", {Up}, {A}, LeftStickUp, Up, {Up, A}},
    {Action::PitchDown, "pitch_down", {Down}, {Z}, LeftStickDown, Down, {Down, Z}},
    {Action::YawLeft, "yaw_left", {Left}, {Comma}, LeftStickLeft, Left, {Left, Comma}},
    {Action::YawRight, "yaw_right", {Right}, {Period}, LeftStickRight, Right, {Right, Period}},
    {Action::RollLeft, "roll_left", {Q}, {LeftBracket}, LeftBumper, Q, {Q, LeftBracket}},
    {Action::RollRight, "roll_right", {E}, {RightBracket}, RightBumper, E, {E, RightBracket}},
    {Action::Brake, "brake", {B}, {B}, None, B, {B}},
    {Action::Fire, "fire", {Space}, {Space}, South, Space, {Space}},
    {Action::Missile, "missile", {M}, {M}, East, M, {M}},
    {Action::Ecm, "ecm", {Semicolon, Insert}, {E, Semicolon, Insert}, None, Semicolon, {E, Semicolon, Insert}},
    {Action::Chaff, "chaff", {C}, {C}, None, C, {C}},
    {Action::Target, "target", {T}, {T}, West, T, {T}},
    {Action::Autopilot, "autopilot", {K}, {K}, None, K, {K}},
    {Action::StopAutopilot, "stop_autopilot", {Backspace}, {Backspace}, None, Backspace, {Backspace}},
    {Action::Docking, "docking", {D}, {D}, None, D, {D}},
    {Action::Launch, "launch", {L, Tab}, {L, Tab}, None, L, {L, Tab}},
    {Action::Navigation, "navigation", {N}, {N}, None, N, {N}},
    {Action::GalaxyMap, "galaxy_map", {F3, G}, {F3, G}, Select, F3, {F3, G}},
    {Action::Hyperspace, "hyperspace", {H}, {H}, None, H, {H}},
    {Action::Pause, "pause", {P}, {P}, None, P, {P}},
    {Action::Status, "status", {F2}, {F2}, None, F2, {F2}},
    {Action::ViewCycle, "view_cycle", {F1}, {F1}, North, F1, {F1}},
    {Action::ViewFront, "view_front", {F6}, {F6}, None, F6, {F6}},
    {Action::ViewRear, "view_rear", {F7}, {F7}, None, F7, {F7}},
    {Action::ViewTurret, "view_turret", {F8}, {F8}, None, F8, {F8}},
    {Action::ViewExternal, "view_external", {F9}, {F9}, None, F9, {F9}},
    {Action::ViewMissile, "view_missile", {F10}, {F10}, None, F10, {F10}},
    {Action::CombatView, "combat_view", {F11}, {F11}, None, F11, {F11}},
    {Action::EscapeCapsule, "escape_capsule", {X, F12}, {X, F12}, None, X, {X, F12}},
    {Action::MapCentre, "map_centre", {C}, {C}, None, C, {C}},
}};
}  // namespace action_table

using action_table::kActions;

constexpr bool rows_in_action_order() {
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (static_cast<std::size_t>(kActions[i].action) != i) return false;
    return true;
}
static_assert(rows_in_action_order());

constexpr const ActionRow& action_row(Action action) { return kActions[static_cast<std::size_t>(action)]; }
constexpr std::string_view action_name(Action action) { return action_row(action).name; }

// The action with exactly this name (case matters).
constexpr std::optional<Action> action_from_name(std::string_view name) {
    for (const ActionRow& row : kActions)
        if (row.name == name) return row.action;
    return std::nullopt;
}

}  // namespace orvane::input
