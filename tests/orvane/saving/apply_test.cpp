/*
 * Checks the two directions between a running game and a save: build_save packs commander, flight,
 * navigator record and step into a SaveGame, and apply_save puts one back over the running state
 * it is handed. Running bundles that state and passes it on through load(); Snapshot copies it
 * beforehand, so a refused load can be compared with what was there. Running starts with another
 * commander and step than docked_save and with the market screen open, so leftovers show up. The
 * refused loads begin from the same good docked save and edit a few fields.
 */
#include "orvane/saving/apply.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/boot/resume.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "support/navigation/verified_world.hpp"
#include "support/saves/resumable_world.hpp"
#include "support/world/sysgen_tables.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane {
namespace {

namespace rw = orv_test::saves;
using navigation::Navigator;

saves::Commander commander_named(std::string name) {
    saves::Commander c;
    c.name = std::move(name);
    c.ranks = {3, 9};
    c.missions = {{.id = 12, .system = rw::kResumeSystem, .completed = false}, {.id = 40, .system = {}, .completed = true}};
    return c;
}

// The running game that a load replaces: a flight elsewhere, a navigator of its own (moved
// on a day), its flight state, the docked menu on another screen, step 1 and another
// commander.
struct Running {
    flight::Flight player = flight::Flight::free_flight();
    std::optional<Navigator> navigator;
    std::optional<original_flight::OriginalFlight> original;
    station::DockState dock;
    std::uint64_t acceleration = 1;
    saves::Commander commander = commander_named("Orla Venn");
    std::string status = "Running on.";

    Running() {
        player.ship = rw::kResumeShip;
        player.system_flight = true;
        navigator = rw::resumable_navigator();
        // docked_save takes its record from an unmoved resumable_navigator, so without this extra
        // day and target the two save_state() records could match and a load that kept the old
        // navigator would go unnoticed.
        navigator->clock += 86'400;
        navigator->target = rw::kResumePlanet;
        // from_flight reads the player, so ship and system_flight have to be set before this line.
        // The rate is put at step 1 to agree with the acceleration field.
        original = original_flight::OriginalFlight::from_flight(player, std::nullopt).with_time_acceleration(1);
        dock.open(station::Screen::Market);
        dock.selected = 4;
        dock.scroll = 2;
    }

    // Takes the save by value and moves it in, so the caller's copy stays intact for comparing
    // with the fields afterwards.
    orv_core::Result<void> load(const orv_content::VerifiedCache& cache, saves::SaveGame save) {
        return apply_save(cache, std::move(save), player, navigator, original, dock, acceleration, commander, status);
    }
};

// What of the running game a failed load must leave as it was.
struct Snapshot {
    flight::Flight player;
    navigation::NavigatorSave navigator;
    original_flight::OriginalFlight original;
    station::DockState dock;
    std::uint64_t acceleration;
    saves::Commander commander;
    std::string status;

    // Dereferences both optionals, so the Running must already have a navigator and a flight
    // state; its constructor sets both.
    explicit Snapshot(const Running& r)
        : player(r.player), navigator(r.navigator->save_state()), original(*r.original), dock(r.dock),
          acceleration(r.acceleration), commander(r.commander), status(r.status) {}

