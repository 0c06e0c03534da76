/*
 * Drives GameAudio through a recorder that logs the calls it receives as text lines, and compares
 * those lines in order. Flags, settings and the current song are read from the recorder's values,
 * so a test sets up a situation by writing those fields, and take empties the log between steps.
 * The battle and front-end states carry over from call to call, which makes the order of calls
 * matter. The last two tests load effects and songs from a content cache instead, ending with an
 * engine over the null device.
 */
#include "orvane/sound/game_audio.hpp"

#include "orv_core/base/format.hpp"
#include "support/audio/recording_audio.hpp"
#include "support/audio/wav_builder.hpp"
#include "support/content/cache_fixture.hpp"
#include "support/install/installation_cache.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using orv_test::audio::CallLog;
using orv_test::audio::RecordingAudio;
using orvane::sound::GameAudio;
using Lines = std::vector<std::string>;
namespace oa = orv_audio::audio;

// The game audio over a recorder answering from its values; every event flag and the music on.
struct Rig {
    // Members are initialised in this order, and make(), called for `audio`, reads `log` and
    // writes `recorder`. With `audio` declared first, it would use a log not yet built, and
    // `recorder` would be reset to null afterwards.
    CallLog log = std::make_shared<Lines>();
    // Not owned: the object belongs to `audio`, and this pointer is good for as long as `audio`
    // keeps it.
    RecordingAudio* recorder = nullptr;
    GameAudio audio;

    Rig() : audio(make()) {
        recorder->flags_value.events = {1, 1, 1, 1, 1, 1, 1, 1};
    }
    GameAudio make() {
        auto r = std::make_unique<RecordingAudio>(log);
        // Taken before the move, which empties `r` but leaves the object itself where it is.
        recorder = r.get();
        return GameAudio(std::move(r));
    }
    Lines take() {
        // The recorder shares this vector through the pointer, so it is emptied in place and not
        // replaced. A moved-from vector has no promised content, hence the clear.
        Lines l = std::move(*log);
        log->clear();
        return l;
    }
};

struct EventCase {
    // The argument changes the effect for event 4: 3 gives effect 10 and 4 gives effect 11.
    std::uint8_t event, argument;
    std::uint8_t effect;
};
constexpr EventCase kEvents[] = {
    {0, 0, 12},  {1, 0, 20},  {2, 0, 21},  {3, 0, 22},  {4, 3, 10},  {4, 4, 11},  {5, 0, 25},  {6, 0, 26},
    {7, 0, 32},  {8, 0, 20},  {9, 0, 6},   {10, 0, 5},  {11, 0, 31}, {12, 0, 29}, {13, 0, 28}, {14, 0, 30},
    {15, 0, 32}, {16, 0, 33}, {17, 0, 39}, {18, 0, 19}, {19, 0, 19}, {20, 0, 15}, {21, 0, 16}, {22, 0, 14},
};

TEST(GameAudio, EveryEventPlaysItsEffectAtVolume63AndTheDefaultRate) {
    Rig rig;
    for (const EventCase& c : kEvents) {
        EXPECT_TRUE(rig.audio.play(c.event, c.argument)) << int(c.event);
        // The whole log is compared, so an extra call would fail as well as a wrong one.
        EXPECT_EQ(rig.take(), Lines{orv_core::format("play_sample {} 63 -1", c.effect)}) << int(c.event);
    }
    EXPECT_FALSE(rig.audio.play(23, 0));
    EXPECT_TRUE(rig.take().empty());
}

