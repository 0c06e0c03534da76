#include "orv_core/script/run.hpp"

#include "support/script/recording_game.hpp"
#include "support/script/script_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::script::run {
namespace {

using engine::Event;
using engine::instance_id;
using engine::kFree;
using engine::kWaiting;
using orv_test::script::Code;
using orv_test::script::LoadedScript;
using orv_test::script::Mission;
using orv_test::script::RecordingGame;
using orv_test::script::State;
using Calls = std::vector<std::string>;
namespace jl = journal_library;

constexpr std::uint32_t D = 1'187'300;

Code mark(std::int32_t n) { return Code().op(20).constant(n); }
std::string marked(std::int32_t n) { return "statement 20 [" + std::to_string(n) + "]"; }

// A runtime over missions of which mission 0 waits with the given conditions (and runs
// `entry` first), started as a new game on day D with no stories.
struct Rig {
    explicit Rig(std::vector<Code> conditions = {}, Code entry = Code().end(), std::vector<Mission> more = {})
        : loaded(orv_test::script::load_script(missions(std::move(conditions), std::move(entry), std::move(more)))),
          scripts(Scripts::create(loaded.image)) {
        auto started = scripts.new_game(loaded.image, game, D, {}, false);
        EXPECT_TRUE(started.ok()) << started.error().text;
        game.take_calls();
    }
    static std::vector<Mission> missions(std::vector<Code> conditions, Code entry, std::vector<Mission> more) {
        Mission m;
        m.local_count = 3;
        m.states = {State{std::move(entry), std::move(conditions)}};
        more.insert(more.begin(), m);
        return more;
    }
    const Image& image() const { return loaded.image; }
    engine::Engine& engine() { return scripts.engine; }
    // Starts a mission and runs the scheduler with the runtime's bridge as the host.
    Result<void> run(std::uint64_t mission) {
        Bridge bridge(scripts.library, game, D);
        std::uint32_t none = 0;
        ORV_TRY_VOID(scripts.engine.start(loaded.image, bridge, mission, 0, 0, none));
        return scripts.engine.schedule(loaded.image, bridge);
    }
    jl::Library& library() { return scripts.library; }
    Calls statements() {
        Calls out;
        for (std::string& c : game.take_calls())
            if (c.rfind("statement ", 0) == 0 || c.rfind("post ", 0) == 0) out.push_back(std::move(c));
        return out;
    }

