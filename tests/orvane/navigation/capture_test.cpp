// The navigator's capture into a save record and its restore, over the hand-made system of
// the world cache (body 0 the star, 1 the planet, 2 the station): a busy navigator comes
// back equal and stays equal past a midnight; every reference check of the restore fails
// with its text on a record mutated from a real capture; the silent repairs of both ways
// (the list position among them);
// the saved object slots; the bays taken again; the calendar day of a record without its
// continuation; an older record's canisters.
#include "orvane/navigation/navigator_save.hpp"

#include "support/navigation/capture_world.hpp"
#include "support/navigation/save_records.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace orvane::navigation;
using namespace orv_test::navigation;
using orv_core::npc::NpcShip;
using orv_core::npc::Role;
using orv_core::npc::State;

// A trader in the given state. Bay, pad, station and slot are set by the test that needs them, and
// the id matters because a station's bays are looked up by a key made from it.
NpcShip ship(std::uint32_t id, State state) {
    auto s = orv_test::npc::ship_in(state, Role::Trader);
    s.id = id;
    return s;
}

// Follows both optionals without a check, so it is only for records that have their runtime and
// continuation, as the ones from quiet() and busy() do before a test resets them.
NavigatorContinuationSave& continuation(NavigatorSave& r) { return *r.runtime->continuation; }

// Gives each test the same cache and a choice of two records: a quiet one to add single things to,
// and a busy one whose many references can be broken one at a time. Both are real captures, so a
// mutated record differs from a valid one only where the test changed it.
class Capture : public ::testing::Test {
protected:
    Navigator fresh() const {
        auto n = Navigator::create(cache);
        EXPECT_TRUE(n.ok());
        return std::move(*n);
    }
    // The developer start's record: docked at the station, nothing else going on.
    NavigatorSave quiet() const { return fresh().save_state(); }
    NavigatorSave busy() const { return busy_navigator(cache).save_state(); }
    // For records that are expected to load. A refusal is reported with its text, and a fresh
    // navigator stands in so that the rest of the test can still run. Tests that expect a refusal
    // call from_save themselves.
    Navigator restored(const NavigatorSave& record) const {
        auto n = Navigator::from_save(cache, record);
        EXPECT_TRUE(n.ok()) << n.error().text;
        return n.ok() ? std::move(*n) : fresh();
    }

    // A navigator and the record made from it are restored against this same cache, so a
    // difference between them cannot come from the data.
    const Payloads cache = capture_cache();
};

