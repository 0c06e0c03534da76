/*
 * Runs the actions that follow the loss of a ship, a manual escape, a mis-jump and a jettisoned
 * canister on small hand-built records, and compares the outcome with values worked out beside
 * them. ship(), world() and model_front() supply the inputs; the actions then change the flight
 * record, the optional original-flight state, the navigator and the view in place. Sounds and
 * messages are caught by a recording audio back end and a pending log. Where an action draws
 * random numbers, the test copies the navigator's random state before the call, makes the same
 * draws in the same order and requires both states to end equal.
 */
#include "orvane/actions/death_actions.hpp"

#include "orvane/camera/camera.hpp"
#include "orvane/death/escape.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/frame/pending_log.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/original_flight/original_flight.hpp"
#include "orvane/sound/game_audio.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/navigation/live_world.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using orv_core::effects::Effect;
using orv_core::effects::Kind;
using orv_core::ships::ShipStats;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kShip = 20;

// A model front that knows the player's hull (model 20: mass 300, five canisters'
// worth of cargo, radius 40 << 4), the capsule (14) and the fighter (16).
model_viewer::ModelViewer model_front() {
    std::vector<model_viewer::ViewerModel> models;
    for (std::uint32_t index : {14u, 16u, kShip}) models.push_back(model_viewer::ViewerModel::create(index, 2, 4, {}, {}, {}, 2));
    auto front = model_viewer::ModelViewer::from_models(std::move(models), {});
    EXPECT_TRUE(front.ok());
    model_viewer::ModelViewer v = std::move(*front);
    // Statistics and descriptors are looked up by model number, so both lists need kShip + 1 = 21
    // entries; the numbers not filled in below keep their default values.
    v.ship_stats.resize(kShip + 1);
    v.ship_stats[kShip] = ShipStats{.mass = 300, .capacity = 5};
    // The cast keeps the bit pattern 0x8001, which is negative as a 16-bit number. The capsule
    // test expects a fitted drive of 1 from it.
    v.ship_stats[14] = ShipStats{.mass = 3, .drive = static_cast<std::int16_t>(0x8001)};
    // The masses show up again as hull strength, four points per unit: 3 gives 12 for the capsule,
    // 20 gives 80 for the fighter.
    v.ship_stats[16] = ShipStats{.mass = 20};
    v.descriptors.resize(kShip + 1);
    v.descriptors[kShip].radius = 40;
    return v;
}

// In flight at (10, 20, 30) record units, moving along +x, its axes the identity.
flight::Flight ship(std::uint32_t general) {
    // One record unit is 9700 units of the effects table, so this ship is expected at (97000,
    // 194000, 291000) with a velocity of 0.5 * 9700 = 4850 along x.
    flight::Flight f = orv_test::player::system_record({10, 20, 30}, {0.5, 0, 0});
    f.axes = flight::Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    f.ship = kShip;
    f.loadout.general = general;
    f.hull = {0, 1200};
    return f;
}

