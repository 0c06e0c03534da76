#include "orv_audio/render/fluid_synthesizer.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

#include <fluidsynth.h>
#include <glib.h>

#include <mutex>
#include <string>

namespace orv_audio::render {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

namespace {

// FluidSynth prints its diagnostics itself; the program reports failures in its own
// words. Its error messages are kept (per thread, as each synthesizer is driven by one
// thread) so that a failure can say why.
thread_local std::string last_fluid_error;

// The first message of a failure says most; the later ones say that it failed.
void keep_fluid_error(int, const char* message, void*) {
    if (last_fluid_error.empty() && message) last_fluid_error = message;
}

// When FluidSynth's own loader refuses a file it hands it to its DLS loader (libinstpatch),
// which complains through GLib's log on standard error. Those messages are dropped while
// this thread loads a SoundFont; every other GLib message goes where it went before.
thread_local bool loading_soundfont = false;
GLogFunc previous_glib_handler = nullptr;
gpointer previous_glib_data = nullptr;

void glib_message(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (loading_soundfont) return;
    if (previous_glib_handler) previous_glib_handler(domain, level, message, previous_glib_data);
    else g_log_default_handler(domain, level, message, nullptr);
}

void quiet_fluidsynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, keep_fluid_error, nullptr);
        fluid_set_log_function(FLUID_ERR, keep_fluid_error, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        previous_glib_handler = g_log_set_default_handler(glib_message, nullptr);
        if (previous_glib_handler == g_log_default_handler) previous_glib_handler = nullptr;
    });
}

// The reason of the last failure on this thread, or `fallback` when FluidSynth gave none.
std::string reason(std::string_view fallback) {
    std::string r = last_fluid_error.empty() ? std::string(fallback) : last_fluid_error;
    last_fluid_error.clear();
    return r;
}

class FluidSynthesizer final : public Synthesizer {
public:
    FluidSynthesizer(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
    ~FluidSynthesizer() override {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    FluidSynthesizer(const FluidSynthesizer&) = delete;
    FluidSynthesizer& operator=(const FluidSynthesizer&) = delete;

    Result<void> send(const MidiEvent& e) override {
        last_fluid_error.clear();
        const int ch = e.channel;
        int status = FLUID_OK;
        switch (e.kind) {
            case MidiEventKind::NoteOff:
                // FluidSynth reports a note-off for a note that no longer sounds (a drum
                // sample that has run out) as a failure; the note is off either way.
                fluid_synth_noteoff(synth_, ch, e.a);
                break;
            case MidiEventKind::NoteOn: status = fluid_synth_noteon(synth_, ch, e.a, e.b); break;
            case MidiEventKind::KeyPressure: status = fluid_synth_key_pressure(synth_, ch, e.a, e.b); break;
            case MidiEventKind::ControlChange: status = fluid_synth_cc(synth_, ch, e.a, e.b); break;
            case MidiEventKind::AllNotesOff: status = fluid_synth_all_notes_off(synth_, ch); break;
            case MidiEventKind::AllSoundOff: status = fluid_synth_all_sounds_off(synth_, ch); break;
            case MidiEventKind::ProgramChange: status = fluid_synth_program_change(synth_, ch, e.a); break;
            case MidiEventKind::ChannelPressure: status = fluid_synth_channel_pressure(synth_, ch, e.a); break;
            case MidiEventKind::PitchBend: status = fluid_synth_pitch_bend(synth_, ch, e.a); break;
            case MidiEventKind::SystemReset: status = fluid_synth_system_reset(synth_); break;
        }
        if (status != FLUID_OK) return Error{reason("the synthesizer refused the event")};
        return {};
    }

    void render_block(std::span<float, kBlockFrames> left, std::span<float, kBlockFrames> right) override {
        fluid_synth_write_float(synth_, static_cast<int>(kBlockFrames), left.data(), 0, 1, right.data(), 0, 1);
    }

private:
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

}  // namespace

Result<std::unique_ptr<Synthesizer>> make_fluid_synthesizer(const SoundFont& soundfont) {
    quiet_fluidsynth();
    last_fluid_error.clear();
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return Error{"create MIDI synthesizer: " + reason("FluidSynth has no settings")};
    const bool set = fluid_settings_setnum(settings, "synth.sample-rate", kRenderRate) == FLUID_OK &&
                     fluid_settings_setnum(settings, "synth.gain", kGain) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.polyphony", kPolyphony) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.midi-channels", kMidiChannels) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.audio-channels", kAudioChannelPairs) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.audio-groups", kAudioGroups) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.min-note-length", kMinNoteLengthMs) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.reverb.active", kReverb ? 1 : 0) == FLUID_OK &&
                     fluid_settings_setint(settings, "synth.chorus.active", kChorus ? 1 : 0) == FLUID_OK;
    if (!set) {
        delete_fluid_settings(settings);
        return Error{"create MIDI synthesizer: " + reason("a render setting was refused")};
    }
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return Error{"create MIDI synthesizer: " + reason("FluidSynth could not be started")};
    }
    auto made = std::make_unique<FluidSynthesizer>(settings, synth);
    loading_soundfont = true;
    const int loaded = fluid_synth_sfload(synth, soundfont.resolved.c_str(), 1);
    loading_soundfont = false;
    if (loaded == FLUID_FAILED) {
        const std::string why = format("{}: {}", orv_core::files::path_text(soundfont.path), reason("not a SoundFont"));
        if (soundfont.is_override) return Error{"load SoundFont override: " + why};
        return Error{"load General MIDI SoundFont " + why};
    }
    return std::unique_ptr<Synthesizer>(std::move(made));
}

}  // namespace orv_audio::render
