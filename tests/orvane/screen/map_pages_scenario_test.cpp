// The map and journal pages end to end over a synthetic cache (system tables, names,
// system strings, messages, character widths, a galaxy blob): a system's description,
// economy and body pages and the galaxy picture built and drawn; a journal issue of two
// articles laid out, drawn and scrolled to its end. A probe reads back where each text
// landed in the frame.
#include "orvane/journal_page/issue.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/map_pages/builders.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/screen/screen.hpp"

#include "support/navigation/world_cache.hpp"
#include "support/screen/frame_probe.hpp"
#include "support/screen/screen_assets.hpp"
#include "support/screen/test_screen.hpp"
#include "support/text/text_tables.hpp"
#include "support/world/galaxy_blob.hpp"

#include <gtest/gtest.h>

namespace orvane::screen {
namespace {

namespace fixture = orv_test::screen;
using orv_core::sector::Star;

constexpr std::uint32_t kSector = 100 | 8000u << 13;  // star 0 of the special sector (100, 8000)

orv_test::navigation::WorldCache world() {
    orv_test::navigation::WorldCache w;
    w.galaxy.special_star(0, Star{.attribute = 9, .height = 0, .y_offset = 0, .x_offset = 10, .extra = 0, .type = 2})
        .start_mass(2, 100'000'000)
        .start_mass(3, 300'000'000);
    auto& record = w.systems.record(0);
    record.id = kSector;
    record.tech_level = 60;
    record.population = 7;
    record.stock = {};
    record.stock[0] = 0x8D;
    record.stock[1] = 0x0D;
    record.stock[2] = 0x03;
    return w;
}

// System strings "Q0".."Q266", with the description and the economy heading in plain words.
model_viewer::ModelViewer front(const orv_test::navigation::WorldCache& w) {
    std::vector<std::string> strings;
    for (int i = 0; i < 267; ++i) strings.push_back(orv_core::format("Q{}", i));
    strings[0x84A0 - 0x8401] = "Worlds of note: \xFF\x30\x01";
    strings[0x84B4 - 0x8401] = "Sold here  Bought here";
    auto viewer = std::move(
        *model_viewer::ModelViewer::from_models({model_viewer::ViewerModel::create(172, 2, 0, {}, {}, {}, 2)}, {}));
    viewer.galaxy.emplace(w.galaxy.bytes(), orv_test::world::system_strings(strings));
    return viewer;
}

map_pages::SystemRef reference(const orv_content::AssetLookup& cache) {
    const auto tables = orv_core::sector::Tables::from_bytes(*cache.payload("base:world/galaxy-tables"));
    const Star star = tables->stars(100, 8000).at(0);
    return {.position = orv_core::sector::galactic_position(100, 8000, star), .id = kSector, .word = star.type};
}

// The probe: each text's first run (up to a code byte; with wrapping, its first word) is
// read back at the text's place in the text's colour (from x 5 where the page places it
// left of the cockpit picture's frame).
void expect_texts_landed(const Screen& s, const map_pages::Page& page, const char* what) {
    ASSERT_FALSE(page.texts.empty()) << what;
    for (const map_pages::PageText& t : page.texts) {
        std::string run;
        for (char c : t.text) {
            if (c < 32 || c > 126 || (t.wrap > 0 && c == ' ')) break;
            run.push_back(c);
        }
        const std::string read = fixture::read_text(s.rgb, std::max(t.x, kPageLeft), t.y, fixture::colour(t.colour));
        EXPECT_EQ(read.substr(0, run.size()), run) << what << ": " << t.text << " at " << t.x << "," << t.y;
    }
}

Screen page_screen() {
    Screen s = fixture::coded_screen();
    std::fill(s.rgb.begin(), s.rgb.end(), 0u);
    return s;
}

TEST(MapPagesScenario, SystemPagesAndThePictureBuiltAndDrawn) {
    const auto w = world();
    const auto viewer = front(w);
    auto cache = w.payloads();
    cache.set("base:text/messages", orv_test::text::message_tables({{5, {"m0"}}}));
    const map_pages::SystemRef system = reference(cache);

    const auto description = map_pages::description(cache, viewer, system);
    ASSERT_TRUE(description.ok()) << description.error().text;
    Screen s = page_screen();
    s.draw_map_page(*description);
    expect_texts_landed(s, *description, "description");
    EXPECT_EQ(fixture::read_text(s.rgb, 10, 95, fixture::colour(description->texts[0].colour)), "Worlds of note: 1");

    const auto names = [](std::size_t i) -> std::optional<std::string> { return "Ware " + std::to_string(i); };
    const auto economy = map_pages::economy(cache, viewer, system, names);
    ASSERT_TRUE(economy.ok()) << economy.error().text;
    ASSERT_TRUE(economy->has_value());
    Screen e = page_screen();
    e.draw_map_page(**economy);
    expect_texts_landed(e, **economy, "economy");
    EXPECT_EQ(fixture::read_text(e.rgb, 256, 69, fixture::colour(18)), "Ware 0");
    EXPECT_EQ(fixture::read_text(e.rgb, 128, 69, fixture::colour(18)), "Ware 1");

    const auto body = map_pages::body_info(cache, viewer, system, 0);
    ASSERT_TRUE(body.ok()) << body.error().text;
    ASSERT_TRUE(body->has_value());
    Screen b = page_screen();
    b.draw_map_page(**body);
    expect_texts_landed(b, **body, "body");

    // Round the settled centre at 16 sectors a pixel, where its region's name shows.
    const auto picture = map_pages::picture(cache, viewer, 5'912 << 16, 5'412 << 16, 16);
    ASSERT_TRUE(picture.ok()) << picture.error().text;
    ASSERT_TRUE(picture->picture.has_value());
    Screen p = page_screen();
    p.draw_map_page(*picture);
    // The picture fills the view; the region names drawn over it cover only a little.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < kViewWords; ++i) kept += p.rgb[i] == fixture::colour((*picture->picture)[i]);
    EXPECT_GT(kept, kViewWords - 40 * 10 * picture->texts.size());
    EXPECT_EQ(p.rgb[kViewWords], 0u);
    expect_texts_landed(p, *picture, "picture");
    EXPECT_EQ(fixture::read_text(p.rgb, 162, 76, fixture::colour(picture->texts[0].colour)), "Q0");
}

TEST(MapPagesScenario, JournalIssueScrolledToItsEnd) {
    static const auto messages_blob = orv_test::text::message_tables({{19, {"a", "b", "By"}}});
    const auto messages = orv_core::message_strings::Messages::from_bytes(messages_blob);
    ASSERT_TRUE(messages.ok());
    const fixture::AssetTable cache({fixture::char_widths_asset(orv_test::Bytes(256, 4))});
    const std::vector<scripts::Article> articles{
        {.story = "Harbour lights return\nCrews at Holloway Drift relit the outer beacons after nine dark "
                  "days, and the first freighters docked by the evening watch.\nThe yard expects full "
                  "traffic within the week.",
         .parts = {"Oren Vask", "", ""}},
        {.story = "Ore prices slip\nA glut of refined ore from the Tessaly belts pushed prices down for a "
                  "third market day running, and brokers at every port along the spinward lanes report "
                  "holds filling faster than buyers can clear them, with no end in sight before the "
                  "survey fleets return.\nFiled late.",
         .parts = {"Ilse Marrow", "", ""}},
    };
    Screen s = fixture::coded_screen();
    const std::vector<std::uint8_t> text = journal_page::issue_text(articles, &*messages, cache, s);
    ASSERT_FALSE(text.empty());
    const auto advance = [&s](std::uint8_t b) -> std::int32_t { return s.glyph_advance(b).value_or(0); };
    const std::uint32_t ink = fixture::colour(s.page_text_colour);

    // Opened at the top: the first headline centred ((320 - 84) / 4 = 59, at x 118) on the
    // second line of the box, its byline under it from x 162, then the indented paragraph.
    std::fill(s.rgb.begin(), s.rgb.end(), 0u);
    s.draw_issue({.text = text, .hint = "MORE", .masthead = 0, .offset = 40});
    EXPECT_EQ(fixture::read_text(s.rgb, 118, 50, ink), "HARBOUR LIGHTS RETURN");
    EXPECT_EQ(fixture::read_text(s.rgb, 162, 60, ink), "By Oren Vask");
    EXPECT_EQ(fixture::read_text(s.rgb, 10, 70, ink).substr(0, 20), "     Crews at Hollow");
    EXPECT_EQ(fixture::read_text(s.rgb, 154, 145, fixture::colour(15)), "MORE");
    ASSERT_TRUE(journal_page::layout(text, 40, advance).more);

    // Line by line down to the end, as the main loop steps the scroll every 0.02 s.
    journal_page::Scroll scroll;
    int steps = 0;
    for (; steps < 2000; ++steps) {
        const bool more = journal_page::layout(text, scroll.offset, advance).more;
        if (scroll.up == 0 && scroll.down == 0 && !more) break;
        scroll.tick(scroll.up == 0 && scroll.down == 0, journal_page::kLineDown, more);
    }
    ASSERT_LT(steps, 2000);
    EXPECT_LT(scroll.offset, 40);
    EXPECT_EQ(scroll.offset % 10, 0);

    std::fill(s.rgb.begin(), s.rgb.end(), 0u);
    s.draw_issue({.text = text, .hint = "BACK", .masthead = 0, .offset = scroll.offset});
    // The last line sits in the box's last rows; the first headline has left it.
    EXPECT_EQ(fixture::read_text(s.rgb, 10, 130, ink), "     Filed late.");
    for (int y = 40; y <= 130; y += 10) EXPECT_NE(fixture::read_text(s.rgb, 118, y, ink), "HARBOUR LIGHTS RETURN");
    EXPECT_EQ(fixture::read_text(s.rgb, 154, 145, ink), "BACK");
}

}  // namespace
}  // namespace orvane::screen
