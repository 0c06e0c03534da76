// The developer captures that end the program before its window opens: the preference
// pages (with the flight screen in two space colours), the intro at fixed times, and the
// display pipeline's renderings of one flight frame. Each makes its folder (with its
// parents) and writes its pictures there; a picture that cannot be written gets one line on
// the log, the capture draws the rest, and then ends with an error.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/result.hpp"
#include "orvane/display/display_settings.hpp"
#include "orvane/screen/screen.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <utility>

namespace orvane {

// The preference pages 0..6 with the default page state, one picture each.
inline constexpr std::array<std::string_view, 7> kPrefsPictures = {
    "prefs-main.ppm", "prefs-graphic.ppm", "prefs-sound.ppm",   "prefs-others.ppm",
    "prefs-maps.ppm", "prefs-port.ppm",    "prefs-display.ppm",
};
// The flight screen in light blue (red 12, green 12, blue 76) and in black.
inline constexpr std::uint32_t kLightBlueSpace = 0x0C0C4C;

// The intro times of "intro-{:08x}.ppm", then "intro-version.ppm" at kExtraLineFrom with
// the extra line shown.
inline constexpr std::array<std::uint32_t, 12> kIntroCaptureTimes = {
    65'536, 184'320, 253'952, 335'872, 1'024, 497'100, 497'101, 534'382, 1'031'482, 1'578'292, 7'841'752, 8'289'141,
};

// One rendering of the display capture: the window size and the display settings (the
// others at their defaults: scanlines off, intensity 0.3).
struct DisplayRendering {
    std::string_view file;
    std::uint32_t width, height;
    std::uint32_t scale;
    display::Filter filter = display::Filter::Nearest;
    display::FitMode fit = display::FitMode::PixelPerfect;
    display::PixelAspect aspect = display::PixelAspect::Dos4x3;
};
inline constexpr std::array<DisplayRendering, 6> kDisplayRenderings = {{
    {"display-default-4x.png", 1280, 960, 4},
    {"display-2x.png", 640, 480, 2},
    {"display-3x.png", 960, 720, 3},
    {"display-fullscreen-1080p.png", 1920, 1080, 4},
    {"display-square-3x.png", 960, 600, 3, display::Filter::Nearest, display::FitMode::PixelPerfect,
     display::PixelAspect::Wide},
    {"display-linear-fit.png", 1000, 600, 4, display::Filter::Linear, display::FitMode::FillWindow},
}};
// The Display preference page at 640x480, after the renderings.
inline constexpr std::string_view kDisplayOptionsPicture = "display-options-2x.png";
inline constexpr std::size_t kDisplayPage = 6;

// --capture-prefs: the seven preference pages, then the flight screen of a free-flight
// player record facing the station, with a planet beyond it and the model front when the
// cache gives one, in light blue ("space-light-blue.ppm") and black ("space-black.ppm").
orv_core::Result<void> write_prefs_capture(const std::filesystem::path& folder, screen::Screen& screen,
                                           const orv_content::VerifiedCache& cache, std::ostream& log);

// --capture-intro: the intro frames of kIntroCaptureTimes and the version frame; the intro
// drawer's error ends it at once.
orv_core::Result<void> write_intro_capture(screen::Screen& screen, model_viewer::ModelViewer* model_front,
                                           const std::filesystem::path& folder, std::ostream& log);

// --capture-display: a fresh screen and model front draw the flight screen of a
// free-flight player record (with the station and the planet) once, and its frame is written through every rendering, then
// the Display preference page. The screen's or the model front's error ends it at once.
orv_core::Result<void> write_display_capture(const std::filesystem::path& folder,
                                             const orv_content::VerifiedCache& cache, std::ostream& log);

// The save capture's new game and the units in the hold of its player record (slot, units).
inline constexpr std::uint8_t kSaveCaptureStart = 1;
inline constexpr std::array<std::pair<std::size_t, std::uint16_t>, 2> kSaveCaptureHold = {{{0, 7}, {19, 3}}};
inline constexpr std::string_view kSaveCaptureFile = "roundtrip.json";

// --capture-save: a new game's navigator (start type kSaveCaptureStart) with a player record
// holding kSaveCaptureHold, saved to "roundtrip.json", loaded back and resumed; the flight
// screen before ("save-before.ppm") and after ("save-after.ppm"), and the report
// "save-roundtrip.txt". A resume that differs from the original, or a report that cannot be
// written, ends it with its text.
orv_core::Result<void> write_save_capture(const std::filesystem::path& folder, const orv_content::VerifiedCache& cache,
                                          std::ostream& log);

// The display capture's pictures of the frame the screen holds in `rgb`: the renderings
// of kDisplayRenderings as PNG, then the Display page drawn on the same screen.
orv_core::Result<void> write_display_images(const std::filesystem::path& folder, screen::Screen& screen,
                                            std::ostream& log);

}  // namespace orvane
