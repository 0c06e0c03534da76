/*
 * Turns event numbers and game situations into songs and samples on one audio engine.
 * `apply_prefs` writes the event flags and switches into the engine, and the other methods read
 * them back from there, so no second copy can fall out of step. The two booleans held here
 * remember whether the front end or a battle is on. A song that has ended is followed by another
 * only from `tick`, which therefore has to be called regularly.
 */
#include "orvane/sound/game_audio.hpp"

#include "orv_core/base/format.hpp"

#include <algorithm>
#include <ostream>

namespace orvane::sound {

namespace audio = orv_audio::audio;
namespace library = orv_audio::library;
namespace mixer = orv_audio::mixer;
using orv_core::format;

namespace {

constexpr std::uint8_t kEventVolume = 63;
constexpr std::int32_t kDefaultRate = -1;
// Also keeps the hum's volume in range: 32767 / 512 is 63, the same as `kEventVolume`.
constexpr std::int32_t kMaxEngineLevel = 32767;
constexpr std::uint8_t kEngineHum = 16;  // the station hum, retuned in place by the mixer
constexpr std::uint8_t kSiren = 30;

constexpr std::int8_t kNoFlag = -1;
struct Event {
    std::uint8_t effect;  // the mixer's effect id
    std::int8_t flag;     // the event flag that must be on, or kNoFlag
};
// Event 4 plays kLaser1 below argument 4, else kLaser2 (the table's 10 is laser1).
constexpr std::uint8_t kLaserEvent = 4;
constexpr std::uint8_t kLaser2 = 11;
constexpr std::uint8_t kLaserArgumentLimit = 4;
// The index is the event number, so the order is fixed. A row left out would raise no error: the
// array would fill up with zeros, meaning effect 0 under flag 0.
constexpr std::array<Event, kEventCount> kEvents = {{
    {12, kNoFlag},  // 0 airopen
    {20, 6},        // 1 bip: "Icon beeps"
    {21, kNoFlag},  // 2 bip
    {22, kNoFlag},  // 3 bong
    {10, kNoFlag},  // 4 laser1 (laser2 from argument 4)
    {25, kNoFlag},  // 5 ecm
    {26, kNoFlag},  // 6 necm
    {32, kNoFlag},  // 7 launch
    {20, kNoFlag},  // 8 bip
    {6, kNoFlag},   // 9 missexpl
    {5, kNoFlag},   // 10 shipexp
    {31, kNoFlag},  // 11 boom
    {29, kNoFlag},  // 12 damage
    {28, kNoFlag},  // 13 missexpl
    {30, kNoFlag},  // 14 siren
    {32, kNoFlag},  // 15 launch
    {33, kNoFlag},  // 16 hype
    {39, kNoFlag},  // 17 camera
    {19, kNoFlag},  // 18 airopen
    {19, kNoFlag},  // 19 airopen
    {15, 2},        // 20 station: "Engine sound"
    {16, 0},        // 21 station (its own rate offset): "Space station"
    {14, 4},        // 22 wind: "Wind noise"
}};

// The Sound page row that sets each event flag.
constexpr std::array<std::size_t, 8> kFlagRows = {4, 5, 2, 3, 6, 7, 8, 9};
constexpr std::size_t kEffectsRow = 0;
constexpr std::size_t kMusicRow = 1;
// Must stay the row that `kFlagRows` gives for `kContinuousFlag`: `apply_prefs` compares the new
// value of this row with the old value of that flag.
constexpr std::size_t kContinuousRow = 9;
constexpr std::size_t kContinuousFlag = 7;
constexpr std::size_t kStationFlag = 0;
constexpr std::size_t kClearanceFlag = 1;
constexpr std::size_t kHyperspaceFlag = 3;
constexpr std::size_t kBattleFlag = 5;
constexpr std::uint8_t kVolumeLimit = 100;

}  // namespace

library::MusicLibrary cached_songs(const std::filesystem::path& root, const orv_content::VerifiedCache& cache) {
    library::MusicLibrary songs(root / "MUSIC");
    for (std::uint32_t i = 0; i < library::kSongCount; ++i) {
        // The bytes are copied because the library takes a vector of its own. The song keeps index
        // i, the number by which it is later asked for.
        if (auto bytes = cache.asset("base:music/" + std::string(library::kSongNames[i])))
            songs.insert_hmp(i, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
    return songs;
}

mixer::EffectLibrary cached_effects(const orv_content::VerifiedCache& cache, std::ostream& err) {
    mixer::EffectLibrary effects;
    for (std::string_view name : kEffectNames) {
        const auto bytes = cache.asset("base:effect/" + std::string(name));
        if (!bytes) continue;
        // An effect that fails is reported and the loop goes on, so one bad file does not cost the
        // others.
        if (auto inserted = effects.insert_wav(name, *bytes); !inserted)
            err << format("Effect {}: {}\n", name, inserted.error().text) << std::flush;
    }
    return effects;
}

// Takes ownership. The engine must not be null, as the methods use it without a test.
GameAudio::GameAudio(std::unique_ptr<audio::Audio> engine) : engine_(std::move(engine)) {}

GameAudio GameAudio::from_cache(const std::filesystem::path& root, const orv_content::VerifiedCache& cache,
                                std::string_view device, std::ostream& err) {
    // The effects are loaded in full before the songs are read and the engine is made; `err`
    // receives only their messages.
    auto effects = std::make_shared<const mixer::EffectLibrary>(cached_effects(cache, err));
    return GameAudio(std::make_unique<audio::AudioEngine>(audio::AudioEngine::system_with_effects_from_music_bin(
        cached_songs(root, cache), std::move(effects), root / "music.bin", device)));
}

GameAudio GameAudio::silent(const std::filesystem::path& root) {
    return GameAudio(std::make_unique<audio::AudioEngine>(audio::AudioEngine::silent(library::MusicLibrary(root / "MUSIC"))));
}

bool GameAudio::flag(std::size_t index) const { return engine_->sound_flags().events[index] != 0; }

bool GameAudio::music_on() const { return engine_->settings().music_on != 0; }

void GameAudio::start(std::uint16_t song) { (void)engine_->play_song(song); }

void GameAudio::apply_prefs(const prefs::Prefs& prefs) {
    // Starts from the engine's present values, so that whatever the page does not set is written
    // back unchanged.
    audio::SoundFlags flags = engine_->sound_flags();
    audio::AudioSettings settings = engine_->settings();
    // Must be read before the loop overwrites the flags, or the change from off to on could not be
    // seen below.
    const bool continuous_before = flags.events[kContinuousFlag] != 0;
    for (std::size_t f = 0; f < kFlagRows.size(); ++f) flags.events[f] = prefs.sound[kFlagRows[f]] ? 1 : 0;
    engine_->set_sound_flags(flags);
    settings.music_on = prefs.sound[kMusicRow] ? 1 : 0;
    settings.effects_on = prefs.sound[kEffectsRow] ? 1 : 0;
    // Only lowers a volume: 120 becomes 100, while 80 stays.
    settings.music_volume = std::min(settings.music_volume, kVolumeLimit);
    settings.effects_volume = std::min(settings.effects_volume, kVolumeLimit);
    engine_->set_settings(settings);
    // Comes last so that the song starts under the new settings. Applying the same preferences
    // again does not start another song.
    if (prefs.sound[kContinuousRow] && !continuous_before) start(audio::kRandomSong);
}

bool GameAudio::play(std::uint8_t event, std::uint8_t argument) {
    // Keeps the table index in range for event numbers above 22.
    if (event >= kEvents.size()) return false;
    const Event& e = kEvents[event];
    if (e.flag != kNoFlag && !flag(static_cast<std::size_t>(e.flag))) return false;
    // Only event 4 looks at its argument: 3 plays effect 10, 4 plays effect 11.
    const std::uint8_t effect = event == kLaserEvent && argument >= kLaserArgumentLimit ? kLaser2 : e.effect;
    engine_->play_sample(effect, kEventVolume, kDefaultRate);
    return true;
}

bool GameAudio::engine_noise(std::int32_t level) {
    if (!flag(kStationFlag)) return false;
    // Volume and rate both rise with the level: 5120 gives volume 10 and rate 70,656, and the top
    // level gives 63 and 98,303. A negative level counts as 0.
    const std::int32_t held = std::clamp(level, 0, kMaxEngineLevel);
    // A level below 512 asks for volume 0, which the mixer ignores: the hum keeps its last
    // volume and pitch.
    engine_->play_sample(kEngineHum, static_cast<std::uint8_t>(held / 512), 65536 + held);
    return true;
}

// With the battle flag or the music off, the current song is stopped, so a battle does not go on
// under the earlier music.
void GameAudio::battle_song() {
    if (flag(kBattleFlag) && music_on())
        start(kBattleSong);
    else
        engine_->stop_song();
}

// The siren sounds on every call, even in a battle, but the song is chosen only when the battle
// begins, so repeated alerts do not restart it.
void GameAudio::attack_alert() {
    engine_->play_sample(kSiren, kEventVolume, kDefaultRate);
    if (battle_) return;
    battle_ = true;
    battle_song();
}

// Does nothing during a battle, so unlike `attack_alert` it does not repeat the siren.
void GameAudio::start_battle() {
    if (battle_) return;
    battle_ = true;
    engine_->play_sample(kSiren, kEventVolume, kDefaultRate);
    battle_song();
}

// Stops the song even when no battle was on. With continuous music, the next `tick` that finds no
// song picks a random one.
void GameAudio::end_battle() {
    battle_ = false;
    engine_->stop_song();
}

void GameAudio::clearance_music() {
    // The test of the current song keeps a repeated call from starting the clearance song over
    // again.
    if (flag(kClearanceFlag) && music_on() && engine_->current_song() != std::optional<std::uint32_t>(kClearanceSong))
        start(kClearanceSong);
}

void GameAudio::hyperspace_music() {
    if (flag(kHyperspaceFlag) && music_on()) start(audio::kRandomSong);
}

void GameAudio::message_page_music() { start(kMessagePageSong); }

void GameAudio::message_video_music() { start(kMessageVideoSong); }

// Asks neither the flags nor the music switch. Setting `front_end_` makes `tick` repeat the song
// until `leave_front_end` or `stop_for_sequence` clears it.
void GameAudio::front_end_music() {
    front_end_ = true;
    start(kFrontEndSong);
}

void GameAudio::leave_front_end() {
    front_end_ = false;
    engine_->stop_song();
}

// Clearing `front_end_` keeps `tick` from bringing the front-end song back, and clearing `battle_`
// lets the next alert count as a new battle.
void GameAudio::stop_for_sequence() {
    front_end_ = false;
    battle_ = false;
    engine_->stop_song();
}

void GameAudio::landed(std::uint32_t flags) {
    if (flags != 0) engine_->stop_song();
}

void GameAudio::stop_song() { engine_->stop_song(); }

void GameAudio::tick(std::chrono::nanoseconds elapsed) {
    // The engine goes first so that a song ending in this step is already gone when `current_song`
    // is asked below.
    engine_->tick(elapsed);
    if (front_end_) {
        // The front-end song repeats whatever the flags say.
        if (!engine_->current_song()) start(kFrontEndSong);
    } else if (flag(kContinuousFlag) && music_on() && !engine_->current_song()) {
        start(audio::kRandomSong);
    }
}

}  // namespace orvane::sound