    // The ASSERT lines guard the dereferences that follow them. In a helper like this a failed
    // ASSERT returns from the helper alone, so the caller carries on with its next case. Of the
    // flight state only the time rate and the player's motion are compared.
    void expect_unchanged(const Running& r, const std::string& label) const {
        EXPECT_EQ(r.player, player) << label;
        ASSERT_TRUE(r.navigator.has_value()) << label;
        EXPECT_EQ(r.navigator->save_state(), navigator) << label;
        ASSERT_TRUE(r.original.has_value()) << label;
        EXPECT_EQ(r.original->time_rate, original.time_rate) << label;
        EXPECT_EQ(r.original->player.motion, original.player.motion) << label;
        EXPECT_EQ(r.dock, dock) << label;
        EXPECT_EQ(r.acceleration, acceleration) << label;
        EXPECT_EQ(r.commander, commander) << label;
        EXPECT_EQ(r.status, status) << label;
    }
};

// The navigator is a local whose address goes to build_save; that works because the save holds the
// navigator's record and not the pointer.
saves::SaveGame docked_save(std::uint64_t acceleration = 3) {
    const Navigator n = rw::resumable_navigator();
    return build_save(commander_named("Brisk Amarel"), rw::docked_player(), &n, true, acceleration);
}

TEST(BuildSave, CopiesTheRunningGame) {
    const Navigator n = rw::resumable_navigator();
    const saves::Commander c = commander_named("Brisk Amarel");
    flight::Flight p = rw::docked_player();
    p.credits = 12'345;
    // The navigator pointer and the original_flight flag change together: with a navigator the
    // save carries its record, with a null pointer the record stays empty.
    for (const bool with_navigator : {true, false}) {
        const saves::SaveGame save = build_save(c, p, with_navigator ? &n : nullptr, with_navigator, 4);
        EXPECT_EQ(save.format, saves::kFormat);
        EXPECT_EQ(save.version, saves::kVersion);
        EXPECT_EQ(save.commander, c);
        EXPECT_EQ(save.state, p);
        EXPECT_EQ(save.original_flight, with_navigator);
        EXPECT_EQ(save.acceleration, 4u);
        if (with_navigator) {
            EXPECT_EQ(save.navigation, n.save_state());
        } else {
            EXPECT_FALSE(save.navigation.has_value());
            const auto text = saves::encode_game(save);
            ASSERT_TRUE(text.ok()) << text.error().text;
            EXPECT_EQ(text->find("\"navigation\""), std::string::npos) << "no navigation key at all";
        }
    }
}

// A start-up that loads a save makes no flight state of the default record (ship 20) before
// the save applies its own: a cache without ship 20's statistics loads a valid save of
// another ship into a running game that is still the defaults.
TEST(ApplySave, NeedsNoStatisticsOfTheDefaultShip) {
    constexpr std::uint32_t kOtherShip = 38;
    orv_test::navigation::WorldCache w = rw::resumable_world();
    w.models.model(kOtherShip, {.scale_a = 3, .radius_a = 90, .radius_b = 70, .has_stats = 1})
        .stats(kOtherShip, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .s6 = 60, .capacity = 30});
    w.models.model(rw::kResumeShip, {.scale_a = 3, .radius_a = 100, .radius_b = 80, .has_stats = 0});
    // Offsets 0, 4 and so on up to 44 make twelve steps of four, 48 in all. The refusal asserted
    // below confirms that ship 20 has no usable statistics after them.
    for (std::size_t at = 0; at < 48; at += 4) w.models.stat(rw::kResumeShip, at, 0, 4);
    const orv_content::VerifiedCache cache = orv_test::navigation::verified_world(w);
    const auto missing = boot::ship_stats(cache, rw::kResumeShip);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "No source flight statistics for ship 20.");

    auto navigator = Navigator::create(orv_content::CacheLookup(cache));
    ASSERT_TRUE(navigator.ok()) << navigator.error().text;
    (void)navigator->starport(rw::kResumeStation);
    flight::Flight saved = rw::docked_player();
    saved.ship = kOtherShip;
    const saves::SaveGame save = build_save(commander_named("Brisk Amarel"), saved, &*navigator, true, 1);

    // The start-up's state before the load: the default record, no navigator, no flight state.
    flight::Flight player;
    // If the default record were of some other ship, the load could pass without touching the ship
    // that lacks statistics, and the test would show nothing.
    ASSERT_EQ(player.ship, rw::kResumeShip);
    std::optional<Navigator> running;
    std::optional<original_flight::OriginalFlight> original;
    station::DockState dock;
    std::uint64_t acceleration = 1;
    saves::Commander commander;
    std::string status;
    // Shows first that the save itself is accepted, so a failure of apply_save below would come
    // from the applying.
    ASSERT_TRUE(boot::validate_save(cache, save).ok());
    const auto applied = apply_save(cache, save, player, running, original, dock, acceleration, commander, status);
    ASSERT_TRUE(applied.ok()) << applied.error().text;
    EXPECT_EQ(player.ship, kOtherShip);
    EXPECT_TRUE(running.has_value());
    EXPECT_TRUE(original.has_value());
    EXPECT_EQ(commander.name, "Brisk Amarel");
}

TEST(ApplySave, TheSaveBecomesTheRunningGame) {
    const saves::SaveGame save = docked_save(3);
    Running r;
    ASSERT_TRUE(r.load(rw::resumable_cache(), save).ok());
    EXPECT_EQ(r.player, save.state);
    ASSERT_TRUE(r.navigator.has_value());
    EXPECT_EQ(r.navigator->save_state(), *save.navigation);
    EXPECT_EQ(r.commander, save.commander);
    EXPECT_EQ(r.acceleration, 3u);
    ASSERT_TRUE(r.original.has_value());
    // The saved step doubles as the index into kTimeRates. Running started at step 1, so the
    // flight state must take up step 3 along with the acceleration field.
    EXPECT_EQ(r.original->time_rate, original_flight::kTimeRates[3]);
    // Docked at the station: the menu shows Services with its first row, whatever screen
    // the running game had open.
    EXPECT_EQ(r.dock, station::DockState{});
    EXPECT_EQ(r.status, "Loaded commander Brisk Amarel.");
}

