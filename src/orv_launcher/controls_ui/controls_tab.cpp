// The Controls tab of the Settings page: the scheme choice, the read-only preset lists,
// and the Custom scheme's binding editor with its key-capture prompt.
#include "orv_core/base/text.hpp"
#include "orv_launcher/app/app.hpp"
#include "orv_launcher/controls_ui/controls_ui.hpp"
#include "orv_launcher/draw/item_log.hpp"
#include "orv_launcher/draw/text.hpp"
#include "orv_launcher/widgets/widgets.hpp"
#include "orvane/controls/custom_controls.hpp"
#include "orvane/controls/labels.hpp"

#include <SDL2/SDL_keycode.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>

namespace orv_launcher {
namespace {

using controls_ui::Scheme;
using draw::Family;
using orvane::controls::CustomControls;
using orvane::controls::Input;
using orvane::input::Action;
using namespace ui_colours;

// The popup's name, hashed by the toolkit with the current ID stack. Opening, drawing and closing
// must therefore happen in the same window at the same ID level, or close_prompt looks for a
// different popup.
constexpr const char* kPrompt = "bind-prompt";
// While the prompt waits, the window redraws this often so that a key is seen promptly.
constexpr std::chrono::milliseconds kCaptureRedraw(40);

constexpr Option<Scheme> kSchemes[] = {
    {Scheme::Classic, "Classic"},
    {Scheme::Modern, "Modern"},
    {Scheme::Custom, "Custom"},
};

// The prompt's buttons for the keys it cannot capture on their own, each showing the key's
// label.
constexpr orvane::input::WindowKey kModifiers[] = {
    orvane::input::WindowKey::LeftShift, orvane::input::WindowKey::RightShift, orvane::input::WindowKey::LeftCtrl,
    orvane::input::WindowKey::RightCtrl, orvane::input::WindowKey::LeftAlt,    orvane::input::WindowKey::RightAlt,
};

// Goes through the text form of an input, "Key:A" for the name "A". None when the parser refuses
// the name.
std::optional<Input> key_input(std::string_view name) { return Input::parse("Key:" + std::string(name)); }

// The first press of the frame, not a repeat, that is Escape (none) or a key with a game
// name (its input); presses of other keys are passed over. Nothing: keep waiting.
std::optional<std::optional<Input>> captured_key() {
    // The outer optional tells whether the wait is over, the inner one what to bind. A named key
    // that key_input refuses gives an empty inner value, just as Escape does, and so ends the wait
    // without a binding.
    const shell::Context* ctx = shell::current();
    if (ctx == nullptr) return std::nullopt;
    for (const shell::KeyPress& press : ctx->key_presses()) {
        // A key held since before the prompt opened keeps sending repeats, which must not be taken
        // for the user's choice.
        if (press.repeat) continue;
        if (press.key == SDLK_ESCAPE) return std::optional<Input>();
        // With left Shift and then A pressed in one frame, Shift has no name here and is passed
        // over, and A is taken.
        if (auto name = controls_ui::key_name(press.key)) return key_input(*name);
    }
    return std::nullopt;
}

// Closes the prompt when it is open but no longer wanted: the toolkit keeps a popup open
// until it is closed, also in frames that do not draw it.
void close_prompt() {
    // The stack of open popups is reached through the toolkit's internal header, so this function
    // depends on its internal layout.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetID(kPrompt);
    for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
        if (g.OpenPopupStack[level].PopupId == id) {
            // Also closes the popups stacked above this level, and gives the focus back to the
            // window beneath.
            ImGui::ClosePopupToLevel(level, true);
            return;
        }
    }
}

}  // namespace

// Draws the tab for one frame. The scheme is read from the config, the choice row may alter a
// local copy, and a difference between the two is written back before the matching list is drawn,
// so the new scheme's list shows in the same frame. The note above it still describes the old
// scheme until the next frame.
void App::controls_tab() {
    const Scheme scheme = controls_ui::scheme_of(config);
    Scheme chosen = scheme;
    section("Control scheme");
    noted_option_row("Controls", controls_ui::scheme_note(scheme), std::nullopt,
                     [&](Area& area) { choice<Scheme>(area, chosen, kSchemes); });
    gap(4);
    if (chosen != scheme) {
        controls_ui::set_scheme(config, chosen);
        // A waiting capture and an open reset question belong to the Custom editor; left set, they
        // would come back when the user returns to it.
        pending_binding.reset();
        confirm_reset = false;
    }
    switch (chosen) {
        case Scheme::Classic: controls_ui::readonly_list(false); break;
        case Scheme::Modern: controls_ui::readonly_list(true); break;
        case Scheme::Custom: custom_editor(); break;
    }
    // Has to follow custom_editor, which can end the wait by a key, a button or Cancel but only
    // clears pending_binding. This also covers a switch to another scheme, where the editor is not
    // drawn at all.
    if (!pending_binding) close_prompt();
}

