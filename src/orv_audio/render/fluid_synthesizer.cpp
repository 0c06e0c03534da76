#include "orv_audio/render/fluid_synthesizer.hpp"

#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"

#include <fluidsynth.h>
#include <glib.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

// The file name under which the system's loader finds FluidSynth (its soname), from the
// build; see src/CMakeLists.txt.
#ifndef ORV_FLUIDSYNTH_SONAME
#error "ORV_FLUIDSYNTH_SONAME names the FluidSynth library to load"
#endif

namespace orv_audio::render {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

namespace {

// FluidSynth is loaded when the first synthesizer is made, not linked: the music pack is
// the only thing that needs it, and its forty-odd libraries would otherwise be loaded and
// relocated at every start of the game. Its entry points keep the header's own types. The
// library stays loaded for the rest of the process (GLib, which it brings along, keeps
// threads of its own).
struct Fluid {
    decltype(&::fluid_set_log_function) set_log_function;
    decltype(&::new_fluid_settings) new_settings;
    decltype(&::delete_fluid_settings) delete_settings;
    decltype(&::fluid_settings_setnum) settings_setnum;
    decltype(&::fluid_settings_setint) settings_setint;
    decltype(&::new_fluid_synth) new_synth;
    decltype(&::delete_fluid_synth) delete_synth;
    decltype(&::fluid_synth_sfload) sfload;
    decltype(&::fluid_synth_noteoff) noteoff;
    decltype(&::fluid_synth_noteon) noteon;
    decltype(&::fluid_synth_key_pressure) key_pressure;
    decltype(&::fluid_synth_cc) cc;
    decltype(&::fluid_synth_all_notes_off) all_notes_off;
    decltype(&::fluid_synth_all_sounds_off) all_sounds_off;
    decltype(&::fluid_synth_program_change) program_change;
    decltype(&::fluid_synth_channel_pressure) channel_pressure;
    decltype(&::fluid_synth_pitch_bend) pitch_bend;
    decltype(&::fluid_synth_system_reset) system_reset;
    decltype(&::fluid_synth_write_float) write_float;
    // GLib's, found through FluidSynth, which depends on it.
    decltype(&::g_log_set_default_handler) glib_set_default_handler;
    decltype(&::g_log_default_handler) glib_default_handler;
};

// Binds `slot` to the entry point `name` of `library`; false when it is missing.
template <class F>
bool bind(void* library, const char* name, F& slot) {
    slot = reinterpret_cast<F>(::dlsym(library, name));
    return slot != nullptr;
}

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
const Fluid* g_fluid = nullptr;
GLogFunc previous_glib_handler = nullptr;
gpointer previous_glib_data = nullptr;

void glib_message(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (loading_soundfont) return;
    if (previous_glib_handler) previous_glib_handler(domain, level, message, previous_glib_data);
    else g_fluid->glib_default_handler(domain, level, message, nullptr);
}

// Loads FluidSynth once for the process and quiets it; the text says why it could not be.
Result<const Fluid*> fluid() {
    static std::once_flag once;
    static Fluid api{};
    static std::string failure;
    std::call_once(once, [] {
        void* library = ::dlopen(ORV_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            failure = format("FluidSynth could not be loaded: {}", why ? why : ORV_FLUIDSYNTH_SONAME);
            return;
        }
        const bool bound =
            bind(library, "fluid_set_log_function", api.set_log_function) &&
            bind(library, "new_fluid_settings", api.new_settings) &&
            bind(library, "delete_fluid_settings", api.delete_settings) &&
            bind(library, "fluid_settings_setnum", api.settings_setnum) &&
            bind(library, "fluid_settings_setint", api.settings_setint) &&
            bind(library, "new_fluid_synth", api.new_synth) && bind(library, "delete_fluid_synth", api.delete_synth) &&
            bind(library, "fluid_synth_sfload", api.sfload) && bind(library, "fluid_synth_noteoff", api.noteoff) &&
            bind(library, "fluid_synth_noteon", api.noteon) &&
            bind(library, "fluid_synth_key_pressure", api.key_pressure) && bind(library, "fluid_synth_cc", api.cc) &&
            bind(library, "fluid_synth_all_notes_off", api.all_notes_off) &&
            bind(library, "fluid_synth_all_sounds_off", api.all_sounds_off) &&
            bind(library, "fluid_synth_program_change", api.program_change) &&
            bind(library, "fluid_synth_channel_pressure", api.channel_pressure) &&
            bind(library, "fluid_synth_pitch_bend", api.pitch_bend) &&
            bind(library, "fluid_synth_system_reset", api.system_reset) &&
            bind(library, "fluid_synth_write_float", api.write_float) &&
            bind(library, "g_log_set_default_handler", api.glib_set_default_handler) &&
            bind(library, "g_log_default_handler", api.glib_default_handler);
        if (!bound) {
            failure = format("{} lacks an entry point the renderer needs", ORV_FLUIDSYNTH_SONAME);
            return;
        }
        g_fluid = &api;
        api.set_log_function(FLUID_PANIC, keep_fluid_error, nullptr);
        api.set_log_function(FLUID_ERR, keep_fluid_error, nullptr);
        api.set_log_function(FLUID_WARN, nullptr, nullptr);
        api.set_log_function(FLUID_INFO, nullptr, nullptr);
        api.set_log_function(FLUID_DBG, nullptr, nullptr);
        previous_glib_handler = api.glib_set_default_handler(glib_message, nullptr);
        if (previous_glib_handler == api.glib_default_handler) previous_glib_handler = nullptr;
    });
    if (!g_fluid) return Error{failure};
    return g_fluid;
}

// The reason of the last failure on this thread, or `fallback` when FluidSynth gave none.
std::string reason(std::string_view fallback) {
    std::string r = last_fluid_error.empty() ? std::string(fallback) : last_fluid_error;
    last_fluid_error.clear();
    return r;
}

class FluidSynthesizer final : public Synthesizer {
public:
    FluidSynthesizer(const Fluid& api, fluid_settings_t* settings, fluid_synth_t* synth)
        : api_(api), settings_(settings), synth_(synth) {}
    ~FluidSynthesizer() override {
        api_.delete_synth(synth_);
        api_.delete_settings(settings_);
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
                api_.noteoff(synth_, ch, e.a);
                break;
            case MidiEventKind::NoteOn: status = api_.noteon(synth_, ch, e.a, e.b); break;
            case MidiEventKind::KeyPressure: status = api_.key_pressure(synth_, ch, e.a, e.b); break;
            case MidiEventKind::ControlChange: status = api_.cc(synth_, ch, e.a, e.b); break;
            case MidiEventKind::AllNotesOff: status = api_.all_notes_off(synth_, ch); break;
            case MidiEventKind::AllSoundOff: status = api_.all_sounds_off(synth_, ch); break;
            case MidiEventKind::ProgramChange: status = api_.program_change(synth_, ch, e.a); break;
            case MidiEventKind::ChannelPressure: status = api_.channel_pressure(synth_, ch, e.a); break;
            case MidiEventKind::PitchBend: status = api_.pitch_bend(synth_, ch, e.a); break;
            case MidiEventKind::SystemReset: status = api_.system_reset(synth_); break;
        }
        if (status != FLUID_OK) return Error{reason("the synthesizer refused the event")};
        return {};
    }

