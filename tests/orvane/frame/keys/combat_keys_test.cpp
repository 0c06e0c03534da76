/*
 * Runs combat_keys for one frame at a time over a player in free flight, then compares the status
 * line, the queued messages, the sounds and the locks it leaves behind. The fixture builds a small
 * world of two bodies and one ship; a test bends that state first, then presses keys. State
 * carries over from one press to the next within a test, so a second press of the same key can
 * undo the first. Draining the message queue empties it, so a later check sees just what came
 * after.
 */
#include "orvane/frame/keys/combat_keys.hpp"

#include "keys_rig.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "support/navigation/live_world.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orv_test::keys::Rig;
using orvane::RunState;
using orvane::input::WindowKey;
using orvane::navigation::Kind;
namespace nav_test = orv_test::navigation;

// General equipment bits.
constexpr std::uint32_t kTargetters = 1u << 7;
constexpr std::uint32_t kChaff = 1u << 11;
constexpr std::uint32_t kEcm = 1u << 19;
constexpr std::uint32_t kAutopilot = 1u << 21;

constexpr std::uint32_t kGull = 7;  // the id of the ship "Harrow Gull"

// The parts of a queued message that the tests compare. The repeat flag is left out; the missile
// lock test checks it on its own.
struct Event {
    std::string text;
    bool replace = false;
    std::uint8_t kind = 0;
    bool operator==(const Event&) const = default;
};

// The player in free flight at the origin's side of a planet "Ebrel" (0) and a station
// "Tarn Hoop" (1), both ahead, with the ship "Harrow Gull" ahead of them.
struct Flying {
    Rig rig;

    // Leaves the state untouched when the rig could not be set up, so each test must assert
    // rig.ready() before it reaches for the navigator.
    Flying() {
        if (!rig.ready()) return;
        s().player = orvane::flight::Flight::free_flight();
        // The order of the bodies matters: tests name them by index, 0 for the planet and 1 for
        // the station, in locked, landed and target.
        auto& n = s().navigator.emplace(nav_test::navigator_of(
            {nav_test::body({.kind = Kind::Planet, .position = {0, 0, 90'000'000}, .name = "Ebrel"}),
             nav_test::body({.kind = Kind::Station, .position = {0, 0, 40'000'000}, .name = "Tarn Hoop"})}));
        orv_core::npc::NpcShip gull;
        gull.id = kGull;
        gull.name = "Harrow Gull";
        // On the same axis as both bodies but nearer than either, so the ship is the first thing
        // straight ahead.
        gull.position = {0, 0, 2'000'000};
        gull.radius = 4'000;
        n.ships.push_back(gull);
    }

    RunState& s() { return rig.state(); }

    // One frame of the combat keys with `pressed` going down and `held` down.
    void press(std::vector<WindowKey> pressed, std::vector<WindowKey> held = {}) {
        const orvane::session::Frame frame = orv_test::app::key_frame(std::move(pressed), std::move(held));
        // The facts are filled in by hand and not worked out from the frame: apart from focus they
        // keep their defaults, so combat_keys runs without the rest of the dispatch.
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        const auto done = orvane::keys::combat_keys(s(), rig.context(frame), facts);
        // A failed ASSERT here returns from press() alone; the calling test is marked as failed
        // but carries on with its next line.
        ASSERT_TRUE(done.ok()) << done.error().text;
    }

    std::vector<Event> events() {
        // Takes messages until the queue is empty, oldest first, so a second call returns just
        // those queued since.
        std::vector<Event> out;
        while (auto e = s().pending_log.take()) out.push_back({e->text, e->replace, e->kind});
        return out;
    }
    std::vector<int> sounds() { return rig.loop.take_sounds(); }
};

