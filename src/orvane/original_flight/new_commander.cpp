// A new game's commander: the player's record made from the navigator's start record and
// the start table, docked at the start station or standing on the start port's pad with
// the take-off begun, and the flight state built from it.
#include "orvane/original_flight/original_flight.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/boot/start_table.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/surface_sites.hpp"

namespace orvane::original_flight {

namespace {

// The hold gets this many zeroed entries, so kStartFuelSlot must stay below it.
constexpr std::size_t kHoldSlots = 38;
constexpr std::size_t kStartFuelSlot = 19;
constexpr std::uint32_t kStartStock = 50;

// Start types whose commander faces away from the port's forward axis: the side and
// forward rows are turned round.
bool faces_away(std::uint8_t start_type) { return start_type == 0 || start_type == 4 || start_type == 5; }

}  // namespace

// Every refusal comes before the record is built, so a failure hands back no half-made commander.
// The order of the checks decides which message is reported when several would fail.
orv_core::Result<std::pair<flight::Flight, OriginalFlight>> OriginalFlight::new_commander(
    const orv_content::VerifiedCache& cache, const navigation::Navigator& navigator) {
    using orv_core::Error;
    if (!navigator.new_game) return Error{"No source new-game record."};
    if (!navigator.docked) return Error{"New commander has no starting port."};
    const std::size_t port_index = *navigator.docked;
    if (port_index >= navigator.bodies.size()) return Error{"Starting port is missing."};
    const navigation::NewGameState& start = *navigator.new_game;
    const navigation::Body& port = navigator.bodies[port_index];
    // A port without a parent, or with a parent index out of range, is its own reference body. The
    // pad take-off then gets the same body twice and makes no separate port entry in its table.
    const std::optional<std::size_t> parent = port.parent;
    const navigation::Body& reference =
        parent && *parent < navigator.bodies.size() ? navigator.bodies[*parent] : port;

    const auto records = cache.asset("base:model/records");
    if (!records) return Error{"Missing model records."};
    const auto stats_table = cache.asset("base:ship/stats");
    if (!stats_table) return Error{"Missing ship statistics."};
    using orv_core::objects::ModelInfo;
    const std::optional<ModelInfo> ship_model = ModelInfo::read(*records, *stats_table, start.ship);
    const std::optional<ModelInfo> port_model = ModelInfo::read(*records, *stats_table, port.model());
    // Required for a docked start too, although only the pad take-off uses the port and reference
    // models.
    const std::optional<ModelInfo> reference_model = ModelInfo::read(*records, *stats_table, reference.model());
    if (!ship_model || !port_model || !reference_model) return Error{"Missing new-game model."};
    if (!ship_model->stats) return Error{"Missing new-game ship statistics."};
    const std::optional<orv_core::ships::ShipStats> stats = orv_core::ships::ShipStats::from_block(*ship_model->stats);
    if (!stats) return Error{"Missing new-game ship statistics."};

    ORV_TRY(const boot::StartSpec row, boot::StartSpec::get(start.start_type));
    // The start record's cash is the DOS engine's signed word.
    if (static_cast<std::int32_t>(start.cash) < 0) return Error{"Invalid starting cash."};

    flight::Flight record;
    // Position words become record units: a word of 48,500 gives 5.0. from_flight turns the
    // quotient back into the same word.
    for (std::size_t i = 0; i < 3; ++i) record.position[i] = static_cast<double>(start.seat[i]) / 9700.0;
    flight::Axes axes = port.axes;
    // Negating two rows is a half turn about the up row, which stays as it is. Negating just one
    // would mirror the ship's axes.
    if (faces_away(start.start_type))
        for (std::size_t row_index : {std::size_t{0}, std::size_t{2}})
            for (double& v : axes[row_index]) v = -v;
    record.axes = axes;
    // Must precede the fuel entry: it makes the slots and sets them all to zero.
    record.hold.assign(kHoldSlots, 0);
    record.hold[kStartFuelSlot] = row.commodity_19;
    record.credits = start.cash;
    record.stock = kStartStock;
    record.ship = start.ship;
    record.combat = row.combat();
    record.loadout = row.loadout();
    // Any start place other than kStartDocked counts as a start on the pad.
    const bool docked = row.start_place == boot::kStartDocked;
    record.mode = docked ? flight::Mode::Docked : flight::Mode::Flight;
    record.system_flight = true;

    // The state is made from the record as it stands here, so the fields above must be filled
    // first.
    OriginalFlight state = from_flight(record, stats);
    state.player.mode = start.player_state;
    // Needs the ship's position and motion from from_flight, and must run before apply: the resume
    // words carry a pad take-off only while its table and cache exist, and take_pad_resume refuses
    // a record without them.
    if (!docked)
        state.begin_pad_takeoff(navigation::landing_body(reference, *reference_model), reference.position,
                                navigation::landing_body(port, *port_model), port.position, *ship_model);
    // Besides writing the state back, this counts one tick on the new record.
    state.apply(record);
    return std::pair{std::move(record), std::move(state)};
}

}  // namespace orvane::original_flight
