// The SoundFont synthesizer of the program: FluidSynth with the render settings. It loads
// the SoundFont by its path, so synthesizers made one after another in one process share
// FluidSynth's sample cache instead of each reading the samples again.
#pragma once

#include "orv_audio/render/synthesizer.hpp"

namespace orv_audio::render {

orv_core::Result<std::unique_ptr<Synthesizer>> make_fluid_synthesizer(const SoundFont& soundfont);

}  // namespace orv_audio::render
