// The game's text macros and the texts made with them: menu entry texts, their expansion
// with the game's values, script queries inside texts, the deadline note, and the news
// articles of a journal.
#include "orvane/scripts/texts.hpp"

#include "orv_core/text/message_strings.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/snapshot.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/world.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::scripts {
namespace {

using orv_core::script::menu::Entry;
using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::State;
using orv_test::scripts::ScriptWorld;

constexpr std::uint16_t message_id(std::uint8_t table, std::uint16_t index) {
    return static_cast<std::uint16_t>(0x8000 | (table << 9) | index);
}
constexpr std::int32_t kDeadlineRow = 43'063;  // table 20, index 55

Entry entry(std::int32_t code, std::array<std::int32_t, 3> words = {}, std::array<std::int32_t, 2> extra = {}) {
    return {.code = code, .words = words, .flags = 0, .ship = 0, .extra = extra};
}

// Table 3: entry texts; table 20 holds the contract row with the deadline at index 55.
orv_core::message_strings::Messages messages() {
    std::vector<std::string> rows(56, "row");
    rows[55] = "Parcel to Harrowmere   ";
    static const auto bytes = orv_test::text::message_tables(
        {{3,
          {"\xFF\x30\x01/\xFF\x30\x02/\xFF\x30\x03/\xFF\x30\x16/\xFF\x30\x17",  // 0: the five variables
           "Fern Hollow",                                                      // 1
           "Hello [Pn",                                                        // 2
           "Offers: [MiL0(Cargo)",                                             // 3
           "one ", "two ", "three",                                            // 4, 5, 6
           "[SlR(\"x\",\"y\")"}},                                              // 7
         {20, rows}});
    return *orv_core::message_strings::Messages::from_bytes(bytes);
}

// Mission 0 answers query 9 (named Cargo) with the three entries one, two and three.
Assets query_assets() {
    Mission answering;
    answering.states = {State{Code().end(),
                              {Code().op(21).global(6).constant(9)
                                   .op(35).constant(message_id(3, 4))
                                   .op(35).constant(message_id(3, 5))
                                   .op(35).constant(message_id(3, 6))
                                   .end()}}};
    auto loaded = orv_test::script::load_script({answering});
    return Assets{.image = std::move(loaded.image), .stories = {}, .journal = {},
                  .queries = {{.id = 9, .name = "Cargo"}}};
}

// A world whose record holds a started runtime.
struct Texts {
    ScriptWorld w;
    Assets assets = query_assets();
    orv_core::message_strings::Messages table = messages();
    TextSources sources{.commander = "Ilse Varga", .deadline_note = false,
                        .model_name = [](std::uint32_t m) -> std::optional<std::string> {
                            if (m == 15) return "Skerry";
                            return std::nullopt;
                        }};

    Texts() {
        Pass pass;
        with_all(w.world, assets, pass);
    }
    std::vector<std::string> expand(std::vector<Entry> entries) {
        auto texts = expand_all(w.world, sources, assets, &table, entries);
        EXPECT_TRUE(texts.ok()) << (texts.ok() ? "" : texts.error().text);
        return texts.ok() ? *texts : std::vector<std::string>{};
    }
};

// Macros over a hand-made run, for the methods one at a time.
struct MacroRig {
    ScriptWorld w;
    orv_core::script::run::Scripts scripts = orv_core::script::run::Scripts::create(query_assets().image);
    std::vector<std::string> posted;
    orv_core::RandomState pair{11, 22};
    Hooks hooks{Snapshot::take(w.player, w.nav, w.cache, w.commerce.commerce()), PlayerRefs::of(w.player), pair,
                posted, std::nullopt, {}, w.commerce.commerce()};
    orv_core::bulletin::World world{.name = "Quenby", .station_name = "", .destinations = {}, .names = nullptr,
                                    .system = orv_test::scripts::kSystemCode, .population = 0, .danger = 0, .side = 0};
    TextContext context;
    GameMacros macros{scripts, hooks, context, 0, 1'187'070};

