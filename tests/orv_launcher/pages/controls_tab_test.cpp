// The Controls tab drawn headless: the scheme choice, the fixed lists, and the Custom
// editor's filter, chips, capture prompt and resets.
#include "orv_launcher/controls_ui/controls_ui.hpp"

#include "orv_core/base/format.hpp"
#include "page_fixture.hpp"

#include <SDL2/SDL_keycode.h>

#include <set>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using orvane::controls::CustomControls;
using orvane::controls::Input;
using orvane::input::Action;
using enum orvane::input::WindowKey;
using testing::Pages;

// Puts the application straight on the tab without drawing anything, so the caller still needs a
// frame before it looks for items. Custom sets both flags because the Custom scheme counts as
// modern too; with false both are off, which is Classic.
void on_controls(Pages& p, bool custom) {
    p.app.current_page = Page::Settings;
    p.app.settings_tab = 2;
    p.app.config.modern = custom;
    p.app.config.custom = custom;
}

// The actions shown under each group heading of the last frame, by display name.
std::map<std::string, std::set<std::string>> shown_rows(const Pages& p) {
    std::map<std::string, std::set<std::string>> rows;
    for (const auto& group : controls_ui::groups()) {
        // Item names are paths of heading, action and item, such as "Flying/Speed up/W". With the
        // prefix "Flying/" cut off, "Speed up/W" gives the action "Speed up".
        const std::string prefix = std::string(group.title) + "/";
        for (const std::string& name : p.ui.names(prefix, false)) {
            const std::string rest = name.substr(prefix.size());
            // The set folds an action's several chips and buttons into one entry. A group gets its
            // entry only when a name is found under it, so an empty map means no rows at all, and
            // the map's size is the number of groups shown.
            rows[std::string(group.title)].insert(rest.substr(0, rest.find('/')));
        }
    }
    return rows;
}

TEST(ControlsTab, FixedListsShowThePresetsKeysAndPadButtons) {
    Pages p;
    on_controls(p, false);
    p.frame();
    EXPECT_TRUE(p.shows("CLASSIC KEYS"));
    // A fixed list joins an action's alternative keys into one text; the Custom editor gives each
    // binding a chip of its own.
    EXPECT_TRUE(p.shows("Weapons/E  /  ;  /  Insert"));
    EXPECT_TRUE(p.shows("Flying/Steer the ship"));
    EXPECT_TRUE(p.shows("Flying/Enter"));
    ASSERT_TRUE(p.ui.click(p.app, "Controls/Modern"));
    EXPECT_TRUE(p.app.config.modern);
    EXPECT_FALSE(p.app.config.custom);
    EXPECT_TRUE(p.shows("MODERN KEYS"));  // in the frame of the click
    EXPECT_TRUE(p.shows("Views and maps/F3  /  G"));
    EXPECT_TRUE(p.shows("Views and maps/View / Back"));
    EXPECT_FALSE(p.shows("Flying/Steer the ship"));
    // Read back from the saves folder, which shows that the click itself saved the choice.
    EXPECT_TRUE(orvane::settings::load_config(p.app.saves)->modern);
}

