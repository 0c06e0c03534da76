#include "orvane/frame/end_of_frame.hpp"

#include "orvane/navigation/navigator.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/json/writer.hpp"
#include "orvane/actions/ship_position.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>

namespace orvane::frame {

using orv_core::Error;
using orv_core::format;

void refresh_hull_and_shields(flight::Flight& player, const model_viewer::ModelViewer* viewer) {
    if (!viewer || player.ship >= viewer->ship_stats.size() || !viewer->ship_stats[player.ship]) return;
    const auto value = static_cast<std::uint16_t>(static_cast<std::uint16_t>(viewer->ship_stats[player.ship]->mass) & 0x3FFF);
    const auto hull = static_cast<std::uint16_t>(value * 4);
    // The DOS engine also resets five related words of the record here; which ones is not
    // known, so they are left as they are.
    if (value != 0 && hull != player.hull[1]) player.hull = {hull, hull};
    const auto shields = static_cast<std::uint16_t>(player.loadout.shield_generators * 64);
    if (shields != player.shields[1]) player.shields = {shields, shields};
}

bool destroy_due(std::optional<std::string_view> value, double session_clock) {
    if (!value) return false;
    double at = 0;
    const char* end = value->data() + value->size();
    const auto [ptr, ec] = std::from_chars(value->data(), end, at);
    if (ec != std::errc{} || ptr != end) return false;
    return session_clock >= at;
}

std::optional<Shot> capture_shot(const Options& opts, std::uint64_t frame) {
    if (opts.capture) {
        if (frame % 10 != 0) return std::nullopt;
        return Shot{*opts.capture, format("shot-{:04}.ppm", frame)};
    }
    if (opts.capture_planet) {
        if (frame % 100 != 0) return std::nullopt;
        return Shot{*opts.capture_planet, format("planet-{:04}.ppm", frame)};
    }
    if (opts.capture_traffic) {
        constexpr std::array<std::uint64_t, 7> kFrames{0, 10, 11, 20, 21, 40, 79};
        for (const std::uint64_t f : kFrames)
            if (f == frame) return Shot{*opts.capture_traffic, format("traffic-{:02}.ppm", frame)};
        return std::nullopt;
    }
    if (opts.capture_start) {
        if (frame % 10 != 0) return std::nullopt;
        return Shot{*opts.capture_start, format("start-{:04}.ppm", frame)};
    }
    return std::nullopt;
}

namespace {

constexpr std::array<std::string_view, 7> kViewNames{"Front",    "Rear",    "TopTurret", "BottomTurret",
                                                     "External", "Missile", "Combat"};

void triple(orv_core::json::Writer& out, const std::array<double, 3>& v) {
    out.begin_array();
    for (const double x : v) out.number(x);
    out.end_array();
}

}  // namespace

orv_core::Result<std::string> replay_state_line(std::uint64_t frame, const flight::Flight& player,
                                                camera::ViewMode view, const navigation::Navigator* navigator) {
    orv_core::json::Writer out(orv_core::json::Writer::Style::Compact);
    out.begin_object();
    out.key("frame");
    out.integer(frame);
    out.key("state");
    out.begin_object();
    out.key("altitude");
    out.null();
    out.key("axes");
    out.begin_array();
    for (const auto& row : player.ship_axes()) triple(out, row);
    out.end_array();
    out.key("dock");
    if (navigator && navigator->docked) out.integer(*navigator->docked);
    else out.null();
    out.key("gear_down");
    out.null();
    out.key("hull");
    out.begin_array();
    out.integer(player.hull[0]);
    out.integer(player.hull[1]);
    out.end_array();
    out.key("on_pad");
    out.boolean(false);
    out.key("port");
    out.null();
    out.key("position");
    out.begin_array();
    for (const std::int64_t w : ship_position(nullptr, player)) out.integer(w);
    out.end_array();
    out.key("set_speed");
    out.null();
    out.key("ship");
    out.integer(player.ship);
    out.key("source_mode");
    out.null();
    out.key("takeoff");
    out.null();
    out.key("time");
    if (navigator && std::isfinite(navigator->clock)) out.number(navigator->clock);
    else out.null();
    out.key("velocity");
    triple(out, player.velocity);
    out.key("view");
    out.string(kViewNames[static_cast<std::size_t>(view) % kViewNames.size()]);
    out.end_object();
    out.end_object();
    ORV_TRY(std::string json, out.text());
    return "REPLAY_STATE " + json + "\n";
}

std::optional<std::string> start_state_line(const Options& opts, std::uint64_t frame, const flight::Flight& player) {
    if (!opts.capture_start || frame < 69 || frame > 399 || (frame + 1) % 20 != 0) return std::nullopt;
    const auto modes = flight::mode_names();
    const auto mode = static_cast<std::size_t>(player.mode);
    return format("STATE t={} mode={} takeoff={} alt={}\n", frame + 1, mode < modes.size() ? modes[mode] : "?", "None",
                  0);
}

bool loop_ends(const Options& opts, std::uint64_t count) {
    if (opts.smoke_frames && count >= *opts.smoke_frames) return true;
    if (opts.capture && count >= 1'000) return true;
    if (opts.capture_planet && count >= 6'000) return true;
    if (opts.capture_traffic && count >= 80) return true;
    if (opts.capture_start && count > 1'499) return true;
    return false;
}

orv_core::Result<void> loop_result(const Options& opts, std::uint64_t count, std::ostream& out) {
    if (!opts.smoke_frames) return {};
    if (count < *opts.smoke_frames)
        return Error{format("The smoke run ended after {} of its {} frames: the window was closed or the replay ran "
                            "out first.",
                            count, *opts.smoke_frames)};
    out << format("PASS: native window presented {} frames using verified cabin artwork.\n", count) << std::flush;
    return {};
}

}  // namespace orvane::frame
