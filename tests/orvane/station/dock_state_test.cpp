/*
 * Pins down how the station menu moves: the cursor and scroll arithmetic, the parent each screen
 * returns to, and what opening a screen clears or keeps. The tests set up a DockState, act on it
 * and read the fields back. A step moves the cursor and the view follows, while wheel and arrow
 * move the view and the cursor follows.
 */
#include "orvane/station/dock_state.hpp"

#include <gtest/gtest.h>

namespace orvane::station {
namespace {

struct CursorCase {
    const char* what;
    std::size_t selected, scroll;
    std::int32_t step;
    std::size_t rows, visible;
    std::size_t want_selected, want_scroll;
};

// The scroll moves only as far as the cursor needs. Going down from row 2 with three visible gives
// row 3 and scroll 3 - 3 + 1 = 1. The wide step counts 1 - 7 = -6, which wraps to 4 in a list of
// five.
constexpr CursorCase kSteps[] = {
    {"up from the top wraps to the last row", 0, 0, -1, 5, 3, 4, 2},
    {"down from the last row wraps to the top", 4, 2, +1, 5, 3, 0, 0},
    {"down inside the view keeps the scroll", 0, 0, +1, 5, 3, 1, 0},
    {"down past the view scrolls by one", 2, 0, +1, 5, 3, 3, 1},
    {"a visible count of 0 counts as 1", 0, 0, +1, 5, 0, 1, 1},
    {"an empty list puts both at 0", 3, 2, +1, 0, 3, 0, 0},
    {"a step wider than the list wraps", 1, 0, -7, 5, 5, 4, 0},
};

TEST(DockStateCursor, StepVisible) {
    for (const auto& c : kSteps) {
        DockState s;
        s.selected = c.selected;
        s.scroll = c.scroll;
        s.step_visible(c.step, c.rows, c.visible);
        EXPECT_EQ(s.selected, c.want_selected) << c.what;
        EXPECT_EQ(s.scroll, c.want_scroll) << c.what;
    }
}

// The scroll is held between 0 and rows - visible, and the cursor moves only when the view leaves
// it behind. With rows 0 to 3 in view it stays on 3; a step of +30 stops at 20 - 4 = 16 and pulls
// it along.
TEST(DockStateCursor, WheelKeepsTheCursorInsideTheView) {
    DockState s;
    s.selected = 1;
    s.wheel(+3, 20, 4);
    EXPECT_EQ(s.scroll, 3u);
    EXPECT_EQ(s.selected, 3u);
    s.wheel(-5, 20, 4);
    EXPECT_EQ(s.scroll, 0u);
    EXPECT_EQ(s.selected, 3u);
    s.wheel(+30, 20, 4);
    EXPECT_EQ(s.scroll, 16u);
    EXPECT_EQ(s.selected, 16u);
    s.wheel(+1, 0, 4);
    EXPECT_EQ(s.scroll, 0u);
    EXPECT_EQ(s.selected, 0u);
}

// Unlike the wheel, an arrow moves the cursor to the top of the view: with rows 1 to 4 visible, a
// cursor at 7 goes to 1, not to the nearest row, 4.
TEST(DockStateCursor, ArrowPutsTheCursorOnTheFirstVisibleRow) {
    DockState s;
    s.selected = 7;
    s.arrow(+1, 10, 4);
    EXPECT_EQ(s.scroll, 1u);
    EXPECT_EQ(s.selected, 1u);
    s.arrow(+20, 10, 4);
    EXPECT_EQ(s.scroll, 6u);
    EXPECT_EQ(s.selected, 6u);
    s.arrow(-1, 0, 4);
    EXPECT_EQ(s.scroll, 0u);
    EXPECT_EQ(s.selected, 0u);
}

TEST(DockStateBack, EveryScreenHasItsParent) {
    // Services is its own parent, so going back from the root stays there. A value past the last
    // screen falls back to Services too.
    constexpr std::pair<Screen, Screen> kParents[] = {
        {Screen::Services, Screen::Services}, {Screen::Shipyard, Screen::Services},
        {Screen::Market, Screen::Services},   {Screen::Upgrades, Screen::Shipyard},
        {Screen::Repairs, Screen::Shipyard},  {Screen::Ships, Screen::Shipyard},
        {Screen::Bulletin, Screen::Services}, {Screen::Police, Screen::Shipyard},
        {Screen::Journal, Screen::Services},  {Screen::Comms, Screen::Services},
        {Screen::Military, Screen::Bulletin}, {Screen::Reply, Screen::Bulletin},
        {Screen::Briefing, Screen::Military}, {Screen::Script, Screen::Bulletin},
        {static_cast<Screen>(14), Screen::Services},
    };
    for (const auto& [screen, want] : kParents) {
        DockState s;
        s.screen = screen;
        s.selected = 2;
        s.scroll = 1;
        s.back();
        EXPECT_EQ(s.screen, want) << screen_name(screen);
        EXPECT_EQ(s.selected, 0u) << screen_name(screen);
        EXPECT_EQ(s.scroll, 0u) << screen_name(screen);
    }
}

// The way back depends on the code in the stored briefing, so back() has to read it before
// clearing it.
TEST(DockStateBack, OnlyTheBoardsRemovalBriefingsReturnToTheBoard) {
    constexpr std::pair<std::uint16_t, Screen> kCodes[] = {
        {38942, Screen::Military}, {38943, Screen::Bulletin}, {38946, Screen::Bulletin}, {38947, Screen::Military}};
    for (const auto& [code, want] : kCodes) {
        DockState s;
        orv_core::missions::Briefing b;
        b.offer.code = code;
        s.open_briefing(b);
        s.back();
        EXPECT_EQ(s.screen, want) << code;
        EXPECT_FALSE(s.briefing) << code;
    }
}

TEST(DockStateBack, AViewedHullReturnsToTheKeptListPosition) {
    DockState s;
    s.open(Screen::Ships);
    s.saved_selected = 6;
    s.saved_scroll = 3;
    s.viewed_ship = 6;
    s.selected = 0;
    // With a hull on view, back() leaves only that view, and the saved position replaces the
    // current one.
    s.back();
    EXPECT_EQ(s.screen, Screen::Ships);
    EXPECT_FALSE(s.viewed_ship);
    EXPECT_EQ(s.selected, 6u);
    EXPECT_EQ(s.scroll, 3u);
}

TEST(DockStateOpen, ClearsEverythingButTheKeptShipsPosition) {
    DockState s;
    s.open_black_market(true, 77);
    EXPECT_EQ(s.screen, Screen::Market);
    EXPECT_TRUE(s.black_market);
    EXPECT_TRUE(s.sting);
    EXPECT_EQ(s.company, 77);

    s.saved_selected = 5;
    s.saved_scroll = 2;
    s.selected = 4;
    s.scroll = 1;
    s.upgrade_factor = 12;
    s.mounting = Mounting{.item = 1, .flags = {true, true, false, false}, .remove = false};
    s.open_entry = 2;
    s.open(Screen::Upgrades);

    // Comparing whole values also checks the fields open_black_market() set above. A new field is
    // covered only if it gets a non-default value before open().
    DockState want;
    want.screen = Screen::Upgrades;
    want.saved_selected = 5;
    want.saved_scroll = 2;
    EXPECT_EQ(s, want);
}

TEST(DockStateOpen, ReplyHoldsTheNegotiationOfTheSameValues) {
    orv_core::missions::Offer offer;
    offer.code = 38938;
    offer.reward = 1200;
    DockState s;
    s.open_reply(offer, 4, true);
    EXPECT_EQ(s.screen, Screen::Reply);
    EXPECT_EQ(s.reply, orv_core::missions::Negotiation::open(offer, 4, true));
    s.back();
    EXPECT_EQ(s.screen, Screen::Bulletin);
    EXPECT_FALSE(s.reply);
}

TEST(DockStateEquality, TheKeptPositionCounts) {
    DockState a;
    DockState b;
    b.saved_scroll = 1;
    EXPECT_NE(a, b);  // the menu sound plays
}

// Row n on the screen stands for slots()[n], so both lists must keep the order of the flags.
TEST(Mounting, SlotsAndRowsFollowTheFlags) {
    const Mounting m{.item = 3, .flags = {false, true, false, true}, .remove = true};
    EXPECT_EQ(m.slots(), (std::vector<std::size_t>{1, 3}));
    const auto rows = m.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Rear Gun Mounting");
    EXPECT_EQ(rows[1].text, "Bottom Turret Mounting");
    EXPECT_TRUE(rows[1].columns.empty());
}

TEST(ScreenName, DebugNames) {
    EXPECT_EQ(screen_name(Screen::Services), "Services");
    EXPECT_EQ(screen_name(Screen::Script), "Script");
    EXPECT_EQ(screen_name(static_cast<Screen>(14)), "Unknown");
}

}  // namespace
}  // namespace orvane::station
