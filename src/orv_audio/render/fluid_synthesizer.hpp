// The SoundFont synthesizer of the program: FluidSynth with the render settings. The
// library is loaded when the first synthesizer is made (a system without it gets "create
// MIDI synthesizer: FluidSynth could not be loaded: ..."), so only the rendering of the
// music pack loads it. It loads the SoundFont by its path, so synthesizers made one after
// another in one process share FluidSynth's sample cache instead of each reading the
// samples again.
#pragma once

#include "orv_audio/render/synthesizer.hpp"

namespace orv_audio::render {

orv_core::Result<std::unique_ptr<Synthesizer>> make_fluid_synthesizer(const SoundFont& soundfont);

}  // namespace orv_audio::render
