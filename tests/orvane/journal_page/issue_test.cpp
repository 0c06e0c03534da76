/*
 * Tests the issue_text overload that takes articles, messages, cached widths and a screen by
 * comparing it with the overload that takes prepared bytes. The expected side is given sources
 * already converted by hand, so a difference points at the conversion, the label lookup or the
 * choice of font measure. A missing label still yields an issue, while an unusable width table
 * yields an empty one.
 */
#include "orvane/journal_page/issue.hpp"

#include "orvane/screen/screen.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

namespace orvane::journal_page {
namespace {

namespace fixture = orv_test::screen;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

orv_core::message_strings::Messages label_messages() {
    // Message 42498 is entry 2 of table 19; the tables borrow their payload.
    static const auto blob = orv_test::text::message_tables({{19, {"a", "b", "Filed by"}}});
    auto messages = orv_core::message_strings::Messages::from_bytes(blob);
    EXPECT_TRUE(messages.ok());
    return std::move(*messages);
}

// Widths 5 for every code, so that a 300-pixel line holds 59 of them.
fixture::AssetTable widths_cache(std::size_t size = 256) {
    // The size is a parameter so that a table one byte short or long can be offered.
    return fixture::AssetTable({fixture::char_widths_asset(orv_test::Bytes(size, 5))});
}

TEST(JournalIssueFrontEnd, ArticlesThroughTheCodePassWithTheLabelAndTheScreenFont) {
    const screen::Screen screen = fixture::coded_screen(4);
    const auto messages = label_messages();
    const std::vector<scripts::Article> articles{
        {.story = "Quiet night at Holloway Drift\nDock crews rest & wait.", .parts = {"Oren Vask & Co", "", ""}},
        {.story = "no headline", .parts = {"Mira Tal\xD5s", "", ""}},
    };
    // The font's advance is 4 for every glyph, not the width table's 5.
    const std::vector<Source> sources{
        {.byline = bytes("Oren Vask + Co"), .text = bytes("Quiet night at Holloway Drift\rDock crews rest + wait.")},
        {.byline = bytes("Mira Tal's"), .text = bytes("no headline")},
    };
    std::array<std::uint8_t, kWidthTableBytes> widths{};
    widths.fill(5);
    // The lambda stands for the screen font built with the same advance of 4.
    const auto want = issue_text(sources, bytes("Filed by"), widths, [](std::uint8_t) { return 4; });
    const auto cache = widths_cache();
    const auto got = issue_text(articles, &messages, cache, screen);
    EXPECT_EQ(got, want);
    // 29 headline glyphs of 4 pixels: centred at (320 - 116) / 4 = 51.
    ASSERT_GT(got.size(), 3u);
    // Byte 2 is the argument of code 30, which is doubled when drawn: 51 puts the headline at x
    // 102, half of the 204 pixels left over. Measuring by the width table would give (320 - 145) /
    // 4 = 43.
    EXPECT_EQ(got[2], 51);
}

TEST(JournalIssueFrontEnd, MissingLabelOrWidths) {
    const screen::Screen screen = fixture::coded_screen(4);
    const std::vector<scripts::Article> articles{{.story = "Head\rBody", .parts = {"Ilse", "", ""}}};
    std::array<std::uint8_t, kWidthTableBytes> widths{};
    widths.fill(5);
    // The reference issue has an empty label. Both ways of lacking one must equal it: no messages
    // at all, and a table 19 too short to reach entry 2.
    const auto no_label = issue_text(std::vector<Source>{{.byline = bytes("Ilse"), .text = bytes("Head\rBody")}}, {},
                                     widths, [](std::uint8_t) { return 4; });
    const auto cache = widths_cache();
    EXPECT_EQ(issue_text(articles, nullptr, cache, screen), no_label);
    const auto other_blob = orv_test::text::message_tables({{19, {"a"}}});
    const auto other = orv_core::message_strings::Messages::from_bytes(other_blob);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(issue_text(articles, &*other, cache, screen), no_label);

    const auto messages = label_messages();
    // With the label present, only the widths can be the cause of an empty result; 255 bytes, 257
    // bytes and no asset are treated alike.
    EXPECT_TRUE(issue_text(articles, &messages, widths_cache(255), screen).empty());
    EXPECT_TRUE(issue_text(articles, &messages, widths_cache(257), screen).empty());
    EXPECT_TRUE(issue_text(articles, &messages, fixture::AssetTable({}), screen).empty());
}

}  // namespace
}  // namespace orvane::journal_page
