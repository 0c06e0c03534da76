// The navigator's saved record as the save file carries it under `navigation`, and the
// records nested in it: the runtime record with its continuation (calendar, boards,
// transit, station offers), the docking sequence, the landing, the autopilot's memory, the
// script canisters and sites, and the JSON forms of the navigator's own new-game, market,
// destination, deadline, transit and view values.
//
// Every record is written with all its keys in declaration order (a none and a
// non-finite float as null; the continuation leaves out `script_ship_serial` while it is
// 0) and read from an object or from an array of its values. The top record, the runtime,
// continuation, sequence and landing records and the saved market refuse keys they do
// not know; the others skip them with their values. `validate` checks the numbers a
// rebuild would trust; references into the regenerated system are checked by the rebuild.
// Equality is field by field, floats numerically (a NaN equals nothing).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/members.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/traffic/starport.hpp"
#include "orvane/missile/field.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/script_site.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/navigation/transit.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane::navigation {

// A docking or launch sequence under way: the station, the stage code and its timer,
// the lift view's (stage, progress) once drawn, and which way it runs.
struct SequenceSave {
    std::size_t station = 0;
    std::uint8_t state = 0;
    std::int32_t timeout = 0;
    std::optional<std::pair<std::uint8_t, std::int32_t>> drawn;
    bool launching = false;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<SequenceSave> read_json(orv_core::json::Reader& in);
    friend bool operator==(const SequenceSave&, const SequenceSave&) = default;
};

// The player's landing on a starport pad: the stage code and the starport.
struct LandedSave {
    std::uint8_t state = 0;
    std::size_t index = 0;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<LandedSave> read_json(orv_core::json::Reader& in);
    friend bool operator==(const LandedSave&, const LandedSave&) = default;
};

// What the autopilot remembers between its steps: an angle in radians, or nothing.
struct Memory {
    std::optional<double> angle;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Memory> read_json(orv_core::json::Reader& in);
    friend bool operator==(const Memory&, const Memory&) = default;
};

// A cargo canister a mission script put into space.
struct ScriptCanister {
    std::int32_t tag = 0;
    Triple64 position{};
    orv_core::npc::Vector velocity{};
    orv_core::npc::Vector forward{};
    orv_core::npc::Vector up{};
    std::uint16_t cargo = 0;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<ScriptCanister> read_json(orv_core::json::Reader& in);
    friend bool operator==(const ScriptCanister&, const ScriptCanister&) = default;
};

// One station's offers keyed by its system and station index: [code, station, offers].
struct OffersEntry {
    std::uint32_t code = 0;
    std::uint64_t station = 0;
    StationOffers offers;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<OffersEntry> read_json(orv_core::json::Reader& in);
    friend bool operator==(const OffersEntry&, const OffersEntry&) = default;
};

// The calendar, bulletin, transit and station state of the navigator.
struct NavigatorContinuationSave {
    std::optional<Transit> transit;
    std::vector<orv_core::npc::Persisted> pursuers;
    Triple64 player_at{};
    std::vector<OffersEntry> offers;                   // sorted by (code, station)
    std::vector<orv_core::bbs::BoardTriple> boards;       // sorted likewise
    std::vector<orv_core::bbs::BoardTriple> pair_boards;  // sorted likewise
    std::optional<std::uint32_t> boards_entered;
    orv_core::bbs::Remembered bbs_remembered;
    std::vector<orv_core::bbs::Job> bbs_jobs;
    std::uint32_t calendar_day = 0;
    std::vector<std::uint32_t> crossed;
    std::vector<Deadline> deadlines;
    std::vector<Deadline> expired;
    Memory memory;
    std::optional<double> clearance_at;  // navigator clock seconds
    Triple64 drift{};
    std::uint32_t skips = 0;
    std::optional<std::size_t> frame;
    std::uint32_t script_ship_serial = 0;  // the key is left out while 0

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<NavigatorContinuationSave> read_json(orv_core::json::Reader& in);
    friend bool operator==(const NavigatorContinuationSave&, const NavigatorContinuationSave&) = default;
};

// The live flight-side state: career, missiles, decoys, effects and the rest.
struct NavigatorRuntimeSave {
    orv_core::npc::Career career;
    missile::MissileField missiles;
    std::vector<orv_core::missile::Decoy> decoys;
    std::uint32_t next_decoy = 0;
    std::vector<orv_core::effects::Effect> effects;  // table order
    std::optional<std::uint32_t> ship_target;
    bool launch_cleared = false;
    std::optional<std::size_t> warned_at;
    double traffic_carry = 0;
    std::vector<std::uint32_t> contract_spawned;
    std::optional<NavigatorContinuationSave> continuation;
    // The ship tick's game-clock units toward the next whole second. Saves made before it was
    // kept lack the key and start the count from 0; it is left out while 0.
    std::uint32_t second_units = 0;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<NavigatorRuntimeSave> read_json(orv_core::json::Reader& in);
    friend bool operator==(const NavigatorRuntimeSave&, const NavigatorRuntimeSave&) = default;
};

