#include "orvane/capture/captures.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/capture/png_writer.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/display/pipeline.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/prefs/prefs.hpp"

#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_core::Error;
using orv_core::Result;

// The planet of the captured flight screen: up and to the left, beyond the station the
// free-flight record faces, half in shadow (low-palette colours 4 and 22).
const screen::Disc kCapturePlanet{.position = {-3000, 1600, 9000},
                                  .radius = 1500,
                                  .sun_direction = {-0.6, 0.2, 0.77},
                                  .axes = screen::kIdentityAxes,
                                  .model = std::nullopt,
                                  .lit_colour = 4,
                                  .dark_colour = 22,
                                  .is_star = false};

// The flight screen that the preference and display captures picture: a free-flight player
// record facing the station, with a planet beyond it, drawn by the screen with the model
// front when there is one (which draws the station's model; without one it is a wire cube).
void draw_flight_screen(screen::Screen& screen, model_viewer::ModelViewer* model_front) {
    screen.discs = {kCapturePlanet};
    screen.draw(flight::Flight::free_flight(), screen::ViewRecord{}, model_front);
}

}  // namespace

Result<void> write_prefs_capture(const fs::path& folder, screen::Screen& screen, const orv_content::VerifiedCache& cache,
                                 std::ostream& log) {
    ORV_TRY_VOID(make_capture_folder(folder));
    CaptureLog shots(log);
    for (std::size_t page = 0; page < kPrefsPictures.size(); ++page) {
        prefs::Prefs state;
        state.page = page;
        screen.draw_prefs(state);
        shots.note(write_shot(folder, kPrefsPictures[page], screen.output));
    }
    // The model front when it can be made; the flight screen is drawn without one else.
    Result<model_viewer::ModelViewer> front = model_viewer::ModelViewer::create(cache);
    model_viewer::ModelViewer* model_front = front.ok() ? &*front : nullptr;
    screen.space_colour = kLightBlueSpace;
    draw_flight_screen(screen, model_front);
    shots.note(write_shot(folder, "space-light-blue.ppm", screen.output));
    screen.space_colour = 0;
    draw_flight_screen(screen, model_front);
    shots.note(write_shot(folder, "space-black.ppm", screen.output));
    return shots.end();
}

Result<void> write_intro_capture(screen::Screen& screen, model_viewer::ModelViewer* model_front, const fs::path& folder,
                                 std::ostream& log) {
    ORV_TRY_VOID(make_capture_folder(folder));
    CaptureLog shots(log);
    for (std::uint32_t t : kIntroCaptureTimes) {
        ORV_TRY_VOID(screen.draw_intro(model_front, t, false));
        shots.note(write_shot(folder, orv_core::format("intro-{:08x}.ppm", t), screen.output));
    }
    ORV_TRY_VOID(screen.draw_intro(model_front, front_end::kExtraLineFrom, true));
    shots.note(write_shot(folder, "intro-version.ppm", screen.output));
    return shots.end();
}

Result<void> write_display_images(const fs::path& folder, screen::Screen& screen, std::ostream& log) {
    CaptureLog shots(log);
    const std::vector<std::uint32_t> frame = screen.rgb;
    std::vector<std::uint32_t> image;
    for (const DisplayRendering& r : kDisplayRenderings) {
        display::DisplaySettings settings;
        settings.scale = r.scale;
        settings.filter = r.filter;
        settings.fit = r.fit;
        settings.aspect = r.aspect;
        display::compose(frame, settings, r.width, r.height, image);
        shots.note(write_png(folder / r.file, image, r.width, r.height));
    }
    prefs::Prefs state;
    state.page = kDisplayPage;
    screen.draw_prefs(state);
    shots.note(write_png(folder / kDisplayOptionsPicture, screen.output, kShotWidth, kShotHeight));
    return shots.end();
}

Result<void> write_display_capture(const fs::path& folder, const orv_content::VerifiedCache& cache, std::ostream& log) {
    ORV_TRY_VOID(make_capture_folder(folder));
    ORV_TRY(screen::Screen screen, screen::Screen::create(cache));
    ORV_TRY(model_viewer::ModelViewer model_front, model_viewer::ModelViewer::create(cache));
    draw_flight_screen(screen, &model_front);
    return write_display_images(folder, screen, log);
}

}  // namespace orvane
