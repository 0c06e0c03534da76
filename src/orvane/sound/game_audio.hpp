// The game's audio front: the audio engine behind the `audio::Audio` interface and two
// flags of its own (front end, battle). It turns game situations into songs and effect
// samples: the 23 numbered sound events, the engine hum, the battle alert and battle
// music, the clearance, hyperspace, message and front-end songs, and the continuous-music
// rule that starts a random song whenever one ends. At start-up it builds the engine from
// the content cache's songs and effects and copies the Sound preference page into it.
// The death sounds, the hyperspace sound and the cutscene player reach the engine through
// `engine()`. Song starts here drop the engine's errors: a song that cannot start is silence.
#pragma once

#include "orv_audio/audio/audio.hpp"
#include "orv_audio/library/music_library.hpp"
#include "orv_audio/mixer/effect_library.hpp"
#include "orv_content/cache/archive.hpp"
#include "orvane/prefs/prefs.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace orvane::sound {

// Song indexes of the music library that the game asks for by name.
inline constexpr std::uint16_t kFrontEndSong = 0;      // qqvolken
inline constexpr std::uint16_t kMessagePageSong = 7;   // qqparadi
inline constexpr std::uint16_t kMessageVideoSong = 10; // intro
inline constexpr std::uint16_t kBattleSong = 14;       // valkries
inline constexpr std::uint16_t kClearanceSong = 15;    // bluedan

inline constexpr std::size_t kEventCount = 23;

// The effects taken from the content cache ("base:effect/<name>"), in the order they are read.
inline constexpr std::array<std::string_view, 23> kEffectNames = {
    "airopen", "bip",    "bong",     "boom", "camera",  "chime", "clunkit", "damage",
    "ecm",     "hype",   "laser1",   "laser2", "laser3", "laser4", "launch", "missexpl",
    "necm",    "nowt",   "roar",     "shipexp", "siren", "station", "wind",
};

// The songs of the content cache copied into a library whose folder is the data root's
// MUSIC folder; a song the cache lacks is left to that folder.
orv_audio::library::MusicLibrary cached_songs(const std::filesystem::path& root, const orv_content::VerifiedCache& cache);

// The effects of the content cache under their names. An absent effect is skipped without
// a word; one that does not decode is named on `err` ("Effect {}: {}\n") and skipped.
orv_audio::mixer::EffectLibrary cached_effects(const orv_content::VerifiedCache& cache, std::ostream& err);

class GameAudio {
public:
    // Over the given engine; both flags off.
    explicit GameAudio(std::unique_ptr<orv_audio::audio::Audio> engine);

    // The engine over the sound device `device` (the game: "default") with the cache's songs
    // and effects and the data root's music.bin. A device or pack that cannot be used is
    // reported by the engine on standard error and the game goes on with less sound.
    static GameAudio from_cache(const std::filesystem::path& root, const orv_content::VerifiedCache& cache,
                                std::string_view device, std::ostream& err);
    // Over a silent engine whose song library is the data root's MUSIC folder.
    static GameAudio silent(const std::filesystem::path& root);

    orv_audio::audio::Audio& engine() { return *engine_; }
    const orv_audio::audio::Audio& engine() const { return *engine_; }
    bool front_end() const { return front_end_; }
    bool battle() const { return battle_; }

    // The ten rows of the Sound preference page: event flags, music and effect switches,
    // and a random song when "Continuous music" was just switched on.
    void apply_prefs(const prefs::Prefs& prefs);
    // Sound event 0..22 with its argument; false only when the event's flag stops it (or
    // for a number above 22).
    bool play(std::uint8_t event, std::uint8_t argument);
    // The engine hum at a level (clamped to 0..32767); gives flag 0 ("Space station").
    bool engine_noise(std::int32_t level);

    void attack_alert();
    void start_battle();
    void end_battle();

    void clearance_music();
    void hyperspace_music();
    void message_page_music();
    void message_video_music();
    void front_end_music();
    void leave_front_end();
    // Clears both flags and stops the song; `player_death` is the same operation.
    void stop_for_sequence();
    void player_death() { stop_for_sequence(); }
    // Stops the song when `flags` is not 0.
    void landed(std::uint32_t flags);
    void stop_song();

    // Ticks the engine first; then the front-end song repeats, or with "Continuous music"
    // and music on a random song follows one that ended.
    void tick(std::chrono::nanoseconds elapsed);

private:
    bool flag(std::size_t index) const;
    bool music_on() const;
    void battle_song();
    void start(std::uint16_t song);

    std::unique_ptr<orv_audio::audio::Audio> engine_;
    bool front_end_ = false;
    bool battle_ = false;
};

}  // namespace orvane::sound