struct NavigatorSave {
    std::uint32_t system_code = 0;
    double clock = 0;        // game seconds
    double start_clock = 0;  // game seconds
    std::optional<double> world_epoch;
    std::optional<NewGameState> new_game;
    std::size_t page = 0;
    View view = View::Closed;
    std::size_t selected = 0;
    std::optional<std::size_t> target;
    std::optional<std::size_t> locked;
    std::optional<Destination> destination;
    std::int32_t altitude = 0;
    std::optional<std::size_t> docked;
    orv_core::npc::Legal legal;
    std::optional<std::size_t> offended;
    std::optional<std::uint32_t> ship_lock;
    std::optional<std::uint32_t> missile_lock;
    std::optional<std::uint32_t> missile_view;
    std::optional<SequenceSave> sequence;
    std::optional<std::uint8_t> takeoff;
    std::optional<LandedSave> landed;
    bool final_leg = false;
    std::optional<std::size_t> spawned;
    std::vector<orv_core::npc::NpcShip> ships;
    orv_core::traffic::PortList traffic;  // sorted by body index
    std::optional<std::array<std::uint32_t, 2>> random;
    bool deep_space = false;
    std::vector<SavedMarket> markets;  // sorted by (code, station)
    std::vector<ScriptCanister> script_canisters;
    std::vector<ScriptSite> script_sites;
    std::optional<NavigatorRuntimeSave> runtime;

    // Success, or the first failing check's text.
    orv_core::Result<void> validate() const;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<NavigatorSave> read_json(orv_core::json::Reader& in);
    friend bool operator==(const NavigatorSave&, const NavigatorSave&) = default;
};

// The texts of `NavigatorSave::validate`, in the order of its checks.
inline constexpr std::string_view kBadCreationClock = "Invalid system creation clock.";
inline constexpr std::string_view kNonFiniteClock = "Save has a non-finite navigation clock.";
inline constexpr std::string_view kBadContinuation = "Save has invalid station/event/navigation continuation state.";
inline constexpr std::string_view kBadLiveState = "Save has invalid live navigation state.";
inline constexpr std::string_view kTooManyShips = "Save has too many ships.";
inline constexpr std::string_view kNonFiniteShip = "Save has a ship with a non-finite motion.";
inline constexpr std::string_view kClockOutOfRange = "Save has an out-of-range navigation clock.";
inline constexpr std::string_view kClockBeforeStart = "Save has a navigation clock before its start clock.";
inline constexpr std::string_view kIndexOutOfRange = "Save has an out-of-range navigation index.";
inline constexpr std::string_view kNegativeAltitude = "Save has a negative altitude.";
inline constexpr std::string_view kBadSequenceStage = "Save has an invalid docking/launch stage.";
inline constexpr std::string_view kBadTakeoff = "Save has an invalid takeoff state.";
inline constexpr std::string_view kBadLanding = "Save has an invalid landed state.";
inline constexpr std::string_view kBadNewGame = "Save has an invalid new-game record.";

}  // namespace orvane::navigation

// The navigator's own values, in the form a save holds them.
namespace orv_core::json {

// `local` as [position, orientation] and `orbit` may be absent (none); unknown keys refused
template <>
struct Codec<orvane::navigation::ScriptSite> {
    static Result<void> read(Reader& in, orvane::navigation::ScriptSite& out);
    static void write(Writer& w, const orvane::navigation::ScriptSite& v);
};

// start_type first; `bought` may be absent; unknown keys refused
template <>
struct Codec<orvane::navigation::NewGameState> {
    static Result<void> read(Reader& in, orvane::navigation::NewGameState& out);
    static void write(Writer& w, const orvane::navigation::NewGameState& v);
};
// `random` as [a, b]; unknown keys refused
template <>
struct Codec<orvane::navigation::SavedMarket> {
    static Result<void> read(Reader& in, orvane::navigation::SavedMarket& out);
    static void write(Writer& w, const orvane::navigation::SavedMarket& v);
};
// `position` as [x, y, z]
template <>
struct Codec<orvane::navigation::Destination> {
    static Result<void> read(Reader& in, orvane::navigation::Destination& out);
    static void write(Writer& w, const orvane::navigation::Destination& v);
};
// {"id", "day"}
template <>
struct Codec<orvane::navigation::Deadline> {
    static Result<void> read(Reader& in, orvane::navigation::Deadline& out);
    static void write(Writer& w, const orvane::navigation::Deadline& v);
};
// a missing `stretch` reads as 1.0
template <>
struct Codec<orvane::navigation::Transit> {
    static Result<void> read(Reader& in, orvane::navigation::Transit& out);
    static void write(Writer& w, const orvane::navigation::Transit& v);
};
// "Closed", "System", "Places" or "Galaxy"
template <>
struct Codec<orvane::navigation::View> {
    static Result<void> read(Reader& in, orvane::navigation::View& out);
    static void write(Writer& w, const orvane::navigation::View& v);
};

}  // namespace orv_core::json