// Only events 1, 20, 21 and 22 have a flag; with every flag off the others still play.
TEST(GameAudio, AnEventFlagOffStopsItsEventAndNothingIsSent) {
    struct Gate {
        std::uint8_t event;
        std::size_t flag;
    };
    constexpr Gate kGates[] = {{1, 6}, {20, 2}, {21, 0}, {22, 4}};
    for (const Gate& g : kGates) {
        // A fresh Rig for each row keeps the other seven flags on, so the refusal comes from the
        // paired flag.
        Rig rig;
        rig.recorder->flags_value.events[g.flag] = 0;
        EXPECT_FALSE(rig.audio.play(g.event, 0)) << int(g.event);
        EXPECT_TRUE(rig.take().empty()) << int(g.event);
    }
    Rig off;
    off.recorder->flags_value.events = {};
    for (const EventCase& c : kEvents) {
        // Event 8 plays the same effect 20 as event 1 and yet is not gated: the flag belongs to
        // the event, not to the effect.
        const bool gated = c.event == 1 || c.event >= 20;
        EXPECT_EQ(off.audio.play(c.event, c.argument), !gated) << int(c.event);
    }
    EXPECT_EQ(off.take().size(), 20u);  // 23 rows less the four gated ones, event 4 twice
}

TEST(GameAudio, EngineNoiseRetunesTheHumWithTheLevel) {
    struct Case {
        std::int32_t level;
        const char* line;
    };
    // The level is held to 0..32767; the volume is level / 512 and the rate 65536 + level. 1000
    // gives 1 and 66536, 40000 is cut to 32767 and gives 63 and 98303, and -7 becomes 0. A volume
    // of 0 is still sent, and the call still returns true.
    constexpr Case kCases[] = {
        {1000, "play_sample 16 1 66536"}, {511, "play_sample 16 0 66047"}, {40000, "play_sample 16 63 98303"},
        {-7, "play_sample 16 0 65536"},   {32767, "play_sample 16 63 98303"},
    };
    Rig rig;
    for (const Case& c : kCases) {
        EXPECT_TRUE(rig.audio.engine_noise(c.level));
        EXPECT_EQ(rig.take(), Lines{c.line}) << c.level;
    }
    // Flag 0 also gates event 21, which plays the same effect 16.
    rig.recorder->flags_value.events[0] = 0;
    EXPECT_FALSE(rig.audio.engine_noise(1000));
    EXPECT_TRUE(rig.take().empty());
}

// Each row of the Sound page alone: the flags and switches it sets; row 9 also starts a
// random song, since "Continuous music" was off before.
TEST(GameAudio, EachPreferenceRowAlone) {
    struct Case {
        std::size_t row;
        const char* flags;
        const char* settings;
    };
    // Row 0 sets the second value of set_settings and row 1 the first. Rows 2 to 9 set event flags
    // 2, 3, 0, 1, 4, 5, 6 and 7 in that order, so a row number cannot be used as a flag index.
    constexpr Case kCases[] = {
        {0, "00000000", "set_settings 0 1 100 100"}, {1, "00000000", "set_settings 1 0 100 100"},
        {2, "00100000", "set_settings 0 0 100 100"}, {3, "00010000", "set_settings 0 0 100 100"},
        {4, "10000000", "set_settings 0 0 100 100"}, {5, "01000000", "set_settings 0 0 100 100"},
        {6, "00001000", "set_settings 0 0 100 100"}, {7, "00000100", "set_settings 0 0 100 100"},
        {8, "00000010", "set_settings 0 0 100 100"}, {9, "00000001", "set_settings 0 0 100 100"},
    };
    for (const Case& c : kCases) {
        Rig rig;
        rig.recorder->flags_value.events = {};
        rig.recorder->flags_value.songs[3] = 0;  // the song flags stay
        // The 180 does not survive: the line expected afterwards ends in 100 100.
        rig.recorder->settings_value.music_volume = 180;
        orvane::prefs::Prefs prefs;
        prefs.sound[c.row] = true;
        rig.audio.apply_prefs(prefs);
        Lines want = {std::string("set_sound_flags ") + c.flags + " 11101111111111111", c.settings};
        // 65535 asks for a random song. It follows the flags and settings, and is sent although
        // both switches in set_settings are 0 for this row.
        if (c.row == 9) want.push_back("play_song 65535");
        EXPECT_EQ(rig.take(), want) << c.row;
    }
    // "Continuous music" already on: switching it on again starts nothing.
    Rig rig;
    orvane::prefs::Prefs prefs;
    prefs.sound[9] = true;
    rig.audio.apply_prefs(prefs);
    // A Rig begins with flag 7 on, so just the flags and the settings are sent.
    EXPECT_EQ(rig.take().size(), 2u);
}

