// A mission and its sub-mission played through the runtime's entry points over three
// days, saved to JSON halfway and read back: both copies run on alike.
#include "orv_core/script/run.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include "support/script/recording_game.hpp"
#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv_core::script::run {
namespace {

using engine::kFree;
using engine::kWaiting;
using menu::Entry;
using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::RecordingGame;
using orv_test::script::State;

constexpr std::uint32_t D = 1'187'500;
constexpr std::int32_t kTake = 0x8011;  // the entry the player selects

// Mission 0 starts mission 1 with the parameters 11 and a query's answer, opens journal 0
// as story role 0, and opens a menu with lines, entries and a header. It answers query 9
// with mission 1's id, counts minutes in global 30, and on the selected entry kills
// mission 1 and goes to state 1. Mission 1 counts days in its local 3; its exit state
// hands both locals to host statement 39 and keeps the answer in global 32.
std::vector<Mission> missions() {
    Mission main;
    main.local_count = 4;
    main.states = {
        State{Code()
                  .op(1).word(1).constant(11).op(62).constant(3).to_local(2)
                  .op(10).text("Courier").constant(1).constant(0).constant(1).constant(30).op(0)
                  .op(7).constant(0).to_global(20)
                  .op(4).constant(5).constant(0x8001).constant(1).constant(2).constant(3).constant(0x8002)
                  .op(28).constant(0x8003).constant(7)
                  .op(29).constant(0x8004)
                  .op(27).constant(0x8010).constant(1)
                  .op(23).constant(kTake)
                  .op(24).constant(0x8012)
                  .op(46).constant(0x8020).constant(9)
                  .end(),
              {
                  Code().op(21).global(6).constant(9).op(36).constant(0x8030).local(2).op(35).constant(0x8031).end(),
                  Code().player(6)
                      .op(7).op(13).global(30).constant(1).to_global(30)
                      .op(21).global(30).constant(6).constant(0)
                      .end(),
                  Code().op(21).global(0).constant(kTake).op(8).local(2).go_to(1).end(),
              }},
        State{Code().op(20).constant(100).op(5).end(), {}},
    };
    Mission child;
    child.param_count = 2;
    child.params = Code().to_local(2).to_local(3);
    child.local_count = 4;
    child.exit_state = 1;
    child.states = {
        State{Code().op(26).local(2).local(3).end(),
              {Code().player(8).op(7).op(13).local(3).constant(1).to_local(3).end()}},
        State{Code().op(39).local(2).local(3).constant(5).constant(6).to_global(32).end(), {}},
    };
    return {main, child};
}

std::vector<journal::Story> stories() {
    return {{1, 0, journal::Pair{10, 0}}, {1, 0, journal::Pair{11, 0}}, {2, 0, journal::Pair{12, 1}}};
}

struct Copy {
    Scripts scripts;
    RecordingGame game;
};

// Every entry point's error fails the test.
void expect_ok(const Result<void>& r, const char* what) { EXPECT_TRUE(r.ok()) << what << ": " << r.error().text; }

void second_half(Copy& c, const Image& image, const std::vector<journal::Story>& news) {
    expect_ok(c.scripts.time(image, c.game, D + 1, 0), "time D+1 0:00");
    expect_ok(c.scripts.time(image, c.game, D + 1, 2 * engine::kPerMinute + 5), "time D+1 0:02");
    expect_ok(c.scripts.daily(image, c.game, D + 2, news, true), "daily D+2");
    c.scripts.docked();
    // The player takes the entry the scripts offered.
    const auto& offered = c.scripts.engine.menu.entries;
    auto take = std::find_if(offered.begin(), offered.end(), [](const Entry& e) { return e.code == kTake; });
    ASSERT_NE(take, offered.end());
    const Entry chosen = *take;
    expect_ok(c.scripts.select(image, c.game, D + 2, chosen), "select");
    auto answers = c.scripts.query(image, c.game, D + 2, 3, 9);
    ASSERT_TRUE(answers.ok());
    EXPECT_TRUE(answers->empty());
    expect_ok(c.scripts.time(image, c.game, D + 2, engine::kPerHour), "time D+2 1:00");
}

TEST(ScriptsScenario, AMissionAndItsSubMissionSurviveTheSaveForm) {
    const auto loaded = orv_test::script::load_script(missions());
    const Image& image = loaded.image;
    const auto news = stories();

    Copy a{Scripts::create(image), {}};
    a.game.query_answers[62] = 40;
    a.game.players = {{6, 1}, {8, 1}};
    a.game.statement_results[39] = 77;
    expect_ok(a.scripts.new_game(image, a.game, D, news, false), "new game");

    // Mission 1 got its parameters (its day condition held on entry: local 3 counted one);
    // the menu is open.
    const engine::Engine& e = a.scripts.engine;
    const std::int32_t child = engine::instance_id(1, 1);
    EXPECT_EQ(e.instances[0].locals[2], child);
    EXPECT_EQ(e.instances[1].locals, (std::vector<std::int32_t>{child, engine::instance_id(1, 0), 11, 41}));
    EXPECT_TRUE(e.menu.active);
    EXPECT_EQ(e.menu.screen, 5);
    EXPECT_EQ(e.menu.lines.size(), 3u);
    EXPECT_EQ(e.menu.entries.size(), 3u);
    EXPECT_EQ(e.menu.header.code, 0x8020);
    EXPECT_TRUE(a.scripts.library.has_published(0, 10) || a.scripts.library.has_published(0, 11));

    // The first half: minutes, a day, a query.
    expect_ok(a.scripts.time(image, a.game, D, 0), "time D 0:00");
    expect_ok(a.scripts.time(image, a.game, D, engine::kPerMinute), "time D 0:01");
    expect_ok(a.scripts.time(image, a.game, D, engine::kPerMinute + 7), "time D 0:01 again");
    expect_ok(a.scripts.daily(image, a.game, D + 1, news, false), "daily D+1");
    auto answers = a.scripts.query(image, a.game, D + 1, 3, 9);
    ASSERT_TRUE(answers.ok());
    EXPECT_EQ(*answers, (std::vector<Entry>{Entry{0x8030, {child, 0, 0}, 0, 0, {}}, Entry{0x8031, {}, 0, 0, {}}}));
    // The minute condition ran on entry and at two minute ticks; the day condition on
    // entry and at one day tick.
    EXPECT_EQ(e.globals[30], 3);
    EXPECT_EQ(e.instances[1].locals[3], 42);

    // Saved and read back.
    json::Writer w;
    a.scripts.write_json(w);
    ASSERT_TRUE(w.document().ok());
    auto read = json::read_document<Scripts>(*w.document(), Scripts::read_json);
    ASSERT_TRUE(read.ok()) << read.error().text;
    Copy b{std::move(*read), a.game};
    EXPECT_TRUE(b.scripts == a.scripts);
    a.game.calls.clear();
    b.game.calls.clear();

    second_half(a, image, news);
    second_half(b, image, news);
    EXPECT_TRUE(a.scripts == b.scripts);
    EXPECT_EQ(a.game.calls, b.game.calls);
    EXPECT_EQ(a.game, b.game);

    // Mission 1 was killed and its exit state ran; mission 0 went to state 1.
    const std::vector<std::string>& calls = a.game.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "statement 39 [11,43,5,6]"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "statement 20 [100]"), calls.end());
    EXPECT_EQ(a.scripts.engine.globals[32], 77);
    EXPECT_EQ(a.scripts.engine.instances[1].status, kFree);
    EXPECT_EQ(a.scripts.engine.instances[0].status, kWaiting);
    EXPECT_EQ(a.scripts.engine.instances[0].state_index, 1);
    EXPECT_TRUE(a.scripts.engine.menu.entries.empty());
    EXPECT_EQ(a.scripts.engine.globals[30], 5);
    // The second half's day brought one issue and its announcement.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("post ", 0) == 0; }), 1);
}

}  // namespace
}  // namespace orv_core::script::run
