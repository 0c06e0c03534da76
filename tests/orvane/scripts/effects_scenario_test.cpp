// A mission script's run carried into the live world: the per-frame pass records a ship,
// a trader at the station, an attacker, a canister, a target and a stock change; the
// world tick adds an orbiting script object and a delivery, applies them all, and the next
// tick keeps the object on its orbit; then the script menu and a news journal are
// expanded. Each step is checked where it matters and all of it is guarded by one digest.
#include "orv_core/base/sha256.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/apply.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/texts.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/npc/ships.hpp"
#include "support/script/script_builder.hpp"
#include "support/scripts/print.hpp"
#include "support/scripts/world.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace orvane::scripts {
namespace {

using orv_test::script::Code;
using orv_test::script::Mission;
using orv_test::script::State;

// Builds a mission with one state whose entry code issues six actions. The first statement stores
// the new ship in global 35 and the second reads it from there, so their order matters. In the
// third, 30 is the price, 4098 is station 2 (4096 + 2) and 1005 selects good 5. The journal text
// has three lines, which become the parts of an article.
Assets scenario_assets() {
    Code entry;
    entry.op(19).constant(3).to_global(35)
        .op(7).constant(4100).op(65).global(35)
        .op(7).constant(30).op(66).constant(4098).constant(1005)
        .op(39).constant(4).constant(55).constant(1).constant(600).to_global(36)
        .op(41).constant(1).constant(300).to_global(37)
        .op(52).constant(5).constant(1).to_global(38)
        .end();
    Mission m;
    m.local_count = 2;
    m.states = {State{std::move(entry), {}}};
    auto loaded = orv_test::script::load_script({m});
    return Assets{.image = std::move(loaded.image), .stories = {},
                  .journal = orv_test::text::journal_table({"Quay notes\nFor [Pn\n[ShL0"}), .queries = {}};
}

// Accepts every model, so no action in this scenario is dropped for want of a description.
std::optional<orv_core::ships::ShipSpec> spec_of(std::uint32_t model) {
    auto spec = orv_test::npc::ship_spec();
    spec.model = model;
    return spec;
}

// Writes the state in a fixed order and format, since the digest is taken over these very
// characters: a new field or a changed separator alters it. A ship without a bay is logged as 999.
// Every site must have an orbit, as it is read without a test. The random state is included so
// that an extra or missing draw shows up even where no position changed.
void log_world(std::ostringstream& log, const navigation::Navigator& nav, const flight::Flight& player) {
    for (const auto& s : nav.ships)
        log << "ship " << s.id << ' ' << s.model << ' ' << static_cast<int>(s.state) << ' ' << s.position[0] << ' '
            << s.position[1] << ' ' << s.position[2] << ' ' << s.seed << ' ' << s.script_target << ' '
            << s.bay.value_or(999) << ' ' << s.name << '\n';
    for (std::size_t i = 0; i < orv_core::effects::kSlots; ++i)
        if (const auto& e = nav.effects.slot(i); e && e->tag)
            log << "canister " << *e->tag << ' ' << e->cargo.value_or(0) << ' ' << e->position[0] << '\n';
    for (const auto& site : nav.script_sites)
        log << "site " << site.ship << ' ' << site.body << ' ' << site.orbit->position[0] << '\n';
    log << "missions " << player.missions.missions.size() << " random " << nav.random.a << ' ' << nav.random.b
        << '\n';
}

TEST(ScriptEffectsScenario, ARunAppliedKeptOnItsSitesAndItsTexts) {
    orv_test::scripts::ScriptWorld w;
    orv_test::navigation::WorldCache tables;
    tables.systems.record(0).class_word = orv_test::scripts::kSystemClass;
    w.cache = tables.payloads();
    w.nav.market_bytes = tables.market.bytes();
    const Assets assets = scenario_assets();
    std::ostringstream log;

    Pass pass;
    // Runs the script, which merely records its actions in the player's pending list; the world is
    // unchanged until apply.
    with_all(w.world, assets, pass);
    ASSERT_TRUE(w.player.scripts.has_value());
    EXPECT_EQ(w.errors.str(), "");
    std::set<std::uint8_t> kinds;
    for (const Action& a : w.player.script_actions) kinds.insert(a.tag());
    EXPECT_EQ(kinds.size(), 6u) << "ship, target, stock, trader, attacker, canister";
    // The script issues no object or delivery statement, so these go straight onto the list,
    // behind the recorded actions and therefore carried out after them.
    w.player.script_actions.push_back(Action::Object{.serial = 40, .model = 120, .place = 4096 + 1, .seed = 8,
                                                     .orbit = true, .spin = 0, .phase = 0x2000, .tilt = 0,
                                                     .radius = 0x00205000, .longitude = 0, .rate = 1'000, .site = {}});
    w.player.script_actions.push_back(
        Action::Trader{.serial = 41, .model = 30, .seed = 9, .target = 4096 + 2, .time = 0});
    w.player.script_actions.push_back(
        Action::Delivery{.first = 1, .second = 500, .system = static_cast<std::int32_t>(orv_test::scripts::kSystemCode),
                         .deadline = 1'187'080, .fifth = 4});
    // Logged before apply, which takes the list out of the player.
    for (const Action& a : w.player.script_actions) PrintTo(a, &log);
    log << '\n';

    const Specs specs{.ship = spec_of, .object = spec_of};
    const auto attackers = apply(w.player, w.nav, w.cache, {0, 0, 0}, specs);
    EXPECT_EQ(attackers.size(), 1u);
    log_world(log, w.nav, w.player);
    // The two ships the world starts with, then the script's ship, trader and attacker, the object
    // 40 and the trader 41. The canister is an effect and not counted.
    EXPECT_EQ(w.nav.ships.size(), 2u + 5u);
    EXPECT_EQ(w.nav.script_sites.size(), 1u);
    EXPECT_EQ(w.player.missions.missions.size(), 1u);
    const navigation::StationKey key{.code = orv_test::scripts::kSystemCode, .station = 2};
    ASSERT_TRUE(w.nav.markets.contains(key));
    EXPECT_EQ(w.nav.markets.at(key).market.goods[5].price, 30);
    const auto* trader = w.nav.find_ship(41);
    ASSERT_NE(trader, nullptr);
    EXPECT_TRUE(trader->bay.has_value());

    // A day later the object has gone round with its orbit.
    w.nav.clock += 86'400;
    // Nothing is pending now, so this call does just the frame-end work that moves the object
    // along its orbit.
    apply(w.player, w.nav, w.cache, {0, 0, 0}, specs);
    log_world(log, w.nav, w.player);
    const auto& site = w.nav.script_sites.at(0);
    EXPECT_EQ(w.nav.find_ship(40)->position, navigation::plus(w.nav.bodies[1].position, site.orbit->position));

    const auto message_bytes = orv_test::text::message_tables({{3, {"Cargo for [Pn", "Flying [Sh"}}});
    const auto messages = orv_core::message_strings::Messages::from_bytes(message_bytes);
    ASSERT_TRUE(messages.ok());
    const TextSources sources{.commander = "Ilse Varga", .deadline_note = false,
                              .model_name = [](std::uint32_t m) -> std::optional<std::string> {
                                  return "Hull " + std::to_string(m);
                              }};
    // 0x8600 is 0x8000 | (3 << 9), entry 0 of table 3, and 0x8601 is entry 1. The mark [Pn is
    // replaced by the commander's name and [Sh by the model name of the player's ship, which is
    // number 20.
    const std::vector<orv_core::script::menu::Entry> menu = {
        {.code = 0x8600, .words = {}, .flags = 0, .ship = 0, .extra = {}},
        {.code = 0x8601, .words = {}, .flags = 0, .ship = 0, .extra = {}}};
    const auto texts = expand_all(w.world, sources, assets, &*messages, menu);
    ASSERT_TRUE(texts.ok());
    EXPECT_EQ(*texts, (std::vector<std::string>{"Cargo for Ilse Varga", "Flying Hull 20"}));
    auto& library = w.player.scripts->library;
    // The library is filled in by hand: journal 0 gets a period and an issue, and record 0 is
    // pointed at article 0 and marked as shown, so that the issue holds exactly one article.
    library.journals[0].period = 7;
    library.journals[0].issue = 0;
    library.records[0].article = 0;
    library.records[0].flags = orv_core::journal_library::kShown;
    const auto articles = issue(w.world, sources, assets, &*messages, 0);
    ASSERT_EQ(articles.size(), 1u);
    EXPECT_EQ(articles[0].parts[1], "For Ilse Varga");
    // The third part of the article has no check of its own and is covered by the digest alone.
    log << texts->at(0) << '|' << texts->at(1) << '|' << articles[0].story << '|' << articles[0].parts[2] << '\n';

    const std::string text = log.str();
    const std::string digest = orv_core::sha256::hex(orv_core::sha256::digest(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    // On a mismatch the whole log is printed, since the digest cannot tell which step differs.
    // After an intended change in behaviour, compare that log first and then replace the digest.
    EXPECT_EQ(digest, "faaba723347b93bff04c625254654152d4305235ebbd540043df1c743c0ce9e0") << text;
}

}  // namespace
}  // namespace orvane::scripts
