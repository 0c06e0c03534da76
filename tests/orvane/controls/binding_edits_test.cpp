// The launcher's edits of the custom bindings and the labels it shows for inputs.
#include "orvane/controls/custom_controls.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/controls/labels.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::controls {
namespace {

using input::Action;
using enum input::WindowKey;

// Marks an action that is absent from the map, as opposed to one present with an empty list, which
// list_text gives as "". The edits treat the two differently, so the tests must be able to tell
// them apart.
constexpr const char* kMissing = "(no entry)";

// The action's list as `get` gives it, as a "custom." value ("" when empty); kMissing when
// the action has no entry.
std::string list_text(const CustomControls& c, Action action) {
    // get() alone cannot separate an absent action from an empty one, so the map is consulted as
    // well once no text was produced.
    std::string out;
    for (const Input& in : c.get(action)) out += orv_core::format("{}{}", out.empty() ? "" : "|", in.to_text());
    if (out.empty() && !c.actions.contains(std::string(input::action_name(action)))) return kMissing;
    return out;
}

struct EditCase {
    const char* name;
    Action action;
    const char* before;  // the action's "custom." value, or kMissing
    std::function<bool(CustomControls&)> edit;  // add's answer; true for the other edits
    bool answer;
    const char* after;
};

// An action holds at most three inputs and no duplicates, and add returns false and leaves the
// list alone when either rule would break. The two directions of one axis count as different
// inputs. Removing past the end changes nothing, and removing from a missing entry must not create
// one. Reset replaces the list with the default and does not merge into it.
TEST(BindingEdits, AddRemoveReset) {
    const Input axis_plus = Input::joy_axis(2, AxisDirection::Positive);
    const Input axis_minus = Input::joy_axis(2, AxisDirection::Negative);
    // These helpers return the edit to be run later, inside the loop. The inner lambdas capture by
    // value because the parameters a, in and at are gone by then.
    auto add = [](Action a, Input in) { return [=](CustomControls& c) { return c.add(a, in); }; };
    auto remove = [](Action a, std::size_t at) { return [=](CustomControls& c) { c.remove(a, at); return true; }; };
    auto reset = [](Action a) { return [=](CustomControls& c) { c.reset(a); return true; }; };
    const EditCase cases[] = {
        {"a fourth input", Action::Fire, "Key:A|Key:B|Key:C", add(Action::Fire, Input::key(D)), false, "Key:A|Key:B|Key:C"},
        {"an axis held already", Action::Fire, "Joy:Axis2+", add(Action::Fire, axis_plus), false, "Joy:Axis2+"},
        {"the other direction", Action::Fire, "Joy:Axis2+", add(Action::Fire, axis_minus), true, "Joy:Axis2+|Joy:Axis2-"},
        {"a missing entry", Action::Fire, kMissing, add(Action::Fire, Input::key(F)), true, "Key:F"},
        {"an empty list", Action::Fire, "none", add(Action::Fire, Input::pad(Pad::Start)), true, "Pad:Start"},
        {"remove the first", Action::Brake, "Key:B|Key:C", remove(Action::Brake, 0), true, "Key:C"},
        {"remove past the end", Action::Brake, "Key:B|Key:C", remove(Action::Brake, 5), true, "Key:B|Key:C"},
        {"remove from no entry", Action::Brake, kMissing, remove(Action::Brake, 0), true, kMissing},
        {"reset ecm", Action::Ecm, "Joy:Button1", reset(Action::Ecm), true, "Key:Semicolon|Key:Insert"},
        {"reset galaxy_map", Action::GalaxyMap, kMissing, reset(Action::GalaxyMap), true, "Key:F3|Key:G|Pad:Select"},
    };
    for (const EditCase& c : cases) {
        CustomControls controls;
        // The comparison goes through string_view to compare characters; comparing two const char
        // pointers would compare addresses. A missing entry is set up by not calling
        // set_from_config at all.
        if (std::string_view(c.before) != kMissing) controls.set_from_config(input::action_name(c.action), c.before);
        // The edit must run before the list is read on the next line, and its answer is checked
        // separately: a refused add has to return false and also leave the text as it was.
        EXPECT_EQ(c.edit(controls), c.answer) << c.name;
        EXPECT_EQ(list_text(controls, c.action), c.after) << c.name;
    }
}

// The default for launch is Key:L then Key:Tab. Removing index 0 and adding L again puts it at the
// end, so the same two keys now count as a change. Order matters to changed(), and reset is what
// restores it.
TEST(BindingEdits, ChangedComparesWithModernEntryByEntry) {
    CustomControls controls = CustomControls::modern();
    EXPECT_FALSE(controls.changed());
    controls.remove(Action::Launch, 0);
    EXPECT_TRUE(controls.changed());
    controls.add(Action::Launch, Input::key(L));  // the same keys in another order
    EXPECT_EQ(list_text(controls, Action::Launch), "Key:Tab|Key:L");
    EXPECT_TRUE(controls.changed());
    controls.reset(Action::Launch);
    EXPECT_FALSE(controls.changed());

    // Launch has just been reset, so pause is the only difference left. Indexing and clearing
    // keeps the entry with an empty list, while erase below removes the entry itself.
    controls.actions["pause"].clear();
    EXPECT_TRUE(controls.changed());
    controls.actions.erase("pause");  // a missing entry differs from an empty list, and from the default
    EXPECT_TRUE(controls.changed());
}

// By default C serves both Chaff and MapCentre. That pair is meant to share the key, so neither
// reports the other, but a third action such as Brake is told of both. An action does not report
// itself.
TEST(BindingEdits, AlsoUsedByInActionOrderWithoutTheSharedChaffKey) {
    CustomControls controls = CustomControls::modern();
    const Input c = Input::key(C);
    EXPECT_EQ(controls.also_used_by(Action::Brake, c), (std::vector<Action>{Action::Chaff, Action::MapCentre}));
    EXPECT_EQ(controls.also_used_by(Action::Chaff, c), std::vector<Action>{});
    EXPECT_EQ(controls.also_used_by(Action::MapCentre, c), std::vector<Action>{});
    // Once Brake holds C as well, both sharers report it, so the exemption covers only the pair
    // and does not silence other clashes.
    controls.add(Action::Brake, c);
    EXPECT_EQ(controls.also_used_by(Action::Chaff, c), std::vector<Action>{Action::Brake});
    EXPECT_EQ(controls.also_used_by(Action::MapCentre, c), std::vector<Action>{Action::Brake});
    // Missing and empty entries are passed over.
    controls.actions.erase("chaff");
    // Chaff is now absent and MapCentre is present but empty, so both kinds of gap are crossed in
    // one query. Brake is left as the only holder of C.
    controls.actions["map_centre"].clear();
    EXPECT_EQ(controls.also_used_by(Action::Fire, c), std::vector<Action>{Action::Brake});
}

struct LabelCase {
    Input input;
    const char* label;
};

// Labels are for display and differ from the text stored in the configuration. LeftSuper comes out
// as its plain key name, unlike RightShift, which gets a spaced form. The axis number 4294967295
// is the largest 32-bit unsigned value and would print as -1 if it passed through a signed type.
TEST(BindingEdits, Labels) {
    const LabelCase cases[] = {
        {Input::key(RightShift), "Right Shift"},
        {Input::key(NumPadEnter), "Num Enter"},
        {Input::key(NumPadAsterisk), "Num *"},
        {Input::key(F13), "F13"},
        {Input::key(Key7), "7"},
        {Input::key(Semicolon), ";"},
        {Input::key(Backslash), "\\"},
        {Input::key(PageDown), "Page Down"},
        {Input::key(Up), "Up arrow"},
        {Input::key(LeftSuper), "LeftSuper"},
        {Input::pad(Pad::Select), "Pad: View / Back"},
        {Input::pad(Pad::South), "Pad: A / Cross"},
        {Input::joy_button(0), "Joystick button 0"},
        {Input::joy_axis(2, AxisDirection::Positive), "Joystick axis 2 (+)"},
        {Input::joy_axis(4294967295u, AxisDirection::Negative), "Joystick axis 4294967295 (-)"},
    };
    // A failure prints the stored form of the input, which identifies the case even when the label
    // itself is wrong.
    for (const LabelCase& c : cases) EXPECT_EQ(c.input.label(), c.label) << c.input.to_text();
}

}  // namespace
}  // namespace orvane::controls
