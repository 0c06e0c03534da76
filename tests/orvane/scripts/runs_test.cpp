/*
 * Runs small scripts, assembled opcode by opcode, against a test world and checks the regular
 * pass, single raised events and the questions put to scripts. The first with_all() starts the
 * runtime and enters each mission's first state, which already checks its conditions once, so most
 * tests clear the queued actions before the pass they examine. Later passes report only what the
 * Pass object carries or what differs from its watched values. Scripts show that a condition fired
 * by queuing a stop or by writing a global. The last tests cover the lists and the approach check,
 * which need no script.
 */
#include "orvane/scripts/entry_points.hpp"

#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/scripts/snapshot.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/world.hpp"

#include "support/scripts/print.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace orvane::scripts {
namespace {

using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::State;
using orv_test::scripts::ScriptWorld;

// Assets whose mission 0 runs `entry` and then waits with `conditions`; `more` are
// missions 1...
Assets assets_of(Code entry, std::vector<Code> conditions = {}, std::vector<Mission> more = {}) {
    Mission m;
    m.local_count = 2;
    m.states = {State{std::move(entry), std::move(conditions)}};
    // Put in front so that the main mission keeps number 0 and the others follow from 1, which the
    // scripts depend on when they name a mission by number.
    more.insert(more.begin(), m);
    auto loaded = orv_test::script::load_script(more);
    return Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
}

// A condition that always holds and listens to player variable n: it stops "ship" n.
Code on_player(std::int32_t n) { return Code().op(27).player(n).constant(1).op(57).constant(n).end(); }

// Mission 1: waits with `conditions`.
Mission waiting(std::vector<Code> conditions) {
    Mission m;
    m.local_count = 2;
    m.states = {State{Code().end(), std::move(conditions)}};
    return m;
}

std::vector<Action> stops(std::initializer_list<std::int32_t> ids) {
    std::vector<Action> out;
    for (std::int32_t id : ids) out.push_back(Action::Stop{.id = id});
    return out;
}

TEST(ScriptPass, StartsTheRuntimeAndReadsTheClockAndCredits) {
    ScriptWorld w;
    const Assets assets = assets_of(Code()
                                        .op(7).player(5).to_global(30)
                                        .op(7).player(11).to_global(31)
                                        .op(7).constant(-5).to_player(2)
                                        .end());
    Pass pass;
    // Takes away the runtime that the world comes with, so the pass has to create one itself.
    w.player.scripts.reset();
    EXPECT_TRUE(with_all(w.world, assets, pass).empty());
    ASSERT_TRUE(w.player.scripts.has_value());
    // Half a day in seconds, read through two different player variables that share the time word.
    EXPECT_EQ(w.player.scripts->engine.globals[30], 43'200);
    EXPECT_EQ(w.player.scripts->engine.globals[31], 43'200);
    // The entry code stored -5, and credits do not go below 0.
    EXPECT_EQ(w.player.credits, 0u);
    EXPECT_EQ(w.errors.str(), "");
}

TEST(ScriptPass, WatchedValuesRaiseOnlyTheirChanges) {
    ScriptWorld w;
    const Assets assets =
        assets_of(Code().end(), {on_player(4), on_player(13), on_player(14), on_player(15), on_player(16)});
    Pass pass;
    with_all(w.world, assets, pass);
    // Entering the first state checks every condition once; no event was raised.
    EXPECT_EQ(w.player.script_actions, stops({4, 13, 14, 15, 16}));
    // The first pass only notes the values. Later ones compare with them, so an unchanged world
    // stays silent in the next step.
    ASSERT_TRUE(pass.watched.has_value());
    // Actions pile up in the player record until they are taken, so each step clears them to see
    // its own.
    w.player.script_actions.clear();

    with_all(w.world, assets, pass);
    EXPECT_TRUE(w.player.script_actions.empty());

    w.player.loadout.cabins = 3;
    with_all(w.world, assets, pass);
    EXPECT_EQ(w.player.script_actions, stops({15}));
    w.player.script_actions.clear();

    // Docking elsewhere changes the station and the value that goes with it, so variables 13 and
    // 14 are both raised, in that order.
    w.nav.docked = 2;
    with_all(w.world, assets, pass);
    EXPECT_EQ(w.player.script_actions, stops({13, 14}));
    // The noted values must have moved on to the new ones, or the same change would be raised
    // again in the next pass. Place 2 shows as 4096 + 2 = 4098.
    EXPECT_EQ(*pass.watched, (std::array<std::int32_t, 5>{static_cast<std::int32_t>(orv_test::scripts::kSystemCode),
                                                          4098, 42, 3, 1}));
}

TEST(ScriptPass, DaysThenTheirPulses) {
    struct Row {
        std::vector<std::int32_t> places;
        std::vector<Action> want;
    };
    // With two days and three places the pulses follow each day and are not gathered at the end:
    // day, three places, day, three places.
    const Row rows[] = {
        {{4097, 4098, 4099}, stops({-1, 4097, 4098, 4099, -1, 4097, 4098, 4099})},
        {{}, stops({-1, -1})},  // deep space: only the days
    };
    for (const Row& row : rows) {
        ScriptWorld w;
        // A day tick raises player variable 8; a pulse of global 16 passes the place.
        const Assets assets = assets_of(
            Code().end(), {Code().player(8).op(57).constant(-1).end(), Code().global(16).op(57).global(16).end()});
        Pass pass;
        with_all(w.world, assets, pass);
        // Drops what the check on entering the state queued, as that does not come from a day or a
        // pulse.
        w.player.script_actions.clear();
        pass.crossed = {1'187'064, 1'187'065};
        pass.pulses = row.places;
        with_all(w.world, assets, pass);
        EXPECT_EQ(w.player.script_actions, row.want);
    }
}

TEST(ScriptPass, ErrorsArePrintedAndThePassGoesOn) {
    ScriptWorld w;
    // The camera's pulse of global 0 sends mission 1 to a state that does not exist;
    // mission 0 still hears the day.
    const Assets assets = assets_of(Code().op(1).word(1).to_global(50).end(),
                                    {Code().player(8).op(57).constant(-1).end()},
                                    {waiting({Code().global(0).go_to(99).end()})});
    Pass pass;
    with_all(w.world, assets, pass);
    w.player.script_actions.clear();
    // Both signals are given to the same pass. The camera's pulse makes mission 1 fail, and the
    // day must still reach mission 0.
    pass.camera_changed = true;
    pass.crossed = {1'187'064};
    with_all(w.world, assets, pass);
    // The pass takes the flag back once it has been handled, even though handling it led to an
    // error.
    EXPECT_FALSE(pass.camera_changed);
    EXPECT_TRUE(w.errors.str().starts_with("mission scripts: ")) << w.errors.str();
    EXPECT_TRUE(w.errors.str().ends_with("\n"));
    EXPECT_EQ(w.player.script_actions, stops({-1}));
}

TEST(ScriptEntries, NothingWithoutARuntime) {
    ScriptWorld w;
    const Assets assets = assets_of(Code().end());
    EXPECT_FALSE(with_hooks(w.world, assets, Raise{.word = 3}).has_value());
    EXPECT_FALSE(w.nav.script_ship_serial.has_value());  // no snapshot either
}

TEST(ScriptEntries, LeftoverStoredAlsoAfterAFailure) {
    ScriptWorld w;
    // Event 23 for ship 19 of behaviour 9: a canister, then a jump to a state that does
    // not exist.
    const Assets assets = assets_of(Code().end(), {Code().op(21).op(62).constant(19).constant(9)
                                                       .op(52).constant(3).constant(1).to_global(40)
                                                       .go_to(99).end()});
    // Without this pass there would be no runtime, and with_hooks() would return nothing.
    Pass pass;
    with_all(w.world, assets, pass);
    // The condition compares the behaviour of ship 19 with 9, so it must be set before the event
    // is raised.
    w.nav.ships[0].set_ai(9, orv_core::npc::NpcShip::ScriptTarget::from_word(1));
    const auto answer = with_hooks(w.world, assets, Raise{.word = 19});
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->result.ok());
    // The canister was made before the jump failed. What the hooks collected up to then has to be
    // stored, or the script would have been given a tag for something that does not appear.
    EXPECT_EQ(w.player.script_actions, (std::vector<Action>{Action::Canister{.cargo = 3, .tag = 8192, .source = 1}}));
}

// --- the questions ---

TEST(ScriptQuestions, FallbacksWithoutScripts) {
    ScriptWorld w;
    w.player.scripts.reset();
    const Assets assets = assets_of(Code().end());
    struct Row {
        std::uint16_t station;
        std::uint32_t multiplier;
    };
    // Apart from their order, the stations form pairs of neighbours on either side of a step: 22
    // and 23, 178 and 179, 203 and 204. A step that is off by one station shows up here.
    for (const Row r : {Row{203, 11}, Row{204, 12}, Row{22, 9}, Row{23, 10}, Row{178, 10}, Row{179, 11}})
        EXPECT_EQ(upgrade_multiplier(w.world, &assets.image, r.station), r.multiplier) << r.station;
    EXPECT_TRUE(permits(w.world, &assets.image, 41, 1));
    // The amount is above the signed 32-bit range and comes back whole, since it does not pass
    // through a script's global.
    EXPECT_EQ(damage(w.world, &assets.image, 1, 2, 3'000'000'000u), 3'000'000'000u);
    EXPECT_FALSE(contract_row(w.world, &assets.image, 5).has_value());
    // A runtime without the image: the same.
    Pass pass;
    // Now the runtime exists and only the image is absent, which must lead to the same fallbacks
    // without an error being printed.
    with_all(w.world, assets, pass);
    EXPECT_EQ(upgrade_multiplier(w.world, nullptr, 203), 11u);
    EXPECT_EQ(damage(w.world, nullptr, 1, 2, 7), 7u);
    EXPECT_EQ(w.errors.str(), "");
}

TEST(ScriptQuestions, AnswersOfTheScripts) {
    ScriptWorld w;
    const Assets assets = assets_of(
        Code().end(), {
                          // The damage handed over is kept in global 40; victim 2 takes none.
                          Code().global(12).op(7).global(12).to_global(40).end(),
                          Code().op(26).op(21).global(13).constant(2).op(21).global(12).constant(300)
                              .op(7).constant(-5).to_global(12).end(),
                          // The upgrade multiplier becomes 15.
                          Code().global(11).op(7).constant(15).to_global(10).end(),
                          // A contract's row: its id, and 7.
                          Code().global(8).op(7).global(8).to_global(1).op(7).constant(7).to_global(9).end(),
                      });
    Pass pass;
    with_all(w.world, assets, pass);
    // With scripts the amount travels through a signed global, so 3,000,000,000 is held to
    // 2,147,483,647 both in the answer and in the copy the script keeps.
    EXPECT_EQ(damage(w.world, &assets.image, 1, 0, 3'000'000'000u), 2'147'483'647u);
    EXPECT_EQ(w.player.scripts->engine.globals[40], 2'147'483'647);
    // The second condition matches victim 2 and an amount of 300 and writes -5. A negative answer
    // counts as no damage.
    EXPECT_EQ(damage(w.world, &assets.image, 2, 0, 300), 0u);
    EXPECT_EQ(upgrade_multiplier(w.world, &assets.image, 100), 15u);
    // The id is handed over in global 8. The script copies it to global 1, the first entry of the
    // row, and puts 7 in global 9, the last. The two between are untouched and read 0.
    EXPECT_EQ(contract_row(w.world, &assets.image, 5), (std::array<std::int32_t, 4>{5, 0, 0, 7}));
    EXPECT_TRUE(permits(w.world, &assets.image, 41, 1));
    EXPECT_EQ(w.errors.str(), "");
}

TEST(ScriptQuestions, FailuresArePrintedAndFallBack) {
    // Each question wakes a condition that sends the mission to a state that does not
    // exist (a failed instance stays stuck, so each question gets a world of its own).
    const Assets assets = assets_of(Code().end(), {Code().global(8).go_to(99).end(), Code().global(11).go_to(99).end(),
                                                   Code().global(41).go_to(99).end(), Code().global(13).go_to(99).end()});
    // The pass must come first, so that the mission is waiting in its state when the question
    // wakes it. An error alone is not enough: ask() also checks that the answer is the fallback.
    const auto failing = [&](const auto& ask) {
        ScriptWorld w;
        Pass pass;
        with_all(w.world, assets, pass);
        ask(w.world);
        EXPECT_TRUE(w.errors.str().starts_with("mission scripts: ")) << w.errors.str();
    };
    failing([&](World& world) { EXPECT_TRUE(permits(world, &assets.image, 41, 1)); });
    failing([&](World& world) { EXPECT_EQ(upgrade_multiplier(world, &assets.image, 204), 12u); });
    failing([&](World& world) { EXPECT_FALSE(contract_row(world, &assets.image, 5).has_value()); });
    // A failed script leaves the damage at the full 300, just as if no script had been asked.
    failing([&](World& world) { EXPECT_EQ(damage(world, &assets.image, 1, 0, 300), 300u); });
}

TEST(ScriptLists, PlacesAndPresentObjects) {
    ScriptWorld w;
    EXPECT_EQ(places(w.nav), (std::vector<std::int32_t>{4098, 4099}));
    // With two bodies left, the ids 4098 and 4099 are gone, and the two that remain are not among
    // the places listed.
    w.nav.bodies.resize(2);
    EXPECT_TRUE(places(w.nav).empty());
    // A ship that has escaped is still in the list but no longer counts as present, so 19 is the
    // one ship expected.
    w.nav.ships[1].state = orv_core::npc::State::Escaped;
    auto tagged = orv_test::npc::effect(orv_core::effects::Kind::Debris);
    tagged.tag = 8200;
    w.nav.effects.push(tagged);
    // Debris without a tag has no id a script could know, so it adds nothing to the set.
    w.nav.effects.push(orv_test::npc::effect(orv_core::effects::Kind::Debris));
    EXPECT_EQ(present(w.nav), (std::set<std::int32_t>{19, 8200}));
}

TEST(ScriptLists, Journals) {
    orv_core::journal_library::Library library;
    library.journals[1].period = 7;
    // The name ends at the first zero, so the x after it must not appear in the result.
    library.journals[1].name = {'O', 'r', 'b', 0, 'x'};
    // Has a name but no period, and is therefore left out. The numbers in the result stay the
    // places in the library, so the next one is still 4.
    library.journals[3].name = {'Z'};
    library.journals[4].period = 1;
    library.journals[4].name = {'T', 'a', 'l', 'e'};
    EXPECT_EQ(journals(library),
              (std::vector<std::pair<std::uint32_t, std::string>>{{1, "Orb"}, {4, "Tale"}}));
}

TEST(ScriptLists, NativeEntry) {
    const auto e = native_entry(3, 5);
    EXPECT_EQ(e, (orv_core::script::menu::Entry{.code = 3, .words = {0x4E415456, 5, 0}, .flags = 0, .ship = 0,
                                                 .extra = {}}));
}

TEST(ScriptLists, ApproachesTurnShipsOnTheirTargets) {
    using orv_core::npc::NpcShip;
    using orv_core::npc::State;
    const auto closing = [](std::uint32_t id, std::int32_t target, std::int64_t x) {
        NpcShip s = orv_test::npc::ship_in(State::Transit, orv_core::npc::Role::Pirate, {x, 0, 0});
        s.id = id;
        // Ten times the id, so that the value reported with an approach can be traced to the seed
        // of its ship: 10 for ship 1 and 30 for ship 3.
        s.seed = static_cast<std::int32_t>(id) * 10;
        s.set_ai(9, NpcShip::ScriptTarget::from_word(target));
        s.script_target = target;
        return s;
    };
    ScriptWorld w;
    w.nav.ships = {
        closing(1, 1, 1'000'000),       // the player within class 9 (2^22 < 2^23)
        closing(2, 4100, 0),            // a body: never
        closing(3, 17, 2'000'000),      // ship 1, 1,000,000 away
        closing(4, 1, 9'000'000'000),   // too far
        closing(5, 99, 0),              // no such ship
    };
    const auto got = approaches(w.nav, {0, 0, 0});
    // Ids are reported with 16 added, as 17 and 19. Kind 1 belongs to the ship that closes on the
    // player and kind 0 to the one that closes on another ship.
    EXPECT_EQ(got, (std::vector<Approach>{{.id = 17, .value = 10, .kind = 1}, {.id = 19, .value = 30, .kind = 0}}));
    EXPECT_EQ(w.nav.ships[0].ai_state(), 1);
    EXPECT_EQ(w.nav.ships[0].state, State::Attack);
    EXPECT_TRUE(w.nav.ships[0].hostile);
    // A ship that attacks the player has no other ship as target. The one checked next stores the
    // plain id 1, not the 17 that the script used for it.
    EXPECT_FALSE(w.nav.ships[0].npc_target.has_value());
    EXPECT_EQ(w.nav.ships[2].npc_target, std::optional<std::uint32_t>(1));
    // The ships that did not approach keep behaviour 9, so they can still do so in a later check.
    EXPECT_EQ(w.nav.ships[1].ai_state(), 9);
    EXPECT_EQ(w.nav.ships[3].ai_state(), 9);
}

}  // namespace
}  // namespace orvane::scripts