// A refusal shows up in one of two places: on the status line, or as a queued message of kind 5
// with the status line left empty. Each case gets a new fixture, so no equipment or lock leaks
// into the next one, and none of the refusals may play a sound.
TEST(CombatKeys, RefusalsNameWhatIsMissing) {
    struct Case {
        const char* what;
        std::function<void(RunState&)> setup;
        WindowKey key;
        std::string status;
        std::vector<Event> events;
    };
    const std::vector<Case> cases = {
        {"H with no system chosen", [](RunState&) {}, WindowKey::H,
         "No hyperspace destination: open the map (G) and choose a system.", {}},
        {"E without an ECM", [](RunState&) {}, WindowKey::E, "No E.C.M. system fitted.", {}},
        {"C without the dispenser", [](RunState&) {}, WindowKey::C, "No chaff dispenser fitted.", {}},
        {"C with the dispenser and an empty slot 32",
         [](RunState& s) {
             s.player.loadout.general = kChaff;
             // All 38 slots exist and hold zero, so slot 32 can be read and is empty. The case
             // after this one sets no hold, and the same answer must come when the slot may not be
             // there.
             s.player.hold.assign(38, 0);
         },
         WindowKey::C, "No chaff in the hold.", {}},
        {"C with the dispenser and a short hold", [](RunState& s) { s.player.loadout.general = kChaff; },
         WindowKey::C, "No chaff in the hold.", {}},
        {"M with no missile", [](RunState&) {}, WindowKey::M, "", {{"No missiles left.", false, 5}}},
        {"M with no lock", [](RunState& s) { s.player.combat.missiles[2] = 0x80; }, WindowKey::M,
         "No missile target: lock a ship and press Shift+T.", {}},
        {"M at a ship that has just died",
         [](RunState& s) {
             // A missile aboard and a lock set get past the two earlier refusals, which leaves the
             // state of the target as the reason.
             s.player.combat.missiles[0] = 0x80;
             s.navigator->missile_lock = kGull;
             s.navigator->ships[0].state = orv_core::npc::State::Dead;
         },
         WindowKey::M, "", {{"The missile target is gone.", false, 5}}},
        {"M at a ship no longer listed",
         [](RunState& s) {
             s.player.combat.missiles[0] = 0x80;
             // The ship list holds just id 7, so looking up 99 finds nothing; that must read the
             // same as a dead target.
             s.navigator->missile_lock = 99;
         },
         WindowKey::M, "", {{"The missile target is gone.", false, 5}}},
        {"K without the autopilot", [](RunState&) {}, WindowKey::K, "No autopilot fitted.", {}},
        {"K while landed",
         [](RunState& s) {
             s.player.loadout.general = kAutopilot;
             // A body is locked as well, so the answer has to come from the landing and not from a
             // missing lock.
             s.navigator->locked = 0;
             s.navigator->landed = orvane::navigation::Landed{.index = 0, .state = 52};
         },
         WindowKey::K, "Launch before engaging the autopilot.", {}},
        {"K with nothing locked", [](RunState& s) { s.player.loadout.general = kAutopilot; }, WindowKey::K,
         "Lock a target first: click it in the view, or press T.", {}},
    };
    for (const Case& c : cases) {
        Flying f;
        ASSERT_TRUE(f.rig.ready());
        c.setup(f.s());
        f.press({c.key});
        EXPECT_EQ(f.s().status_line, c.status) << c.what;
        EXPECT_EQ(f.events(), c.events) << c.what;
        EXPECT_EQ(f.sounds(), std::vector<int>{}) << c.what;
    }
}

