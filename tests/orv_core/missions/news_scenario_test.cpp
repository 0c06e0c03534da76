// A month of news: two journals fed from a story table, published day by day, read back
// from their save form halfway and run on in both copies.
#include "orv_core/missions/journal_library.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include "support/missions/list_walker.hpp"
#include "support/missions/scripted_context.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv_core::journal_library {
namespace {

using orv_test::missions::ScriptedContext;
using orv_test::missions::walk_lists;

constexpr std::uint32_t D = 1'187'500;

std::vector<journal::Story> scenario_stories() {
    const std::vector<journal::Story> stories = {
        {3, 0, journal::Grid{{{100, 200, -1, -1, -1}, {101, 201, -1, -1, -1}, {102, 202, -1, -1, -1}}}},
        {2, 0, journal::Pair{10, 0}},
        {1, 0, journal::Pair{11, 0}},
        {2, 1, journal::Pair{12, 0}},  // flagged: only while global 22 is set
        {0, 0, journal::Pair{13, 0}},  // priority 0: never used
    };
    auto decoded = journal::decode_stories(orv_test::text::story_table(stories));
    EXPECT_TRUE(decoded.ok());
    return decoded.ok() ? *decoded : std::vector<journal::Story>{};
}

struct Game {
    Library lib;
    ScriptedContext ctx;
};

bool docked_on(std::uint32_t day) { return (day - D) % 3 == 2; }

// One day: the flagged stories open from D + 10, the issues due are published, and on
// some days the player docks.
std::vector<Published> run_day(Game& g, const std::vector<journal::Story>& stories, std::uint32_t day) {
    if (day >= D + 10) g.ctx.globals[kFlaggedStoriesGlobal] = 1;
    auto out = g.lib.daily(stories, day, docked_on(day), g.ctx);
    if (docked_on(day)) g.lib.docked();
    return out;
}

void expect_whole_pool(const Library& lib, std::uint32_t day) {
    const auto walk = walk_lists(lib);
    EXPECT_TRUE(walk.clean()) << "day D+" << day - D << ": " << walk.fault;
    EXPECT_EQ(walk.listed + walk.free, kRecords) << "day D+" << day - D;
}

std::vector<std::int32_t> shown_articles(const Library& lib) {
    std::vector<std::int32_t> out;
    for (const Shown& s : lib.shown_records(0)) out.push_back(s.article);
    return out;
}

std::string saved(const Library& lib) {
    json::Writer w;
    lib.write_json(w);
    return *w.document();
}

TEST(NewsScenario, AMonthOfIssuesSurvivesTheSaveForm) {
    const auto stories = scenario_stories();
    ASSERT_EQ(stories.size(), 5u);

    Game g;
    g.ctx.clear_roles();
    g.ctx.set_role(0, 0);  // global 20
    g.ctx.set_role(1, 1);  // global 18
    const std::vector<std::uint8_t> daily_name = {'D', 'a', 'i', 'l', 'y'};
    const std::vector<std::uint8_t> weekly_name = {'W', 'e', 'e', 'k', 'l', 'y'};
    ASSERT_EQ(g.lib.open_journal(daily_name, 1, 0, 1, 3, D), 0);
    ASSERT_EQ(g.lib.open_journal(weekly_name, 2, 0, 7, 14, D), 1);
    g.lib.set_stocked(0, true);
    g.lib.subscribe(0, 5, D);

    // The grid feeds both journals, one row per issue; the first issues are not announced.
    const auto first = g.lib.start(stories, D, docked_on(D), g.ctx);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], (Published{std::nullopt, 0, 100}));
    EXPECT_EQ(first[1], (Published{std::nullopt, 1, 200}));
    expect_whole_pool(g.lib, D);

    std::vector<std::int32_t> daily_articles;
    for (std::uint32_t day = D + 1; day <= D + 15; ++day) {
        for (const Published& p : run_day(g, stories, day)) {
            EXPECT_TRUE(p.announcement.has_value());
            if (p.journal == 0) daily_articles.push_back(p.article);
        }
        expect_whole_pool(g.lib, day);
        // Delivered while subscribed (to D + 5), shown once docked (D + 2), kept 3 days.
        if (day == D + 2) { EXPECT_EQ(shown_articles(g.lib), (std::vector<std::int32_t>{102, 101, 100})); }
        if (day == D + 3) { EXPECT_EQ(shown_articles(g.lib), (std::vector<std::int32_t>{102, 101})); }
        if (day == D + 6) {
            EXPECT_EQ(g.lib.journals[0].flags, kStocked);
            EXPECT_EQ(g.lib.records[*g.lib.journals[0].issue].flags, 0u);
        }
    }
    // The grid's rows, the priority-2 and priority-1 pairs, the grid again once the role's
    // stories are used up (the priority-0 pair never), and from D + 10 the flagged pair too.
    ASSERT_GE(daily_articles.size(), 6u);
    EXPECT_EQ(std::vector<std::int32_t>(daily_articles.begin(), daily_articles.begin() + 6),
              (std::vector<std::int32_t>{101, 102, 10, 11, 100, 101}));
    EXPECT_EQ(std::count(daily_articles.begin(), daily_articles.end(), 13), 0);
    EXPECT_NE(std::count(daily_articles.begin(), daily_articles.end(), 12), 0);

    const std::string text = saved(g.lib);
    auto back = json::read_document<Library>(text, Library::read_json);
    ASSERT_TRUE(back.ok()) << back.error().text;
    ASSERT_TRUE(*back == g.lib);
    EXPECT_EQ(saved(*back), text);

    Game copy{*back, g.ctx};
    for (std::uint32_t day = D + 16; day <= D + 30; ++day) {
        const auto a = run_day(g, stories, day);
        const auto b = run_day(copy, stories, day);
        EXPECT_EQ(a, b) << "day D+" << day - D;
        expect_whole_pool(g.lib, day);
    }
    EXPECT_TRUE(g.lib == copy.lib);
    EXPECT_FALSE(walk_lists(g.lib).journals[1].published.empty());
}

}  // namespace
}  // namespace orv_core::journal_library
