/*
 * Pins what follows the destruction of the player's ship. begin looks at the equipment bits: with
 * a vehicle fitted the flight record is rewritten for it, otherwise a Death is started, which
 * count_down then runs frame by frame until GameOver. The flight tests copy the record, change the
 * fields they expect to change and compare the whole, so a stray write to another field fails as
 * well. The rest covers the explosion, messages and sounds that go with either outcome, and the
 * camera reference that the Death carries.
 */
#include "orvane/death/escape.hpp"

#include "orvane/flight/flight.hpp"
#include "orvane/sound/game_audio.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/player/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::death {
namespace {

using orv_core::ships::ShipStats;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kBoth = kFighterBit | kCapsuleBit;

// The default drive word has its top bit clear, which for a capsule means that the old drive is
// kept.
ShipStats vehicle(std::int16_t mass, std::int16_t drive = 0) {
    return ShipStats{.mass = mass, .drive = drive};
}

// A record in flight with everything that the escape replaces set to something else.
flight::Flight loaded_ship(std::uint32_t general, std::uint16_t cabins, std::uint16_t occupied) {
    // The extra bits in general are there to be lost: the escape sets the word outright instead of
    // adding to it. The cargo is not among the replaced fields and must come through unchanged.
    flight::Flight f = orv_test::player::fitted({.cargo = {{5, 12}},
                                                 .general = general | 0x00240020,
                                                 .shield_generators = 3,
                                                 .drive = 7,
                                                 .energy = 0x12345678,
                                                 .shields = {900, 1000},
                                                 .hull = {300, 4000}});
    f.ship = 40;
    // Missiles are stored here and again in combat below; the escape has to empty both lists.
    f.loadout.missiles = {130, 130, 131};
    f.loadout.mining = {200, 200};
    f.loadout.cabins = cabins;
    f.loadout.occupied_cabins = occupied;
    f.combat.lasers = {160, 136, 0, 169};
    f.combat.missiles = {130, 130, 131};
    f.combat.heat = 77;
    f.combat.refire = 12;
    f.combat.cooling_booster = true;
    f.docking_requested = true;
    return f;
}

TEST(Escape, TheVehicleRecord) {
    struct Case {
        const char* label;
        std::uint32_t general;
        std::uint16_t cabins, occupied;
        std::optional<ShipStats> stats;
        bool fighter;
        std::uint16_t want_cabins, want_occupied;
        std::uint8_t want_drive;
        std::uint16_t want_hull;
    };
    // The hull is four times the mass, read as unsigned and capped at 65535: 16383 gives 65532,
    // 16384 would give 65536 and is capped, and -1 reads as 65535 and is capped too. The fighter
    // has two cabins and drive 2 whatever the ship had. The capsule keeps the ship's cabins, and
    // its drive unless the drive word has the top bit set: 0x8005 gives drive 5. Occupied cabins
    // are cut to the cabins there are, so five aboard become two in the fighter.
    const Case kCases[] = {
        {"both bits: the fighter", kBoth, 4, 1, vehicle(4096), true, 2, 1, 2, 16384},
        {"fighter with five aboard", kFighterBit, 7, 5, vehicle(10), true, 2, 2, 2, 40},
        {"capsule keeps its cabins", kCapsuleBit, 3, 4, vehicle(10), false, 3, 3, 7, 40},
        {"capsule with a built-in drive", kCapsuleBit, 0, 0, vehicle(100, static_cast<std::int16_t>(0x8005)), false,
         0, 0, 5, 400},
        {"capsule, drive word without its top bit", kCapsuleBit, 0, 0, vehicle(100, 0x0005), false, 0, 0, 7, 400},
        {"mass 16,384 fills the hull word", kCapsuleBit, 0, 0, vehicle(16384), false, 0, 0, 7, 65535},
        {"mass 16,383", kCapsuleBit, 0, 0, vehicle(16383), false, 0, 0, 7, 65532},
        {"a mass word above 32,767", kCapsuleBit, 0, 0, vehicle(-1), false, 0, 0, 7, 65535},
        {"no statistics", kFighterBit, 0, 0, std::nullopt, true, 2, 0, 2, 0},
    };
    for (const Case& c : kCases) {
        flight::Flight f = loaded_ship(c.general, c.cabins, c.occupied);
        flight::Flight want = f;
        want.ship = c.fighter ? 16 : 14;
        want.loadout.general = 0x40200000;
        want.loadout.missiles = {};
        want.loadout.mining = {};
        want.loadout.shield_generators = 0;
        want.loadout.cabins = c.want_cabins;
        want.loadout.occupied_cabins = c.want_occupied;
        want.loadout.drive = c.want_drive;
        // Combat state is built anew, so heat, refire and the booster cannot leak in from the lost
        // ship. Only the pending events are carried over.
        want.combat = combat::Combat{.lasers = {std::uint8_t(c.fighter ? 0x88 : 0), 0, 0, 0},
                                     .missiles = {},
                                     .energy = 0x20000000,
                                     .heat = 0,
                                     .refire = 0,
                                     .drive = c.want_drive,
                                     .cooling_booster = false,
                                     .pending_events = f.combat.pending_events};
        want.shields = {0, 0};
        want.hull = {c.want_hull, c.want_hull};
        want.docking_requested = false;

        // The result has three states: true for the fighter, false for the capsule, empty for no
        // vehicle. Testing it as a plain condition would only tell whether there was a vehicle,
        // not which.
        EXPECT_EQ(begin(f, c.stats), std::optional<bool>(c.fighter)) << c.label;
        EXPECT_EQ(f, want) << c.label;
    }
}

TEST(Escape, BoardingFromADockedRecordEndsItsDeath) {
    flight::Flight f = orv_test::player::dying(DeathPhase::Exploding);
    f.mode = flight::Mode::Docked;
    // board is called directly because begin leaves a record with a running death alone. The false
    // selects the capsule, ship 14.
    board(f, false, vehicle(50));
    EXPECT_FALSE(f.death.has_value());
    EXPECT_EQ(f.mode, flight::Mode::Flight);
    EXPECT_EQ(f.ship, 14u);
}

TEST(Escape, WithoutAVehicleTheDeathSequenceStarts) {
    flight::Flight f = loaded_ship(0, 2, 1);
    flight::Flight want = f;
    want.death = Death{.phase = DeathPhase::Exploding, .remaining = 5.001006036217304, .reference = std::nullopt};
    // Statistics are passed but no vehicle bit is set; the bits alone decide, and nothing but the
    // death may change.
    EXPECT_EQ(begin(f, vehicle(100)), std::nullopt);
    EXPECT_EQ(f, want);

    // A running death stays as it is, even with a vehicle fitted.
    for (std::uint32_t general : {0u, kBoth}) {
        flight::Flight dying = orv_test::player::dying(DeathPhase::GameOver);
        dying.loadout.general = general;
        const flight::Flight before = dying;
        EXPECT_EQ(begin(dying, vehicle(100)), std::nullopt);
        EXPECT_EQ(dying, before);
    }
}

TEST(Escape, SmallHullsFlashOneStepSmaller) {
    const orv_core::effects::Axes axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (std::uint16_t mass : {std::uint16_t{9}, std::uint16_t{10}}) {
        orv_core::RandomState rng{0x1234, 0x5678};
        // Both calls start from equal random states. That they also end equal shows that the
        // smaller flash takes no extra random draws.
        orv_core::RandomState plain_rng = rng;
        const auto burst = player_explosion_of(mass, {1, 2, 3}, {970.0, 0, 0}, 5, axes, rng);
        auto plain = orv_core::effects::explosion({1, 2, 3}, {970.0, 0, 0}, 5, axes, plain_rng);
        EXPECT_EQ(rng, plain_rng);
        ASSERT_EQ(burst.size(), plain.size());
        // Makes sure there is a flash to shrink; otherwise the loop below could change nothing and
        // the mass 9 case would prove little.
        ASSERT_EQ(plain.front().kind, orv_core::effects::Kind::Explosion);
        // The limit is a mass below 10: 9 gets shift -1 on its Explosion effects only, 10 gets the
        // plain burst.
        if (mass < 10)
            for (auto& e : plain)
                if (e.kind == orv_core::effects::Kind::Explosion) e.shift = -1;
        EXPECT_EQ(burst, plain) << mass;
    }
}

TEST(Escape, Texts) {
    EXPECT_EQ(escaped_message("Kestra Vell", true), "Kestra Vell destroys your ship. \"Dezedirezo\" fighter launched.");
    EXPECT_EQ(escaped_message("Pirate Orvin", false), "Pirate Orvin destroys your ship. Escape Capsule launched.");
    EXPECT_EQ(launched_message(false), "Escape Capsule launched.");
}

// The log must be declared before the audio: members are initialised in declaration order, and the
// audio's initialiser hands the log on. Both then share one list of calls.
struct AudioRig {
    orv_test::audio::CallLog log = std::make_shared<Lines>();
    sound::GameAudio audio{std::make_unique<orv_test::audio::RecordingAudio>(log)};
};

TEST(Escape, Sounds) {
    struct Case {
        void (*play)(sound::GameAudio&);
        Lines want;
    };
    const Case kCases[] = {
        {play_escape_audio, {"play_sample 32 63 -1"}},
        {play_destroyed_audio,
         {"stop_song", "play_sample 5 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1"}},
        {play_destroyed_escape_audio,
         {"play_sample 5 63 -1", "play_sample 31 63 -1", "play_sample 31 63 -1", "play_sample 32 63 -1"}},
    };
    for (const Case& c : kCases) {
        AudioRig rig;
        rig.audio.start_battle();
        // Starting the battle may log calls of its own; clearing leaves only those of the function
        // under test.
        rig.log->clear();
        c.play(rig.audio);
        EXPECT_EQ(*rig.log, c.want);
        // Only the destruction without an escape ends the battle state, matching its "stop_song".
        // When a vehicle gets away, the battle goes on.
        EXPECT_EQ(rig.audio.battle(), c.play != play_destroyed_audio);
    }
}

TEST(DeathCountdown, FramesOfTwentyMilliseconds) {
    Death death{.phase = DeathPhase::Exploding,
                .remaining = kExplosionSeconds,
                .reference = CameraReference{.position = {1, 2, 3}, .velocity = {50, 0, -5}, .axes = {}}};
    // Starts close to the top so that the 16-bit yaw wraps on the third frame: 65000 + 3·248 =
    // 65744, which becomes 208.
    std::uint16_t yaw = 65000;
    int frames = 0;
    // The limit of 1000 ends the test if the countdown never does.
    while (death.phase == DeathPhase::Exploding && frames < 1000) {
        const std::uint16_t before = yaw;
        count_down(death, yaw, 0.02);
        // The subtraction is done in int, so the cast back to 16 bits is what keeps the step at
        // 248 across the wrap.
        EXPECT_EQ(static_cast<std::uint16_t>(yaw - before), 248) << frames;
        ++frames;
    }
    // The countdown starts slightly above five seconds: 250 frames of 0.02 leave a small rest, and
    // the 251st ends it. The remaining time then stops at exactly 0.
    EXPECT_EQ(frames, 251);
    EXPECT_EQ(death.remaining, 0.0);
    // The last frame moves the camera by its full length, not just by the time that was left: 1 +
    // 50·5.02 = 252.
    EXPECT_NEAR(death.reference->position[0], 1 + 50 * 251 * 0.02, 1e-9);
    EXPECT_NEAR(death.reference->position[2], 3 - 5 * 251 * 0.02, 1e-9);

    // Game over: nothing moves any more.
    const Death over = death;
    count_down(death, yaw, 0.02);
    EXPECT_EQ(death, over);
}

// Such a frame is ignored as a whole: time, camera and yaw stay put. A NaN that got into the
// record would show as well, since NaN never equals itself.
TEST(DeathCountdown, FrameTimesThatChangeNothing) {
    for (double t : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        Death death{.phase = DeathPhase::Exploding,
                    .remaining = 2.5,
                    .reference = CameraReference{.position = {1, 2, 3}, .velocity = {50, 0, 0}, .axes = {}}};
        const Death before = death;
        std::uint16_t yaw = 7;
        count_down(death, yaw, t);
        EXPECT_EQ(death, before) << t;
        EXPECT_EQ(yaw, 7) << t;
    }
    // A long frame: the units stop at 32 bits before the quarter is taken.
    Death death{};
    std::uint16_t yaw = 0;
    count_down(death, yaw, 1e9);
    // A quarter of 4294967295 is 1073741823, whose low 16 bits are 65535.
    EXPECT_EQ(yaw, static_cast<std::uint16_t>(4294967295u / 4));
    EXPECT_EQ(death.phase, DeathPhase::GameOver);
}

TEST(DeathRecord, TracksAnEffect) {
    orv_core::effects::Effect flash;
    flash.kind = orv_core::effects::Kind::Explosion;
    flash.position = {97000, -19400, 9700};
    flash.velocity = {970.0, 0, -9700.0};
    flash.forward = {0, 0, 1};
    flash.up = {0, 1, 0};
    Death death;
    death.track_explosion(flash);
    ASSERT_TRUE(death.reference.has_value());
    // Positions and velocities are both divided by 9700: 97000 becomes 10, and 970 becomes 0.1.
    EXPECT_EQ(death.reference->position, (std::array<double, 3>{10, -2, 1}));
    EXPECT_EQ(death.reference->velocity, (std::array<double, 3>{0.1, 0, -1}));
    EXPECT_EQ(death.reference->axes, flash.axes());
}

}  // namespace
}  // namespace orvane::death