TEST(ControlsTab, CustomStartsAsModernWithNothingToReset) {
    Pages p;
    on_controls(p, false);
    // Set before the switch to show that choosing a scheme leaves the filter alone. It has to be
    // cleared again before the rows are counted, or only matching actions would be drawn.
    p.app.binding_filter = "kept";
    p.frame();
    ASSERT_TRUE(p.ui.click(p.app, "Controls/Custom"));
    EXPECT_TRUE(p.app.config.custom && p.app.config.modern);
    EXPECT_EQ(p.app.binding_filter, "kept");
    p.app.binding_filter.clear();
    p.frame();
    const auto rows = shown_rows(p);
    std::size_t count = 0;
    for (const auto& [group, actions] : rows) count += actions.size();
    EXPECT_EQ(count, 32u);
    EXPECT_TRUE(p.shows("Flying/Speed up/W"));
    EXPECT_TRUE(p.shows("Flying/Speed up/Pad: RT / R2"));
    EXPECT_TRUE(p.shows("Weapons/E.C.M./;"));
    EXPECT_FALSE(p.shows("Views and maps/Galaxy map/+ Add"));  // three inputs: no room
    EXPECT_TRUE(p.shows("Views and maps/Cycle views/+ Add"));
    // An empty prefix lists the names of the whole frame. A row has a Reset button only while its
    // bindings differ from Modern, so a fresh Custom scheme shows none.
    for (const std::string& name : p.ui.names("", false)) EXPECT_FALSE(name.ends_with("/Reset")) << name;
    // A click on a disabled item still returns true, since the item was found. That it did nothing
    // shows only in confirm_reset staying false.
    ASSERT_TRUE(p.ui.click(p.app, "Reset all to Modern"));  // disabled
    EXPECT_FALSE(p.app.confirm_reset);
}

// One filter text and the exact rows it should leave. An empty map also means that the message for
// no match is expected.
struct FilterCase {
    const char* query;
    std::map<std::string, std::set<std::string>> rows;
};

TEST(ControlsTab, FilterByNameOrBindingLabel) {
    const std::set<std::string> flying = {"Speed up", "Slow down", "Pitch up", "Pitch down",
                                          "Yaw left", "Yaw right", "Roll left", "Roll right"};
    // "pad" finds actions through the labels of their pad bindings. "  VIEW " shows that outer
    // spaces and letter case are ignored; it finds Galaxy map by a binding's label, not by its
    // name. The heading "Views and maps" is not searched, or Centre the map would be listed as
    // well. "num" finds nothing because Modern binds no keypad key.
    const FilterCase cases[] = {
        {"pad",
         {{"Flying", flying},
          {"Weapons", {"Fire lasers", "Launch missile"}},
          {"Targets, autopilot and docking", {"Next target"}},
          {"Views and maps", {"Cycle views", "Galaxy map"}}}},
        {"  VIEW ",
         {{"Views and maps",
           {"Cycle views", "Front view", "Rear view", "Turret view", "External view", "Missile view", "Combat view",
            "Galaxy map"}}}},
        {"num", {}},
        {"zzz", {}},
    };
    for (const FilterCase& c : cases) {
        Pages p;
        on_controls(p, true);
        p.app.binding_filter = c.query;
        p.frame();
        EXPECT_EQ(shown_rows(p), c.rows) << c.query;
        EXPECT_EQ(p.shows("No action or binding matches that."), c.rows.empty()) << c.query;
        EXPECT_EQ(p.shows("OTHER"), false) << c.query;
    }
    // Only spaces: every group; a binding on the keypad is found by "num".
    Pages p;
    on_controls(p, true);
    // Gives Pause, in the group Other, the one keypad binding that the later "num" filter should
    // find.
    p.app.config.custom_controls.add(Action::Pause, Input::key(NumPadEnter));
    p.app.binding_filter = "   ";
    p.frame();
    EXPECT_EQ(shown_rows(p).size(), 5u);
    p.app.binding_filter = "num";
    p.frame();
    EXPECT_EQ(shown_rows(p), (std::map<std::string, std::set<std::string>>{{"Other", {"Pause"}}}));
    // Typed into the box, and cleared.
    p.app.binding_filter.clear();
    // The click gives the box the focus; the typed text reaches binding_filter in the frame drawn
    // after it.
    ASSERT_TRUE(p.click("filter"));
    p.ui.type("Brake");
    p.frame();
    EXPECT_EQ(p.app.binding_filter, "Brake");
    EXPECT_EQ(shown_rows(p), (std::map<std::string, std::set<std::string>>{{"Flying", {"Brake"}}}));
    ASSERT_TRUE(p.ui.click(p.app, "Clear"));
    EXPECT_EQ(p.app.binding_filter, "");
}

