/*
 * Plays a parsed song by comparing elapsed time with event ticks and sending what is due as MIDI
 * messages. MusicPlayer::tick() adds to the song's clock and calls pump(), which moves one cursor
 * per track; once all cursors are at their end, stop() silences the channels and drops the song.
 * The song's own channel volumes are remembered unscaled, so a settings change can be applied in
 * the middle of a song.
 */
#include "orv_audio/player/music_player.hpp"

#include <algorithm>
#include <limits>

namespace orv_audio::player {

namespace hmp = orv_core::hmp;

namespace {

constexpr std::uint8_t kControl = 0xB0;
constexpr std::uint8_t kChannelVolume = 0x07;
constexpr std::uint8_t kSustain = 0x40;
constexpr std::uint8_t kAllNotesOff = 0x7B;

// The bytes live only for the duration of this call.
void send(sink::MidiSink& sink, std::initializer_list<std::uint8_t> bytes) { sink.send({bytes.begin(), bytes.size()}); }

std::uint8_t music_volume(const audio::AudioSettings& s) { return std::min<std::uint8_t>(s.music_volume, 100); }

// A channel volume of 80 at music volume 50 gives 40. The product is formed in 32 bits, since 127
// * 100 does not fit a byte.
std::uint8_t scaled(std::uint32_t value, const audio::AudioSettings& s) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(value * music_volume(s) / 100, 127));
}

bool all_at_end(const PlayingSong& p) {
    for (std::size_t t = 0; t < p.song.tracks.size(); ++t)
        if (p.cursors[t] < p.song.tracks[t].events.size()) return false;
    return true;
}

void send_event(PlayingSong& p, const hmp::ChannelMessage& m, sink::MidiSink& sink, const audio::AudioSettings& settings) {
    const std::uint8_t d2 = m.data2.value_or(0);
    switch (m.status >> 4) {
        case 0x8: case 0x9: case 0xA: case 0xE: send(sink, {m.status, m.data1, d2}); break;
        // Program change and channel pressure carry a single data byte, so no second one is sent.
        case 0xC: case 0xD: send(sink, {m.status, m.data1}); break;
        case 0xB:
            if (m.data1 == kChannelVolume) {
                // The song's own volume is kept per channel and scaled by the music volume.
                p.channel_volumes[m.status & 0x0F] = std::min<std::uint8_t>(d2, 127);
                send(sink, {m.status, m.data1, scaled(d2, settings)});
            } else {
                send(sink, {m.status, m.data1, d2});
            }
            break;
        default: break;
    }
}

}  // namespace

// cursors is sized from the member song, since s has been moved from by then. This depends on song
// being declared before cursors in the class.
PlayingSong::PlayingSong(hmp::HmpSong s, std::uint32_t i) : index(i), song(std::move(s)), cursors(song.tracks.size(), 0) {
    channel_volumes.fill(100);
}

void setup_channels(sink::MidiSink& sink, const audio::AudioSettings& settings) {
    for (std::uint8_t c = 0; c < 16; ++c) {
        send(sink, {static_cast<std::uint8_t>(kControl + c), kAllNotesOff, 0});
        // Equals scaled(100, settings), in agreement with the 100 that PlayingSong starts each
        // channel with.
        send(sink, {static_cast<std::uint8_t>(kControl + c), kChannelVolume, music_volume(settings)});
    }
}

void all_notes_off(sink::MidiSink& sink) {
    for (std::uint8_t c = 0; c < 16; ++c) {
        send(sink, {static_cast<std::uint8_t>(kControl + c), kAllNotesOff, 0});
        send(sink, {static_cast<std::uint8_t>(kControl + c), kSustain, 0});
    }
}

bool pump(PlayingSong& p, sink::MidiSink& sink, const audio::AudioSettings& settings) {
    // Due when elapsed x division >= tick x tempo, both products in 128 bits (the first
    // saturating, as the elapsed time does).
    const Micros most = std::numeric_limits<Micros>::max();
    const Micros division = p.song.division;
    // With division 60 and tempo 500000, tick 120 is due once elapsed * 60 reaches 60,000,000,
    // that is after 1,000,000 microseconds. A division of 0 skips the overflow test, which would
    // divide by it, and leaves now at 0.
    const Micros now = division != 0 && p.elapsed > most / division ? most : p.elapsed * division;
    bool handled = false;
    for (std::size_t t = 0; t < p.song.tracks.size(); ++t) {
        const std::vector<hmp::HmpEvent>& events = p.song.tracks[t].events;
        std::size_t& cursor = p.cursors[t];
        while (cursor < events.size() && now >= Micros{events[cursor].tick} * p.song.tempo) {
            // Events of other kinds send nothing, but still move the cursor and count towards the
            // end of the track.
            if (const auto* m = std::get_if<hmp::ChannelMessage>(&events[cursor].kind)) send_event(p, *m, sink, settings);
            ++cursor;
            handled = true;
        }
    }
    if (handled) p.finished = all_at_end(p);
    // The second test catches a song without events, where handled stays false and finished is not
    // updated.
    return p.finished || all_at_end(p);
}

void MusicPlayer::play(hmp::HmpSong song, std::uint32_t index, sink::MidiSink& sink, const audio::AudioSettings& settings) {
    // Comes before the music_on test, so the old song ends even when the new one is not started.
    stop(sink);
    if (!settings.music_on) return;
    PlayingSong p(std::move(song), index);
    setup_channels(sink, settings);
    // With elapsed at 0 this sends the events of tick 0 at once, without waiting for the first
    // tick(). A song that is already over needs all_notes_off() here, as stop() does nothing while
    // playing_ is empty.
    if (pump(p, sink, settings)) {
        all_notes_off(sink);
        return;
    }
    playing_.emplace(std::move(p));
}

bool MusicPlayer::tick(std::chrono::nanoseconds elapsed, sink::MidiSink& sink, const audio::AudioSettings& settings) {
    if (!playing_) return true;
    if (!settings.music_on) {
        stop(sink);
        return true;
    }
    // A negative duration counts as 0, so the clock cannot run backwards.
    const auto micros = static_cast<Micros>(std::max<std::int64_t>(elapsed.count(), 0) / 1000);
    const Micros most = std::numeric_limits<Micros>::max();
    // The test avoids the sum itself, which would wrap around to a small time and hold back the
    // remaining events.
    playing_->elapsed = playing_->elapsed > most - micros ? most : playing_->elapsed + micros;
    if (pump(*playing_, sink, settings)) {
        stop(sink);
        return true;
    }
    return false;
}

void MusicPlayer::set_settings(const audio::AudioSettings& settings, sink::MidiSink& sink) {
    if (!settings.music_on) {
        stop(sink);
        return;
    }
    if (!playing_) return;
    for (std::uint8_t c = 0; c < 16; ++c)
        send(sink, {static_cast<std::uint8_t>(kControl + c), kChannelVolume, scaled(playing_->channel_volumes[c], settings)});
}

bool MusicPlayer::stop(sink::MidiSink& sink) {
    // With no song playing, nothing is sent and the sink is not reset, so repeated calls have no
    // effect.
    if (!playing_) return false;
    playing_.reset();
    all_notes_off(sink);
    sink.reset();
    return true;
}

}  // namespace orv_audio::player
