// The shared libraries the system's loader brings in when the game starts: the music
// pack's synthesizer (FluidSynth, and GLib with it) is loaded only where the pack is
// rendered, never at the start of a game. The loader lists what it would load and stops
// (LD_TRACE_LOADED_OBJECTS, as ldd does), for the game and its test variant alike.
#include "program_runs.hpp"
#include "support/build/build_files.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

using testing_support::run_program;

TEST(ProgramLibraries, TheGameStartsWithoutTheMusicSynthesizer) {
    for (const char* binary : {ORVANE_BINARY, ORVANE_FIXTURE_BINARY}) {
        SCOPED_TRACE(binary);
        const testing_support::Outcome listed = run_program({}, {"LD_TRACE_LOADED_OBJECTS=1"}, "/dev/null", -1, binary);
        ASSERT_EQ(listed.status, 0) << listed.err;
        // The listing is the loader's: the window's library is in it.
        ASSERT_NE(listed.out.find("libX11.so"), std::string::npos) << listed.out;
        EXPECT_EQ(listed.out.find("libfluidsynth"), std::string::npos) << listed.out;
        EXPECT_EQ(listed.out.find("libglib-2.0"), std::string::npos) << listed.out;
    }
}

}  // namespace
}  // namespace orvane