// Draws the Custom scheme's editor and edits the config's bindings in place. One frame runs in a
// fixed order: take a captured key, draw the toolbar and the rows that match the filter, then draw
// the prompt if an action is waiting. A row's Add button sets pending_binding before the prompt is
// reached, so the prompt opens in the frame of the click.
void App::custom_editor() {
    CustomControls& bindings = config.custom_controls;
    // 1. Key capture, before anything is drawn.
    if (pending_binding) {
        if (shell::Context* ctx = shell::current()) ctx->request_repaint_after(kCaptureRedraw);
        if (auto taken = captured_key()) {
            if (*taken) bindings.add(*pending_binding, **taken);  // a refused input closes the prompt all the same
            // Cleared before the rows are drawn, so this frame already shows the new binding and
            // does not draw the prompt again.
            pending_binding.reset();
        }
    }

    section("Your controls");
    label(Family::Regular, 18, kPrimary, "Give each action a key, a controller button or stick, or a joystick control.",
          true);
    label(Family::Regular, 18, kMuted,
          "Click Add beside an action, then press what you want to use. Click a binding to remove it. Each action "
          "holds up to three. While flying, your bindings replace the default keys; menus and docked screens keep "
          "the normal keyboard.",
          true);
    gap(2);
    label(Family::Regular, 18, kAmber, "Controller support is not available on this system, so only keys can be bound.",
          true);
    gap(6);

    // The toolbar.
    ImGui::SetNextItemWidth(260);
    ImGui::InputTextWithHint("##filter", "Find an action or a key...", &binding_filter);
    item_log::note("filter");
    if (!binding_filter.empty()) {
        ImGui::SameLine();
        if (ImGui::Button("Clear")) binding_filter.clear();
        item_log::note("Clear");
    }
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 16);
    // Resetting everything takes two clicks: the first only sets confirm_reset, which replaces the
    // button with a question from the next frame on.
    if (!confirm_reset) {
        ImGui::BeginDisabled(!bindings.changed());
        if (ImGui::Button("Reset all to Modern")) confirm_reset = true;
        item_log::note("Reset all to Modern");
        // By default the toolkit reports no hover for a disabled item, so the tooltip appears only
        // when there is something to reset.
        if (ImGui::IsItemHovered()) tooltip("Puts every binding back to what Modern has.");
        ImGui::EndDisabled();
    } else {
        ImGui::AlignTextToFramePadding();
        label(Family::Regular, 18, kAmber, "Put every control back to Modern?");
        ImGui::SameLine();
        if (pill("Yes, reset all", true)) {
            bindings = CustomControls::modern();
            confirm_reset = false;
        }
        ImGui::SameLine();
        if (pill("No", false)) confirm_reset = false;
    }

    // The groups.
    const std::string query = controls_ui::lower_case(orv_core::text::trim(binding_filter));
    bool any = false;
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 4));  // column gap 18, row gap 8
    for (const controls_ui::Group& group : controls_ui::groups()) {
        // Gathered before the title is drawn, so that a group without a match leaves no bare
        // heading. The actions are copies, so an edit made by a row cannot disturb the loop over
        // them.
        std::vector<Action> shown;
        for (Action action : group.actions)
            if (action_matches(action, query)) shown.push_back(action);
        if (shown.empty()) continue;
        // Set before the table begins: a table that is scrolled out of view is not drawn, yet its
        // group did match.
        any = true;
        section(group.title);
        const std::string id(group.title);
        // EndTable may be called only when BeginTable returned true, hence the jump past it.
        if (!ImGui::BeginTable(id.c_str(), 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) continue;
        ImGui::TableSetupColumn("action", ImGuiTableColumnFlags_WidthFixed, 210);
        // Takes the width the two fixed columns leave, which gives the chips room before they
        // wrap.
        ImGui::TableSetupColumn("bindings", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("reset", ImGuiTableColumnFlags_WidthFixed);
        item_log::Scope scope(group.title);
        for (Action action : shown) binding_row(action);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    if (!any) {
        gap(8);
        label(Family::Regular, 18, kMuted, "No action or binding matches that.", true);
    }
    gap(10);
    // The line keeps its old words about a controller's Start and D-pad, which no build of
    // the game reads: only keys and the mouse reach it.
    label(Family::Regular, 18, kMuted,
          "Fixed, not rebindable: Escape opens the options pages (Start on a controller), 6-0 set the speed of time "
          "(the D-pad up and down), U works the undercarriage, F5 saves and Shift+F5 loads.",
          true);

    // The prompt, over the whole window.
    if (pending_binding) {
        // Asked for only when not yet open, as the popup then stays open by itself from frame to
        // frame.
        if (!ImGui::IsPopupOpen(kPrompt)) ImGui::OpenPopup(kPrompt);
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // The pivot of one half on both axes puts the prompt's centre, not its corner, on the
        // window's centre.
        ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowContentSize(ImVec2(560, 0));
        PromptAnswer answer;
        constexpr ImGuiWindowFlags kModal = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                            ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
        if (ImGui::BeginPopupModal(kPrompt, nullptr, kModal)) {
            answer = bind_prompt(*pending_binding);
            ImGui::EndPopup();
        }
        // Applied after the popup has ended. The input is added before pending_binding is cleared,
        // since the action to bind is read from it; controls_tab then closes the popup.
        if (answer.input) {
            bindings.add(*pending_binding, *answer.input);
            pending_binding.reset();
        } else if (answer.cancel) {
            pending_binding.reset();
        }
    }
}

// Draws one action's name, its bindings as chips, and the Add and Reset buttons. Clicks are only
// noted during drawing and carried out at the end, because `inputs` views the list that remove and
// reset change.
void App::binding_row(Action action) {
    CustomControls& bindings = config.custom_controls;
    const bool waiting = pending_binding == action;
    // The list is only read while the row draws; the edits wait for its end.
    const std::span<const Input> inputs = bindings.get(action);
    std::vector<std::vector<Action>> others;
    // Runs parallel to `inputs`: others[i] lists the other actions that share inputs[i], for the
    // chip's amber border and its tooltip.
    for (const Input& input : inputs) others.push_back(bindings.also_used_by(action, input));
    // Order counts: the default keys in a different order are a difference too, and bring up
    // Reset.
    const bool differs = !std::ranges::equal(inputs, CustomControls::defaults_for(action));

    // The toolkit tells buttons apart by label and ID stack. Without the action's number here, the
    // "+ Add" and "Reset" of different rows would share one identity.
    ImGui::PushID(static_cast<int>(action));
    item_log::Scope scope(controls_ui::display_name(action));
    ImGui::TableNextRow(0, 28);
    ImGui::TableNextColumn();
    label(Family::Bold, 18, kPrimary, controls_ui::display_name(action));

    ImGui::TableNextColumn();
    std::optional<std::size_t> remove;
    bool reset = false, capture = false;
    WrapRow row;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The width has to be given before the chip is drawn, so that the row can wrap first.
        row.next(controls_ui::chip_width(inputs[i]));
        ImGui::PushID(static_cast<int>(i));
        if (controls_ui::chip(inputs[i], others[i]).clicked) remove = i;
        ImGui::PopID();
    }
    if (inputs.empty()) {
        row.next(draw::text_size(Family::Regular, 18, "not bound").x);
        ImGui::AlignTextToFramePadding();
        label(Family::Regular, 18, kMuted, "not bound");
    }
    // A full action offers no Add button, so a capture for it cannot be started from here.
    if (inputs.size() < orvane::controls::kMaxInputsPerAction) {
        row.next(pill_size("+ Add", waiting).x);
        if (pill("+ Add", waiting)) capture = true;
        if (ImGui::IsItemHovered()) tooltip("Press a key, controller button or joystick control to bind it");
    }

    ImGui::TableNextColumn();
    if (differs) {
        if (ImGui::SmallButton("Reset")) reset = true;
        item_log::note("Reset");
        if (ImGui::IsItemHovered()) tooltip("Back to Modern's bindings for this action");
    } else {
        ImGui::TextUnformatted("");
    }
    ImGui::PopID();

    if (remove) bindings.remove(action, *remove);
    if (reset) bindings.reset(action);
    // Replaces any wait for another action, as there is a single pending binding.
    if (capture) pending_binding = action;
}

// Looks for the query anywhere in the action's name or in the label of one of its bindings. The
// query must already be in lower case: "pitch" finds both "Pitch up" and "Pitch down", while
// "Pitch" would find neither by name.
bool App::action_matches(Action action, std::string_view query) const {
    if (query.empty()) return true;
    if (controls_ui::lower_case(controls_ui::display_name(action)).find(query) != std::string::npos) return true;
    for (const Input& input : config.custom_controls.get(action))
        if (controls_ui::lower_case(input.label()).find(query) != std::string::npos) return true;
    return false;
}

// Draws the prompt's contents and reports a click without changing any binding; custom_editor acts
// on the answer. Ordinary keys and Escape do not pass through here, as captured_key takes them at
// the start of the frame.
PromptAnswer App::bind_prompt(Action action) {
    PromptAnswer answer;
    label(Family::Bold, 26, kPrimary, "Binding: " + std::string(controls_ui::display_name(action)));
    gap(8);
    label(Family::Regular, 19, kAmber, "Press the key you want to use.");
    gap(10);
    label(Family::Regular, 18, kMuted, "Shift, Ctrl and Alt cannot be heard on their own: choose one here.", true);
    WrapRow row;
    for (orvane::input::WindowKey key : kModifiers) {
        const std::string_view shown = orvane::controls::key_label(key);
        row.next(button_size(shown).x);
        const std::string text(shown);
        if (ImGui::Button(text.c_str())) answer.input = Input::key(key);
        item_log::note(shown);
    }
    gap(14);
    if (pill("Cancel (Esc)", false)) answer.cancel = true;
    return answer;
}

}  // namespace orv_launcher
