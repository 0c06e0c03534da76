/*
 * Checks the message log and the channel that feeds it. A posted event passes the channel first,
 * which compares it with the last text and answers with a code, and then the log stores, replaces
 * or removes an entry. Each tick moves the log's scroll position and adds to its idle time, and
 * scroll requests use the same animation state. The display lines come from the entries by
 * wrapping their text with a font of fixed width, so the expected pixel counts can be worked out
 * by hand.
 */
#include "orvane/messages/messages.hpp"

#include "orv_core/base/format.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

namespace orvane::messages {
namespace {

// Every glyph 4 pixels wide: a text of n bytes measures 4n.
indexed::BitmapFont font4() { return *indexed::BitmapFont::create(orv_test::screen::font_bytes(4)); }

// The fields after the text are replaceable, forced repeat, a number left at 0, and unique. These
// three helpers differ only in which flag they set.
Event plain(std::string text) { return Event{std::move(text), false, false, 0, false}; }
Event replacing(std::string text) { return Event{std::move(text), true, false, 0, false}; }
Event unique(std::string text) { return Event{std::move(text), false, false, 0, true}; }

// Keeps the stored order, oldest entry first.
std::vector<std::string> texts(const MessageLog& log) {
    std::vector<std::string> out;
    for (const Entry& e : log.entries) out.push_back(e.text);
    return out;
}

TEST(MessageChannel, PostResults) {
    // Each step gives the answer expected from the post and the whole log after it, so a wrong
    // removal shows even when the answer is right.
    struct Step { Event event; std::uint8_t result; std::vector<std::string> entries; };
    struct Case { const char* label; std::vector<Step> steps; };
    // The answers are 0 for a dropped event, 1 for a normal post, 2 for a replaceable one, even
    // the first, and 3 for a withdrawal. An empty text withdraws the newest entry only if that
    // entry is replaceable. A unique text removes its earlier plain copy and joins at the end: A,
    // B and then unique A leaves B, A. A replaceable entry with the same text is not removed, so
    // that case ends as A, B, A.
    const Case cases[] = {
        {"a repeat is dropped", {{plain("A"), 1, {"A"}}, {plain("A"), 0, {"A"}}}},
        {"repeat forces a copy", {{plain("A"), 1, {"A"}}, {Event{"A", false, true, 0, false}, 1, {"A", "A"}}}},
        {"replaceable replaced", {{replacing("A"), 2, {"A"}}, {replacing("B"), 2, {"B"}}}},
        {"withdrawal of a replaceable entry", {{replacing("A"), 2, {"A"}}, {plain(""), 3, {}}, {replacing("A"), 2, {"A"}}}},
        {"no withdrawal of a plain entry", {{plain("A"), 1, {"A"}}, {plain(""), 0, {"A"}}}},
        {"withdrawal of nothing", {{plain(""), 0, {}}}},
        // After a withdrawal the channel has no last text, so a copy of the newest entry
        // passes it; the log drops the copy, and the post still answers 1.
        {"a copy the log drops", {{plain("A"), 1, {"A"}}, {replacing("R"), 2, {"A", "R"}}, {plain(""), 3, {"A"}},
                                  {plain("A"), 1, {"A"}}}},
        {"a unique text takes its earlier entry's place",
         {{plain("A"), 1, {"A"}}, {plain("B"), 1, {"A", "B"}}, {unique("A"), 1, {"B", "A"}}}},
        {"texts that take turns stand once each",
         {{unique("A"), 1, {"A"}}, {unique("B"), 1, {"A", "B"}}, {unique("A"), 1, {"B", "A"}},
          {unique("B"), 1, {"A", "B"}}, {unique("A"), 1, {"B", "A"}}}},
        {"a unique repeat of the last text is dropped", {{unique("A"), 1, {"A"}}, {unique("A"), 0, {"A"}}}},
        {"a unique text leaves a replaceable entry of its text",
         {{replacing("A"), 2, {"A"}}, {plain("B"), 1, {"A", "B"}}, {unique("A"), 1, {"A", "B", "A"}}}},
    };
    for (const Case& c : cases) {
        // Log and channel are new for each case but shared by its steps, because the channel's
        // last text decides whether the next event is a repeat.
        MessageLog log;
        Channel channel;
        for (const Step& s : c.steps) {
            EXPECT_EQ(channel.post(log, s.event, "Day 1"), s.result) << c.label << ": " << s.event.text;
            EXPECT_EQ(texts(log), s.entries) << c.label << ": " << s.event.text;
        }
    }
}

// A withdrawal is not activity, so the idle time runs on from 777. It does clear the rest line,
// and it empties the channel's last text so that the same message can be posted again.
TEST(MessageChannel, WithdrawalKeepsIdleAndEmptiesLast) {
    MessageLog log;
    Channel channel;
    channel.post(log, replacing("A"), "");
    log.idle = 777;
    log.rest_line = 2;
    EXPECT_EQ(channel.post(log, plain(""), ""), 3);
    EXPECT_EQ(log.idle, 777u);
    EXPECT_EQ(log.rest_line, -1);
    EXPECT_EQ(log.pending, std::optional<bool>(false));
    EXPECT_TRUE(channel.last.empty());

    // An empty pending stays empty.
    channel.post(log, replacing("B"), "");
    // Posting gives pending a value, so it has to be emptied by hand after the post to reach this
    // state.
    log.pending.reset();
    channel.post(log, plain(""), "");
    EXPECT_FALSE(log.pending.has_value());
}

TEST(MessageLog, KeepsTheTenNewest) {
    MessageLog log;
    Channel channel;
    // Eleven posts, M0 to M10, against a limit of ten: the oldest, M0, is dropped from the front.
    for (int i = 0; i < 11; ++i) channel.post(log, plain(orv_core::format("M{}", i)), "");
    ASSERT_EQ(log.entries.size(), 10u);
    EXPECT_EQ(log.entries.front().text, "M1");
    EXPECT_EQ(log.entries.back().text, "M10");
    EXPECT_EQ(log.pending, std::optional<bool>(false));
    EXPECT_EQ(log.idle, 0u);
}

TEST(MessageLog, ScrollAnimationAndRest) {
    const auto font = font4();
    struct Case { const char* label; std::string text; bool replace; std::int32_t target; std::int32_t rest; };
    // Each word is 30 bytes, or 120 pixels at 4 a byte, so it fills one line exactly and the text
    // takes three.
    const std::string three_lines = std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c');
    const Case cases[] = {
        {"one-line message", "WARNING: Undercarriage down.", false, -24, -32},
        {"three-line message", three_lines, false, -8, -32},
        {"three-line replaceable message", three_lines, true, -8, -8},
    };
    for (const Case& c : cases) {
        MessageLog log;
        log.scroll = -32;
        Channel channel;
        channel.post(log, Event{c.text, c.replace, false, 0}, "");
        // The view climbs 8 pixels for each line from -32, so one line ends at -24 and three at
        // -8. At 2 pixels a tick that takes 4 and 12 ticks.
        const std::int32_t distance = c.target + 32;
        for (std::int32_t frame = 0; frame < distance / 2; ++frame) log.tick(994, font);
        EXPECT_EQ(log.scroll, c.target) << c.label;
        EXPECT_EQ(log.remaining, 0) << c.label;
        // Quiet until idle passes 248,550, then back to the rest position, 2 pixels a frame.
        while (log.idle <= kQuietUnits) log.tick(994, font);
        // Idle time counts from the post, so at 994 a tick it passes the limit on tick 251. Twenty
        // more ticks allow 40 pixels, above the 24 needed from -8 to -32, which also shows that
        // the view stops at its rest position. A replaceable message stays in view instead.
        for (int frame = 0; frame < 20; ++frame) log.tick(994, font);
        EXPECT_EQ(log.scroll, c.rest) << c.label;
    }
}

TEST(MessageLog, TickMovesAtMostTwoPixelsAFrame) {
    const auto font = font4();
    MessageLog log;
    log.scroll = -32;
    log.insert("x", "", false, 0, false);
    const std::int32_t want[] = {-30, -28, -26, -24, -24};
    for (std::int32_t w : want) {
        log.tick(994, font);
        EXPECT_EQ(log.scroll, w);
    }
    EXPECT_EQ(log.idle, 5u * 994);
    // Idle stands at 4970, and a plain 32-bit sum would wrap round to 4969 and make the log look
    // freshly used. It has to stop at the maximum.
    log.tick(0xFFFFFFFFu, font);
    EXPECT_EQ(log.idle, 0xFFFFFFFFu);
}

// For older messages the distance is 8 pixels for each line but the first, less the current
// scroll, with at most 24 a request: five lines at -24 give 32 + 24 = 56, cut to 24. For newer
// ones it is the way down to -32, so -10 gives 22, but at -24 there is nothing to do although -23
// still moves 9.
TEST(MessageLog, ScrollRequests) {
    const auto font = font4();
    struct Case { bool older; std::int32_t scroll; std::size_t entries; bool started; std::int32_t remaining; };
    constexpr Case kCases[] = {
        {true, -24, 4, true, 24},   // a stamp and four entries: 5 lines, d = 56
        {true, 0, 3, true, 24},     // 4 lines: the remaining 24
        {true, 0, 2, true, 16},     // 3 lines: d = 16
        {true, 16, 2, false, 0},    // d = 0
        {false, 0, 1, true, 32},
        {false, -10, 1, true, 22},
        {false, -24, 1, false, 0},
        {false, -23, 1, true, 9},
    };
    for (const Case& c : kCases) {
        MessageLog log;
        // The entries have no stamps, so the "Day 1" passed to the request adds the only extra
        // line.
        for (std::size_t i = 0; i < c.entries; ++i) log.insert(orv_core::format("e{}", i), "", false, 0, false);
        log.scroll = c.scroll;
        log.idle = 5000;
        EXPECT_EQ(log.request_scroll(c.older, font, "Day 1"), c.started) << c.older << " " << c.scroll;
        EXPECT_EQ(log.remaining, c.remaining) << c.older << " " << c.scroll;
        if (c.started) {
            EXPECT_EQ(log.step, c.older ? 1 : -1);
        }
        // Holds for refused requests too: asking to scroll counts as activity even if nothing
        // moves.
        EXPECT_EQ(log.idle, 0u);
    }
    // A running animation refuses both, and still counts as activity.
    MessageLog log;
    log.remaining = 3;
    log.idle = 5000;
    EXPECT_FALSE(log.request_scroll(false, font, ""));
    EXPECT_EQ(log.idle, 0u);
}

// Lines run from the newest entry to the oldest, each text below its own stamp, and an empty stamp
// adds no line. A stamp passed in takes the place of the newest entry's, so "Day 9" hides "Day 3".
// It is shown even when the log is empty.
TEST(MessageLog, DisplayLines) {
    const auto font = font4();
    MessageLog log;
    log.insert("Old one", "Day 1", false, 0, false);
    log.insert("Unstamped", "", false, 0, false);
    log.insert("Newest", "Day 3", false, 0, false);
    const std::vector<Line> with_stamp = {{"Day 9", true}, {"Newest", false}, {"Unstamped", false},
                                          {"Day 1", true}, {"Old one", false}};
    EXPECT_EQ(log.lines(font, "Day 9"), with_stamp);
    const std::vector<Line> without = {{"Day 3", true}, {"Newest", false}, {"Unstamped", false},
                                       {"Day 1", true}, {"Old one", false}};
    EXPECT_EQ(log.lines(font, ""), without);
    EXPECT_TRUE(MessageLog{}.lines(font, "").empty());
    EXPECT_EQ(MessageLog{}.lines(font, "Day 2"), (std::vector<Line>{{"Day 2", true}}));
}

TEST(MessageWrap, Cases) {
    const auto font = font4();  // 30 bytes fit 120 pixels
    struct Case { std::string text; std::size_t width; std::vector<std::string> want; };
    // A space at a break is dropped, but one that still fits is kept: "ab " measures 12 and stays
    // whole, while the seventh byte of "abcdef " goes past 24. A word too long for a line is cut
    // at the width, and a final newline opens an empty line. At width 0 each line still takes one
    // character, so wrapping always moves on.
    const Case cases[] = {
        {"", 120, {""}},
        {"a\n\nb", 120, {"a", "", "b"}},
        {"a\n", 120, {"a", ""}},
        {"one two three", 28, {"one two", "three"}},
        {"abcdefghij", 16, {"abcd", "efgh", "ij"}},
        {"ab cdefghij", 16, {"ab", "cdef", "ghij"}},
        {"ab ", 12, {"ab "}},
        {"ab  cd", 24, {"ab  cd"}},
        {"abcdef ", 24, {"abcdef"}},
        {"x\tyyyyyyyyyyyy z", 16, {"x\tyyyyyyyyyyyy", "z"}},  // fails the measure: whole on its line
        {"a b", 0, {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap(font, c.text, c.width), c.want) << c.text << " @" << c.width;
}

TEST(MessageWrap, CutsOnlyAtCharacterBoundaries) {
    const auto font = font4();
    // 0x80..0x93 have glyphs, so stray continuation bytes measure; a cut that would land
    // before one moves back to the byte before the run.
    const std::string word = "ab\x80\x81" "cd";
    // Three bytes fit in 12 pixels. The first cut would fall before \x81, so it moves back past
    // \x80 to stand before "b", leaving "a" alone. The literal is split after \x81 because "c" and
    // "d" are hex digits and would join the escape.
    EXPECT_EQ(wrap(font, word, 12), (std::vector<std::string>{"a", "b\x80\x81", "cd"}));
}

}  // namespace
}  // namespace orvane::messages
