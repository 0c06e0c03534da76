#include "orv_audio/render/fluid_synthesizer.hpp"

#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

namespace orv_audio::render {
namespace {

using orvane::testing_support::TempFolder;

// A file FluidSynth cannot load is named in the error, and FluidSynth's own diagnostics
// do not reach standard error.
TEST(FluidSynthesizer, AFailedLoadNamesTheFile) {
    TempFolder tmp;
    const auto path = tmp.write("broken.sf2", "RIFF....sfbk not really");
    for (const bool is_override : {true, false}) {
        SoundFont font;
        font.path = path;
        font.resolved = path;
        font.is_override = is_override;
        testing::internal::CaptureStderr();
        auto synth = make_fluid_synthesizer(font);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(synth.ok());
        const std::string head = (is_override ? "load SoundFont override: " : "load General MIDI SoundFont ") + path.string() + ": ";
        EXPECT_TRUE(synth.error().text.starts_with(head)) << synth.error().text;
        EXPECT_GT(synth.error().text.size(), head.size()) << synth.error().text;
    }
}

}  // namespace
}  // namespace orv_audio::render
