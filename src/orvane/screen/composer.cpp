// The frame composer: one frame of the game in a fixed order of work. The console is
// rebuilt in the indexed frame and converted through the palette; the scene of the mode is
// drawn into the RGB frame; the pages and message lines go over it; the result is expanded
// into the output frame.
#include "orvane/screen/screen.hpp"

#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <utility>

namespace orvane::screen {
namespace {

// The energy gauge's scale per drive class (0 for a class of 16 or more).
constexpr std::uint32_t kDriveFactors[16] = {0,   2047, 2047, 1023, 682, 511, 409, 341,
                                             292, 255,  2047, 1023, 682, 511, 2047, 0};
constexpr std::int32_t kGaugeY = 161;
constexpr std::int32_t kGaugeBase = 173;  // the gauges' top row when empty

// The console's scanner picture: secondary number 254 + zoom.
constexpr std::size_t kScannerPictures = 254;
constexpr std::int32_t kScannerX = 101, kScannerY = 175;

}  // namespace

void Screen::draw(const flight::Flight& player, ViewRecord view, model_viewer::ModelViewer* model_front) {
    const bool docked = player.mode == flight::Mode::Docked;
    const bool dying = player.death && player.death->phase == death::DeathPhase::Exploding;
    const std::uint32_t space = space_colour.value_or(background);

    // The console panel into an empty indexed frame.
    std::fill(indexed.begin(), indexed.end(), std::uint8_t{0});
    console_panel.blit(indexed, 0, kViewHeight);

    prepare_model_front(model_front, space);
    view.camera_flag = camera_flag;

    // The console layout: the station console while docked, unless the docked pages or the
    // status view ask for the flight console.
    if (docked && !station_pages && !ship_panel.present()) {
        console.apply_station(view.controls);
    } else {
        const std::size_t zoom = scanner ? (scanner->zoom & 7) : 0;
        if (const auto& picture = secondary[kScannerPictures + zoom]) picture->blit(indexed, kScannerX, kScannerY);
        console::Status status = console_status;
        if (const auto mountings = ship_mountings(model_front, player.ship); mountings && *mountings >= 3)
            status.mounts = std::max<std::int8_t>(status.mounts, 3);
        console.apply_flight(view.view, view.controls, status);
        if (map_scene_open()) console.apply_map(map_toggles);
    }
    draw_console_icons();
    if (!docked || ship_panel.present()) draw_gauges();

    // Early conversion. While the lift draws over the last frame's 3D view, only the console
    // rows are converted.
    const std::size_t start = lift && !lift->lift_full ? kViewWords : 0;
    for (std::size_t i = start; i < kFrameWords; ++i) rgb[i] = palette[indexed[i] & 0x7F];  // set-up keeps indices below 128
    if (start == 0 && (!docked || station_pages)) std::fill_n(rgb.begin(), kViewWords, space);

    // A map scene takes the whole frame, with its own expansion.
    if (draw_map_scenes(model_front)) return;

    if (!docked) {
        if (station_pages) {
            copy_cabin();
            draw_docked_pages(false, model_front);
        } else if (std::exchange(hyperspace, false)) {
            draw_hyperspace_streaks();
            if (hyperspace_elapsed >= arrival_threshold(hyperspace_total))
                draw_jump_countdown("ARRIVAL IN", hyperspace_total - hyperspace_elapsed);
        } else if (const auto frame = std::exchange(transit, std::nullopt); frame && model_front) {
            draw_transit(*model_front, *frame);
        } else {
            // Also a transit frame taken without a model front.
            draw_flight_view(player, view, model_front);
        }
    } else {
        copy_cabin();
        draw_docked_pages(true, model_front);
    }

    if (!docked || ship_panel.present()) {
        draw_ship_panel(model_front);
        draw_status_pages();
    }
    if (message_lines == 1 && (docked || (!dying && !profile))) draw_message_lines();

    if (dying) std::fill(rgb.begin() + kViewWords, rgb.end(), 0u);
    recompose();
}

void Screen::draw_console_icons() {
    for (const console::Slot& slot : console.slots()) {
        if (slot.visible == 0 || slot.state > 9) continue;
        const std::uint16_t b = slot.bitmaps[slot.state];
        if (b == 0 && slot.state == 0) continue;
        if (b < secondary.size() && secondary[b]) secondary[b]->blit(indexed, slot.x, slot.y);
    }
}

void Screen::draw_gauges() {
    // The energy bar's height keeps the DOS engine's 16-bit wrap of the scaled charge.
    const std::uint32_t e = energy >> 16;
    const std::uint32_t f = drive < 16 ? kDriveFactors[drive] : 0;
    const auto h = static_cast<std::int32_t>((((e * f) >> 8) & 0xffff) * 3 >> 14);
    const auto heat_rows = static_cast<std::int32_t>((std::uint32_t{heat} * 12) >> 16);
    if (gauges[0]) gauges[0]->blit_clipped(indexed, 249, kGaugeY, kGaugeBase - h);
    if (gauges[1]) gauges[1]->blit_clipped(indexed, 242, kGaugeY, kGaugeBase - heat_rows);
    if (gauges[2]) gauges[2]->blit_clipped(indexed, 237, kGaugeY, kGaugeBase);
}

void Screen::copy_cabin() { std::copy_n(cabins[cabin].begin(), kViewWords, rgb.begin()); }

bool Screen::map_scene_open() const { return system_map || route_map || map_scene; }

// The system map, then the route map, then the planet page scene: the first present is
// taken and drawn as a whole frame with its own expansion (true). A planet page scene
// needs the model front; without one it is dropped undrawn and the frame goes on.
bool Screen::draw_map_scenes(model_viewer::ModelViewer* model_front) {
    if (system_map) {
        const SystemMapScene map = std::move(*system_map);
        system_map.reset();
        draw_system_map(map, model_front);
        return true;
    }
    if (route_map) {
        const EnhancedGalaxy map = std::move(*route_map);
        route_map.reset();
        draw_route_map(map);
        return true;
    }
    if (map_scene) {
        const MapScene scene = std::move(*map_scene);
        map_scene.reset();
        if (!model_front) return false;
        draw_planet_scene(scene, *model_front);
        return true;
    }
    return false;
}

// The status pages present, in their fixed order, each over the one before.
void Screen::draw_status_pages() {
    if (equipment) draw_equipment(*equipment);
    if (profile) draw_profile(*profile);
    if (cargo_rows) draw_cargo(*cargo_rows);
    if (roster_rows) draw_roster(*roster_rows);
    if (contract_rows) draw_contracts(*contract_rows);
    if (mining_rows) draw_mining(*mining_rows);
}

// The first page state present: the journal issue (which drops the docked page too), the
// docked page (docked: with the ship information page after it), the market.
void Screen::draw_docked_pages(bool with_ship_view, model_viewer::ModelViewer* model_front) {
    if (issue) {
        const IssueView page = std::move(*issue);
        issue.reset();
        dock.reset();
        draw_issue(page);
    } else if (dock) {
        const station::DockView page = std::move(*dock);
        dock.reset();
        draw_dock(page);
        if (with_ship_view && ship_view) {
            const ShipViewFrame frame = std::move(*ship_view);
            ship_view.reset();
            draw_ship_view(frame, model_front);
        }
    } else if (market) {
        draw_market();
    }
}

// ---- Work of other subsystems, called at its place in the frame --------------------------

// The model front's colour and surface settings for the frame: the background colour of
// the 3D view as 12 bits (the high nibble of each channel) and the surface word, never
// below 0.
void Screen::prepare_model_front(model_viewer::ModelViewer* model_front, std::uint32_t space) const {
    if (model_front == nullptr) return;
    model_front->always_colour =
        static_cast<std::uint16_t>((space >> 20 & 0xF) << 8 | (space >> 12 & 0xF) << 4 | (space >> 4 & 0xF));
    model_front->surface_word = static_cast<std::uint32_t>(std::max(surface_word, 0));
}

// The gun mountings of the ship's statistics in the model front.
std::optional<std::uint8_t> Screen::ship_mountings(const model_viewer::ModelViewer* model_front,
                                                   std::uint32_t ship) const {
    if (model_front == nullptr || ship >= model_front->ship_stats.size()) return std::nullopt;
    const auto& stats = model_front->ship_stats[ship];
    if (!stats) return std::nullopt;
    return stats->gun_mountings;
}

}  // namespace orvane::screen
