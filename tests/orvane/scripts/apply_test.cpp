// The mission scripts' actions carried out on a small live world: one test per kind of
// action where its rule is easy to get wrong, the orbit and site placement, and the frame
// end (refreshed sites, reassigned slots).
#include "orvane/scripts/apply.hpp"

#include "orv_core/npc/spawn_tables.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/npc/ships.hpp"
#include "support/render/payloads.hpp"
#include "support/scripts/print.hpp"
#include "support/scripts/world.hpp"
#include "support/text/text_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace orvane::scripts {
namespace {

using orv_core::npc::NpcShip;
using orv_core::npc::State;
namespace nav = orvane::navigation;

constexpr std::uint32_t kNoStats = 59;  // a model without a ship description
constexpr Position kReference = {5'000, -7'000, 11'000};
// Bit 15, then the table number shifted up by nine, then the entry: 0x8000 | 0x600 | 4 = 0x8604.
// That picks entry 4 of table 3, the text starting with "Tamsel" which the constructor below
// loads, so the table and this code have to change together.
constexpr std::uint16_t kRenameMessage = 0x8000 | (3 << 9) | 4;

// The scripts' world with every table an action reads: sine, names, model records,
// messages (one rename text) and market tables.
struct Applied {
    orv_test::scripts::ScriptWorld w;
    // The lookups are read afresh on each run, so a test can replace one of them after
    // construction to control which models count as known.
    Specs specs;

    Applied() {
        orv_test::navigation::WorldCache tables;
        tables.systems.record(0).class_word = orv_test::scripts::kSystemClass;
        w.cache = tables.payloads();
        w.cache.set("base:text/messages",
                    orv_test::text::message_tables({{3, {"a", "b", "c", "d", "Tamsel \xFF\x30\x01"}}}));
        w.nav.market_bytes = tables.market.bytes();
        // Model 59 and everything above 200 have no description, which gives the tests a way to
        // make an action fail. Any other model gets the same sample ship with its own number
        // stamped in, so that a check on the model tells which one was chosen.
        const auto spec_of = [](std::uint32_t model) -> std::optional<orv_core::ships::ShipSpec> {
            if (model == kNoStats || model > 200) return std::nullopt;
            auto spec = orv_test::npc::ship_spec();
            spec.model = model;
            return spec;
        };
        specs = {.ship = spec_of, .object = spec_of};
    }

    // Replaces the pending list and carries it out in one call. The result is the list of
    // attackers, given as script ids. In those ids 1 is the player, 16 + n is ship n and 4096 + n
    // is body n of the system, while a serial is the plain ship number that find_ship takes. An
    // empty list is useful too: it leaves just the frame-end work on sites and slots.
    std::vector<std::uint32_t> run(std::vector<Action> actions, const Position& reference = kReference) {
        w.player.script_actions = std::move(actions);
        return apply(w.player, w.nav, w.cache, reference, specs);
    }
    NpcShip* ship(std::uint32_t serial) { return w.nav.find_ship(serial); }
    orv_core::model_math::SineTable sine() const {
        return *orv_core::model_math::SineTable::from_bytes(*w.cache.payload("base:math/sine"));
    }
};

orv_core::effects::Effect canister_tagged(std::int32_t tag, std::uint16_t cargo = 5) {
    auto e = orv_test::npc::effect(orv_core::effects::Kind::Debris, {1, 2, 3});
    e.tag = tag;
    e.cargo = cargo;
    return e;
}

// Returns null when no slot holds the tag. Empty slots are passed over before their tag is read,
// and an effect without a tag never compares equal to a number, so ordinary debris cannot be
// mistaken for a script's canister.
const orv_core::effects::Effect* find_tag(const nav::Navigator& n, std::int32_t tag) {
    for (std::size_t i = 0; i < orv_core::effects::kSlots; ++i)
        if (const auto& e = n.effects.slot(i); e && e->tag == tag) return &*e;
    return nullptr;
}

// The returned list is empty although a ship was made, because it reports attackers and not new
// ships. With no place in the action, the ship appears at the reference position.
TEST(Apply, TakesThePendingListOutAndReassignsSlots) {
    Applied a;
    const auto attackers = a.run({Action::NewShip{.serial = 12, .model = 30, .type = 3}});
    EXPECT_TRUE(attackers.empty());
    EXPECT_TRUE(a.w.player.script_actions.empty());
    const NpcShip* made = a.ship(12);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position, kReference);
    EXPECT_NE(made->slot, 0) << "the new ship holds an object slot";
}

TEST(Apply, NewShipWithoutSpecTakesTheFirstModelOfItsTypeThatHasOne) {
    Applied a;
    const auto list = orv_core::spawn::model_list(3);
    ASSERT_FALSE(list.empty());
    // Just the last model of the list is known here, so the fallback has to pass over all the
    // earlier ones instead of stopping at the first entry. The lambda holds the list by reference,
    // which works because both live until the end of the test.
    a.specs.ship = [&](std::uint32_t model) -> std::optional<orv_core::ships::ShipSpec> {
        if (model != list.back()) return std::nullopt;
        auto spec = orv_test::npc::ship_spec();
        spec.model = model;
        return spec;
    };
    // Both ships ask for the model without a description. Type 3 can search its list, while type
    // 19 has none and its action ends without a ship.
    a.run({Action::NewShip{.serial = 12, .model = kNoStats, .type = 3},
           Action::NewShip{.serial = 13, .model = kNoStats, .type = 19}});
    ASSERT_NE(a.ship(12), nullptr);
    EXPECT_EQ(a.ship(12)->model, list.back());
    EXPECT_EQ(a.ship(13), nullptr) << "type 19 has no list to fall back on";
}

TEST(Apply, AttackersComeBackInStatementOrderOnTheirOrbits) {
    Applied a;
    // The serials run 21, 20, 22 so that sorted output would differ from statement order. The
    // third has a model without a description and must be left out of both the world and the
    // result.
    const auto attackers = a.run({Action::Attacker{.serial = 21, .model = 30, .target = 1, .bounty = -40},
                                  Action::Attacker{.serial = 20, .model = 31, .target = 16 + 7, .bounty = 900},
                                  Action::Attacker{.serial = 22, .model = kNoStats, .target = 1, .bounty = 0}});
    // Script ids, not serials: 16 + 21 = 37 and 16 + 20 = 36.
    EXPECT_EQ(attackers, (std::vector<std::uint32_t>{37, 36}));
    const NpcShip& first = *a.ship(21);
    const NpcShip& second = *a.ship(20);
    // A bounty of -40 is held at zero. The field is unsigned, so a plain conversion would turn it
    // into a huge reward.
    EXPECT_EQ(first.bounty, 0u);
    EXPECT_EQ(second.bounty, 900u);
    EXPECT_EQ(first.ai_code, std::optional<std::uint8_t>(9));
    EXPECT_EQ(first.state, State::Trading);
    // The target 1 is the player, which is no ship in the list, so npc_target stays empty and the
    // id survives only in script_target. The second attacker's 16 + 7 does resolve to ship 7.
    EXPECT_EQ(first.npc_target, std::nullopt);
    EXPECT_EQ(second.npc_target, std::optional<std::uint32_t>(7));
    EXPECT_EQ(first.script_target, 1);
    // On an orbit round the system's origin: moving, anchored where it stands.
    EXPECT_NE(first.position, (Position{0, 0, 0}));
    EXPECT_EQ(first.anchor, first.position);
    EXPECT_GT(first.speed, 0);
    EXPECT_NE(first.position, second.position);
}

TEST(Apply, PlaceOnOrbitTakesTheNextPairAsLongitudeAndPhase) {
    Applied a;
    const auto sine = a.sine();
    a.w.nav.random = {0x01020304, 0x0A0B0C0D};
    // The expected values come from a copy of the generator stepped once. The real one must be
    // left untouched until the call, and the last check then proves that the call took exactly one
    // step, since a further draw would shift every later random result.
    orv_core::RandomState next = a.w.nav.random;
    next.xor_step();
    const std::uint32_t word = 0x00315000;
    // The orbit word 0x00315000 is split into its low half 0x5000 and its high half 0x0031. Of the
    // random pair, the first number is cut to 16 bits and the second is passed whole.
    const auto state = orv_core::objects::orbit_state(sine, 0x5000, 0x0031, static_cast<std::uint16_t>(next.a), next.b);
    place_on_orbit(a.w.nav, sine, 16 + 3, {100, 200, 300}, word);
    const NpcShip& s = *a.ship(3);
    EXPECT_EQ(s.position, (Position{100 + state.position[0], 200 + state.position[1], 300 + state.position[2]}));
    EXPECT_EQ(s.motion.velocity, state.step);
    // The orbit gives a whole-number step, kept as it is in motion.velocity. The ship's velocity
    // field is that same step times 97.0703125, so the two fields hold one movement in different
    // units and must be set together.
    EXPECT_DOUBLE_EQ(s.velocity[0], state.step[0] * 97.0703125);
    EXPECT_EQ(a.w.nav.random, next);
}

TEST(Apply, OrbitFromTheOriginOrFromAnUnknownShip) {
    // Two fresh worlds start with the same random state and therefore draw the same orbit.
    // Subtracting the positions cancels it and leaves the difference of the centres.
    Applied origin;
    Applied unknown;
    origin.run({Action::Orbit{.id = 16 + 3, .source = 0, .orbit = 0x00315000}});
    unknown.run({Action::Orbit{.id = 16 + 3, .source = 16 + 99, .orbit = 0x00315000}});
    const Position o = origin.ship(3)->position;
    const Position u = unknown.ship(3)->position;
    // Source 0 means the system's origin, and a ship id that is not found falls back to the
    // reference position. The difference is then (5,000, -7,000, 11,000).
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(u[i] - o[i], kReference[i]) << i;
}

TEST(Apply, TradersAtAPortAndInSpace) {
    Applied a;
    // The clock counts seconds, and the large number is 1,187,063 days of 86,400 seconds, the base
    // from which a trader's time is counted. Now is 5,000 on that scale: a stay until 1,000 is
    // over and gives 0 rather than -4,000, and one until 9,000 has 4,000 seconds left.
    a.w.nav.clock = 102'562'243'200.0 + 5'000;
    a.run({Action::Trader{.serial = 30, .model = 30, .seed = 4, .target = 4096 + 2, .time = 1'000},
           Action::Trader{.serial = 31, .model = 30, .seed = 4, .target = 4096 + 2, .time = 9'000},
           Action::Trader{.serial = 32, .model = 31, .seed = 8, .target = 4096 + 1, .time = 0}});
    const NpcShip& past = *a.ship(30);
    EXPECT_EQ(past.state, State::Docked);
    EXPECT_EQ(past.dock_timer, 0.0) << "a stay that ended already";
    EXPECT_EQ(a.ship(31)->dock_timer, 4'000.0);
    EXPECT_EQ(past.station, std::optional<std::uint64_t>(2));
    EXPECT_EQ(past.seed, 4);
    // The raw script id 4096 + 2 is kept beside the resolved station number 2.
    EXPECT_EQ(past.script_target, 4098);
    EXPECT_TRUE(past.bay.has_value());
    EXPECT_NE(past.name, orv_test::npc::ship_spec().name);
    const NpcShip& away = *a.ship(32);
    EXPECT_EQ(away.state, State::Transit);
    // Body 1 is no port, so this trader is in flight 1e9 from the reference. The tolerance of 2
    // leaves room for rounding the position to whole numbers.
    EXPECT_NEAR(orv_core::npc::distance_between(away.position, kReference), 1e9, 2.0);
}

TEST(Apply, TraderAtAFullStationTakesTheHighestBayOnlyWithTheFixes) {
    for (const std::uint8_t fixes : {1, 0}) {
        Applied a;
        a.w.nav.mission_fixes = fixes;
        auto& port = a.w.nav.starport(2);
        // Ships from 40 up take every bay and sit docked; the holder of the highest bay
        // is the one to give way.
        std::uint32_t holder = 0;
        std::uint16_t highest = 0;
        // Has no upper limit of its own: it ends when the port answers that no bay is free, and
        // the assertion stops the test on any other refusal. The ids start at 40 to stay clear of
        // the trader's 30 and of the ships the world begins with.
        for (std::uint32_t id = 40;; ++id) {
            const auto answer = port.request_docking(nav::bay_key(id), false, 0);
            if (answer.code == orv_core::traffic::kNoFreeBay) break;
            ASSERT_EQ(answer.code, orv_core::traffic::kGiven);
            port.mode = 0;  // parked: the clearance is free for the next
            port.current = 0;
            port.timeout = 0;
            NpcShip s = orv_test::npc::ship_in(State::Docked);
            s.id = id;
            s.station = 2;
            s.bay = answer.bay;
            a.w.nav.ships.push_back(s);
            // The test for zero takes the first ship whatever its bay number, so a station with a
            // single bay numbered 0 would still get a holder.
            if (holder == 0 || answer.bay > highest) {
                holder = id;
                highest = answer.bay;
            }
        }
        ASSERT_NE(holder, 0u);
        a.run({Action::Trader{.serial = 30, .model = 30, .seed = 4, .target = 4096 + 2, .time = 0}});
        // With the fixes on, the port's record and both ships must change together: the trader
        // gets the bay and the old holder leaves without one. With them off, the trader gets no
        // bay and the holder stays docked.
        if (fixes) {
            EXPECT_EQ(a.w.nav.starport(2).bay_of(nav::bay_key(30)), std::optional<std::uint16_t>(highest));
            EXPECT_EQ(a.ship(30)->bay, std::optional<std::uint16_t>(highest));
            EXPECT_EQ(a.ship(holder)->state, State::Transit);
            EXPECT_EQ(a.ship(holder)->bay, std::nullopt);
        } else {
            EXPECT_EQ(a.w.nav.starport(2).bay_of(nav::bay_key(30)), std::nullopt);
            EXPECT_EQ(a.ship(30)->bay, std::nullopt);
            EXPECT_EQ(a.ship(holder)->state, State::Docked);
        }
    }
}

TEST(Apply, StopEscortAndTargets) {
    Applied a;
    // Ship 3 is the first in the list. It and the canister are set moving beforehand, because a
    // stop could not be told from the starting state otherwise.
    a.w.nav.ships[0].velocity = {10, 20, 30};
    a.w.nav.ships[0].speed = 37;
    auto moving = canister_tagged(8200);
    moving.velocity = {5, 5, 5};
    a.w.nav.effects.push(moving);
    // One list covers three kinds of id: ships at 16 + n, the player at 1 and a canister by its
    // tag 8200. Stop has to search the effects as well as the ships.
    a.run({Action::Stop{.id = 16 + 3}, Action::Stop{.id = 8200},
           Action::Escort{.ship = 16 + 7, .leader = 16 + 3, .slot = 26},
           Action::SetTarget{.ship = 16 + 3, .target = 1}, Action::SetSeed{.id = 16 + 3, .seed = -6},
           Action::SetSeed{.id = 1, .seed = 91}, Action::SetModel{.id = 16 + 3, .model = 44}});
    const NpcShip& stopped = *a.ship(3);
    EXPECT_EQ(stopped.velocity, (orv_core::npc::Vector{0, 0, 0}));
    EXPECT_EQ(stopped.speed, 0);
    EXPECT_EQ(find_tag(a.w.nav, 8200)->velocity, (orv_core::npc::Vector{0, 0, 0}));
    const NpcShip& escort = *a.ship(7);
    // Escort place 26 stands for 800,000 units along negative z.
    EXPECT_EQ(escort.formation, (Position{0, 0, -800'000}));
    EXPECT_EQ(escort.leader, std::optional<std::uint32_t>(3));
    EXPECT_EQ(escort.ai_code, std::optional<std::uint8_t>(11));
    EXPECT_EQ(escort.state, State::Escort);
    EXPECT_EQ(stopped.script_target, 1);
    EXPECT_EQ(stopped.seed, -6);
    EXPECT_EQ(stopped.model, 44u);
    // The player has no ship record to hold a seed, so it goes into the flight state.
    EXPECT_EQ(a.w.player.script_seed, 91);
}

TEST(Apply, SetModelForThePlayerNeedsAShipDescription) {
    Applied a;
    a.run({Action::SetModel{.id = 1, .model = kNoStats}});
    // The world starts the player in ship 20, and a model without a description leaves that
    // unchanged.
    EXPECT_EQ(a.w.player.ship, 20u);
    a.run({Action::SetModel{.id = 1, .model = 33}});
    EXPECT_EQ(a.w.player.ship, 33u);
}

TEST(Apply, DamageRemoveAndTheCanisterMark) {
    Applied a;
    // The canister carries the same id as ship 3, so a single Remove has to deal with both.
    a.w.nav.effects.push(canister_tagged(16 + 3));
    a.run({Action::Damage{.id = 1, .amount = 321}, Action::Remove{.id = 16 + 3}});
    ASSERT_EQ(a.w.nav.pending_events.size(), 1u);
    // Damage to the player is not taken at once but queued as an event for the flight code. The
    // ship, for its part, is marked dead and stays in the list, where find_ship still finds it.
    EXPECT_EQ(a.w.nav.pending_events[0], (nav::ShipEvent{nav::ShipEvent::PlayerDamage{.amount = 321}}));
    EXPECT_EQ(a.w.nav.find_ship(3)->state, State::Dead);
    EXPECT_EQ(find_tag(a.w.nav, 16 + 3), nullptr) << "the canister stays but loses its mark";
}

TEST(Apply, RenameThroughTheWorldAccess) {
    Applied a;
    a.run({Action::Rename{.id = 1, .message = kRenameMessage, .argument = 47},
           Action::Rename{.id = 16 + 7, .message = kRenameMessage, .argument = 48}});
    // The control bytes at the end of the message are replaced by the action's argument, 47 here.
    // The player's name goes into an optional of its own, while a ship's name is overwritten.
    EXPECT_EQ(a.w.player.script_name, std::optional<std::string>("Tamsel 47"));
    EXPECT_EQ(a.ship(7)->name, "Tamsel 48");

    Applied without;
    // Without the message table there is no text to expand, and the old name must survive rather
    // than become empty.
    without.w.cache.remove("base:text/messages");
    const std::string before = without.ship(7)->name;
    without.run({Action::Rename{.id = 16 + 7, .message = kRenameMessage, .argument = 48}});
    EXPECT_EQ(without.ship(7)->name, before);
}

TEST(Apply, JettisonCodes) {
    // Slots 2, 3, 6 and 13 share cargo 30, slot 11 gives 4 and slot 12 gives 9. The other slots
    // listed pass through as their own number, including 0 and those above 32.
    const std::vector<std::pair<std::uint64_t, std::uint16_t>> cases = {
        {2, 30}, {3, 30}, {6, 30}, {13, 30}, {11, 4}, {12, 9}, {0, 0}, {14, 14}, {32, 32}, {33, 33}, {37, 37}};
    for (const auto& [slot, code] : cases) EXPECT_EQ(jettison_cargo(slot), code) << slot;
}

TEST(Apply, CanistersFromThePlayerAndFromAShip) {
    Applied a;
    a.w.player.axes.reset();
    a.w.player.yaw = 0;
    a.w.player.pitch = 0;  // forward +z
    a.w.player.velocity = {0, 0, 2};
    a.w.nav.ships[0].velocity = {0, 7, 0};
    // Jettison names an equipment slot, which is translated (12 becomes cargo 9), while Canister
    // names the cargo itself and 17 stays 17.
    a.run({Action::Jettison{.tag = 8300, .source = 1, .slot = 12},
           Action::Canister{.cargo = 17, .tag = 8301, .source = 16 + 3},
           Action::Jettison{.tag = 8302, .source = 16 + 44, .slot = 2}});
    const auto* thrown = find_tag(a.w.nav, 8300);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->cargo, std::optional<std::uint16_t>(9));
    // The player faces +z, so a canister 20,000 behind lies at negative z. The margins are wide
    // because the exact place and push are not fixed: 2 x 9,700 = 19,400 along z, less at most
    // 5,000.
    EXPECT_NEAR(static_cast<double>(thrown->position[2] - kReference[2]), -20'000, 3'000);
    EXPECT_GT(thrown->velocity[2], 19'400 - 5'000) << "the player's velocity x 9,700 and a push";
    const auto* placed = find_tag(a.w.nav, 8301);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->cargo, std::optional<std::uint16_t>(17));
    EXPECT_EQ(find_tag(a.w.nav, 8302), nullptr) << "no such ship to jettison from";
}

TEST(Apply, SetStockNeedsAPortAndASlotBelow33) {
    Applied a;
    // Just the first action is valid. The second has the first slot number out of range, and the
    // third names body 1, which is no port.
    a.run({Action::SetStock{.place = 4096 + 2, .value = 4'321, .slot = 5},
           Action::SetStock{.place = 4096 + 2, .value = 999, .slot = 33},
           Action::SetStock{.place = 4096 + 1, .value = 999, .slot = 6}});
    const nav::StationKey key{.code = orv_test::scripts::kSystemCode, .station = 2};
    ASSERT_TRUE(a.w.nav.markets.contains(key));
    const auto& market = a.w.nav.markets.at(key).market;
    EXPECT_EQ(market.goods[5].price, 4'321);
    for (const auto& good : market.goods) EXPECT_NE(good.price, 999);
    // The refused action must not leave an empty market behind for a place that cannot have one.
    EXPECT_FALSE(a.w.nav.markets.contains({.code = orv_test::scripts::kSystemCode, .station = 1}));
}

// A delivery named by its destination, its days on the missions' count (game days from
// the calendar's day 0, the day of a new game's clock, 1,187,063 of the statement's count):
// the day tick finds it late the day after its deadline, not before.
TEST(Apply, DeliveryNamesItsDestination) {
    Applied a;
    // The action carries a system code alone; the destination's name is looked up in the
    // navigator's entries, so the entry has to be there before the run.
    a.w.nav.entries.push_back({.name = "Harrowmere", .code = 0x0400A002});
    const std::size_t before = a.w.player.missions.missions.size();
    a.run({Action::Delivery{.first = 2, .second = 7'000, .system = 0x0400A002, .deadline = 1'187'100, .fifth = 3}});
    ASSERT_EQ(a.w.player.missions.missions.size(), before + 1);
    const auto& m = a.w.player.missions.missions.back();
    EXPECT_EQ(m.destination_name, "Harrowmere");
    EXPECT_EQ(m.origin_name, "Quenby");
    EXPECT_EQ(m.origin, orv_test::scripts::kSystemCode);
    EXPECT_EQ(m.accepted_day, 0u);
    // 1,187,100 - 1,187,063 = 37.
    EXPECT_EQ(m.deadline_day, 37u);
    // The reference m points into the mission list, so the id is copied out before the ticks and
    // the later check does not depend on the entry staying there.
    const std::uint32_t id = m.id;
    auto& book = a.w.player.missions;
    EXPECT_TRUE(book.tick(37, orv_test::scripts::kSystemCode).empty());
    const auto late = book.tick(38, orv_test::scripts::kSystemCode);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late.front().id, id);
    EXPECT_NE(late.front().status, orv_core::missions::Status::Active);
}

TEST(Apply, AnUnplaceableSurfaceObjectIsReported) {
    Applied a;
    a.w.cache.remove("base:terrain/maps");
    // Capturing starts just before the run, and the text is compared whole, so any other output on
    // the error stream would fail the test as well.
    testing::internal::CaptureStderr();
    a.run({Action::Object{.serial = 50, .model = 120, .place = 4096 + 1, .seed = 3, .orbit = false, .spin = 0,
                          .phase = 0, .tilt = 0, .radius = 0, .longitude = 0, .rate = 0, .site = {100, 200}}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "mission scripts: F879 cannot place model 120\n");
    EXPECT_EQ(a.ship(50), nullptr);
    EXPECT_TRUE(a.w.nav.script_sites.empty());
}

TEST(Apply, OrbitSitesKeepTheirShipOnTheOrbit) {
    Applied a;
    // Beyond the range of a signed 32-bit number, so adding the orbit to the body's position has
    // to be done in wider arithmetic.
    a.w.nav.bodies[1].position = {4'000'000'000, 0, 0};
    const Action object = Action::Object{.serial = 50, .model = 120, .place = 4096 + 1, .seed = 3, .orbit = true,
                                         .spin = 0, .phase = 0x4000, .tilt = 0, .radius = 0x00205000,
                                         .longitude = 0, .rate = 1'000, .site = {}};
    a.run({object});
    ASSERT_EQ(a.w.nav.script_sites.size(), 1u);
    // A copy, because the second run below updates the stored site in place and the old orbit is
    // needed for comparison.
    const nav::ScriptSite site = a.w.nav.script_sites[0];
    EXPECT_EQ(site.ship, 50u);
    EXPECT_EQ(site.system, orv_test::scripts::kSystemCode);
    EXPECT_EQ(site.body, 1u);
    EXPECT_FALSE(site.surface);
    ASSERT_TRUE(site.orbit.has_value());
    const NpcShip& s = *a.ship(50);
    EXPECT_EQ(s.seed, 3);
    EXPECT_EQ(s.position, nav::plus(a.w.nav.bodies[1].position, site.orbit->position));
    EXPECT_EQ(s.anchor, s.position);

    // Half a day later the ship has moved with its orbit and still stands on it.
    a.w.nav.clock += 43'200;
    // The object was added last. Its position is spoiled on purpose, so the final check passes
    // only if the frame end writes it again.
    a.w.nav.ships.back().position = {0, 0, 0};
    a.run({});
    const nav::ScriptSite& moved = a.w.nav.script_sites.at(0);
    EXPECT_NE(moved.orbit->position, site.orbit->position);
    EXPECT_EQ(a.ship(50)->position, nav::plus(a.w.nav.bodies[1].position, moved.orbit->position));
}

TEST(Apply, SurfaceAndPlainSitesTurnWithTheirBody) {
    Applied a;
    nav::Body& planet = a.w.nav.bodies[1];
    planet.position = {1'000'000, 0, 0};
    // The rows are the body's axes in world space: local x becomes world +y and local y becomes
    // world -x.
    planet.axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};  // a quarter turn about z
    NpcShip s = orv_test::npc::ship_in(State::Hold);
    s.id = 60;
    a.w.nav.ships.push_back(s);
    s.id = 61;
    a.w.nav.ships.push_back(s);
    orv_core::objects::Standing standing{.position = {1'000, 0, 0}, .rows = {}};
    // Nine numbers in three rows, with 0x40000000 standing for 1.0. The second row is up and the
    // third forward; the first stays zero, as the checks do not read it.
    standing.rows = {0, 0, 0, 0, 0x40000000, 0, 0x40000000, 0, 0};  // up +y, forward +x
    a.w.nav.script_sites = {
        {.ship = 60, .system = orv_test::scripts::kSystemCode, .body = 1, .offset = {}, .surface = true,
         .local = standing, .orbit = std::nullopt},
        {.ship = 61, .system = orv_test::scripts::kSystemCode, .body = 1, .offset = {0, 300, 0}, .surface = false,
         .local = std::nullopt, .orbit = std::nullopt}};
    a.run({});
    const NpcShip& on_surface = *a.ship(60);
    // Local (1,000, 0, 0) turns to (0, 1,000, 0) and is added to the body's position. Forward +x
    // likewise becomes +y, and up +y becomes -x.
    EXPECT_EQ(on_surface.position, (Position{1'000'000, 1'000, 0}));
    EXPECT_NEAR(on_surface.forward[1], 1.0, 1e-12);
    EXPECT_NEAR(on_surface.up[0], -1.0, 1e-12);
    // A plain site has just its offset: (0, 300, 0) turns to (-300, 0, 0).
    EXPECT_EQ(a.ship(61)->position, (Position{1'000'000 - 300, 0, 0}));
}

TEST(Apply, SitesOfAnotherSystemOrAMissingBodyAreDropped) {
    Applied a;
    const nav::ScriptSite here{.ship = 3, .system = orv_test::scripts::kSystemCode, .body = 1, .offset = {},
                               .surface = false, .local = std::nullopt, .orbit = std::nullopt};
    nav::ScriptSite elsewhere = here;
    elsewhere.system = 0x0400A002;
    nav::ScriptSite gone = here;
    gone.ship = 77;  // its ship has gone too
    gone.system = 0x0400A002;
    nav::ScriptSite no_body = here;
    no_body.body = 4;
    // The valid site stands between dropped ones, with two in a row at the end, so removing
    // entries while walking the list must not skip a neighbour or lose the one to keep.
    a.w.nav.script_sites = {elsewhere, here, gone, no_body};
    a.run({});
    EXPECT_EQ(a.w.nav.script_sites, (std::vector<nav::ScriptSite>{here}));
}

}  // namespace
}  // namespace orvane::scripts