TEST(GameAudio, BattleAlertsAndTheirSong) {
    Rig rig;
    // The first alert also begins the battle, so song 14 follows its sound; the second repeats the
    // sound alone.
    rig.audio.attack_alert();
    rig.audio.attack_alert();
    rig.audio.start_battle();  // in a running battle: nothing
    EXPECT_TRUE(rig.audio.battle());
    EXPECT_EQ(rig.take(), (Lines{"play_sample 30 63 -1", "play_song 14", "play_sample 30 63 -1"}));
    rig.audio.end_battle();
    EXPECT_FALSE(rig.audio.battle());
    EXPECT_EQ(rig.take(), Lines{"stop_song"});

    // "Music in battles" off (or music off): the song is stopped instead.
    rig.recorder->flags_value.events[5] = 0;
    // From outside a battle, start_battle sounds the alert just as attack_alert does, and then
    // decides about the song.
    rig.audio.start_battle();
    EXPECT_EQ(rig.take(), (Lines{"play_sample 30 63 -1", "stop_song"}));
    rig.audio.end_battle();
    // Drops what end_battle logged, so that the next comparison holds the alert alone.
    rig.take();
    rig.recorder->flags_value.events[5] = 1;
    rig.recorder->settings_value.music_on = 0;
    rig.audio.attack_alert();
    EXPECT_EQ(rig.take(), (Lines{"play_sample 30 63 -1", "stop_song"}));
}

TEST(GameAudio, SongsAndTheirFlags) {
    Rig rig;
    rig.recorder->flags_value.events = {};
    // Songs 7 and 10 are sent with the flags off, while the clearance and hyperspace songs wait
    // for flags 1 and 3.
    rig.audio.message_page_music();
    rig.audio.message_video_music();
    rig.audio.clearance_music();   // flag 1 off
    rig.audio.hyperspace_music();  // flag 3 off
    EXPECT_EQ(rig.take(), (Lines{"play_song 7", "play_song 10"}));

    rig.recorder->flags_value.events = {1, 1, 1, 1, 1, 1, 1, 1};
    rig.audio.clearance_music();
    rig.audio.hyperspace_music();
    // The recorder does not take its current song from play_song, so the test has to report song
    // 15 as playing by hand.
    rig.recorder->song = 15;
    rig.audio.clearance_music();  // not restarted while it plays
    EXPECT_EQ(rig.take(), (Lines{"play_song 15", "play_song 65535"}));

    // The three calls send two stops between them, not three.
    rig.audio.landed(0);
    rig.audio.landed(2);
    rig.audio.stop_song();
    EXPECT_EQ(rig.take(), (Lines{"stop_song", "stop_song"}));
}

TEST(GameAudio, TickRepeatsTheFrontEndSongAndKeepsMusicGoing) {
    Rig rig;
    rig.recorder->flags_value.events = {};
    rig.recorder->settings_value.music_on = 0;
    rig.audio.front_end_music();
    EXPECT_TRUE(rig.audio.front_end());
    // The tick is passed on before the current song is looked at, so a song that ends during a
    // tick is followed up in the same call. 20 ms is logged as 20000000 nanoseconds.
    rig.audio.tick(std::chrono::milliseconds(20));  // no song: song 0 again, whatever the flags
    rig.recorder->song = 0;
    rig.audio.tick(std::chrono::milliseconds(20));
    EXPECT_EQ(rig.take(), (Lines{"play_song 0", "tick 20000000", "play_song 0", "tick 20000000"}));
    rig.audio.leave_front_end();
    rig.recorder->song.reset();
    rig.audio.tick(std::chrono::milliseconds(20));  // "Continuous music" off: silence
    EXPECT_EQ(rig.take(), (Lines{"stop_song", "tick 20000000"}));

    // Continuous music needs flag 7, the music on and no song playing. These are supplied one
    // after the other, so just the last of the ticks starts a random song.
    rig.recorder->flags_value.events[7] = 1;
    rig.audio.tick(std::chrono::milliseconds(20));  // music off: silence
    rig.recorder->settings_value.music_on = 1;
    rig.audio.tick(std::chrono::milliseconds(20));
    EXPECT_EQ(rig.take(), (Lines{"tick 20000000", "tick 20000000", "play_song 65535"}));

    // Begins both states, so that the checks after the player's death can show that neither is
    // left.
    rig.audio.front_end_music();
    rig.audio.attack_alert();
    rig.audio.player_death();
    EXPECT_FALSE(rig.audio.front_end());
    EXPECT_FALSE(rig.audio.battle());
}

