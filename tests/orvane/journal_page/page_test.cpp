/*
 * Covers the journal page from composed text to input. issue_text builds a byte string with
 * embedded pen codes, layout turns it and a vertical offset into placed glyphs plus a flag for
 * text below the box, and Scroll moves that offset using the flag as its lower limit. Clicks on
 * the arrows supply the scroll actions. Subscription status and the byte conversion are tested on
 * their own.
 */
#include "orvane/journal_page/journal_page.hpp"

#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

namespace orvane::journal_page {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A fixed advance makes expected x positions plain sums from the left margin of 10: 10, 16, 22.
std::int32_t six(std::uint8_t) { return 6; }

TEST(JournalIssueText, HeadlineBylineAndIndents) {
    std::array<std::uint8_t, kWidthTableBytes> widths{};
    widths.fill(1);
    const auto advance = [](std::uint8_t b) -> std::int32_t { return b == 'A' || b == 'B' ? 60 : 4; };
    // The first line becomes a headline in capitals and the later lines are indented by five
    // spaces. The second text has no code 13, so it gets neither headline nor byline and starts at
    // x 2 x 10 = 20.
    const std::vector<Source> sources{{.byline = bytes("Ada Vell"), .text = bytes("ab\rPara one.\rPara two")},
                                      {.byline = bytes("Nobody"), .text = bytes("plain")}};
    std::vector<std::uint8_t> want{13, 30, 50, 'A', 'B', 13, 30, 90};  // 120 pixels: centred at 100, byline at 180
    // "\x0a" can run straight into "plain" because p is not a hex digit.
    for (std::string_view part : {"By Ada Vell\r     Para one.\r     Para two", "\r\x1e\x0aplain"})
        want.insert(want.end(), part.begin(), part.end());
    const std::vector<std::uint8_t> label = bytes("By");
    EXPECT_EQ(issue_text(sources, label, widths, advance), want);
}

TEST(JournalLayout, CodesMoveThePen) {
    // "AB", new line, "CD"; then code 31 puts the pen and margin at (40, 130); a final 31
    // leaves the pen at (0, 0).
    std::vector<std::uint8_t> text = bytes("AB\rCD");
    const auto first = layout(text, 95, six);
    EXPECT_EQ(first.glyphs, (std::vector<Glyph>{{10, 95, 'A'}, {16, 95, 'B'}, {10, 105, 'C'}, {16, 105, 'D'}}));
    EXPECT_FALSE(first.more);

    // The arguments x and y are consumed, not drawn. Code 31 doubles its first argument only,
    // giving (40, 130); 13 then moves to y 140, out of the box. Going back up for G does not clear
    // the flag that F set.
    text = {1, 'x', 2, 'y', 3, 31, 20, 130, 'E', 13, 30, 50, 'F', 31, 0, 0, 'G'};
    const auto second = layout(text, 40, six);
    ASSERT_EQ(second.glyphs.size(), 2u);  // "F" at y 140 falls below the box
    EXPECT_EQ(second.glyphs[0], (Glyph{40, 130, 'E'}));
    EXPECT_EQ(second.glyphs[1], (Glyph{0, 0, 'G'}));
    EXPECT_TRUE(second.more);
}

TEST(JournalLayout, TheBoxHoldsTenLinesAndCutsLongLines) {
    std::vector<std::uint8_t> text;
    for (int line = 0; line < 12; ++line) {
        text.push_back(static_cast<std::uint8_t>('a' + line));
        text.push_back(13);
    }
    // Lines are 10 apart from y 40, so the tenth, j, lands on 130 and k would be at 140.
    const auto top = layout(text, 40, six);
    ASSERT_EQ(top.glyphs.size(), 10u);
    EXPECT_EQ(top.glyphs.back(), (Glyph{10, 130, 'j'}));
    EXPECT_TRUE(top.more);
    const auto end = layout(text, 20, six);
    // From 20 the twelfth line lands on 20 + 11 x 10 = 130. The 13 after it moves the pen below
    // the box, but with no glyph there the flag stays off.
    EXPECT_FALSE(end.more);
    EXPECT_EQ(end.glyphs.back(), (Glyph{10, 130, 'l'}));
    EXPECT_TRUE(layout(text, 192, six).glyphs.empty());

    const std::vector<std::uint8_t> wide(60, 'w');  // 10 + 51 x 6 = 316: the 52nd is cut
    EXPECT_EQ(layout(wide, 40, six).glyphs.size(), 51u);
}

TEST(JournalScroll, StepsTwoPixelsAndStopsAtTheEnds) {
    struct Case {
        std::int32_t start;
        std::uint32_t action;
        bool more;
        std::vector<std::int32_t> offsets;  // after each step until nothing is pending
    };
    for (const Case& c : {Case{40, kLineDown, true, {38, 36, 34, 32, 30}}, Case{34, kLineUp, true, {36, 38, 40}},
                          Case{40, kLineUp, true, {40}}, Case{30, kLineDown, false, {30}},
                          Case{40, kPageDown, true, {38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8,
                                                      6, 4, 2, 0, -2, -4, -6, -8, -10, -12, -14, -16, -18, -20}}}) {
        Scroll scroll{.offset = c.start, .up = 0, .down = 0};
        // The press only queues movement; the offset first changes on the next tick.
        scroll.tick(true, c.action, c.more);
        EXPECT_EQ(scroll.offset, c.start);
        std::vector<std::int32_t> seen;
        // A line is five steps of 2 and a page thirty, 40 down to -20. Reaching a limit drops what
        // is pending: from 34 upwards only three steps are taken, to 40. The cap of 100 ends the
        // loop if the pending count never clears.
        while ((scroll.up > 0 || scroll.down > 0) && seen.size() < 100) {
            scroll.tick(false, 0, c.more);
            seen.push_back(scroll.offset);
        }
        EXPECT_EQ(seen, c.offsets) << c.start << " " << c.action;
    }
    Scroll idle;
    // An action the scroll does not know returns 0 and queues nothing.
    EXPECT_EQ(idle.tick(true, 9, true), 0u);
    EXPECT_EQ(idle.up + idle.down, 0u);
}

TEST(JournalArrows, Clicks) {
    // The far edge is exclusive: 136 and 145 hit, while 146 = 136 + 10 misses.
    EXPECT_EQ(arrow_action(136, 146, 10, 10), kLineUp);
    EXPECT_EQ(arrow_action(145, 155, 10, 10), kLineUp);
    EXPECT_EQ(arrow_action(146, 150, 10, 10), std::nullopt);
    EXPECT_EQ(arrow_action(124, 150, 10, 10), kLineDown);
    EXPECT_EQ(arrow_action(130, 156, 10, 10), std::nullopt);
}

TEST(JournalSubscription, IssuesLeftOrLapsing) {
    // Messages 42501 and 42502 are entries 5 and 6 of table 19; a value code (FF and its
    // byte) reads as an ellipsis.
    const auto blob = orv_test::text::message_tables(
        {{19, {"a", "b", "c", "d", "e", "Issues left: \xFF\x01 more, then \xFF\x01.", "Your subscription lapses."}}});
    const auto messages = orv_core::message_strings::Messages::from_bytes(blob);
    ASSERT_TRUE(messages.ok());
    orv_core::journal_library::Journal journal;
    journal.period = 7;
    journal.flags = orv_core::journal_library::kSubscribed;
    // At 100 there are 15 left, and 15 / 7 gives 2 whole issues; at 109 the 6 left give none, so
    // the lapsing message appears. Only the first value code takes the number, the second stays an
    // ellipsis.
    journal.expiry = 115;
    EXPECT_EQ(subscription_status(journal, 100, *messages), "Issues left: 2 more, then \xE2\x80\xA6.");
    EXPECT_EQ(subscription_status(journal, 109, *messages), "Your subscription lapses.");
    EXPECT_EQ(subscription_status(journal, 200, *messages), "Your subscription lapses.");
    // A period of 0 cannot be divided by and counts as lapsing, as does a journal without the
    // subscribed flag.
    journal.period = 0;
    EXPECT_EQ(subscription_status(journal, 100, *messages), "Your subscription lapses.");
    journal.period = 7;
    journal.flags = 0;
    EXPECT_EQ(subscription_status(journal, 100, *messages), "Your subscription lapses.");
    const auto empty = orv_core::message_strings::Messages::from_bytes(orv_test::text::message_tables({{19, {"a"}}}));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(subscription_status(journal, 100, *empty), std::nullopt);
}

TEST(JournalCopyPass, FontCodes) {
    const std::vector<std::uint8_t> in{'a', 10, 14, 38, 213, 127, 'z'};
    // 10, 14, 38 and 213 are replaced and 127 is dropped, so the result can be shorter than the
    // input.
    EXPECT_EQ(copy_pass(in), (std::vector<std::uint8_t>{'a', 13, 131, 43, 39, 'z'}));
}

}  // namespace
}  // namespace orvane::journal_page