// The presses of one frame and what they leave behind. Each press is a key and whether it is a
// repeat; the brake list is the bindings' texts joined by "|", starting from Modern's single
// Key:B.
struct CaptureCase {
    const char* what;
    std::vector<shell::KeyPress> presses;  // in one frame
    bool open;        // the prompt still waits
    const char* brake;  // the brake list afterwards
};

TEST(ControlsTab, TheCaptureTakesTheFirstNamedPress) {
    // Repeats and keys without a name are passed over, so Shift followed by A binds A, while F13
    // alone leaves the prompt waiting. Escape ends the capture, and the A after it in the same
    // frame is ignored. A key the action already holds closes the prompt without being added
    // twice.
    const CaptureCase cases[] = {
        {"a letter", {{SDLK_c, false}}, false, "Key:B|Key:C"},
        {"shift, then a letter", {{SDLK_LSHIFT, false}, {SDLK_a, false}}, false, "Key:B|Key:A"},
        {"a repeat, then a digit", {{SDLK_a, true}, {SDLK_7, false}}, false, "Key:B|Key:Key7"},
        {"escape first", {{SDLK_ESCAPE, false}, {SDLK_a, false}}, false, "Key:B"},
        {"the key held already", {{SDLK_b, false}}, false, "Key:B"},
        {"F13", {{SDLK_F13, false}}, true, "Key:B"},
        {"a keypad key", {{SDLK_KP_ENTER, false}}, true, "Key:B"},
        {"a repeat alone", {{SDLK_a, true}}, true, "Key:B"},
        {"punctuation", {{SDLK_QUOTE, false}}, false, "Key:B|Key:Apostrophe"},
    };
    for (const CaptureCase& c : cases) {
        Pages p;
        on_controls(p, true);
        ASSERT_TRUE(p.click("Flying/Brake/+ Add")) << c.what;
        EXPECT_EQ(p.app.pending_binding, Action::Brake) << c.what;
        // Drops any earlier redraw request, so the one checked below can only come from the frame
        // that draws the prompt.
        p.ui.ctx.clear_repaint();
        p.frame();
        EXPECT_TRUE(p.shows("Binding: Brake")) << c.what;
        ASSERT_TRUE(p.ui.ctx.repaint_due()) << c.what;  // redrawn within 40 ms while it waits
        EXPECT_LE(*p.ui.ctx.repaint_due() - shell::Context::Clock::now(), std::chrono::milliseconds(40));
        for (const shell::KeyPress& press : c.presses) p.ui.key(press.key, press.repeat);
        p.frame();
        EXPECT_EQ(p.app.pending_binding.has_value(), c.open) << c.what;
        std::string list;
        for (const Input& in : p.app.config.custom_controls.get(Action::Brake)) list += orv_core::format("{}{}", list.empty() ? "" : "|", in.to_text());
        EXPECT_EQ(list, c.brake) << c.what;
        // The prompt's absence is checked in a new frame, after the one that handled the presses.
        p.frame();
        EXPECT_EQ(p.shows("Binding: Brake"), c.open) << c.what;
    }
}

TEST(ControlsTab, PromptButtonsAndEscapeWithoutAPrompt) {
    Pages p;
    on_controls(p, true);
    p.ui.key(SDLK_ESCAPE);
    p.frame();
    EXPECT_FALSE(p.app.pending_binding);
    ASSERT_TRUE(p.click("Flying/Brake/+ Add"));
    // The prompt has a button for Left Ctrl, which binds it without a key press. The new input
    // goes to the end of the list, hence back() below.
    ASSERT_TRUE(p.click("Left Ctrl"));
    EXPECT_FALSE(p.app.pending_binding);
    EXPECT_EQ(p.app.config.custom_controls.get(Action::Brake).back(), Input::key(LeftCtrl));
    ASSERT_TRUE(p.click("Flying/Brake/+ Add"));
    ASSERT_TRUE(p.click("Cancel (Esc)"));
    EXPECT_FALSE(p.app.pending_binding);
    // Key:B and Left Ctrl: cancelling the second capture added nothing.
    EXPECT_EQ(p.app.config.custom_controls.get(Action::Brake).size(), 2u);
    p.frame();
    EXPECT_FALSE(p.shows("Binding: Brake"));
}