TEST(ApplySave, TheDockedMenuStartsAfreshOnEveryScreen) {
    const saves::SaveGame save = docked_save();
    // The entries dirty different fields of the dock state. Where fields are assigned, that comes
    // after open(), so opening the screen cannot undo the values.
    const std::function<void(station::DockState&)> screens[] = {
        [](station::DockState& d) { d.open(station::Screen::Market), d.selected = 7, d.scroll = 3; },
        [](station::DockState& d) {
            d.open(station::Screen::Ships);
            d.viewed_ship = 2, d.saved_selected = 5, d.saved_scroll = 1;
        },
        [](station::DockState& d) { d.open_black_market(true, 77); },
        [](station::DockState& d) { d.open(station::Screen::Upgrades), d.upgrade_factor = 120; },
    };
    for (const auto& open : screens) {
        Running r;
        open(r.dock);
        ASSERT_TRUE(r.load(rw::resumable_cache(), save).ok());
        EXPECT_EQ(r.dock, station::DockState{});
    }
}

// A load that fails at any step replaces nothing: the running game goes on as it was, and
// the text says why.
TEST(ApplySave, AFailedLoadReplacesNothing) {
    // A generated system whose star (of mass class 8) has a model without a record: a save
    // landed on its first planet checks and rebuilds, but its flight state cannot be resumed.
    orv_test::navigation::WorldCache odd_star;
    odd_star.models = rw::resumable_world().models;
    orv_test::world::MassClassRow star_class = orv_test::world::kTypicalClasses[8];
    star_class.model = 900;
    odd_star.systems.mass_class(8, star_class);
    const orv_content::VerifiedCache odd_cache = orv_test::navigation::verified_world(odd_star);
    auto odd_navigator = Navigator::create(orv_content::CacheLookup(odd_cache));
    ASSERT_TRUE(odd_navigator.ok()) << odd_navigator.error().text;
    // These two checks secure the fourth case: the star really uses model 900 and the planet hangs
    // from that star, so landing there leads to the missing record.
    ASSERT_EQ(odd_navigator->bodies[rw::kResumeStar].model(), 900u);
    ASSERT_EQ(odd_navigator->bodies[rw::kResumePlanet].parent, std::optional<std::size_t>(rw::kResumeStar));

    struct Case {
        const char* label;
        std::function<void(saves::SaveGame&)> change;
        const orv_content::VerifiedCache* cache;
        std::string want;
    };
    const Case kCases[] = {
        {"no navigator record", [](saves::SaveGame& s) { s.navigation.reset(); }, &rw::resumable_cache(),
         std::string(boot::kNoNavigationState)},
        {"prototype flight",
         [](saves::SaveGame& s) { s.state.mode = flight::Mode::Flight, s.state.system_flight = false; },
         &rw::resumable_cache(), std::string(boot::kPrototypeFlight)},
        {"a navigator record that does not fit its system",
         [](saves::SaveGame& s) { s.navigation->deep_space = true, s.navigation->traffic.clear(); },
         &rw::resumable_cache(),
         "Save's station index 2 is not in the system."},
        {"landed on a world whose parent has no model record",
         [&](saves::SaveGame& s) {
             // Takes the whole record from the odd system, then turns docked into landed: docked
             // is cleared, landed is set to the planet and the mode becomes Flight. The planet's
             // parent is the star with model 900, which gives the refusal.
             s.navigation = odd_navigator->save_state();
             s.navigation->docked.reset();
             s.navigation->traffic.clear();
             s.navigation->landed = navigation::LandedSave{.state = 46, .index = rw::kResumePlanet};
             s.state.mode = flight::Mode::Flight;
         },
         &odd_cache, std::string(boot::kMissingFrameModel)},
    };
    for (const Case& c : kCases) {
        saves::SaveGame save = docked_save();
        c.change(save);
        Running r;
        // Must be taken between building the running game and loading into it. Save and Running
        // are made anew in each round, so one case's edits do not reach the next.
        const Snapshot before(r);
        const auto loaded = r.load(*c.cache, save);
        ASSERT_FALSE(loaded.ok()) << c.label;
        EXPECT_EQ(loaded.error().text, c.want) << c.label;
        before.expect_unchanged(r, c.label);
    }
}

}  // namespace
}  // namespace orvane