TEST_F(Capture, BusyNavigatorComesBackEqualAndStaysEqualPastMidnight) {
    Navigator first = busy_navigator(cache);
    const NavigatorSave record = first.save_state();
    // The record carries something of every kind.
    ASSERT_TRUE(record.validate().ok()) << record.validate().error().text;
    ASSERT_EQ(record.ships.size(), 3u);
    ASSERT_TRUE(record.ships[0].bay.has_value());
    ASSERT_EQ(record.traffic.size(), 1u);
    ASSERT_EQ(record.markets.size(), 2u);
    // Records are compared whole, so the order of a list is part of its value, and the markets
    // need a fixed one.
    EXPECT_LT(record.markets[0].code, record.markets[1].code) << "sorted by system";
    ASSERT_EQ(record.script_canisters.size(), 1u);
    ASSERT_EQ(record.script_sites.size(), 1u);
    ASSERT_TRUE(record.runtime && record.runtime->continuation);
    const NavigatorContinuationSave& c = *record.runtime->continuation;
    ASSERT_EQ(c.offers.size(), 2u);
    ASSERT_EQ(c.boards.size(), 1u) << "the station's board went into its offers";
    ASSERT_EQ(c.pair_boards.size(), 1u);
    // The live navigator holds a position in the galaxy list here, while the record holds the
    // system's code, which the restore looks up again.
    EXPECT_EQ(c.boards_entered, kCaptureSystem);
    EXPECT_EQ(c.deadlines.size(), 2u);
    EXPECT_EQ(c.memory.angle, 0.5);
    EXPECT_EQ(c.clearance_at, 120.0);
    EXPECT_EQ(c.frame, kCapturePlanet);
    EXPECT_EQ(record.runtime->ship_target, kCruisingShip);
    EXPECT_EQ(record.runtime->warned_at, kCaptureStation);
    EXPECT_EQ(record.runtime->second_units, 30'000u) << "the part of a second the ship tick has counted";
    EXPECT_EQ(record.spawned, std::optional<std::size_t>(0));

    Navigator second = restored(record);
    // Capture, restore and capture again must give the same record. The bodies, effects and slots
    // are compared separately below, on the navigators themselves.
    EXPECT_EQ(second.save_state(), record);
    EXPECT_EQ(second.bodies, first.bodies);
    EXPECT_EQ(second.effects.to_vec(), first.effects.to_vec());
    // Brings the slot table up to date with the restored ships and effects before it is compared
    // with the first navigator's.
    second.sync_object_slots();
    EXPECT_EQ(second.slots, first.slots) << "ships, missile and decoy in the same slots";

    // Both past a midnight. A restored market waits in the saved map until asked for,
    // where it catches up the days the live one ticked.
    for (Navigator* n : {&first, &second}) {
        // 87,000 s in one step, a day and ten minutes, which must leave both navigators on
        // calendar day 1.
        n->advance(cache, 86'400.0 + 600.0);
        // Both are asked, so that both have had the same calls when their records are compared.
        ASSERT_TRUE(n->market(cache, kCaptureStation).ok());
    }
    ASSERT_EQ(first.calendar_day, 1u);
    ASSERT_EQ(first.expired.size(), 1u) << "the deadline of day 1 expired";
    EXPECT_EQ(second.save_state(), first.save_state());
}

TEST_F(Capture, RestoreChecksEveryReference) {
    // Busy has the traffic, markets, offers, boards and ship target that most cases damage. Quiet
    // is docked with nothing else going on, which suits the cases about docking, landing and the
    // new-game start.
    enum class Base { Quiet, Busy };
    struct Case {
        const char* label;
        Base base;
        std::function<void(NavigatorSave&)> mutate;
        const char* want;  // empty: restores
    };
    const orv_core::traffic::Starport port(3);
    const Case cases[] = {
        {"a record check comes first", Base::Busy,
         [&](NavigatorSave& r) {
             // Two things are wrong at once, the clock and the traffic record at the planet. The
             // expected text names the clock, which fixes the order: the record's own checks run
             // before its references are looked at.
             r.clock = -1;
             r.traffic.push_back({kCapturePlanet, port});
         },
         "Save has an out-of-range navigation clock: `clock` is -1.0, outside 0.0 to 1000000000000.0."},
        {"the new-game start fails as it does alone", Base::Quiet,
         [](NavigatorSave& r) { r.new_game = new_game_record(); }, "Gateway has no starport in slot 0x6a"},
        {"deep space keeps no station to dock at", Base::Quiet,
         [](NavigatorSave& r) {
             // Without bodies even index 0 is past the end, so the text is the one for a missing
             // index and not the one for a body that is no station.
             r.deep_space = true;
             r.docked = 0;
         },
         "Save's station index 0 is not in the system."},
        {"32 goods fail before a traffic record is looked at", Base::Busy,
         [&](NavigatorSave& r) {
             // Another double error. One good is taken from the stock, leaving 32 against 33
             // prices, and the market must be reported before the traffic record at the planet.
             r.markets[0].stock.pop_back();
             r.traffic.push_back({kCapturePlanet, port});
         },
         "Save's market has the wrong number of goods: system 73733 station 1 has 32 stock and 33 prices."},
        {"34 prices", Base::Busy, [](NavigatorSave& r) { r.markets[1].prices.push_back(5); },
         "Save's market has the wrong number of goods: system 44291861 station 2 has 33 stock and 34 prices."},
        {"traffic at the planet", Base::Busy, [&](NavigatorSave& r) { r.traffic.push_back({kCapturePlanet, port}); },
         "Save's traffic record 1 is not a station."},
        {"traffic past the bodies", Base::Busy, [&](NavigatorSave& r) { r.traffic.push_back({3, port}); },
         "Save's traffic record 3 is not a station."},
        {"docked at the planet", Base::Quiet, [](NavigatorSave& r) { r.docked = kCapturePlanet; },
         "Save's docking body 1 is not a station."},
        {"docked past the bodies", Base::Quiet, [](NavigatorSave& r) { r.docked = 3; },
         "Save's station index 3 is not in the system."},
        {"a sequence at the planet", Base::Quiet,
         [](NavigatorSave& r) {
             // The sequence takes the place of the docking, and its station must pass the same
             // check with the same text.
             r.docked.reset();
             r.sequence = SequenceSave{
                 .station = kCapturePlanet, .state = 10, .timeout = 458'752, .drawn = std::nullopt, .launching = false};
         },
         "Save's docking body 1 is not a station."},
        {"a board system the galaxy does not hold", Base::Busy,
         [](NavigatorSave& r) { continuation(r).boards_entered = 0x0ABCDEF; },
         "Save's bulletin-board system is not in the galaxy: `boards_entered` is system 11259375."},
        {"offers here at the planet", Base::Busy,
         [](NavigatorSave& r) {
             // The offers get the continuation's own day, so the station index is the only thing
             // wrong with them.
             auto offered = offers_record(kCaptureSystem);
             offered.day = continuation(r).calendar_day;
             continuation(r).offers.push_back({.code = kCaptureSystem, .station = kCapturePlanet, .offers = std::move(offered)});
         },
         "Save's station offers refer to a missing station: station 1 of 3 bodies."},
        {"a board here at the planet", Base::Busy,
         [](NavigatorSave& r) {
             continuation(r).boards.push_back({.system = kCaptureSystem, .station = kCapturePlanet, .board = {}});
         },
         "Save's bulletin board refers to a missing station: station 1 of 3 bodies."},
        {"offers and boards of another system at any index", Base::Busy,
         [](NavigatorSave& r) {
             // The body count is known only for the system the record stands in, so station 0 or
             // 40 of another system is accepted.
             auto offered = offers_record(kCaptureElsewhere);
             offered.day = continuation(r).calendar_day;
             continuation(r).offers.push_back({.code = kCaptureElsewhere, .station = 0, .offers = std::move(offered)});
             continuation(r).boards.push_back({.system = kCaptureElsewhere, .station = 40, .board = {}});
             // The pair boards are not held to the body count even in the current system: station
             // 40 of 3 bodies loads here, while a shown board at the planet is refused above.
             continuation(r).pair_boards.push_back({.system = kCaptureSystem, .station = 40, .board = {}});
         },
         ""},
        {"a frame at the body count", Base::Busy, [](NavigatorSave& r) { continuation(r).frame = 3; },
         "Save's navigation frame is not in its system: `frame` is 3 of 3 bodies."},
        {"a target at the body count", Base::Busy, [](NavigatorSave& r) { r.target = 3; },
         "Save refers to a body that is not in its system: `target` is 3 of 3 bodies."},
        {"a lock past the bodies", Base::Busy, [](NavigatorSave& r) { r.locked = 9; },
         "Save refers to a body that is not in its system: `locked` is 9 of 3 bodies."},
        {"a landing past the bodies", Base::Quiet,
         [](NavigatorSave& r) {
             // The docking is cleared so that the landing is the only place the record names.
             // Index 3 is the first one past the three bodies.
             r.docked.reset();
             r.landed = LandedSave{.state = 46, .index = 3};
         },
         "Save refers to a body that is not in its system: `landed.index` is 3 of 3 bodies."},
        {"warned at the planet", Base::Busy, [](NavigatorSave& r) { r.runtime->warned_at = kCapturePlanet; },
         "Save's landing-warning body is not a station: `warned_at` is 1."},
        {"the ship target is dead", Base::Busy, [](NavigatorSave& r) { r.runtime->ship_target = kDeadShip; },
         "Save's ship autopilot target is not alive in its system: `ship_target` is 9."},
        {"the ship target is gone", Base::Busy, [](NavigatorSave& r) { r.runtime->ship_target = 55; },
         "Save's ship autopilot target is not alive in its system: `ship_target` is 55."},
    };
    // Runs alongside the table without being touched, so that its record can be compared once all
    // the failures are over.
    Navigator running = busy_navigator(cache);
    const NavigatorSave running_before = running.save_state();
    for (const Case& c : cases) {
        NavigatorSave record = c.base == Base::Busy ? busy() : quiet();
        c.mutate(record);
        // from_save must not alter the record it is given, whether it succeeds or fails, so a copy
        // is kept for the comparison at the end of the pass.
        const NavigatorSave before = record;
        const auto made = Navigator::from_save(cache, record);
        if (std::string(c.want).empty()) {
            EXPECT_TRUE(made.ok()) << c.label << ": " << made.error().text;
        } else {
            ASSERT_FALSE(made.ok()) << c.label;
            EXPECT_EQ(made.error().text, c.want) << c.label;
        }
        EXPECT_EQ(record, before) << c.label << ": the record is read only";
    }
    EXPECT_EQ(running.save_state(), running_before) << "a failed restore leaves the running navigator alone";
}

// The list's page and selection are only clamped when the list is read, so a save may hold
// them past the rebuilt list; the restore sets them back as opening the view does (the
// Galaxy view's rows are the star-map entries, the others' the page shown), and the capture
// writes them as read, so the restored navigator's record is the one restored.
TEST_F(Capture, RestoreRepairsTheListPosition) {
    // The expected row may be -1 because the current system's entry is known only from the
    // restored navigator's system_index.
    struct Case {
        const char* label;
        bool deep_space;
        View view;
        std::size_t page, selected;
        std::uint32_t want_page;
        std::int32_t want_selected;  // -1: the current system's entry
    };
    // A row past the end goes to row 0, not to the last row. The system list has three rows, so
    // row 2 stays and row 3 becomes 0. In the Galaxy view the limit is the number of entries, so
    // row 4 stays, and a row past them becomes the current system.
    const Case cases[] = {
        {"the page at the page count", false, View::Closed, 1, 0, 0, 0},
        {"a page far past the last", false, View::System, 1'000'000, 0, 0, 0},
        {"the row past the list", false, View::System, 0, 3, 0, 0},
        {"the last row of the list", false, View::System, 0, 2, 0, 2},
        {"past the one place", false, View::Places, 0, 1, 0, 0},
        {"an empty list takes row 0", true, View::Closed, 0, 0, 0, 0},
        {"an empty list has no row 1", true, View::Closed, 0, 1, 0, 0},
        {"a galaxy row past the bodies", false, View::Galaxy, 0, 4, 0, 4},
        {"a galaxy row past the entries", false, View::Galaxy, 0, 1'000'000, 0, -1},
    };
    for (const Case& c : cases) {
        NavigatorSave record = quiet();
        record.deep_space = c.deep_space;
        // A docked record is refused in deep space, as the table of references shows, so the
        // docking has to go first.
        if (c.deep_space) record.docked.reset();
        record.view = c.view;
        record.page = c.page;
        record.selected = c.selected;
        // The record alone is valid even with page 1,000,000, because the length of the list is
        // known only once the navigator is rebuilt. That is why the restore has to repair the
        // position.
        ASSERT_TRUE(record.validate().ok()) << c.label;
        const auto made = Navigator::from_save(cache, record);
        ASSERT_TRUE(made.ok()) << c.label << ": " << made.error().text;
        // Row 4 has to exist in the galaxy list, or the case that keeps it would be repaired like
        // the others.
        ASSERT_GT(made->entries.size(), 4u);
        EXPECT_EQ(made->page, c.want_page) << c.label;
        EXPECT_EQ(made->selected, c.want_selected < 0 ? static_cast<std::int32_t>(made->system_index) : c.want_selected)
            << c.label;
        const NavigatorSave again = made->save_state();
        EXPECT_EQ(again.page, c.want_page) << c.label;
        const auto back = Navigator::from_save(cache, again);
        ASSERT_TRUE(back.ok()) << c.label;
        // A repaired position needs no second repair: restoring the new record and capturing it
        // again changes nothing.
        EXPECT_EQ(back->save_state(), again) << c.label;
    }
    // A live navigator whose list position ran past a shorter list saves it as read.
    Navigator live = fresh();
    live.view = View::Places;
    live.page = 7;
    live.selected = 12;
    const NavigatorSave saved = live.save_state();
    EXPECT_EQ(saved.page, 0u);
    EXPECT_EQ(saved.selected, 0u);
    // Reading the list from page 7 and row 12 gives the same rows as reading it from the repaired
    // position, so the save changes nothing that the view shows.
    EXPECT_EQ(live.listed(), restored(saved).listed());
}

TEST_F(Capture, RestoreRepairsStaleReferencesSilently) {
    // Offended past the bodies; a site on a missing body.
    NavigatorSave record = busy();
    // 3 is the body count. The same index in target or frame makes the restore fail, but here it
    // is only dropped.
    record.offended = 3;
    // A copy of a valid site with only its body changed, so the original next to it must survive
    // and the copy must go.
    auto lost = record.script_sites[0];
    lost.body = 3;
    record.script_sites.push_back(lost);
    Navigator n = restored(record);
    EXPECT_EQ(n.offended, std::nullopt);
    ASSERT_EQ(n.script_sites.size(), 1u);
    EXPECT_EQ(n.script_sites[0].body, kCapturePlanet);
    record.offended = kCaptureStation;
    EXPECT_EQ(restored(record).offended, std::optional<std::size_t>(kCaptureStation)) << "a body's index stays";

    // No traffic: bays are given up and the approach becomes transit; with traffic the
    // bays stay.
    NavigatorSave empty = quiet();
    // A docked navigator gets a traffic record for its station on restore, which would let the
    // ships keep their bays. This part needs a station without one.
    empty.docked.reset();
    NpcShip approaching = ship(3, State::Approach);
    approaching.bay = 1;
    approaching.pad = Triple64{1, 2, 3};
    approaching.station = kCaptureStation;
    NpcShip leaving = ship(5, State::Launch);
    leaving.bay = 2;
    leaving.station = kCaptureStation;
    empty.ships = {approaching, leaving};
    Navigator bare = restored(empty);
    ASSERT_EQ(bare.ships.size(), 2u);
    EXPECT_EQ(bare.ships[0].state, State::Transit);
    EXPECT_EQ(bare.ships[0].bay, std::nullopt);
    EXPECT_EQ(bare.ships[0].pad, std::nullopt);
    // A launching ship loses its bay too, but keeps its state; only the approach is turned into
    // transit.
    EXPECT_EQ(bare.ships[1].state, State::Launch);
    EXPECT_EQ(bare.ships[1].bay, std::nullopt);
    EXPECT_TRUE(bare.traffic.empty());
    // The same two ships again, now with a record for their station, so bay 1 and the approach
    // come back as saved.
    empty.traffic = {{kCaptureStation, orv_core::traffic::Starport(3)}};
    const Navigator kept = restored(empty);
    EXPECT_EQ(kept.ships[0].bay, std::optional<std::uint16_t>(1));
    EXPECT_EQ(kept.ships[0].state, State::Approach);

    // A new game's start port record belongs to the start system: only the record's
    // traffic comes back.
    auto started = Navigator::for_new_game(cache, 3);
    ASSERT_TRUE(started.ok()) << started.error().text;
    ASSERT_FALSE(started->traffic.empty());
    NavigatorSave left = started->save_state();
    left.traffic.clear();
    // Cleared for the same reason as above: a docked restore would make a traffic record of its
    // own and hide whether the start port's had come back.
    left.docked.reset();
    EXPECT_TRUE(restored(left).traffic.empty());
}

TEST_F(Capture, SpawnMarkerHoldsTheCurrentEntry) {
    // The saved number counts only as present or absent: 4 is stored, and the current entry, 2,
    // comes back. When it is absent, a record with its runtime means what it says, even with ships
    // in it. An older record without one is judged by its ships, and having some means they were
    // spawned for the current entry.
    struct Case {
        const char* label;
        std::optional<std::size_t> spawned;
        bool runtime;
        bool ships;
        std::optional<std::size_t> want;
    };
    // The record stands in entry 2 of the galaxy list, so its index shows.
    const Case cases[] = {
        {"any number gives the current entry", 4, true, false, 2},
        {"absent with runtime", std::nullopt, true, true, std::nullopt},
        {"older record with ships", std::nullopt, false, true, 2},
        {"older record without ships", std::nullopt, false, false, std::nullopt},
    };
    const Navigator home = fresh();
    ASSERT_GE(home.entries.size(), 3u);
    for (const Case& c : cases) {
        NavigatorSave record = quiet();
        // Entry 2 differs both from the stored 4 and from a default of 0, so neither can pass for
        // the right answer.
        record.system_code = home.entries[2].code;
        // The docked index belongs to the system the record was captured in and would be checked
        // against the bodies of the new one.
        record.docked.reset();
        record.spawned = c.spawned;
        if (!c.runtime) record.runtime.reset();
        if (c.ships) record.ships = {ship(3, State::Transit)};
        const Navigator n = restored(record);
        EXPECT_EQ(n.system_index, 2u) << c.label;
        EXPECT_EQ(n.spawned, c.want) << c.label;
    }
}

TEST_F(Capture, CaptureLeavesOutWhatNamesNothing) {
    // Each case gives a live navigator a reference that leads nowhere, and absent tells whether
    // the capture left it out. The dead ship, the planet as warned_at and the frame at 3 are the
    // same values the restore refuses, so writing them would make a save that cannot be loaded.
    struct Case {
        const char* label;
        std::function<void(Navigator&)> mutate;
        std::function<bool(const NavigatorSave&)> absent;
    };
    const Case cases[] = {
        {"a dead ship target", [](Navigator& n) { n.ship_target = kDeadShip; },
         [](const NavigatorSave& r) { return !r.runtime->ship_target; }},
        {"an escaped ship target",
         [](Navigator& n) {
             // The ship is still in the list, but an escaped ship counts as gone just as a dead
             // one does.
             n.ships[1].state = State::Escaped;
             n.ship_target = kCruisingShip;
         },
         [](const NavigatorSave& r) { return !r.runtime->ship_target; }},
        {"a warning at the planet", [](Navigator& n) { n.warned_at = kCapturePlanet; },
         [](const NavigatorSave& r) { return !r.runtime->warned_at; }},
        {"a warning past the bodies", [](Navigator& n) { n.warned_at = 3; },
         [](const NavigatorSave& r) { return !r.runtime->warned_at; }},
        {"a frame past the bodies", [](Navigator& n) { n.frame = 3; },
         [](const NavigatorSave& r) { return !r.runtime->continuation->frame; }},
        {"boards of an entry past the list", [](Navigator& n) { n.boards_entered = 99; },
         [](const NavigatorSave& r) { return !r.runtime->continuation->boards_entered; }},
    };
    for (const Case& c : cases) {
        Navigator n = busy_navigator(cache);
        c.mutate(n);
        const NavigatorSave record = n.save_state();
        EXPECT_TRUE(c.absent(record)) << c.label;
        // The two rule sets have to agree: whatever the capture writes, the restore must accept.
        EXPECT_TRUE(Navigator::from_save(cache, record).ok()) << c.label << ": such a save still loads";
    }
}

TEST_F(Capture, ShipsTakeTheirSavedSlotsWhileFree) {
    NavigatorSave record = quiet();
    // Order matters, because the first ship to ask for a slot gets it. The first 30 is kept; the
    // second finds it taken and gets 113, the highest below the player's 114. The ships saved with
    // 5, 114 and 0 then follow with 112, 111 and 110.
    const std::uint8_t saved[] = {30, 30, 5, 114, 0};
    for (std::uint32_t i = 0; i < std::size(saved); ++i) {
        NpcShip s = ship(10 + i, State::Transit);
        s.slot = saved[i];
        record.ships.push_back(s);
    }
    // The player holds 114; the second 30, the 5 and the 114 take the highest free slots.
    const std::uint8_t want[] = {30, 113, 112, 111, 110};
    const Navigator n = restored(record);
    ASSERT_EQ(n.ships.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(n.ships[i].slot, want[i]) << "ship " << i;
    // The player keeps 114 even though a saved ship asks for it.
    EXPECT_EQ(n.slots.player_slot(), std::optional<std::uint8_t>(114));
}

TEST_F(Capture, ParkedShipsTakeTheirBaysAgain) {
    NavigatorSave record = quiet();
    NpcShip parked = ship(3, State::Docked);
    parked.station = kCaptureStation;
    NpcShip stranded = ship(5, State::Docked);
    // The planet has no bays, so this ship has nowhere to be parked and must not come back. The
    // one at the station shows that parked ships as such are kept.
    stranded.station = kCapturePlanet;
    record.ships = {parked, stranded};
    const Navigator n = restored(record);
    ASSERT_EQ(n.ships.size(), 1u) << "a ship parked at no station is removed";
    EXPECT_EQ(n.ships[0].id, 3u);
    ASSERT_TRUE(n.ships[0].bay.has_value());
    // The record brings no traffic of its own for this station; it exists because the navigator is
    // docked there, and the parked ship needs it to be given a bay.
    ASSERT_EQ(n.traffic.count(kCaptureStation), 1u) << "the docked station's record is made";
    // The bay is recorded twice, in the ship and in the station under the key made from the ship's
    // id, and the two must agree or the station could hand out the same bay again.
    EXPECT_EQ(n.traffic.at(kCaptureStation).bay_of(bay_key(3)), n.ships[0].bay) << "the station holds the bay";
}

TEST_F(Capture, CalendarDayFromTheClocksWithoutContinuation) {
    struct Case {
        double offset;
        std::uint32_t want;
    };
    // The first midnight comes half a day after the noon start and the others a day apart, so
    // 43,200 s plus three days is day 4.
    constexpr Case cases[] = {{43'199, 0}, {43'200, 1}, {0, 0}, {43'200 + 86'400 * 3, 4}};
    for (const Case& c : cases) {
        NavigatorSave record = quiet();
        record.start_clock = kStartClock;
        record.clock = kStartClock + c.offset;
        // The day must come from the two clocks when only the continuation is missing, and again
        // below when the whole runtime is.
        record.runtime->continuation.reset();
        EXPECT_EQ(restored(record).calendar_day, c.want) << c.offset;
        record.runtime.reset();
        EXPECT_EQ(restored(record).calendar_day, c.want) << c.offset << " without runtime";
    }
    // A clock before the start clock, which the calendar would count as day 0, is refused.
    NavigatorSave early = quiet();
    early.start_clock = kStartClock;
    // The start clock itself is a valid value, so only its order relative to the clock is wrong
    // here.
    early.clock = kStartClock - 5'000;
    early.runtime.reset();
    const auto refused = Navigator::from_save(cache, early);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().text.starts_with("Save has a navigation clock before its start clock: "))
        << refused.error().text;
    NavigatorSave carried = quiet();
    carried.clock = kStartClock + 43'200;
    carried.start_clock = kStartClock;
    // The clocks alone would give day 1 at this midnight. The saved 0 must win, or a day whose
    // tick was still to come would be skipped.
    continuation(carried).calendar_day = 0;
    EXPECT_EQ(restored(carried).calendar_day, 0u) << "a continuation brings its own day";
}

TEST_F(Capture, OlderRecordsCanistersComeBackAsCargo) {
    NavigatorSave record = quiet();
    // Without its runtime the record has no saved effects, so the canister list is the only source
    // for them.
    record.runtime.reset();
    record.script_canisters = {
        // An up axis the canister maker would not give: it squares the world's up to the
        // forward axis.
        {.tag = 5, .position = {1, 2, 3}, .velocity = {97.0703125, 0, 0}, .forward = {0, 0, 1}, .up = {0.6, 0.8, 0},
         .cargo = 3},
        {.tag = -1, .position = {-4, 5, 6}, .velocity = {}, .forward = {0.6, 0, 0.8}, .up = {0, 1, 0}, .cargo = 12},
    };
    const Navigator n = restored(record);
    const auto effects = n.effects.to_vec();
    ASSERT_EQ(effects.size(), 2u);
    for (const ScriptCanister& c : record.script_canisters) {
        // Looked up by tag, because the effects need not come back in the order of the record; the
        // tags 5 and -1 are distinct.
        const auto e = std::find_if(effects.begin(), effects.end(), [&](const auto& x) { return x.tag == c.tag; });
        ASSERT_NE(e, effects.end()) << c.tag;
        EXPECT_EQ(e->kind, orv_core::effects::Kind::Debris) << c.tag;
        EXPECT_EQ(e->cargo, std::optional<std::uint16_t>(c.cargo)) << c.tag;
        EXPECT_EQ(e->position, c.position) << c.tag;
        EXPECT_EQ(e->velocity, c.velocity) << c.tag;
        EXPECT_EQ(e->forward, c.forward) << c.tag;
        // The saved up axis must come back exactly as (0.6, 0.8, 0); building the canister anew
        // from its forward axis would turn it.
        EXPECT_EQ(e->up, c.up) << c.tag;
    }
    // Captured again they are the same canisters, in slot order.
    const auto again = n.save_state().script_canisters;
    ASSERT_EQ(again.size(), 2u);
    // The second canister of the record is listed first, because the capture goes by slot and not
    // by the order in which the canisters were read.
    EXPECT_EQ(again[0], record.script_canisters[1]);
    EXPECT_EQ(again[1], record.script_canisters[0]);

    // A record with its runtime takes its effects from there alone.
    NavigatorSave current = quiet();
    // The quiet record's runtime has no effects. If the canister list were read as well, a current
    // save would bring each canister back twice.
    current.script_canisters = record.script_canisters;
    EXPECT_TRUE(restored(current).effects.to_vec().empty());
}

}  // namespace
