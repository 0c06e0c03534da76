// The MIDI player: plays one parsed song as timed MIDI channel messages into a MIDI sink
// and tells when it has ended. In the game its sink is the null sink: the player is the
// clock of the song whose rendered track is heard, but the messages it would send are
// those a MIDI device would need all the same.
#pragma once

#include "orv_audio/audio/audio_settings.hpp"
#include "orv_audio/sink/sample_sink.hpp"
#include "orv_core/audio/hmp.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv_audio::player {

using Micros = unsigned __int128;

struct PlayingSong {
    Micros elapsed = 0;  // microseconds since the start, saturating
    std::array<std::uint8_t, 16> channel_volumes{};  // each 100 at the start
    std::uint32_t index = 0;
    orv_core::hmp::HmpSong song;
    std::vector<std::size_t> cursors;  // the next event of each track
    bool finished = false;

    PlayingSong(orv_core::hmp::HmpSong s, std::uint32_t i);
};

// For every channel: all notes off, then the channel volume min(music volume, 100).
void setup_channels(sink::MidiSink& sink, const audio::AudioSettings& settings);
// For every channel: all notes off and sustain off.
void all_notes_off(sink::MidiSink& sink);
// Sends every due event, track by track; true when the song is over.
bool pump(PlayingSong& song, sink::MidiSink& sink, const audio::AudioSettings& settings);

class MusicPlayer {
public:
    // Replaces the playing song (its notes are stopped and the sink reset). With music off,
    // or when the new song is over at once, nothing is kept.
    void play(orv_core::hmp::HmpSong song, std::uint32_t index, sink::MidiSink& sink, const audio::AudioSettings& settings);
    // Advances the song by `elapsed`; true when no song is playing afterwards.
    bool tick(std::chrono::nanoseconds elapsed, sink::MidiSink& sink, const audio::AudioSettings& settings);
    // Music on: resends every channel's volume scaled by the music volume. Music off: stops.
    void set_settings(const audio::AudioSettings& settings, sink::MidiSink& sink);
    // Takes the playing song away; when there was one, its notes are stopped and the sink
    // reset. True when there was one.
    bool stop(sink::MidiSink& sink);

    const std::optional<PlayingSong>& playing() const { return playing_; }

private:
    std::optional<PlayingSong> playing_;
};

}  // namespace orv_audio::player
