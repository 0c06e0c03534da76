#include "orvane/boot/resume.hpp"

#include "orv_core/world/objects.hpp"
#include "orvane/boot/assets.hpp"
#include "orvane/boot/ship_stats.hpp"
#include "orvane/navigation/surface_sites.hpp"

#include <algorithm>
#include <optional>

namespace orvane::boot {
namespace {

using orv_core::Error;
using orv_core::Result;

// Navigation state bytes of a resumed flight that neither stands on a pad nor runs a
// docking or launch sequence. Their meaning is the player-ship code's.
constexpr std::uint8_t kStateInTransit = 4;
constexpr std::uint8_t kStateTargeted = 2;
constexpr std::uint8_t kStateFree = 0;

// The body the ship stands on, with the state byte it stands there with: the landed body,
// else a new game's start port while its take-off has not begun.
struct Support {
    std::size_t index;
    std::uint8_t state;
};

std::optional<Support> supporting_body(const navigation::Navigator& n) {
    if (n.landed) return Support{n.landed->index, n.landed->state};
    if (n.new_game && n.docked && *n.docked < n.bodies.size() &&
        n.bodies[*n.docked].kind == navigation::Kind::Starport && !n.takeoff && !n.sequence)
        return Support{*n.docked, n.new_game->player_state};
    return std::nullopt;
}

std::uint8_t free_state(const navigation::Navigator& n) {
    if (n.sequence) return n.sequence->stages.stage;
    // The live navigator's part of a hyperspace journey under way is its transit.
    if (n.transit) return kStateInTransit;
    if (n.target || n.ship_target) return kStateTargeted;
    return kStateFree;
}

// The pad of `support` as the DOS engine's landing-body records: the body and its parent
// (itself when it has none in the list), with the ship's model.
struct PadFrames {
    orv_core::frames::Body landing, port;
    orv_core::physics::Triple64 landing_position, port_position;
    orv_core::objects::ModelInfo ship_model;
};

Result<PadFrames> pad_frames(const orv_content::VerifiedCache& cache, const navigation::Navigator& n, std::size_t support,
                             std::uint32_t ship) {
    if (support >= n.bodies.size()) return Error{std::string(kNoSupportingBody)};
    const navigation::Body& body = n.bodies[support];
    const std::optional<std::size_t> parent = body.parent;
    const navigation::Body& reference = parent && *parent < n.bodies.size() ? n.bodies[*parent] : body;
    const auto records = cache.asset("base:model/records");
    if (!records) return Error{"Missing model records."};
    const auto stats = cache.asset("base:ship/stats");
    if (!stats) return Error{"Missing ship statistics."};
    using orv_core::objects::ModelInfo;
    const std::optional<ModelInfo> ship_model = ModelInfo::read(*records, *stats, ship);
    const std::optional<ModelInfo> reference_model = ModelInfo::read(*records, *stats, reference.model());
    const std::optional<ModelInfo> body_model = ModelInfo::read(*records, *stats, body.model());
    if (!ship_model || !reference_model || !body_model) return Error{std::string(kMissingFrameModel)};
    return PadFrames{.landing = navigation::landing_body(reference, *reference_model),
                     .port = navigation::landing_body(body, *body_model),
                     .landing_position = reference.position,
                     .port_position = body.position,
                     .ship_model = *ship_model};
}

// Starts the take-off from the pad of `support`.
Result<void> stand_on_pad(const orv_content::VerifiedCache& cache, const navigation::Navigator& n, std::size_t support,
                          std::uint32_t ship, original_flight::OriginalFlight& state) {
    ORV_TRY(const PadFrames pad, pad_frames(cache, n, support, ship));
    state.begin_pad_takeoff(pad.landing, pad.landing_position, pad.port, pad.port_position, pad.ship_model);
    return {};
}

// A take-off the record's resume words carry, taken back on the pad the live world's take-off
// runs from (the port docked at, else the body landed on); false when it does not fit.
bool resume_pad_takeoff(const orv_content::VerifiedCache& cache, const navigation::Navigator& n,
                        const flight::Flight& player, const orv_core::ships::ShipStats& stats,
                        original_flight::OriginalFlight& state) {
    const std::optional<std::size_t> port = n.pad_body();
    if (!port) return false;
    const auto pad = pad_frames(cache, n, *port, player.ship);
    return pad && state.take_pad_resume(player, pad->landing, pad->landing_position, pad->port, pad->port_position,
                                        pad->ship_model, stats);
}

}  // namespace

Result<void> validate_save(const orv_content::VerifiedCache& cache, const saves::SaveGame& save) {
    ORV_TRY_VOID(validate_assets(cache));
    if (!save.navigation) return Error{std::string(kNoNavigationState)};
    if (save.state.mode == flight::Mode::Flight && !save.state.system_flight) return Error{std::string(kPrototypeFlight)};
    ORV_TRY_VOID(ship_stats(cache, save.state.ship));
    return {};
}

Result<original_flight::OriginalFlight> resume_model(const orv_content::VerifiedCache& cache,
                                                     const flight::Flight& player,
                                                     const navigation::Navigator& navigator,
                                                     std::uint64_t acceleration) {
    ORV_TRY_VOID(validate_assets(cache));
    ORV_TRY(const orv_core::ships::ShipStats stats, ship_stats(cache, player.ship));
    const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(acceleration, original_flight::kTimeRates.size() - 1));
    original_flight::OriginalFlight state =
        original_flight::OriginalFlight::from_flight(player, stats).with_time_acceleration(step);
    // Resume words the record still matches give the flight exactly as it was saved, a pad
    // take-off under way included; without them the flight is made anew from the record.
    if (original_flight::OriginalFlight::resumes(player)) {
        if (!player.resume->pad || resume_pad_takeoff(cache, navigator, player, stats, state)) return state;
    }
    if (const std::optional<Support> support = supporting_body(navigator)) {
        ORV_TRY_VOID(stand_on_pad(cache, navigator, support->index, player.ship, state));
        state.player.mode = support->state;
    } else {
        state.player.mode = free_state(navigator);
    }
    return state;
}

}  // namespace orvane::boot