// H works as a toggle here: the first press starts a charge and the second, while it runs, drops
// it. The charge lives in keys.jump_charge between the frames.
TEST(CombatKeys, HyperspaceTwiceWithTheClipsCancelsTheCharge) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    RunState& s = f.s();
    s.clips_enabled = true;
    s.navigator->destination = orvane::navigation::Destination{.code = 5, .position = {}};
    f.press({WindowKey::H});
    EXPECT_EQ(s.status_line, "Hyperdrive charging.");
    ASSERT_TRUE(s.keys.jump_charge.has_value());
    EXPECT_FALSE(s.keys.jump_charge->route.has_value());

    f.press({WindowKey::H}, {WindowKey::W});
    EXPECT_EQ(s.status_line, "Jump cancelled.");
    EXPECT_FALSE(s.keys.jump_charge.has_value());
    // Cancelling disarms what is down in that frame, the pressed H first and then the held W.
    EXPECT_EQ(s.held.disarmed(), (orvane::input::KeyList{WindowKey::H, WindowKey::W}));

    // Leaving flight drops a charge without a word.
    f.press({WindowKey::H});
    // The press above left its own text on the status line; without clearing it the last check
    // could not tell silence from an old message.
    s.status_line.clear();
    s.player.mode = orvane::flight::Mode::Docked;
    // A frame without keys is enough: the charge is dropped because of the mode, not because of a
    // key.
    f.press({});
    EXPECT_FALSE(s.keys.jump_charge.has_value());
    EXPECT_EQ(s.status_line, "");
}

// The count decides the wording: none, one in the singular, two in the plural. Sound 5 plays even
// when nothing was in range, and the destroyed missiles are gone from the list within the same
// frame.
TEST(CombatKeys, EcmCountsTheMissilesItDestroys) {
    struct Case {
        int missiles;
        std::string want;
    };
    for (const Case& c : {Case{0, "ECM: no missiles in range."}, Case{1, "ECM destroys 1 missile."},
                          Case{2, "ECM destroys 2 missiles."}}) {
        Flying f;
        ASSERT_TRUE(f.rig.ready());
        f.s().player.loadout.general = kEcm;
        for (int i = 0; i < c.missiles; ++i) {
            orvane::missile::Missile m;
            m.id = static_cast<std::uint32_t>(i);
            m.spec.model = 14;  // any ECM destroys it
            m.state = orv_core::missile::State::Flying;
            f.s().navigator->missiles.missiles.push_back(m);
        }
        f.press({WindowKey::E});
        EXPECT_EQ(f.s().status_line, c.want);
        EXPECT_TRUE(f.s().navigator->missiles.missiles.empty());
        EXPECT_EQ(f.sounds(), std::vector<int>{5});
    }
}

TEST(CombatKeys, ShiftTTwiceLocksThenUnlocksTheMissileTarget) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    RunState& s = f.s();
    // Shift+T takes the missile target from the ship lock, so that has to be set first. It stays
    // set, yet the second press unlocks: an existing missile lock decides which way the key goes.
    s.navigator->ship_lock = kGull;
    f.press({WindowKey::T}, {WindowKey::LeftShift});
    EXPECT_EQ(s.navigator->missile_lock, kGull);
    f.press({WindowKey::T}, {WindowKey::RightShift});
    EXPECT_FALSE(s.navigator->missile_lock.has_value());
    // Posted, the lock stands as a line of its own (shown even when it repeats the last
    // line), the unlock as the replaceable line after it.
    orvane::messages::MessageLog shown;
    std::vector<Event> taken;
    while (auto e = s.pending_log.take()) {
        taken.push_back({e->text, e->replace, e->kind});
        if (e->kind == 1 && !e->replace) {
            EXPECT_TRUE(e->repeat);
        }
        s.channel.post(shown, *e, "");
    }
    EXPECT_EQ(taken, (std::vector<Event>{{"Missile target locked: Harrow Gull. M launches.", false, 1},
                                         {"Missile target lock off.", true, 1}}));
    // Both lines remain because the first is not replaceable. Had it been, the unlock could have
    // taken its place and left one entry.
    ASSERT_EQ(shown.entries.size(), 2u);
    EXPECT_FALSE(shown.entries.front().replaceable);
    EXPECT_EQ(shown.entries.back().text, "Missile target lock off.");
    EXPECT_TRUE(shown.entries.back().replaceable);
}

