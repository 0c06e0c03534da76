/*
 * Runs short script programs and direct engine calls against the menu held by the engine, then
 * compares its lines, entries, header and screen fields with expected values. MenuRig adds a
 * mission that watches global 0, so the game's record of calls shows which values that global was
 * pulsed with and in what order. The rig discards the calls made during its own setup, so a test
 * sees just what its own steps cause. Reading the record also empties it, so a test has to collect
 * its pulses once and compare that copy.
 */
#include "orv_core/script/menu.hpp"

#include "orv_core/script/engine.hpp"

#include "support/script/engine_rig.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::script::menu {
namespace {

using engine::kWaiting;
using orv_test::script::Code;
using orv_test::script::CodeRig;
using orv_test::script::Mission;
using orv_test::script::State;

// Flags default to 0, which is what a plain entry statement yields; expected lines and headers
// pass -1 instead.
Entry entry(std::int32_t code, std::array<std::int32_t, 3> words = {}, std::int32_t flags = 0,
            std::array<std::int32_t, 2> extra = {}) {
    return Entry{code, words, flags, 0, extra};
}

// Code for slot 0, with mission 1 running in slot 1 as a watcher of global 0: its
// condition is a query (31) of the global, so every raise of (2, 0, 0) is recorded with
// the global's value.
struct MenuRig {
    // with_watcher runs while r is still being initialised, so it may touch no member but extra,
    // which is already constructed by then.
    explicit MenuRig(const Code& code, std::vector<Mission> more = {}) : r(code, with_watcher(std::move(more))) {
        std::uint32_t none = 0;
        // Mission 1 has to start first to take slot 1, which the status check below reads. The
        // loop then starts missions 2 to 1 + extra, so one additional mission gives just mission
        // 2.
        EXPECT_TRUE(r.rig.engine.start(r.rig.image(), r.rig.game, 1, 0, 0, none).ok());
        for (std::uint64_t m = 2; m < 2 + extra; ++m) {
            std::uint32_t at = 0;
            EXPECT_TRUE(r.rig.engine.start(r.rig.image(), r.rig.game, m, 0, 0, at).ok());
        }
        // The watcher must already be waiting when a test's code runs, or the raises of global 0
        // would find no listener and pulses() would come back empty.
        EXPECT_TRUE(r.rig.engine.schedule(r.rig.image(), r.rig.game).ok());
        EXPECT_EQ(r.rig.engine.instances[1].status, kWaiting);
        r.rig.game.take_calls();
    }
    // Inserting the watcher at the front makes it mission 1 and shifts the caller's missions to 2
    // and up. The size is taken before the insertion, so extra counts the caller's missions alone.
    std::vector<Mission> with_watcher(std::vector<Mission> more) {
        extra = more.size();
        Mission watcher;
        watcher.states = {State{Code().end(), {Code().op(31).global(0).end()}}};
        more.insert(more.begin(), watcher);
        return more;
    }
    // The values global 0 was pulsed with (its returns to 0 left out), and the other calls.
    std::vector<std::int32_t> pulses() {
        std::vector<std::int32_t> out;
        for (const std::string& call : r.rig.game.take_calls()) {
            // The prefix is ten characters long, so for "query 31 [39028]" the number starts at
            // index 10 and std::stoi stops at the closing bracket. Calls without the prefix are
            // kept in others, which is filled only here.
            if (call.rfind("query 31 [", 0) != 0) {
                others.push_back(call);
                continue;
            }
            const std::int32_t v = std::stoi(call.substr(10));
            if (v != 0) out.push_back(v);
        }
        return out;
    }
    Menu& menu() { return r.rig.engine.menu; }
    engine::Engine& engine() { return r.rig.engine; }