TEST(ControlsTab, ASharedKeyIsNamedOnEveryRowThatHoldsIt) {
    Pages p;
    on_controls(p, true);
    p.frame();
    // Both presets bind C to chaff and to centring the map: no conflict between those two.
    ASSERT_TRUE(p.ui.hover(p.app, "Weapons/Chaff / centre map/C"));
    EXPECT_TRUE(p.shows("Weapons/Chaff / centre map/tooltip: Click to remove this binding"));

    ASSERT_TRUE(p.click("Flying/Brake/+ Add"));
    p.ui.key(SDLK_c);
    p.frame();
    // The first frame takes the key; the second draws the rows with the new chip, ready for the
    // hovers below.
    p.frame();
    // Brake's tip names both other holders of C, while each of those names Brake alone, since the
    // pair shared by the presets is not reported.
    const std::pair<const char*, const char*> rows[] = {
        {"Flying/Brake/C", "Also used for: Chaff / centre map, Centre the map.\nClick to remove this binding"},
        {"Weapons/Chaff / centre map/C", "Also used for: Brake.\nClick to remove this binding"},
        {"Views and maps/Centre the map/C", "Also used for: Brake.\nClick to remove this binding"},
    };
    for (const auto& [chip, tip] : rows) {
        ASSERT_TRUE(p.ui.hover(p.app, chip)) << chip;
        // Cuts at the last slash because an action's name can hold one: "Weapons/Chaff / centre
        // map/C" gives "Weapons/Chaff / centre map".
        const std::string scope = std::string(chip).substr(0, std::string(chip).rfind('/'));
        EXPECT_TRUE(p.shows(scope + "/tooltip: " + tip)) << chip;
    }
    EXPECT_TRUE(p.shows("Flying/Brake/Reset"));
}

TEST(ControlsTab, RemovingResettingAndResettingAll) {
    Pages p;
    on_controls(p, true);
    p.app.config.custom_controls.actions["launch"] = {Input::pad(orvane::controls::Pad::Start), Input::joy_axis(2, orvane::controls::AxisDirection::Positive)};
    p.frame();
    EXPECT_TRUE(p.shows("Targets, autopilot and docking/Launch / labels/Pad: Menu / Start"));
    // The second chip is removed first, so the pad binding keeps its index of 0.
    ASSERT_TRUE(p.ui.click(p.app, "Targets, autopilot and docking/Launch / labels/Joystick axis 2 (+)"));
    ASSERT_TRUE(p.ui.click(p.app, "Targets, autopilot and docking/Launch / labels/Pad: Menu / Start"));
    EXPECT_TRUE(p.app.config.custom_controls.get(Action::Launch).empty());
    p.frame();
    EXPECT_TRUE(p.shows("Targets, autopilot and docking/Launch / labels/not bound"));
    // An action with no bindings is saved as "none", so it stays unbound and does not fall back to
    // Modern's inputs.
    EXPECT_TRUE(orvane::testing_support::read_file(p.config_file()).find("custom.launch=none\n") != std::string::npos);
    ASSERT_TRUE(p.ui.click(p.app, "Targets, autopilot and docking/Launch / labels/Reset"));
    EXPECT_EQ(p.app.config.custom_controls.get(Action::Launch).size(), 2u);

    // Two actions now differ from Modern, which enables the button for resetting all.
    p.app.config.custom_controls.remove(Action::Fire, 0);
    p.app.config.custom_controls.remove(Action::Brake, 0);
    ASSERT_TRUE(p.click("Reset all to Modern"));
    EXPECT_TRUE(p.app.confirm_reset);
    ASSERT_TRUE(p.click("No"));
    EXPECT_FALSE(p.app.confirm_reset);
    EXPECT_TRUE(p.app.config.custom_controls.changed());
    ASSERT_TRUE(p.click("Reset all to Modern"));
    ASSERT_TRUE(p.click("Yes, reset all"));
    EXPECT_FALSE(p.app.confirm_reset);
    EXPECT_EQ(p.app.config.custom_controls, CustomControls::modern());
    EXPECT_EQ(orvane::settings::load_config(p.app.saves)->custom_controls, CustomControls::modern());
    ASSERT_TRUE(p.click("Reset all to Modern"));  // disabled again
    EXPECT_FALSE(p.app.confirm_reset);
}