TEST(CombatKeys, TargettersArmAndLockWhatComesUnderTheCrosshair) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    RunState& s = f.s();
    // Nothing ahead of the ship: the planet, the station and the ship off to the sides.
    auto& n = *s.navigator;
    // Each object lies at a right angle to the flight axis and on a side of its own, so arming
    // finds nothing to lock.
    n.bodies[0].position = {90'000'000, 0, 0};
    n.bodies[1].position = {0, 90'000'000, 0};
    n.ships[0].position = {-90'000'000, 0, 0};
    s.player.loadout.general = kTargetters;
    f.press({WindowKey::T});
    EXPECT_EQ(s.status_line, "Navigation targetter armed: put an object under the crosshair.");
    f.press({WindowKey::T}, {WindowKey::LeftShift});
    EXPECT_EQ(s.status_line, "Combat targetter armed: put a ship under the crosshair.");
    EXPECT_TRUE(s.keys.nav_targetter);
    EXPECT_TRUE(s.keys.combat_targetter);
    EXPECT_EQ(f.sounds(), std::vector<int>{});

    // The ship comes in ahead: the combat targetter locks it and disarms.
    n.ships[0].position = {0, 0, 2'000'000};
    // No key goes down: an armed targetter looks for a target in each later frame by itself. One
    // find sets both the ship lock and the missile lock, with a single sound. The navigation
    // targetter stays armed, as the bodies are still off to the sides.
    f.press({});
    EXPECT_EQ(n.ship_lock, kGull);
    EXPECT_EQ(n.missile_lock, kGull);
    EXPECT_FALSE(s.keys.combat_targetter);
    EXPECT_TRUE(s.keys.nav_targetter);
    EXPECT_EQ(f.sounds(), std::vector<int>{2});

    // Out of flight the other is disarmed too.
    s.player.mode = orvane::flight::Mode::Docked;
    f.press({});
    EXPECT_FALSE(s.keys.nav_targetter);
}

TEST(CombatKeys, BackspaceSwitchesAnEngagedAutopilotOff) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    RunState& s = f.s();
    // With no target set there is nothing to switch off, so the key does nothing and makes no
    // sound.
    f.press({WindowKey::Backspace});
    EXPECT_EQ(s.status_line, "");
    EXPECT_EQ(f.sounds(), std::vector<int>{});

    // Index 1 is the station. A set target is what counts as an engaged autopilot, and switching
    // off clears it.
    s.navigator->target = 1;
    f.press({WindowKey::Backspace});
    EXPECT_EQ(s.status_line, "Autopilot off.");
    EXPECT_FALSE(s.navigator->target.has_value());
    EXPECT_EQ(f.sounds(), std::vector<int>{1});
    EXPECT_EQ(f.events(), (std::vector<Event>{{"", false, 0}}));
}

TEST(CombatKeys, KEngagesTheLockedShipWithTheFlightModelMade) {
    Flying f;
    ASSERT_TRUE(f.rig.ready());
    RunState& s = f.s();
    // A hull the synthetic cache has statistics for: the DOS-rules flight is made from them.
    std::uint32_t hull = 14;
    while (hull < 72 && !orvane::boot::ship_stats(*s.cache, hull)) ++hull;
    // The search ends at 72 when no hull from 14 to 71 has statistics; stopping here keeps a bad
    // hull number out of the player record.
    ASSERT_LT(hull, 72u);
    s.player.ship = hull;
    s.player.loadout.general = kAutopilot;
    s.navigator->ship_lock = kGull;
    f.press({WindowKey::K});
    EXPECT_EQ(s.navigator->ship_target, kGull);
    // Nothing in the test makes this flight model beforehand, so the K press has to create it
    // along with the ship target.
    EXPECT_TRUE(s.original.has_value());
    EXPECT_EQ(f.events(), (std::vector<Event>{{"Autopilot to Harrow Gull.", false, 0}}));
}

}  // namespace
