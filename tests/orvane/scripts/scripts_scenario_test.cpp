// A mission script run through the game's bridge for three days and two single entries:
// the per-frame pass starts the runtime, the docking on the second day and the day pulses
// wake the script, then a chosen menu entry and a raised event do. Each step's results,
// posted texts, actions, stored leftovers, generator words and watched values are checked
// where they matter and all of them together are guarded by one digest.
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/queries.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/world/status.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/print.hpp"
#include "support/scripts/world.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvane::scripts {
namespace {

using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::State;
using orv_test::scripts::ScriptWorld;

constexpr std::int32_t kChosen = 777;  // the code of the script's own menu entry

// Mission 0 reads the player variables into globals 30..34, stores into a legal record,
// a new ship's target and a station's stock, makes a ship, a trader, an attacker and a
// canister; then it waits: docking gives a medal, points and a jettison, each day pulse a
// canister of that cargo, the chosen entry removes ship 19, and event 23 for ship 19
// damages it and makes it an escort.
Assets scenario_assets() {
    Code entry;
    entry.op(7).player(2).to_global(30)
        .op(7).player(4).to_global(31)
        .op(7).player(5).to_global(32)
        .op(7).player(13).to_global(33)
        .op(7).player(14).to_global(34)
        .op(7).constant(3).op(31).constant(1)
        .op(19).constant(3).to_global(35)
        .op(7).constant(4100).op(65).global(35)
        .op(7).constant(30).op(66).constant(4098).constant(1005)
        .op(39).constant(4).constant(55).constant(1).constant(600).to_global(36)
        .op(41).constant(1).constant(300).to_global(37)
        .op(52).constant(5).constant(1).to_global(38)
        .end();
    const std::vector<Code> conditions = {
        Code().player(14).op(53).constant(2).constant(10).constant(0)
            .op(58).constant(1).constant(1003).to_global(39).end(),
        Code().global(16).op(52).global(16).constant(1).to_global(40).end(),
        Code().op(21).global(0).constant(kChosen).op(51).constant(19).constant(0).end(),
        Code().op(21).op(62).constant(19).constant(9)
            .op(21).constant(19).constant(250).constant(0)
            .op(60).constant(19).constant(1).constant(2).end(),
    };
    Mission m;
    m.local_count = 2;
    m.states = {State{std::move(entry), conditions}};
    auto loaded = orv_test::script::load_script({m});
    return Assets{.image = std::move(loaded.image), .stories = {}, .journal = {}, .queries = {}};
}

// Everything a step leaves, as text.
struct Log {
    std::ostringstream text;
    std::size_t seen_actions = 0;