    MacroRig() {
        context.world = &world;
        context.model_names[0] = "Skerry";
    }
};

TEST(EntryText, VariablesComeFromTheParameterWordsThenTheExtraWords) {
    const auto table = messages();
    const orv_core::bulletin::World world;
    EXPECT_EQ(entry_text(&table, world, entry(message_id(3, 0), {4, 5, 6}, {1, 2})), "4/5/6/1/2");
    // A word that names a message stands for its text.
    EXPECT_EQ(entry_text(&table, world, entry(message_id(3, 0), {message_id(3, 1), 5, 6}, {1, 0x8000})),
              "Fern Hollow/5/6/1/32768");
    EXPECT_EQ(entry_text(&table, world, entry(70'000)), "[11170]");
    EXPECT_EQ(entry_text(&table, world, entry(message_id(3, 40))), "[8628]");
    EXPECT_EQ(entry_text(nullptr, world, entry(message_id(3, 0))), "[8600]");
}

TEST(GameMacros, ModelNamesDatesAndSystems) {
    MacroRig r;
    EXPECT_EQ(r.macros.model_name(14), "");
    EXPECT_EQ(r.macros.model_name(15), "Skerry");
    EXPECT_EQ(r.macros.model_name(63), "");
    EXPECT_EQ(r.macros.date(1'187'063), "1-Jan-3250");
    EXPECT_EQ(r.macros.date(5), "1-Jan-3250");
    EXPECT_EQ(r.macros.date(1'187'094), "1-Feb-3250");
    EXPECT_EQ(r.macros.select_system(7, 3, ""), orv_test::scripts::kSystemCode) << "no tables: the current system";
    EXPECT_EQ(r.macros.system_name(orv_test::scripts::kSystemCode), "");
    EXPECT_EQ(r.macros.current_system_name(), "Quenby");
    EXPECT_EQ(r.macros.today(), 1'187'070u);
    EXPECT_EQ(r.macros.cash(), 5000);
}

TEST(GameMacros, RandomWordsAreKeptUntilReset) {
    MacroRig r;
    const std::uint32_t first = r.macros.seed('G', 4);
    const orv_core::RandomState after_one = r.pair;
    EXPECT_EQ(r.macros.seed('G', 4), first);
    EXPECT_EQ(r.pair, after_one) << "a kept word draws nothing";
    r.macros.reset_random_word(4);
    r.macros.seed('G', 4);
    EXPECT_NE(r.pair, after_one);
    r.scripts.library.words[7] = -9;
    EXPECT_EQ(r.macros.seed('L', 7), static_cast<std::uint32_t>(-9));
    EXPECT_EQ(r.macros.seed('L', 100), 0u);
    EXPECT_EQ(r.macros.seed('L', -1), 0u);
}

TEST(ExpandAt, DepthWordSlotAndDeadlineNote) {
    MacroRig r;
    const auto table = messages();
    r.context.messages = &table;
    r.context.commander = "Ilse Varga";
    r.scripts.library.words[0] = 77;
    EXPECT_EQ(expand_at(r.scripts, r.hooks, r.context, 0, entry(message_id(3, 2)), 4), "Hello Ilse Varga");
    EXPECT_EQ(expand_at(r.scripts, r.hooks, r.context, 0, entry(message_id(3, 2)), 5), "Hello [Pn");
    EXPECT_EQ(expand_at(r.scripts, r.hooks, r.context, 0, entry(70'000), 0), "[11170]");
    EXPECT_EQ(r.scripts.library.words[0], 77);

    EXPECT_EQ(expand_at(r.scripts, r.hooks, r.context, 0, entry(kDeadlineRow), 0), "Parcel to Harrowmere   ");
    r.context.deadline_note = true;
    EXPECT_EQ(expand_at(r.scripts, r.hooks, r.context, 0, entry(kDeadlineRow), 0),
              "Parcel to Harrowmere (before 30 December 3252)");
}

TEST(ExpandAll, AQueryJoinsItsEntriesAndARandomMacroStepsTheKeptPair) {
    Texts t;
    ASSERT_TRUE(t.w.player.scripts.has_value());
    const orv_core::RandomState before = t.w.nav.random;
    const auto texts = t.expand({entry(message_id(3, 3)), entry(message_id(3, 2)), entry(70'000)});
    EXPECT_EQ(texts, (std::vector<std::string>{"Offers: one two three", "Hello Ilse Varga", "[11170]"}));
    EXPECT_EQ(t.w.nav.random, before) << "no draw";
    EXPECT_EQ(t.w.errors.str(), "");

    t.expand({entry(message_id(3, 7))});
    orv_core::RandomState once = before;
    once.xor_step();
    EXPECT_EQ(t.w.nav.random, once);
}

TEST(ExpandAll, NothingWithoutARuntimeAndAnErrorWithoutSystemTables) {
    Texts t;
    t.w.cache.remove("base:world/system-tables");
    const auto failed = expand_all(t.w.world, t.sources, t.assets, &t.table, std::vector<Entry>{entry(70'000)});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "this cache has no system tables (cache v15)");
    EXPECT_TRUE(issue(t.w.world, t.sources, t.assets, &t.table, 0).empty());

    t.w.player.scripts.reset();
    const auto none = expand_all(t.w.world, t.sources, t.assets, &t.table, std::vector<Entry>{entry(70'000)});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST(StoryBytes, TheTextAfterTheFirstLineFeedConverted) {
    const auto bytes = [](std::string_view s) {
        return std::vector<std::uint8_t>(s.begin(), s.end());
    };
    EXPECT_EQ(story_bytes(bytes("no line feed")), "");
    EXPECT_EQ(story_bytes(bytes("Head\n")), "");
    EXPECT_EQ(story_bytes(bytes("Head\nA&B\x7F\nC\x0E\xD5s.")), "A+B\x0D" "C\x83's");
}

TEST(Draws, GlobalsBeyondTheListReadZero) {
    MacroRig r;
    const std::vector<std::int32_t> globals = {3, 4};
    Draws draws(r.hooks, globals);
    EXPECT_EQ(draws.global(1), 4);
    EXPECT_EQ(draws.global(2), 0);
}

// Journal 0 shows three records: article 0, a record without an article, article 1.
void show_records(orv_core::journal_library::Library& library) {
    using orv_core::journal_library::kShown;
    library.journals[0].period = 7;
    library.journals[0].issue = 0;
    library.records[0] = {.article = 0, .flags = kShown, .priority = 1, .release = 0, .published = 0,
                          .slots = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, .next = 1, .prev = std::nullopt};
    library.records[1] = {.article = -1, .flags = kShown, .priority = 1, .release = 0, .published = 0,
                          .slots = {}, .next = 2, .prev = 0};
    library.records[2] = {.article = 1, .flags = kShown, .priority = 1, .release = 0, .published = 0,
                          .slots = {}, .next = std::nullopt, .prev = 1};
}

TEST(Issue, ArticlesOfAJournalTwiceAlike) {
    Texts t;
    t.assets.journal = orv_test::text::journal_table(
        {"Harbour news\nFor [Pn & crew\x7F.\nPart three [NuL1,0,9]", "Weather\nCalm\n"});
    ASSERT_TRUE(t.w.player.scripts.has_value());
    auto& library = t.w.player.scripts->library;
    show_records(library);
    library.words[0] = 41;
    library.words[3] = 42;
    const auto words = library.words;

    const auto first = issue(t.w.world, t.sources, t.assets, &t.table, 0);
    const auto second = issue(t.w.world, t.sources, t.assets, &t.table, 0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(t.w.player.scripts->library.words, words);
    EXPECT_EQ(first[0].parts[0], "Harbour news");
    EXPECT_EQ(first[0].parts[1], "For Ilse Varga & crew\x7F.");
    EXPECT_EQ(first[0].story, "For Ilse Varga + crew.\rPart three 0");
    EXPECT_EQ(first[1].parts, (std::array<std::string, 3>{"Weather", "Calm", ""}));
    EXPECT_TRUE(issue(t.w.world, t.sources, t.assets, &t.table, 1).empty());
}

}  // namespace
}  // namespace orvane::scripts
