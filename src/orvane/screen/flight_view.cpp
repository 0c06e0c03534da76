// The flight view of a frame: the camera, the world drawn twice (once on saved copies to
// register the frame's colours in the model front's runtime palette, once for real), the
// saved flight view, the arrival streaks, then the HUD overlays under the frame's view,
// the dying flag and whether the world outside is shown.
#include "orvane/screen/screen.hpp"

#include "orvane/hyperspace_streaks/hyperspace_streaks.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <utility>

namespace orvane::screen {

void Screen::draw_flight_view(const flight::Flight& player, const ViewRecord& view,
                              model_viewer::ModelViewer* model_front) {
    const bool dying = player.death && player.death->phase == death::DeathPhase::Exploding;
    const bool outside = !lift || lift->lift_full;
    const camera::ViewMode mode = view.view;

    std::optional<orv_core::ships::ShipStats> stats;
    if (model_front != nullptr && player.ship < model_front->ship_stats.size())
        stats = model_front->ship_stats[player.ship];
    const camera::Camera camera = camera::Camera::create(player, view.camera_inputs(), stats,
                                                         model_scale(model_front).value_or(kFallbackScale));

    // Redrawing within one game tick renders with the same random sequence.
    if (tick_cache && tick_cache->ticks == player.ticks)
        seed = tick_cache->seed;
    else
        tick_cache = TickCache{player.ticks, seed};

    const std::uint32_t ship_word = stats ? stats->placement : 0;
    if (model_front != nullptr) {
        // The registration pass runs on copies of what the world pass changes, put back
        // afterwards so that the real pass starts from the same pixels, queues and seed.
        const std::vector<std::uint32_t> rgb_copy = rgb;
        const std::optional<TickCache> tick_copy = tick_cache;
        const std::uint64_t seed_copy = seed;
        const auto queue_copy = object_queue;
        const std::vector<ShipBeam> beams_copy = beams;
        const std::optional<std::uint32_t> space_copy = space_colour;
        model_front->begin_registration();
        draw_world_pass(player, mode, model_front, camera, outside, ship_word);
        model_front->finish_registration();
        rgb = rgb_copy;
        tick_cache = tick_copy;
        seed = seed_copy;
        object_queue = queue_copy;
        beams = beams_copy;
        space_colour = space_copy;
    }
    draw_world_pass(player, mode, model_front, camera, outside, ship_word);
    if (model_front != nullptr) model_front->registration = 0;

    if (!saved_view) saved_view.emplace(kViewWords);
    std::copy_n(rgb.begin(), kViewWords, saved_view->begin());

    if (const auto since = std::exchange(arrival, std::nullopt))
        hyperspace_streaks::arrive(std::span(rgb).first(kViewWords), kWidth, kViewHeight,
                                   space_colour.value_or(background), since->first, since->second);

    // The view's texts are left out while the lift draws over the view kept from the last
    // frame (the docked page the ride began on), where the DOS engine's order draws them in
    // every flight frame: over the kept page the speeds and target lines would overprint
    // the page's texts. Under the places list they would overprint its names.
    const bool view_texts = outside && !places_list;
    if (mode == camera::ViewMode::Combat && view_texts)
        draw_combat_readouts(camera);
    else if (view.labels && view_texts)
        draw_body_labels(camera);

    // Over a kept page the sights go too; the scanner's contacts stay on the console.
    const bool cockpit_view = static_cast<int>(mode) < 4;
    if (!dying) {
        if (view_texts) {
            draw_target_hud();
            draw_player_hud(mode);
        }
        if (outside) {
            draw_target_tunnels();
            draw_gunsight(mode);
            if (mode == camera::ViewMode::Front || (cockpit_view && velocity_markers != 0))
                draw_velocity_marker(player, camera);
            if (cockpit_view && velocity_markers != 0) draw_retrograde_marker(rgb, player, camera);
            draw_edge_indicator();
        }
        draw_scanner_contacts();
    }

    // The ships in range, also while dying.
    if (npc_list != 0) draw_npc_list();
    if (npc_button != 0) draw_npc_button();

    if (const auto lines = std::exchange(tracker, std::nullopt);
        lines && mode != camera::ViewMode::Missile && !dying && view_texts)
        draw_mission_tracker({lines->first, lines->second}, lines->flag);
    if (const auto seconds = std::exchange(charging, std::nullopt); seconds && !dying)
        draw_jump_countdown("CHARGING", *seconds);
}

}  // namespace orvane::screen
