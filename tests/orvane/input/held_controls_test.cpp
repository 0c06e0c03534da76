/*
 * Drives the held-key record through short scripts of updates and disarms, and compares the held
 * list, order included, after each call. The record carries state from one step to the next, so
 * the steps of a scenario only make sense in sequence. A second test looks at the disarmed list
 * itself, which decides whether a key that is down may act again.
 */
#include "orvane/input/held_controls.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::input {
namespace {

using enum WindowKey;

// One call on the held-key record and the held list expected after it.
struct Step {
    // Selects the call to make, and with it which of the fields below are read.
    enum Op { Update, Disarm } op;
    KeyList down;     // Update: keys down; Disarm: the keys to disarm
    KeyList pressed;  // Update only
    bool flight;      // Update only
    KeyList held;
};

Step update(KeyList down, KeyList pressed, bool flight, KeyList held) {
    return {Step::Update, std::move(down), std::move(pressed), flight, std::move(held)};
}
// The keys to disarm travel in the down slot; the pressed list and the flag are fillers that the
// loop never reads for this op.
Step disarm(KeyList keys, KeyList held) { return {Step::Disarm, std::move(keys), {}, false, std::move(held)}; }

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

TEST(HeldControls, Scenarios) {
    const Scenario scenarios[] = {
        {"a key pressed while flight input is live is held at once",
         {update({W}, {W}, true, {W}), update({W}, {}, true, {W})}},
        {"a key down before flight input began waits for release and a new press",
         {update({W}, {W}, false, {}), update({W}, {}, true, {}), update({W}, {W}, true, {}),
          update({}, {}, true, {}), update({W}, {W}, true, {W})}},
        {"releasing removes the key in the same update, whatever the flag",
         {update({W, S}, {W, S}, true, {W, S}), update({S}, {}, true, {S}), update({Up}, {Up}, true, {Up}),
          update({}, {}, false, {})}},
        {"clearing the flag drops every held key",
         {update({W}, {W}, true, {W}), update({W}, {}, false, {}), update({W}, {}, true, {})}},
        {"a key pressed but not down is not held", {update({}, {W}, true, {})}},
        {"held keys keep the order in which they went down",
         {update({S}, {S}, true, {S}), update({W, S}, {W}, true, {S, W}), update({W, S, A}, {A, W}, true, {S, W, A})}},
        {"a disarmed key stops acting at once and again only after a new press",
         {update({W, S}, {W, S}, true, {W, S}), disarm({W}, {S}), update({W, S}, {}, true, {S}),
          update({W, S}, {W}, true, {S}), update({S}, {}, true, {S}), update({W, S}, {W}, true, {S, W})}},
        {"disarming replaces the earlier disarmed keys",
         {disarm({W}, {}), disarm({S}, {}), update({W, S}, {W, S}, true, {W})}},
        {"a disarmed key that is released is forgotten",
         {disarm({W}, {}), update({}, {}, true, {}), update({W}, {W}, true, {W})}},
    };
    for (const Scenario& scenario : scenarios) {
        // A new record for each scenario, so no held or disarmed key leaks into the next one.
        HeldControls held;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            if (step.op == Step::Update) held.update(step.down, step.pressed, step.flight);
            else held.disarm(step.down);
            // Steps are reported from 1, so "step 3" is the third entry in the scenario's list.
            EXPECT_EQ(held.held(), step.held) << scenario.name << ", step " << i + 1;
            for (WindowKey key : step.held) EXPECT_TRUE(held.contains(key)) << scenario.name << ", step " << i + 1;
        }
    }
}

TEST(HeldControls, FlagOffDisarmsEveryKeyDown) {
    HeldControls held;
    // No key is reported as pressed here: being down while the flag is off is enough to disarm.
    // The repeated W is stored once, at its first place.
    held.update(KeyList{W, Enter, W}, {}, false);
    EXPECT_EQ(held.disarmed(), (KeyList{W, Enter}));
    EXPECT_FALSE(held.contains(W));
    // W is no longer down, so it is forgotten, while Enter has stayed down and remains disarmed
    // even though the flag is now on.
    held.update(KeyList{Enter}, {}, true);
    EXPECT_EQ(held.disarmed(), (KeyList{Enter}));
}

}  // namespace
}  // namespace orvane::input