// A change of scheme closes a pending capture and the reset question, and keeps the filter
// and the custom bindings, which show again on the way back to Custom.
TEST(ControlsTab, ASchemeChangeClosesTheQuestionsAndKeepsTheBindings) {
    Pages p;
    on_controls(p, true);
    p.app.binding_filter = "brake";
    // B is Brake's only binding in Modern, so the action ends up unbound. The change also enables
    // the reset question that follows.
    p.app.config.custom_controls.remove(Action::Brake, 0);
    ASSERT_TRUE(p.click("Reset all to Modern"));
    ASSERT_TRUE(p.app.confirm_reset);
    ASSERT_TRUE(p.ui.click(p.app, "Controls/Classic"));
    EXPECT_FALSE(p.app.confirm_reset);
    EXPECT_FALSE(p.app.config.modern || p.app.config.custom);
    EXPECT_TRUE(p.shows("CLASSIC KEYS"));  // in the frame of the click

    // A capture left pending while a preset shows (its prompt belongs to the Custom editor).
    p.app.pending_binding = Action::Fire;
    ASSERT_TRUE(p.click("Controls/Modern"));
    EXPECT_FALSE(p.app.pending_binding);
    ASSERT_TRUE(p.ui.click(p.app, "Controls/Custom"));
    EXPECT_TRUE(p.app.config.modern && p.app.config.custom);
    EXPECT_EQ(p.app.binding_filter, "brake");
    EXPECT_TRUE(p.app.config.custom_controls.changed());
    p.frame();
    // The row is still drawn under the filter "brake" although it has no binding left, because the
    // action's name matches.
    EXPECT_TRUE(p.shows("Flying/Brake/Reset"));
    EXPECT_TRUE(p.shows("Flying/Brake/not bound"));
}

TEST(ControlsTab, KeyNames) {
    EXPECT_EQ(controls_ui::key_name(SDLK_a), "A");
    EXPECT_EQ(controls_ui::key_name(SDLK_RETURN), "Enter");
    EXPECT_EQ(controls_ui::key_name(SDLK_BACKQUOTE), "Backquote");
    EXPECT_EQ(controls_ui::key_name(SDLK_F12), "F12");
    // None of these can be bound by pressing it in the capture prompt; Escape closes the prompt
    // instead.
    for (SDL_Keycode none : {SDLK_ESCAPE, SDLK_F13, SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_COLON, SDLK_PLUS,
                             SDLK_COPY, SDLK_KP_5, SDLK_CAPSLOCK})
        EXPECT_FALSE(controls_ui::key_name(none)) << none;
    // Every name is a key of the game's key set: the ASCII codes and the codes made from
    // the scan codes.
    std::vector<SDL_Keycode> codes;
    for (SDL_Keycode k = 0; k < 128; ++k) codes.push_back(k);
    // Keys without a character have codes made from their scan code with a high bit set, all above
    // 127. The two loops therefore never give the same code twice, and no name is counted double.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) codes.push_back(SDL_SCANCODE_TO_KEYCODE(s));
    std::size_t named = 0;
    for (SDL_Keycode k : codes) {
        if (auto name = controls_ui::key_name(k)) {
            ++named;
            EXPECT_TRUE(Input::parse("Key:" + std::string(*name))) << *name;
        }
    }
    // The sum is 73. It pins the size of the set, so a key that gains or loses its name in
    // key_name must be reflected here.
    EXPECT_EQ(named, 4u + 10u + 11u + 10u + 26u + 12u);
}

}  // namespace
}  // namespace orv_launcher