    void render_block(std::span<float, kBlockFrames> left, std::span<float, kBlockFrames> right) override {
        api_.write_float(synth_, static_cast<int>(kBlockFrames), left.data(), 0, 1, right.data(), 0, 1);
    }

private:
    const Fluid& api_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

}  // namespace

Result<std::unique_ptr<Synthesizer>> make_fluid_synthesizer(const SoundFont& soundfont) {
    auto loaded = fluid();
    if (!loaded) return Error{"create MIDI synthesizer: " + loaded.error().text};
    const Fluid& api = **loaded;
    last_fluid_error.clear();
    fluid_settings_t* settings = api.new_settings();
    if (!settings) return Error{"create MIDI synthesizer: " + reason("FluidSynth has no settings")};
    const bool set = api.settings_setnum(settings, "synth.sample-rate", kRenderRate) == FLUID_OK &&
                     api.settings_setnum(settings, "synth.gain", kGain) == FLUID_OK &&
                     api.settings_setint(settings, "synth.polyphony", kPolyphony) == FLUID_OK &&
                     api.settings_setint(settings, "synth.midi-channels", kMidiChannels) == FLUID_OK &&
                     api.settings_setint(settings, "synth.audio-channels", kAudioChannelPairs) == FLUID_OK &&
                     api.settings_setint(settings, "synth.audio-groups", kAudioGroups) == FLUID_OK &&
                     api.settings_setint(settings, "synth.min-note-length", kMinNoteLengthMs) == FLUID_OK &&
                     api.settings_setint(settings, "synth.reverb.active", kReverb ? 1 : 0) == FLUID_OK &&
                     api.settings_setint(settings, "synth.chorus.active", kChorus ? 1 : 0) == FLUID_OK;
    if (!set) {
        api.delete_settings(settings);
        return Error{"create MIDI synthesizer: " + reason("a render setting was refused")};
    }
    fluid_synth_t* synth = api.new_synth(settings);
    if (!synth) {
        api.delete_settings(settings);
        return Error{"create MIDI synthesizer: " + reason("FluidSynth could not be started")};
    }
    auto made = std::make_unique<FluidSynthesizer>(api, settings, synth);
    loading_soundfont = true;
    const int loaded_font = api.sfload(synth, soundfont.resolved.c_str(), 1);
    loading_soundfont = false;
    if (loaded_font == FLUID_FAILED) {
        const std::string why = format("{}: {}", orv_core::files::path_text(soundfont.path), reason("not a SoundFont"));
        if (soundfont.is_override) return Error{"load SoundFont override: " + why};
        return Error{"load General MIDI SoundFont " + why};
    }
    return std::unique_ptr<Synthesizer>(std::move(made));
}

}  // namespace orv_audio::render