orv_content::VerifiedCache effects_cache(std::vector<orv_content::Asset> assets) {
    return orv_test::screen::verified_cache(std::move(assets));
}

TEST(GameAudio, CachedEffectsNameOnlyTheOnesThatDoNotDecode) {
    const std::int16_t frames[] = {1, 2, 3, 4};
    const orv_test::Bytes stereo =
        orv_test::wav::riff({orv_test::wav::fmt(1, 2, 22050, 16), orv_test::wav::data(frames)});
    orv_content::Asset siren = content_fixture::effect("siren", 4);
    siren.bytes = stereo;
    orv_content::Asset bip = content_fixture::effect("bip", 10);
    bip.bytes = orv_test::wav::mono16(std::vector<std::int16_t>(10, 7));
    const orv_content::VerifiedCache cache = effects_cache({bip, siren});
    std::ostringstream err;
    // An effect that fails to decode costs one line in `err` and its own entry; bip still loads.
    const orv_audio::mixer::EffectLibrary effects = orvane::sound::cached_effects(cache, err);
    EXPECT_EQ(err.str(), "Effect siren: WAV has 2 channels; the mixer is mono\n");  // roar and the others: absent, unsaid
    ASSERT_NE(effects.get("bip"), nullptr);
    EXPECT_EQ(effects.get("bip")->samples.size(), 10u);
    EXPECT_EQ(effects.get("siren"), nullptr);
}

// The synthetic installation carries every song and effect the game reads.
TEST(GameAudio, TheSyntheticInstallationHasEverySongAndEffect) {
    const auto& archive = orv_test::install::installation_cache(orv_test::exe::Release::Cd);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    std::ostringstream err;
    const auto effects = orvane::sound::cached_effects(*cache, err);
    EXPECT_EQ(err.str(), "");
    std::size_t found = 0;
    // A comparison adds 0 or 1, so this counts the names that were found.
    for (std::string_view name : orvane::sound::kEffectNames) found += effects.get(name) != nullptr;
    EXPECT_EQ(found, 23u);
    // The folder does not exist, so the songs have to come from the cache.
    const auto songs = orvane::sound::cached_songs("/nonexistent", *cache);
    std::size_t loaded = 0;
    for (std::uint32_t i = 0; i < orv_audio::library::kSongCount; ++i) loaded += songs.load(i).ok();
    EXPECT_EQ(loaded, 17u);

    // Over the null device, without a music pack: the songs are timed but silent.
    GameAudio audio = GameAudio::from_cache("/nonexistent", *cache, "null", err);
    audio.front_end_music();
    EXPECT_EQ(audio.engine().current_song(), std::optional<std::uint32_t>(0));

    // "Continuous music": song 7 ending at random state 0x12345678 is followed by song 7 at
    // the same tick, since the random pick excludes only a song that plays.
    audio.leave_front_end();
    // The flags are read, changed and written back, so the others keep their values.
    oa::SoundFlags flags = audio.engine().sound_flags();
    flags.events[7] = 1;
    audio.engine().set_sound_flags(flags);
    audio.message_page_music();
    ASSERT_EQ(audio.engine().current_song(), std::optional<std::uint32_t>(7));
    // A fixed state makes the random pick repeatable. The cast to a reference throws if the engine
    // is of another type.
    dynamic_cast<oa::AudioEngine&>(audio.engine()).set_random_state(0x12345678);
    // Ten minutes outlasts the song, so its end and the next pick both fall within this single
    // tick.
    audio.tick(std::chrono::minutes(10));
    EXPECT_EQ(audio.engine().current_song(), std::optional<std::uint32_t>(7));
}

}  // namespace