    // Has to stay declared before r: members are initialised in declaration order, so placed after
    // r the initialiser would put back 0 over the count with_watcher stored, and the additional
    // missions would not be started.
    std::size_t extra = 0;
    CodeRig r;
    std::vector<std::string> others;
};

TEST(ScriptMenu, InsertionPlace) {
    struct Case {
        std::int32_t code;
        std::size_t n, want;
    };
    // The expected places lie within 0 to n - 1, also for a negative code: -1 among 44 gives 43,
    // the last index. With a single entry the place is 0.
    constexpr Case kCases[] = {{0, 10, 0}, {0x1234, 10, 4}, {-1, 44, 43}, {0x9800, 45, 8}, {12'345, 1, 0}, {0x8123, 7, 1}};
    for (const Case& c : kCases) EXPECT_EQ(insertion_place(c.code, c.n), c.want) << c.code << " of " << c.n;
}

TEST(ScriptMenu, LinesEntriesAndHeaders) {
    struct Case {
        const char* name;
        Code code;
        std::vector<Line> lines;
        std::vector<Entry> entries;
        Entry header;
    };
    // The rows leave out the end of the code, which the loop adds. Lines and headers come out with
    // flags -1 and plain entries with 0, unless an earlier statement left -1 in the template. In
    // the last row statement 27 leaves word 9 there, so the line opened by statement 4 carries 9
    // and not the menu's own words 1, 2, 3, while entry 6 is cleared away.
    const Case kCases[] = {
        {"22: a line marked new", Code().op(22).constant(7), {{entry(7, {}, -1), true}}, {}, {}},
        {"28: a line with a word, marked new", Code().op(28).constant(7).constant(1), {{entry(7, {1, 0, 0}, -1), true}},
         {}, {}},
        {"29: a line", Code().op(29).constant(7), {{entry(7, {}, -1), false}}, {}, {}},
        {"30: a line with a word", Code().op(30).constant(7).constant(1), {{entry(7, {1, 0, 0}, -1), false}}, {}, {}},
        {"31: a line with two words", Code().op(31).constant(7).constant(1).constant(2),
         {{entry(7, {1, 2, 0}, -1), false}}, {}, {}},
        {"23: an entry", Code().op(23).constant(7), {}, {entry(7)}, {}},
        {"27: an entry with a word", Code().op(27).constant(7).constant(1), {}, {entry(7, {1, 0, 0})}, {}},
        {"55: an entry with two words", Code().op(55).constant(7).constant(1).constant(2), {}, {entry(7, {1, 2, 0})},
         {}},
        {"56: an entry with three words", Code().op(56).constant(7).constant(1).constant(2).constant(3), {},
         {entry(7, {1, 2, 3})}, {}},
        {"32: a header", Code().op(32).constant(7), {}, {}, entry(7, {}, -1)},
        {"46: a header with a word", Code().op(46).constant(7).constant(1), {}, {}, entry(7, {1, 0, 0}, -1)},
        // The template carries on from statement to statement within the code.
        {"an entry after a line keeps its flags",
         Code().op(30).constant(7).constant(1).op(23).constant(8), {{entry(7, {1, 0, 0}, -1), false}},
         {entry(8, {1, 0, 0}, -1)}, {}},
        // A line right after statement 59 carries its words and extra word, with flags -1.
        {"a line after 59",
         Code().op(59).constant(kFirstBuiltIn).constant(1).constant(2).constant(3).constant(4).op(29).constant(7),
         {{entry(7, {1, 2, 3}, -1, {4, 0}), false}}, {}, {}},
        {"4 opens the menu with a line",
         Code().op(27).constant(6).constant(9).op(4).constant(2).constant(5).constant(1).constant(2).constant(3).constant(7),
         {{entry(7, {9, 0, 0}, -1), false}}, {}, {}},
    };
    for (const Case& c : kCases) {
        // A new rig for each row keeps the template and the lists of one row out of the next. The
        // code is copied because the row is const and end() has to extend it.
        MenuRig m(Code(c.code).end());
        ASSERT_TRUE(m.r.execute().ok()) << c.name;
        EXPECT_EQ(m.menu().lines, c.lines) << c.name;
        EXPECT_EQ(m.menu().entries, c.entries) << c.name;
        EXPECT_EQ(m.menu().header, c.header) << c.name;
    }
}

TEST(ScriptMenu, OpeningAMenu) {
    // Statement 4 opens the menu and clears it; its line's flags do not reach the template.
    MenuRig m(Code().op(23).constant(3)
                  .op(4).constant(2).constant(5).constant(6).constant(7).constant(8).constant(10)
                  .op(23).constant(9)
                  .end());
    // Set directly, so that the empty header expected below proves the opening cleared it. Entry
    // 3, added before statement 4, does the same for the entries: only 9, added afterwards,
    // remains.
    m.menu().header = entry(4);
    ASSERT_TRUE(m.r.execute().ok());
    EXPECT_TRUE(m.menu().active);
    EXPECT_EQ(m.menu().screen, 2);
    EXPECT_EQ(m.menu().title, 5);
    EXPECT_EQ(m.menu().words, (std::array<std::int32_t, 3>{6, 7, 8}));
    EXPECT_EQ(m.menu().lines, (std::vector<Line>{{entry(10, {}, -1), false}}));
    EXPECT_EQ(m.menu().entries, (std::vector<Entry>{entry(9)}));
    EXPECT_EQ(m.menu().header, Entry{});
    EXPECT_EQ(m.pulses(), (std::vector<std::int32_t>{2}));
}

// Leaves the code open, without end(), so a test can append further statements. entries(100, 10)
// adds the codes 100 to 109.
Code entries(std::int32_t first, int n) {
    Code c;
    for (int i = 0; i < n; ++i) c.op(23).constant(first + i);
    return c;
}

TEST(ScriptMenu, FortyFiveEntriesAtMost) {
    // A 46th entry's values are evaluated (the query is asked) but nothing is added.
    MenuRig m(entries(100, 45).op(27).op(62).constant(1).constant(5).op(24).constant(0).end());
    // The 45 entries have the codes 100 to 144, so 144 at the back shows that neither the append
    // by statement 27 nor the insertion by statement 24 displaced the last one. The list of calls
    // holds no query 31 either, so adding entries does not pulse global 0.
    ASSERT_TRUE(m.r.execute().ok());
    ASSERT_EQ(m.menu().entries.size(), kMaxEntries);
    EXPECT_EQ(m.menu().entries.back(), entry(144));
    EXPECT_EQ(m.r.rig.game.take_calls(), (std::vector<std::string>{"query 62 [1]"}));

    // The host's native entries are cut to the first 45.
    MenuRig natives(Code().op(4).constant(2).constant(0).constant(0).constant(0).constant(0).constant(0).op(6).end());
    // The codes run from 200 to 249; keeping the first 45 leaves 244 as the last.
    for (int i = 0; i < 50; ++i) natives.r.rig.game.natives[2].push_back(entry(200 + i));
    ASSERT_TRUE(natives.r.execute().ok());
    ASSERT_EQ(natives.menu().entries.size(), kMaxEntries);
    EXPECT_EQ(natives.menu().entries.back(), entry(244));
    EXPECT_TRUE(natives.menu().rebuild);
}

TEST(ScriptMenu, InsertionAtADrawnPlace) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::size_t place;
    };
    const Case kCases[] = {{"code 0", 0, 0}, {"code 0x1234", 0x1234, 4}};
    for (const Case& c : kCases) {
        // Traced for 0x1234 among ten entries: the place is 4, so the new entry stands at index 4,
        // entry 104 moves to index 10, and the other nine keep their positions.
        MenuRig m(entries(100, 10).op(24).constant(c.code).end());
        ASSERT_TRUE(m.r.execute().ok()) << c.name;
        const auto& e = m.menu().entries;
        ASSERT_EQ(e.size(), 11u) << c.name;
        EXPECT_EQ(e[c.place], entry(c.code)) << c.name;
        // The entry that stood there moved to the end; the rest stay.
        EXPECT_EQ(e.back(), entry(100 + static_cast<std::int32_t>(c.place))) << c.name;
        for (std::size_t i = 0; i < 10; ++i)
            if (i != c.place) { EXPECT_EQ(e[i], entry(100 + static_cast<std::int32_t>(i))) << c.name << " " << i; }
    }

    // Into an empty list: appended. Statement 44 sets the first word.
    MenuRig empty(Code().op(44).constant(0x1234).constant(3).end());
    ASSERT_TRUE(empty.r.execute().ok());
    EXPECT_EQ(empty.menu().entries, (std::vector<Entry>{entry(0x1234, {3, 0, 0})}));
}

TEST(ScriptMenu, Selecting) {
    struct Case {
        const char* name;
        std::int32_t code;
        bool built_in;
    };
    // The built-in range includes both ends, 38912 and 39027. A code inside it is stored whole in
    // selected, flags and extra words included, and leaves the globals alone. A code outside it is
    // handed to the scripts: its three words go to globals 1 to 3 and global 0 is pulsed with the
    // code, then returns to 0.
    const Case kCases[] = {
        {"first built-in code", 38'912, true},
        {"last built-in code", 39'027, true},
        {"past the built-in codes", 39'028, false},
        {"before them", 38'911, false},
    };
    for (const Case& c : kCases) {
        MenuRig m(Code().end());
        const Entry chosen = entry(c.code, {4, 5, 6}, 1, {7, 8});
        ASSERT_TRUE(m.engine().select(m.r.rig.image(), m.r.rig.game, chosen).ok()) << c.name;
        if (c.built_in) {
            EXPECT_EQ(m.menu().selected, (std::vector<Entry>{chosen})) << c.name;
            EXPECT_TRUE(m.pulses().empty()) << c.name;
            EXPECT_EQ(m.engine().globals[1], 0) << c.name;
        } else {
            EXPECT_TRUE(m.menu().selected.empty()) << c.name;
            EXPECT_EQ(m.pulses(), (std::vector<std::int32_t>{c.code})) << c.name;
            EXPECT_EQ((std::vector<std::int32_t>{m.engine().globals[1], m.engine().globals[2], m.engine().globals[3]}),
                      (std::vector<std::int32_t>{4, 5, 6}))
                << c.name;
            EXPECT_EQ(m.engine().globals[0], 0) << c.name;
        }
    }
}

TEST(ScriptMenu, EnteringScreens) {
    struct Case {
        const char* name;
        std::int32_t screen;
        int natives;
        std::vector<std::int32_t> pulses;
        std::int32_t header;
        bool asks;  // the host is asked for native entries
    };
    // The first 2 in each row comes from statement 4 opening the menu; the rest comes from
    // statement 6. For screen 2 that is another 2 and then 1, with the header depending on whether
    // the host supplied entries. Screen 4 adds no pulse.
    const Case kCases[] = {
        {"screen 2 without entries", 2, 0, {2, 2, 1}, 39'134, true},
        {"screen 2 with entries", 2, 3, {2, 2, 1}, 39'133, true},
        {"screen 7", 7, 3, {2, 2, 3}, 0, true},
        {"screen 3", 3, 3, {2, 2}, 0, true},
        {"screen 4 is not laid out", 4, 3, {2}, 0, false},
    };
    for (const Case& c : kCases) {
        // The header is set a second time because statement 4 clears the first one. Only that
        // second header can show whether statement 6 replaced it or, as on screen 4, left it
        // standing.
        MenuRig m(Code().op(32).constant(5).op(4).constant(c.screen).constant(0).constant(0).constant(0).constant(0)
                      .constant(0).op(32).constant(5).op(6).end());
        for (int i = 0; i < c.natives; ++i) m.r.rig.game.natives[c.screen].push_back(entry(300 + i));
        ASSERT_TRUE(m.r.execute().ok()) << c.name;
        EXPECT_EQ(m.pulses(), c.pulses) << c.name;
        // others is filled by pulses(), so the comparison of the pulses above has to come first;
        // otherwise this search would find nothing.
        const bool asked = std::find(m.others.begin(), m.others.end(), "native_entries " + std::to_string(c.screen)) !=
                           m.others.end();
        EXPECT_EQ(asked, c.asks) << c.name;
        EXPECT_EQ(m.menu().header, c.asks ? entry(c.header) : entry(5, {}, -1)) << c.name;
        EXPECT_EQ(m.menu().entries.size(), c.asks ? static_cast<std::size_t>(c.natives) : 0u) << c.name;
        EXPECT_TRUE(m.menu().rebuild) << c.name;
    }
}

TEST(ScriptMenu, TimedScreens) {
    // A timed screen over a timed screen pulses global 0 with 2 before the clear pulses it
    // again; its end pulses once more, and a second end does nothing.
    MenuRig m(Code().op(33).constant(7).constant(3).op(33).constant(8).constant(2).end());
    // A title no statement here sets, so the 0 expected below must come from the clear.
    m.menu().title = 9;
    ASSERT_TRUE(m.r.execute().ok());
    EXPECT_EQ(m.pulses(), (std::vector<std::int32_t>{2, 2, 2}));
    EXPECT_TRUE(m.menu().timed);
    // The second argument is scaled by 49710: 2 gives 99420, replacing the first screen's 3.
    EXPECT_EQ(m.menu().timer, 2 * 49'710);
    EXPECT_EQ(m.menu().screen, 8);
    EXPECT_EQ(m.menu().title, 0);

    MenuRig ending(Code().op(33).constant(7).constant(-100'000).op(34).op(34).end());
    ASSERT_TRUE(ending.r.execute().ok());
    EXPECT_EQ(ending.pulses(), (std::vector<std::int32_t>{2, 2}));
    EXPECT_FALSE(ending.menu().timed);
    // The product wraps in 32 bits: -100000 * 49710 is -4971000000, which becomes -676032704. The
    // expectation multiplies unsigned because signed overflow would be undefined. The timer keeps
    // this value after the screen has ended.
    EXPECT_EQ(ending.menu().timer, static_cast<std::int32_t>(static_cast<std::uint32_t>(-100'000) * 49'710u));
}

TEST(ScriptMenu, Queries) {
    // Mission 2 answers query 9 with three entries; nobody answers query 8.
    Mission answering;
    // The condition goes on only while global 6 holds the query number 9. Statement 36 takes its
    // word from global 7, where the engine puts the other argument, so the answer 101 carries 6 in
    // the second query below.
    answering.states = {State{Code().end(),
                              {Code().op(21).global(6).constant(9)
                                   .op(35).constant(100)
                                   .op(36).constant(101).global(7)
                                   .op(45).constant(102).constant(8).constant(9)
                                   .end()}}};
    MenuRig m(Code().end(), {answering});
    // A leftover answer, which must not turn up in the result of the first query.
    m.menu().answers = {entry(1)};

    auto none = m.engine().query(m.r.rig.image(), m.r.rig.game, 5, 8);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
    // Global 7 keeps its argument after the query, while global 6 is back at 0.
    EXPECT_EQ(m.engine().globals[7], 5);
    EXPECT_EQ(m.engine().globals[6], 0);

    auto three = m.engine().query(m.r.rig.image(), m.r.rig.game, 6, 9);
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(*three, (std::vector<Entry>{entry(100), entry(101, {6, 0, 0}), entry(102, {8, 9, 0})}));
    // The answers are handed to the caller and the menu's own list is left empty.
    EXPECT_TRUE(m.menu().answers.empty());
    EXPECT_EQ(m.engine().globals[7], 6);
}

TEST(ScriptMenu, ClearingKeepsLinesAndChoices) {
    MenuRig m(Code().op(29).constant(1).op(23).constant(2).op(32).constant(3).op(5).end());
    // Selected entries and answers are put in place directly, since the code run here produces
    // neither. Statement 5 then has to empty the entries and the header and leave the other three
    // lists at one element each.
    m.menu().selected = {entry(kFirstBuiltIn)};
    m.menu().answers = {entry(4)};
    ASSERT_TRUE(m.r.execute().ok());
    EXPECT_EQ(m.pulses(), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(m.menu().entries.empty());
    EXPECT_EQ(m.menu().header, Entry{});
    EXPECT_EQ(m.menu().lines.size(), 1u);
    EXPECT_EQ(m.menu().selected.size(), 1u);
    EXPECT_EQ(m.menu().answers.size(), 1u);
}

}  // namespace
}  // namespace orv_core::script::menu