    LoadedScript loaded;
    Scripts scripts;
    RecordingGame game;
};

TEST(ScriptRuntime, Permits) {
    // Nobody reacts: true, and the global is left 0.
    Rig quiet;
    auto granted = quiet.scripts.permits(quiet.image(), quiet.game, D, 40, 5);
    ASSERT_TRUE(granted.ok());
    EXPECT_TRUE(*granted);
    EXPECT_EQ(quiet.engine().globals[40], 0);
    auto outside = quiet.scripts.permits(quiet.image(), quiet.game, D, 100, 5);
    ASSERT_TRUE(outside.ok());
    EXPECT_FALSE(*outside);

    // A script that clears the global on the first raise: false, and no second raise (the
    // listener's query would be asked with 0).
    struct Case {
        const char* name;
        std::int32_t value;
        Calls queries;
    };
    const Case kCases[] = {
        {"the script clears it", 5, {"query 31 [5]"}},
        {"a value of 0", 0, {"query 31 [0]"}},
    };
    for (const Case& c : kCases) {
        Rig r({Code().op(31).global(40).op(7).constant(0).to_global(40).end()});
        r.game.query_answers[31] = 1;
        auto p = r.scripts.permits(r.image(), r.game, D, 40, c.value);
        ASSERT_TRUE(p.ok()) << c.name;
        EXPECT_FALSE(*p) << c.name;
        EXPECT_EQ(r.game.take_calls(), c.queries) << c.name;
    }
}

TEST(ScriptRuntime, Damage) {
    Rig quiet;
    EXPECT_EQ(*quiet.scripts.damage(quiet.image(), quiet.game, D, 1, 2, 300), 300);
    EXPECT_EQ(quiet.engine().globals[13], 1);
    EXPECT_EQ(quiet.engine().globals[14], 2);

    // A script halving the damage to victim 1 (global 13) when global 12 is set.
    Rig halving({Code().op(26).op(21).global(13).constant(1).global(12)
                     .op(7).op(11).global(12).constant(2).to_global(12).end()});
    EXPECT_EQ(*halving.scripts.damage(halving.image(), halving.game, D, 1, 2, 300), 150);
    EXPECT_EQ(*halving.scripts.damage(halving.image(), halving.game, D, 7, 2, 300), 300);

    // With fewer than 13 globals: 0.
    quiet.engine().globals.resize(12);
    EXPECT_EQ(*quiet.scripts.damage(quiet.image(), quiet.game, D, 1, 2, 300), 0);
}

TEST(ScriptRuntime, ObjectRemoved) {
    Rig r({Code().op(52).constant(5).then(mark(5)).end()});
    r.engine().removed_object = 77;
    ASSERT_TRUE(r.scripts.object_removed(r.image(), r.game, D, 5).ok());
    EXPECT_EQ(r.statements(), (Calls{marked(5)}));
    EXPECT_EQ(r.engine().removed_object, 77);
    // Another object wakes nobody.
    ASSERT_TRUE(r.scripts.object_removed(r.image(), r.game, D, 6).ok());
    EXPECT_TRUE(r.statements().empty());
}

TEST(ScriptRuntime, EventEntryPoints) {
    Rig r({Code().player(13).then(mark(13)).end(), Code().op(62).constant(4).then(mark(23)).end(),
           Code().op(21).global(3).constant(9).then(mark(3)).end(), Code().op(21).global(8).constant(2).then(mark(8)).end()});
    r.game.players[13] = 1;
    r.game.query_answers[62] = 1;
    ASSERT_TRUE(r.scripts.player_changed(r.image(), r.game, D, 13).ok());
    ASSERT_TRUE(r.scripts.raise(r.image(), r.game, D, {23, 0, 4}).ok());
    ASSERT_TRUE(r.scripts.set_global(r.image(), r.game, D, 3, 9).ok());
    ASSERT_TRUE(r.scripts.pulse(r.image(), r.game, D, 8, 2).ok());
    EXPECT_EQ(r.statements(), (Calls{marked(13), marked(23), marked(3), marked(8)}));
    EXPECT_EQ(r.engine().globals[3], 9);
    EXPECT_EQ(r.engine().globals[8], 0);

    ASSERT_TRUE(r.scripts.open_screen(r.image(), r.game, D, 2).ok());
    EXPECT_EQ(r.engine().menu.screen, 2);
    EXPECT_EQ(r.engine().menu.header.code, 39'134);

    // The time ticks of the day D (the new game left the timers at 0).
    Rig ticking({Code().player(6).then(mark(6)).end()});
    ticking.game.players[6] = 1;
    ASSERT_TRUE(ticking.scripts.time(ticking.image(), ticking.game, D, 10).ok());
    EXPECT_EQ(ticking.statements(), (Calls{marked(6)}));
    EXPECT_EQ(ticking.engine().timers[0], D);
}

// --- the news library through the bridge ------------------------------------------------

TEST(ScriptRuntime, OpeningJournals) {
    // Statement 10: the text, masthead, next issue day (0: today), period and retention;
    // the journal index through the destination. Mission 1 opens one.
    Mission opener;
    opener.states = {State{Code().op(10).text("The Daily Gazette of Everywhere").constant(3).constant(0).constant(7)
                               .constant(20).to_global(30).end(),
                           {}}};
    Rig r({}, Code().end(), {opener});
    r.library().journals[0].period = 1;
    r.engine().globals[30] = 9;
    ASSERT_TRUE(r.run(1).ok());
    EXPECT_EQ(r.engine().globals[30], 1);
    const jl::Journal& j = r.library().journals[1];
    EXPECT_EQ(std::string(j.name.begin(), j.name.end()), "The Daily Gazette o");
    EXPECT_EQ(j.masthead, 3);
    EXPECT_EQ(j.next_issue, D);
    EXPECT_EQ(j.period, 7u);
    EXPECT_EQ(j.retention, 20u);
    EXPECT_TRUE(r.statements().empty());

    // With every slot taken: -1.
    Rig full({}, Code().end(), {opener});
    for (jl::Journal& taken : full.library().journals) taken.period = 1;
    ASSERT_TRUE(full.run(1).ok());
    EXPECT_EQ(full.engine().globals[30], -1);
}

TEST(ScriptRuntime, LibraryStatements) {
    struct Case {
        const char* name;
        Code code;
        std::uint32_t flags;   // journal 1's flags after it (they start as 1 | 2, expiry D - 5)
        std::uint32_t expiry;
        std::vector<std::int32_t> queue;  // journal 1's queued articles, front first
    };
    const Case kCases[] = {
        {"11: stocked", Code().op(11).constant(1), 3, D - 5, {20, 21}},
        {"11 of journal -1 does nothing", Code().op(11).constant(-1), 3, D - 5, {20, 21}},
        {"12: not stocked", Code().op(12).constant(1), 2, D - 5, {20, 21}},
        {"13: closed", Code().op(13).constant(1), 7, D - 5, {}},
        {"14: a record at the front", Code().op(14).constant(1).constant(30).constant(2), 3, D - 5, {30, 20, 21}},
        {"15: removed", Code().op(15).constant(1).constant(21), 3, D - 5, {20}},
        {"16: replaced", Code().op(16).constant(1).constant(21).constant(22), 3, D - 5, {20, 22}},
        // A subscription whose expiry lies in the past runs from today.
        {"17: subscribed from today", Code().op(17).constant(1).constant(10), 3, D + 10, {20, 21}},
        {"18: unsubscribed", Code().op(18).constant(1), 1, D - 5, {20, 21}},
    };
    for (const Case& c : kCases) {
        // Mission 1 runs the code on entry, after the test has set up journal 1.
        Mission runner;
        runner.states = {State{Code(c.code).op(7).constant(1).to_global(30).end(), {}}};
        Rig r({}, Code().end(), {runner});
        jl::Journal& j = r.library().journals[1];
        j.period = 1;
        j.flags = 3;
        j.expiry = D - 5;
        r.library().add_record(1, 21, 0);
        r.library().add_record(1, 20, 0);
        ASSERT_TRUE(r.run(1).ok()) << c.name;
        EXPECT_EQ(r.engine().globals[30], 1) << c.name;
        EXPECT_EQ(j.flags, c.flags) << c.name;
        EXPECT_EQ(j.expiry, c.expiry) << c.name;
        std::vector<std::int32_t> queue;
        for (jl::Link at = j.queue; at; at = r.library().records[*at].next) queue.push_back(r.library().records[*at].article);
        EXPECT_EQ(queue, c.queue) << c.name;
        // None of these reached the game.
        EXPECT_TRUE(r.statements().empty()) << c.name;
    }
}

TEST(ScriptRuntime, LibraryQueries) {
    Rig r;
    r.library().journals[2].period = 1;
    r.library().add_record(2, 40, 1);
    r.library().journals[2].issue = r.library().journals[2].queue;
    r.library().journals[2].queue.reset();
    r.game.query_answers[33] = 5;
    r.game.random_answers = {0xABCD, 0x1234};

    Bridge bridge(r.library(), r.game, D);
    struct Case {
        const char* name;
        std::uint8_t op;
        std::vector<std::int32_t> operands;
        std::int32_t want;
    };
    const Case kCases[] = {
        {"32: published", 32, {2, 40}, 1},
        {"32: not published", 32, {2, 41}, 0},
        {"32 of journal 5", 32, {5, 40}, 0},
        {"32 of journal -1", 32, {-1, 40}, 0},
        {"45: a random word drawn", 45, {7}, 0xABCD},
        {"45: the same word again", 45, {7}, 0xABCD},
        {"45 of word 100", 45, {100}, 0},
        {"46: an article word drawn", 46, {3, 2, 40}, 0x1234},
        {"46: the same word again", 46, {3, 2, 40}, 0x1234},
        {"another query goes to the game", 33, {1}, 5},
    };
    for (const Case& c : kCases) EXPECT_EQ(bridge.query(c.op, c.operands), c.want) << c.name;
    EXPECT_EQ(r.game.take_calls(), (Calls{"advance 43981", "advance 4660", "query 33 [1]"}));
}

TEST(ScriptRuntime, CameraChangesReachTheGameNotTheLibrary) {
    // The script answers a pulse of global 0 with 4 by stocking journal 0 and asking
    // whether article 3 is published.
    Rig r({Code().op(21).global(0).constant(4).op(11).constant(0).op(7).op(32).constant(0).constant(3).to_global(31).end()});
    r.library().journals[0].period = 1;
    r.game.query_answers[32] = 9;
    ASSERT_TRUE(r.engine().camera_changed(r.image(), r.game).ok());
    EXPECT_EQ(r.game.take_calls(), (Calls{"statement 11 [0]", "query 32 [0,3]"}));
    EXPECT_EQ(r.library().journals[0].flags, 0u);
    EXPECT_EQ(r.engine().globals[31], 9);

    // The same pulse through the runtime acts on the library.
    ASSERT_TRUE(r.scripts.pulse(r.image(), r.game, D, 0, 4).ok());
    EXPECT_TRUE(r.game.take_calls().empty());
    EXPECT_EQ(r.library().journals[0].flags, jl::kStocked);
    EXPECT_EQ(r.engine().globals[31], 0);
}

TEST(ScriptRuntime, Announce) {
    // Listeners of the publication of article 10 in journal 0 and of 11 in journal 1 (the
    // query 32 of a condition subscribes to event 7 with its operands).
    Rig r({Code().op(9).op(32).constant(0).constant(10).then(mark(10)).end(),
           Code().op(9).op(32).constant(1).constant(11).then(mark(11)).end()});
    const std::vector<jl::Published> two = {{"First issue", 0, 10}, {std::nullopt, 1, 11}};
    ASSERT_TRUE(r.scripts.announce(r.image(), r.game, D, two).ok());
    EXPECT_EQ(r.statements(), (Calls{marked(10), "post First issue", marked(11)}));

    // An error ends the list: nothing of it is posted. (The game's query keeps the
    // condition false while the new game enters the state.)
    Rig failing({Code().op(26).op(31).constant(0).op(9).op(32).constant(0).constant(10).go_to(9).end()});
    failing.game.query_answers[31] = 1;
    EXPECT_FALSE(failing.scripts.announce(failing.image(), failing.game, D, two).ok());
    EXPECT_TRUE(failing.game.posts.empty());
}

TEST(ScriptRuntime, DailyTicksThenPublishesThenAnnounces) {
    // Journal 0 ("Gazette", period 1) plays story role 0 (global 20); the other roles
    // name no journal. Its one story is article 10.
    const std::vector<journal::Story> stories = {{1, 0, journal::Pair{10, 0}}};
    Rig r({Code().player(8).then(mark(8)).end(), Code().op(25).op(32).constant(0).constant(10).constant(1).then(mark(10)).end()});
    r.game.players[8] = 1;
    for (std::uint32_t g : jl::kRoleGlobals) r.engine().globals[g] = 9;
    r.engine().globals[20] = 0;
    jl::Journal& j = r.library().journals[0];
    j.name = {'G', 'a', 'z', 'e', 't', 't', 'e'};
    j.period = 1;
    j.next_issue = D + 1;

    ASSERT_TRUE(r.scripts.daily(r.image(), r.game, D + 1, stories, false).ok());
    EXPECT_EQ(r.statements(),
              (Calls{marked(8), marked(10),
                     "post The new issue of Gazette is now available. Get it from your local newsagent."}));
    EXPECT_TRUE(r.library().has_published(0, 10));
    EXPECT_EQ(r.engine().timers[4], D + 2);
}

TEST(ScriptRuntime, Docked) {
    Rig r;
    r.library().journals[0].period = 1;
    r.library().journals[0].flags = jl::kStocked;
    r.library().journals[1].period = 1;
    for (std::uint32_t j : {0u, 1u}) {
        r.library().add_record(j, 50, 1);
        jl::Journal& journal = r.library().journals[j];
        journal.issue = journal.queue;
        journal.queue.reset();
        r.library().records[*journal.issue].flags = jl::kDelivered;
    }
    r.scripts.docked();
    EXPECT_EQ(r.library().shown_records(0).size(), 1u);
    EXPECT_TRUE(r.library().shown_records(1).empty());
}

TEST(ScriptRuntime, NewGame) {
    // Mission 0 opens journal 0 as story role 0 and listens to global 5; its first issue
    // (article 10) is published at the start without an announcement.
    const std::vector<journal::Story> stories = {{1, 0, journal::Pair{10, 0}}};
    Mission m;
    m.states = {State{Code().op(10).text("Times").constant(0).constant(0).constant(1).constant(9).op(0)
                          .op(7).constant(0).to_global(20).end(),
                      {Code().global(5).end(),
                       Code().op(25).op(32).constant(0).constant(10).constant(1).then(mark(10)).end()}}};
    LoadedScript loaded = orv_test::script::load_script({m});
    Scripts s = Scripts::create(loaded.image);
    RecordingGame game;
    for (std::uint32_t g : jl::kRoleGlobals) s.engine.globals[g] = 9;
    s.engine.instances[0].generation = 40;
    s.engine.instances[3] = engine::Instance{kWaiting, 7, 0, 0, std::nullopt, 0, 0, {1, 2}};
    s.engine.subscriptions[{2, 0, 9, 3, 0}] = 1;
    s.engine.timers = {1, 2, 3, 4, 5, 6, 7, 8};
    s.library.journals[4].period = 3;
    s.library.started = true;

    ASSERT_TRUE(s.new_game(loaded.image, game, D, stories, false).ok());
    // Slot 3 is freed with its generation kept; mission 0 runs in slot 0 as generation 41.
    EXPECT_EQ(s.engine.instances[3].status, kFree);
    EXPECT_EQ(s.engine.instances[3].generation, 7);
    EXPECT_TRUE(s.engine.instances[3].locals.empty());
    EXPECT_EQ(s.engine.instances[0].locals[0], instance_id(41, 0));
    EXPECT_EQ(s.engine.subscriptions.size(), 2u);
    EXPECT_EQ(s.engine.timers, (std::array<std::uint32_t, 8>{}));
    EXPECT_EQ(s.library.journals[4].period, 0u);
    // The start's publication is raised, not posted.
    EXPECT_TRUE(s.library.has_published(0, 10));
    EXPECT_TRUE(s.library.started);
    EXPECT_TRUE(game.posts.empty());
    EXPECT_NE(std::find(game.calls.begin(), game.calls.end(), marked(10)), game.calls.end());
}

TEST(ScriptRuntime, NewGameEmptiesEveryJournalsLists) {
    // The reset frees every record; the journals' lists go with them, so no list still
    // names a record that the next one made takes over.
    LoadedScript loaded = orv_test::script::load_script({Rig::missions({}, Code().end(), {})});
    Scripts s = Scripts::create(loaded.image);
    s.library.journals[1].period = 2;
    s.library.add_record(1, 70, 1);
    s.library.add_record(1, 71, 1);
    s.library.journals[1].issue = s.library.journals[1].queue;
    s.library.journals[1].queue.reset();
    s.library.add_record(1, 72, 1);
    ASSERT_TRUE(s.library.check_lists().ok());
    RecordingGame game;
    ASSERT_TRUE(s.new_game(loaded.image, game, D, {}, false).ok());
    for (const jl::Journal& j : s.library.journals) {
        EXPECT_FALSE(j.queue.has_value());
        EXPECT_FALSE(j.issue.has_value());
    }
    EXPECT_TRUE(s.library.check_lists().ok());
}

}  // namespace
}  // namespace orv_core::script::run