    void step(std::string_view name, const ScriptWorld& w, const std::vector<std::string>& posted) {
        text << name << ":\n  posted";
        for (const std::string& p : posted) text << " [" << p << "]";
        text << "\n  actions";
        for (std::size_t k = seen_actions; k < w.player.script_actions.size(); ++k)
            PrintTo(w.player.script_actions[k], &text);
        seen_actions = w.player.script_actions.size();
        text << "\n  random " << w.nav.random.a << " " << w.nav.random.b << "\n  serial "
             << w.nav.script_ship_serial.value_or(0) << " credits " << w.player.credits << " reputation "
             << w.player.missions.reputation << " hold3 " << w.player.hold[3] << "\n  legal";
        for (auto r : w.nav.legal.records) text << ' ' << r;
        text << " career " << w.nav.career.federal << ' ' << w.nav.career.imperial << ' ' << w.nav.career.ostrel
             << ' ' << w.nav.career.medals << "\n  globals";
        if (w.player.scripts)
            for (std::size_t g = 30; g <= 40; ++g) text << ' ' << w.player.scripts->engine.globals[g];
        text << "\n";
    }
};

TEST(ScriptsScenario, ThreeDaysThenASelectionAndAnEvent) {
    ScriptWorld w;
    const Assets assets = scenario_assets();
    Log log;
    Pass pass;

    // Day one, in flight: the runtime starts and the entry code runs.
    auto posted = with_all(w.world, assets, pass);
    log.step("day 1", w, posted);
    ASSERT_TRUE(w.player.scripts.has_value());
    const auto& globals = w.player.scripts->engine.globals;
    EXPECT_EQ(globals[30], 5000);
    EXPECT_EQ(globals[31], static_cast<std::int32_t>(orv_test::scripts::kSystemCode));
    EXPECT_EQ(globals[32], 43'200);
    EXPECT_EQ(globals[33], 0);
    EXPECT_EQ(globals[34], 0);
    EXPECT_EQ(globals[35], 24);  // ships 3 and 7 hold serials up to 7
    EXPECT_EQ(globals[36], 25);
    EXPECT_EQ(globals[37], 26);
    EXPECT_EQ(globals[38], 8192);
    EXPECT_EQ(w.nav.legal.records[1], 3u);
    ASSERT_EQ(w.player.script_actions.size(), 6u);
    EXPECT_EQ(w.player.script_actions[1], (Action{Action::SetTarget{.ship = 24, .target = 4100}}));
    EXPECT_EQ(w.player.script_actions[2], (Action{Action::SetStock{.place = 4098, .value = 30, .slot = 5}}));
    EXPECT_EQ(w.player.script_actions[5], (Action{Action::Canister{.cargo = 5, .tag = 8192, .source = 1}}));
    EXPECT_EQ(w.nav.script_ship_serial, std::optional<std::uint32_t>(10));
    // Three models drawn (types 3, 4 and 12); nothing later draws.
    const orv_core::RandomState drawn{2'959'755'782u, 3'302'335'155u};
    EXPECT_EQ(w.nav.random, drawn);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(w.errors.str(), "");

    // Day two: docked at the starport; the day's pulses name the two ports.
    w.nav.clock += 86'400;
    w.nav.docked = 3;
    pass.docked = true;
    pass.crossed = {1'187'064};
    pass.pulses = places(w.nav);
    posted = with_all(w.world, assets, pass);
    log.step("day 2", w, posted);
    EXPECT_EQ(posted, (std::vector<std::string>{orv_core::status::medal_message("Certificate of Valour"),
                                                orv_core::status::promotion_message("Private")}));
    EXPECT_EQ(w.player.hold[3], 0);
    EXPECT_EQ(w.nav.career.federal, 10u);
    EXPECT_EQ(w.nav.career.medals, 1u);
    ASSERT_EQ(w.player.script_actions.size(), 9u);
    EXPECT_EQ(w.player.script_actions[6], (Action{Action::Jettison{.tag = 8193, .source = 1, .slot = 3}}));
    EXPECT_EQ(w.player.script_actions[7], (Action{Action::Canister{.cargo = 4098, .tag = 8194, .source = 1}}));
    EXPECT_EQ(w.player.script_actions[8], (Action{Action::Canister{.cargo = 4099, .tag = 8195, .source = 1}}));

    // Day three: undocked again, no pulses.
    w.nav.clock += 86'400;
    w.nav.docked.reset();
    pass.docked = false;
    pass.crossed = {1'187'065};
    pass.pulses.clear();
    posted = with_all(w.world, assets, pass);
    log.step("day 3", w, posted);
    EXPECT_EQ(w.player.script_actions.size(), 9u);

    // The script's own menu entry is chosen: ship 19 is removed.
    auto answer = with_hooks(w.world, assets,
                             Select{.entry = {.code = kChosen, .words = {1, 2, 3}, .flags = 0, .ship = 0, .extra = {}}});
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->result.ok());
    log.step("select", w, answer->posted);
    EXPECT_EQ(w.player.script_actions.back(), (Action{Action::Remove{.id = 19}}));

    // Ship 19 closes in (behaviour 9) and event 23 names it.
    w.nav.ships[0].set_ai(9, orv_core::npc::NpcShip::ScriptTarget::from_word(1));
    answer = with_hooks(w.world, assets, Raise{.word = 19});
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->result.ok());
    log.step("raise", w, answer->posted);
    EXPECT_EQ(std::vector<Action>(w.player.script_actions.end() - 2, w.player.script_actions.end()),
              (std::vector<Action>{Action::Damage{.id = 19, .amount = 250},
                                   Action::Escort{.ship = 19, .leader = 1, .slot = 2}}));
    EXPECT_EQ(w.nav.random, drawn);
    EXPECT_EQ(w.errors.str(), "");

    const std::string text = log.text.str();
    const std::string digest = orv_core::sha256::hex(orv_core::sha256::digest(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    EXPECT_EQ(digest, "edf8babaa18b542ccdd4cfe4bebf1b8cbe60f357a6a7b8c46eef3b9cb302f41d") << text;
}

}  // namespace
}  // namespace orvane::scripts
