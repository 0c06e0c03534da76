/*
 * Checks how the console's slots follow the game state, and how screen points turn into clicks. A
 * Console starts from a template with all slots hidden; apply_station, apply_flight and apply_map
 * then rewrite visibility and state from plain Controls and Status values. Visibility and state
 * are separate, so a hidden slot can still hold state 1, and the tests choose which of the two
 * they read. Several tests apply more than once to one Console, which also shows that earlier
 * settings do not linger. The click functions need no Console and map coordinates alone.
 */
#include "orvane/console/console.hpp"

#include <gtest/gtest.h>

#include <set>

namespace orvane::console {
namespace {

using camera::ViewMode;

// Counts a slot only when it is visible and its state is exactly 1. States such as 2 or 10, which
// pylon slots can take, are not lit in this sense.
std::set<std::size_t> lit(const Console& c) {
    std::set<std::size_t> out;
    for (std::size_t s = 0; s < kSlots; ++s)
        if (c.slots()[s].visible && c.slots()[s].state == 1) out.insert(s);
    return out;
}

std::set<std::size_t> shown(const Console& c) {
    std::set<std::size_t> out;
    for (std::size_t s = 0; s < kSlots; ++s)
        if (c.slots()[s].visible) out.insert(s);
    return out;
}

// Slots 14 and 56 already have state 1 while hidden, so state alone does not mean that something
// is on screen. Code that applies a page has to clear such leftovers itself.
TEST(Console, TheTemplateHidesEverySlot) {
    const Console c;
    EXPECT_TRUE(shown(c).empty());
    EXPECT_EQ(c.slots()[14].state, 1);
    EXPECT_EQ(c.slots()[56].state, 1);
    EXPECT_EQ(c.slots()[63].bitmaps[2], 346);
    EXPECT_EQ(c.slots()[81].x, 17);
    EXPECT_EQ(c.slots()[81].y, 179);
}

// Level n lights slot 39 + n, capped at 43, so levels 4 and 7 look the same. Pausing lights 38 in
// place of the level's slot: level 2 would otherwise light 41. Slot 14 is shown but must lose its
// template state of 1, since 11 is the lit page icon here.
TEST(Console, StationShowsThePageIconsAndTheAccelerationColumn) {
    struct Case { std::uint64_t level; bool paused; std::size_t want; };
    constexpr Case kCases[] = {{0, false, 39}, {3, false, 42}, {4, false, 43}, {7, false, 43}, {2, true, 38}};
    for (const Case& c : kCases) {
        Console console;
        Controls controls;
        controls.acceleration = c.level;
        controls.paused = c.paused;
        console.apply_station(controls);
        EXPECT_EQ(shown(console), (std::set<std::size_t>{11, 12, 13, 14, 38, 39, 40, 41, 42, 43})) << c.level;
        EXPECT_EQ(lit(console), (std::set<std::size_t>{11, c.want})) << c.level << c.paused;
    }
}

// One Console and one Status serve all four calls, so each call starts from what the last one
// left. Slots shown by the first call must be hidden again once the equipment and mountings behind
// them are gone.
TEST(Console, FlightViewRowFollowsEquipmentAndView) {
    Status status;
    status.equipment = (1u << 5) | (1u << 27) | (1u << 6) | (1u << 9);
    status.missile_view = 1;
    status.mounts = 3;
    Console c;
    c.apply_flight(ViewMode::TopTurret, Controls{}, status);
    for (std::size_t s : {16, 17, 18, 19, 20, 21, 22, 23, 24, 25}) EXPECT_TRUE(c.slots()[s].visible) << s;
    EXPECT_EQ(c.slots()[22].state, 1);
    EXPECT_EQ(c.slots()[24].state, 0);

    // Two mountings hide the turret icon, which then stays unlit in the turret view.
    status.mounts = 2;
    // Clearing the equipment together with the lower mount count takes away slots 17 and 20, which
    // were visible a moment before.
    status.equipment = 0;
    c.apply_flight(ViewMode::BottomTurret, Controls{}, status);
    EXPECT_FALSE(c.slots()[22].visible);
    EXPECT_FALSE(c.slots()[17].visible);
    EXPECT_FALSE(c.slots()[20].visible);
    EXPECT_EQ(lit(c).count(22), 0u);
    c.apply_flight(ViewMode::Combat, Controls{}, status);
    EXPECT_FALSE(c.slots()[19].visible);
    // Slot 24 was unlit in the top turret view and is lit in the front view, so the light follows
    // the view passed in and does not stick.
    c.apply_flight(ViewMode::Front, Controls{}, status);
    EXPECT_EQ(c.slots()[24].state, 1);
}

// Each case gets a fresh Console, and the two sets are gathered separately. In the landed case
// slot 73 is in both: it has state 1 yet is hidden by hide_corner. The jump case differs from the
// defaults only in showing slot 69.
TEST(Console, NormalPageFlags) {
    struct Case {
        const char* label;
        Status status;
        std::set<std::size_t> lit_want;  // among 55..73
        std::set<std::size_t> hidden_want;
    };
    Status jump;
    jump.jump_gate = 1;
    jump.jump_bits = (1u << 6) | (1u << 8);
    jump.phase = 6;
    Status autopilot;
    autopilot.phase = 2;
    autopilot.switches = 3;
    Status landed;
    landed.phase = 46;
    landed.equipment_gate = 1;
    landed.equipment = 1u << 21;
    landed.hide_corner = true;
    const Case cases[] = {
        {"defaults", Status{}, {56, 70, 72}, {69, 71}},
        {"jump possible", jump, {56, 70, 72}, {71}},
        {"autopilot, switches set", autopilot, {57}, {69, 71}},
        {"landed", landed, {56, 70, 73}, {69, 73}},
    };
    for (const Case& c : cases) {
        Console console;
        console.apply_flight(ViewMode::Front, Controls{}, c.status);
        std::set<std::size_t> lit_page, hidden;
        for (std::size_t s = 55; s <= 73; ++s) {
            // Slots 58 to 68 are skipped, as they belong to the other page's checks. Hidden slots
            // are recorded from 69 up only, so a hidden slot among 55 to 57 would go unreported
            // here.
            if (s >= 58 && s <= 68) continue;
            if (console.slots()[s].state == 1) lit_page.insert(s);
            if (!console.slots()[s].visible && s >= 69) hidden.insert(s);
        }
        EXPECT_EQ(lit_page, c.lit_want) << c.label;
        EXPECT_EQ(hidden, c.hidden_want) << c.label;
    }
}

// With the engines off, slots 59 to 68 stand for the ten pylons and 69 to 73 disappear. The states
// fit the low four bits of the pylon byte: 0x12 gives 2, 0x10 gives 0 and 0x0A gives 10. Only a
// whole byte of 0 hides the slot, so 0x10 stays visible with state 0.
TEST(Console, EnginesOffPagePylonsAndSystems) {
    Status status;
    status.pylons = {0x12, 0x10, 0, 0, 0, 0, 0, 0, 0, 0x0A};
    status.equipment = (1u << 19) | (1u << 11) | (1u << 2);
    status.hold_value = 5;
    Controls controls;
    controls.engines_off = true;
    Console c;
    c.apply_flight(ViewMode::Front, controls, status);
    const auto& s = c.slots();
    EXPECT_TRUE(s[59].visible);
    EXPECT_EQ(s[59].state, 2);
    // The state is the index into the slot's bitmaps. Slot 68 below has state 10, past the last
    // drawable state, so its bitmap must not be looked up this way.
    EXPECT_EQ(s[59].bitmaps[s[59].state], 346);
    EXPECT_TRUE(s[60].visible);
    EXPECT_EQ(s[60].state, 0);
    EXPECT_EQ(s[60].bitmaps[s[60].state], 282);
    EXPECT_FALSE(s[61].visible);
    EXPECT_EQ(s[68].state, 10);  // above 9: drawn as nothing
    for (std::size_t slot = 69; slot <= 73; ++slot) EXPECT_FALSE(s[slot].visible) << slot;
    EXPECT_TRUE(s[58].visible);
    EXPECT_TRUE(s[79].visible);
    EXPECT_TRUE(s[81].visible);
    EXPECT_TRUE(s[74].visible);
    EXPECT_EQ(s[74].state, 0);
    EXPECT_TRUE(s[77].visible);
    EXPECT_FALSE(s[75].visible);
    EXPECT_FALSE(s[78].visible);
    EXPECT_EQ(s[25].state, 1);
}

// A nonzero row choice swaps the whole view row, 16 to 25, for the alternative one. Slot 5 ends up
// hidden with state 1, because row_visible decides what is shown and row_choice decides what is
// lit, independently of each other.
TEST(Console, AlternativeRowReplacesTheViewRow) {
    Controls controls;
    controls.row_choice = 3;
    controls.row_visible = {1, 0, 1, 0, 1};
    Console c;
    c.apply_flight(ViewMode::Front, controls, Status{});
    for (std::size_t s = 16; s <= 25; ++s) EXPECT_FALSE(c.slots()[s].visible) << s;
    for (std::size_t s : {8, 9, 10, 7, 6, 3}) EXPECT_TRUE(c.slots()[s].visible) << s;
    for (std::size_t s : {5, 4}) EXPECT_FALSE(c.slots()[s].visible) << s;
    EXPECT_EQ(c.slots()[14].state, 0);
    EXPECT_EQ(c.slots()[13].state, 1);
    EXPECT_EQ(c.slots()[5].state, 1);  // choice 3
    EXPECT_EQ(c.slots()[9].state, 0);
}

// The first case has three toggles on but two slots lit, because two of them share a group and
// only its lowest slot lights. With no toggle on, slot 36 lights instead. The map is applied on
// top of a flight page, so it must also move the page light to slot 12 and clear slot 14.
TEST(Console, MapTogglesLightTheLowestOfEachGroup) {
    struct Case { std::array<std::uint8_t, 5> toggles; std::set<std::size_t> want; };
    const Case cases[] = {
        {{0, 1, 1, 0, 1}, {33, 31}},
        {{0, 0, 0, 0, 0}, {36}},
        {{1, 0, 0, 1, 0}, {35, 32}},
    };
    for (const Case& c : cases) {
        Console console;
        console.apply_flight(ViewMode::Front, Controls{}, Status{});
        console.apply_map(c.toggles);
        std::set<std::size_t> got;
        for (std::size_t s = 28; s <= 36; ++s)
            if (console.slots()[s].state == 1) got.insert(s);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(console.slots()[12].state, 1);
        EXPECT_EQ(console.slots()[14].state, 0);
    }
}

// The pairs of neighbouring points pin the edges: y = 177 hits the navigation icon and 176 misses
// it. In the acceleration column the level falls as y grows, from 3 at y = 170 to 0 at 194, with
// pause below that at 200.
TEST(Console, Clicks) {
    struct Case { std::uint32_t x, y; std::optional<Click> want; };
    using K = Click::Kind;
    const Case cases[] = {
        {280, 180, Click{K::Labels}},
        {280, 177, Click{K::Navigation}},
        {280, 176, std::nullopt},
        {45, 170, Click{K::Acceleration, 3}},
        {41, 170, std::nullopt},
        {30, 160, Click{K::Target}},
        {100, 170, Click{K::Screen, 0, 3}},
        {46, 200, Click{K::Pause}},
        {46, 194, Click{K::Acceleration, 0}},
        {0, 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(click(c.x, c.y), c.want) << c.x << "," << c.y;
}

// 255 means no system was hit, so callers must test for it before using the result as an index.
// The point (30, 160) is a miss here although click() reports Target for it: the two functions
// divide the same screen area differently.
TEST(Console, SystemsClicks) {
    struct Case { std::uint32_t x, y; std::uint8_t want; };
    constexpr Case kCases[] = {
        {30, 160, 255}, {35, 175, 3}, {5, 175, 3}, {20, 186, 2}, {30, 170, 1}, {30, 190, 0}, {5, 190, 0}, {100, 190, 255},
    };
    for (const Case& c : kCases) EXPECT_EQ(systems_click(c.x, c.y), c.want) << c.x << "," << c.y;
}

}  // namespace
}  // namespace orvane::console