// One distant body and a fixed random seed. The legal fields start out set, so that a test can
// tell an escape, which clears them, from a destruction, which leaves them alone.
navigation::Navigator world() {
    navigation::Navigator n = orv_test::navigation::navigator_of({orv_test::navigation::body({.position = {0, 0, 5'000'000'000}})});
    n.random = {0x600DF00D, 0x0BADCAFE};
    n.legal.chase = 3;
    n.legal.wanted = true;
    n.legal.alert = true;
    return n;
}

// The log is declared before the audio because members are initialised in that order and the
// recorder takes the log. Both share it, so a test reads the calls while GameAudio owns the
// recorder.
struct AudioRig {
    orv_test::audio::CallLog log = std::make_shared<Lines>();
    sound::GameAudio audio{std::make_unique<orv_test::audio::RecordingAudio>(log)};
};

// The slot of the table's flash (the burst's one Explosion effect).
std::optional<std::size_t> flash_slot(const navigation::Navigator& n) {
    // The search starts at slot 1, the same range that the full-table test fills.
    for (std::size_t i = 1; i < orv_core::effects::kSlots; ++i)
        if (n.effects.slot(i) && n.effects.slot(i)->kind == Kind::Explosion) return i;
    return std::nullopt;
}

// Besides collecting the texts in order, this fails the test for an event on a channel other than
// the given one.
Lines texts(const PendingLog& log, std::uint8_t kind) {
    Lines out;
    for (const messages::Event& e : log.events()) {
        EXPECT_EQ(e.kind, kind) << e.text;
        out.push_back(e.text);
    }
    return out;
}

TEST(ShipPose, FromTheFlightStateOrTheRecord) {
    flight::Flight f = ship(0);
    // Without stored axes the pose has to build them from yaw and pitch, which is why both are
    // given non-zero values here.
    f.axes.reset();
    f.yaw = 0.5;
    f.pitch = -0.25;
    const ShipPose pose = ship_pose(nullptr, f);
    EXPECT_EQ(pose.position, (orv_core::effects::Triple64{97000, 194000, 291000}));
    EXPECT_EQ(pose.velocity, (orv_core::effects::Vector{4850, 0, 0}));
    EXPECT_EQ(pose.axes, f.ship_axes());

    original_flight::OriginalFlight dos = original_flight::OriginalFlight::from_flight(f, std::nullopt);
    // Moves the original-flight state away from the record, so the next check shows that its
    // position wins whenever that state is passed.
    dos.player.motion.position = {-5, 6, 7};
    EXPECT_EQ(ship_pose(&dos, f).position, dos.absolute_position());
}

TEST(PlayershipDestroyed, WithoutEscapeTheExplosionIsWatched) {
    const model_viewer::ModelViewer front = model_front();
    navigation::Navigator n = world();
    flight::Flight f = ship(0);
    original_flight::OriginalFlight dos = original_flight::OriginalFlight::from_flight(f, front.ship_stats[kShip]);
    // Three different fractions, so that a lost or swapped component would show in the effects
    // checked below.
    dos.player.motion.fraction = {11, 22, 33};
    camera::ViewInputs view;

    // Must be copied before the action runs. explosion() advances this copy, and equality with
    // n.random afterwards proves that the action drew exactly as many numbers as the burst needs.
    orv_core::RandomState rng = n.random;
    const std::vector<Effect> burst =
        orv_core::effects::explosion(dos.absolute_position(), {4850, 0, 0}, 5, *f.axes, rng);

    // The result has three states: empty when there was no escape, false for the capsule and true
    // for the fighter.
    EXPECT_EQ(playership_destroyed(f, &dos, n, &front, view, 0), std::nullopt);
    EXPECT_EQ(n.random, rng);
    EXPECT_EQ(view.mode, camera::ViewMode::External);
    EXPECT_EQ(view.external.distance, -117440512);
    ASSERT_TRUE(f.death.has_value());
    EXPECT_EQ(f.death->phase, death::DeathPhase::Exploding);
    EXPECT_EQ(f.death->remaining, death::kExplosionSeconds);

    // The burst sits in the table, each effect with the flight state's fractions; the
    // flash is the camera's reference.
    std::vector<Effect> held = n.effects.to_vec();
    ASSERT_EQ(held.size(), burst.size());
    const std::optional<std::size_t> flash = flash_slot(n);
    ASSERT_TRUE(flash.has_value());
    // With the ship's statistics at hand the flash has shift 0; the next test gets -1 without
    // them.
    EXPECT_EQ(n.effects.slot(*flash)->shift, 0);
    for (const Effect& e : held) EXPECT_EQ(e.fraction, (std::array<std::uint16_t, 3>{11, 22, 33}));
    // Clears the reference and derives it again from the flash in the table. Equality then shows
    // that the stored reference is what track_explosion makes of that very effect.
    death::Death tracked = *f.death;
    tracked.reference.reset();
    tracked.track_explosion(*n.effects.slot(*flash));
    EXPECT_EQ(f.death, tracked);
    // Nothing else changes: no escape, the alert stands.
    EXPECT_EQ(f.ship, kShip);
    EXPECT_EQ(n.legal.chase, 3);
}

TEST(PlayershipDestroyed, AFullTableLeavesNoReference) {
    const model_viewer::ModelViewer front = model_front();
    navigation::Navigator n = world();
    // Fills the slots from 1 upwards with derelicts, so the burst finds no room and there is no
    // flash for the camera to follow. The ship must still enter its death.
    for (std::size_t i = 1; i < orv_core::effects::kSlots; ++i)
        ASSERT_TRUE(n.effects.push(orv_core::effects::derelict(30, {}, {}, *ship(0).axes)).has_value());
    flight::Flight f = ship(0);
    camera::ViewInputs view;
    EXPECT_EQ(playership_destroyed(f, nullptr, n, &front, view, 0), std::nullopt);
    ASSERT_TRUE(f.death.has_value());
    EXPECT_FALSE(f.death->reference.has_value());

    // Without a model front: no statistics, the smaller flash, no cargo.
    navigation::Navigator bare = world();
    flight::Flight g = ship(0);
    EXPECT_EQ(playership_destroyed(g, nullptr, bare, nullptr, view, 0), std::nullopt);
    ASSERT_TRUE(flash_slot(bare).has_value());
    EXPECT_EQ(bare.effects.slot(*flash_slot(bare))->shift, -1);
}

TEST(PlayershipDestroyed, TheCapsuleEscapes) {
    const model_viewer::ModelViewer front = model_front();
    navigation::Navigator n = world();
    flight::Flight f = ship(death::kCapsuleBit);
    original_flight::OriginalFlight dos = original_flight::OriginalFlight::from_flight(f, front.ship_stats[kShip]);
    // Taken before the call, which rebuilds the original-flight state for the capsule; the wreck
    // has to lie where the old ship was.
    const orv_core::effects::Triple64 at = dos.absolute_position();
    // Starts from the rear view so that the switch to the front view is visible.
    camera::ViewInputs view{.mode = camera::ViewMode::Rear};

    EXPECT_EQ(playership_destroyed(f, &dos, n, &front, view, 2), std::optional<bool>(false));
    EXPECT_EQ(f.ship, 14u);
    EXPECT_EQ(f.loadout.drive, 1);
    EXPECT_EQ(f.hull, (std::array<std::uint16_t, 2>{12, 12}));
    EXPECT_FALSE(f.death.has_value());
    EXPECT_EQ(view.mode, camera::ViewMode::Front);
    EXPECT_EQ(n.legal.chase, 0);
    EXPECT_FALSE(n.legal.wanted);
    EXPECT_FALSE(n.legal.alert);
    // Built from the record as the action left it, with the capsule's statistics and time
    // acceleration 2, the value passed in. The player's state must match this fresh conversion,
    // not the old ship's.
    const auto rebuilt = original_flight::OriginalFlight::from_flight(f, front.ship_stats[14]).with_time_acceleration(2);
    EXPECT_EQ(dos.player, rebuilt.player);
    EXPECT_EQ(dos.time_rate, original_flight::kTimeRates[2]);

    // The wreck of the old hull stays, after the burst.
    std::vector<Effect> held = n.effects.to_vec();
    ASSERT_FALSE(held.empty());
    const auto wreck = std::find_if(held.begin(), held.end(), [](const Effect& e) { return e.kind == Kind::Derelict; });
    ASSERT_NE(wreck, held.end());
    // The wreck keeps the old model 20, although the record already says 14, and drifts on with
    // the old velocity and axes.
    EXPECT_EQ(*wreck, orv_core::effects::derelict(kShip, at, {4850, 0, 0}, *ship(0).axes));
}

TEST(PlayershipDestroyed, DestructionIsAnnounced) {
    struct Case {
        std::optional<bool> escaped;
        Lines sounds;
        Lines messages;
    };
    // Without an escape the song stops and sample 31 plays three times. With the fighter the song
    // goes on, the last of the three gives way to sample 32, and a message names the attacker.
    const Case kCases[] = {
        {std::nullopt,
         {"stop_song", "play_sample 5 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1"},
         {}},
        {true,
         {"play_sample 5 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1", "play_sample 32 63 -1"},
         {"Corsair Vantre destroys your ship. \"Dezedirezo\" fighter launched."}},
    };
    for (const Case& c : kCases) {
        AudioRig rig;
        PendingLog log;
        announce_destruction(c.escaped, "Corsair Vantre", rig.audio, log);
        EXPECT_EQ(*rig.log, c.sounds);
        EXPECT_EQ(texts(log, kEscapeChannel), c.messages);
    }
}

TEST(ManualEscape, LeavesTheWreckAndLaunches) {
    const model_viewer::ModelViewer front = model_front();
    {
        navigation::Navigator n = world();
        flight::Flight f = ship(0);
        const flight::Flight before = f;
        camera::ViewInputs view;
        AudioRig rig;
        PendingLog log;
        // With no vehicle fitted the call returns false and touches nothing: the record, the
        // sounds and the effects table stay as they were, and one message gives the reason.
        EXPECT_FALSE(manual_escape(f, nullptr, n, &front, view, 0, rig.audio, log));
        EXPECT_EQ(f, before);
        EXPECT_EQ(texts(log, kEscapeChannel), Lines{"No escape capsule fitted."});
        EXPECT_TRUE(rig.log->empty());
        EXPECT_TRUE(n.effects.to_vec().empty());
    }
    navigation::Navigator n = world();
    flight::Flight f = ship(death::kFighterBit);
    f.mode = flight::Mode::Flight;
    original_flight::OriginalFlight dos = original_flight::OriginalFlight::from_flight(f, std::nullopt);
    camera::ViewInputs view{.mode = camera::ViewMode::External};
    AudioRig rig;
    PendingLog log;
    EXPECT_TRUE(manual_escape(f, &dos, n, &front, view, 1, rig.audio, log));
    EXPECT_EQ(f.ship, 16u);
    EXPECT_EQ(f.hull, (std::array<std::uint16_t, 2>{80, 80}));
    EXPECT_EQ(view.mode, camera::ViewMode::Front);
    EXPECT_EQ(dos.player, original_flight::OriginalFlight::from_flight(f, front.ship_stats[16]).player);
    EXPECT_EQ(dos.time_rate, original_flight::kTimeRates[1]);
    EXPECT_EQ(*rig.log, Lines{"play_sample 32 63 -1"});
    EXPECT_EQ(texts(log, kEscapeChannel), Lines{"\"Dezedirezo\" fighter launched."});
    // Leaving by choice puts a single derelict in the table, with no burst around it, since the
    // ship was abandoned and not blown up.
    EXPECT_EQ(n.effects.to_vec(),
              std::vector<Effect>{orv_core::effects::derelict(kShip, {97000, 194000, 291000}, {4850, 0, 0}, *ship(0).axes)});
    EXPECT_EQ(n.legal.chase, 0);
}

TEST(Misjump, Outcomes) {
    struct Case {
        std::uint8_t kind, outcome;
        bool destroyed;
        Lines messages;
        std::uint8_t want_drive;
        camera::ViewMode want_view;
    };
    // Kind 2 does nothing here, whatever the outcome. For kinds 0 and 1, outcome 0 just warns, 1
    // also reduces the drive from 7 to 1, and 2 or 3 destroy the ship without a message.
    const Case kCases[] = {
        {2, 0, false, {}, 7, camera::ViewMode::Rear},
        {2, 3, false, {}, 7, camera::ViewMode::Rear},
        {0, 0, false, {"ATTENTION: Mis-Jump"}, 7, camera::ViewMode::Rear},
        {1, 0, false, {"WARNING: Forced Mis-Jump"}, 7, camera::ViewMode::Rear},
        {0, 1, false, {"ATTENTION: Mis-Jump - Drive Destroyed"}, 1, camera::ViewMode::Rear},
        {1, 2, true, {}, 7, camera::ViewMode::External},
        {0, 3, true, {}, 7, camera::ViewMode::External},
    };
    for (const Case& c : kCases) {
        // A capsule is fitted on purpose: a destroying mis-jump must set the death and leave the
        // ship as it is, without using the capsule.
        flight::Flight f = orv_test::player::fitted({.general = death::kCapsuleBit, .drive = 7});
        flight::Flight want = f;
        if (c.outcome == 1 && c.kind < 2) want.misjump_drive();
        if (c.destroyed)
            want.death = death::Death{.phase = death::DeathPhase::Exploding, .remaining = 5.001006036217304, .reference = {}};
        PendingLog log;
        camera::ViewInputs view{.mode = camera::ViewMode::Rear};
        EXPECT_EQ(apply_misjump(c.kind, c.outcome, f, log, view), c.destroyed) << int(c.kind) << int(c.outcome);
        EXPECT_EQ(texts(log, kMisjumpChannel), c.messages);
        // Compares the whole record, so a change to a field that the case does not mention fails
        // too.
        EXPECT_EQ(f, want) << int(c.kind) << int(c.outcome);
        EXPECT_EQ(f.combat.drive, c.want_drive);
        EXPECT_EQ(view.mode, c.want_view);
    }
}

TEST(Jettison, CanisterBehindTheShip) {
    // Some commodities change their number when they go into a canister, 2 to 30 and 11 to 4,
    // while 32 and 40 keep theirs.
    EXPECT_EQ(canister_commodity(2), 30);
    EXPECT_EQ(canister_commodity(11), 4);
    EXPECT_EQ(canister_commodity(32), 32);
    EXPECT_EQ(canister_commodity(40), 40);

    const model_viewer::ModelViewer front = model_front();
    for (const bool with_front : {true, false}) {
        navigation::Navigator n = world();
        flight::Flight f = ship(0);
        f.axes = flight::Axes{{{0, 0, -1}, {0, 1, 0}, {0.6, 0, 0.8}}};
        // Without a model front the radius counts as 0 and the canister starts at the ship's own
        // position.
        const double radius = with_front ? 640 : 0;  // 40 << 4

        orv_core::RandomState rng = n.random;
        orv_core::effects::Vector kick{};
        // One random step per axis, in x, y, z order, centred on zero and added to the scaled
        // third axis. For x the fixed part is 0.6 * 1048575 / 4096 * 97.07, about 14910.
        for (std::size_t i = 0; i < 3; ++i)
            kick[i] = ((static_cast<double>(rng.pick_step()) - 32768.0) + (*f.axes)[2][i] * 1048575.0) / 4096.0 *
                      97.0703125;
        // One radius back along the third axis: x is 97000 - 384 = 96616 and z is 291000 - 512 =
        // 290488. The axis has no y part, so y stays.
        const orv_core::effects::Triple64 start{97000 - static_cast<std::int64_t>(std::round(0.6 * radius)), 194000,
                                                291000 - static_cast<std::int64_t>(std::round(0.8 * radius))};
        // Has to follow the three kick draws, because it takes the same random state; another
        // order would give other values.
        const Effect want = orv_core::effects::canister(start, {4850, 0, 0}, *f.axes, kick, 30, rng);

        jettison_canister(n, nullptr, f, with_front ? &front : nullptr, 2);
        EXPECT_EQ(n.effects.to_vec(), std::vector<Effect>{want}) << with_front;
        EXPECT_EQ(n.random, rng) << with_front;
    }
}

}  // namespace
}  // namespace orvane
