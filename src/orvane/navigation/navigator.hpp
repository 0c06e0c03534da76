// The live world of the star system the player is in: its bodies, the non-player ships
// and their station traffic, the player's relation to the bodies (docked, landed, locked,
// targeted), the legal record and the clock. The main loop owns one navigator and drives
// it each frame.
//
// The operations live in files by subject: the ship tick (ship_tick.cpp), combat and
// weapons (combat.cpp), the station traffic tick (traffic_tick.cpp), docking clearance,
// docking and launch (clearance.cpp), pads, seats and landing (pads.cpp), body selection
// and body geometry (selection.cpp), ports and starport records (ports.cpp), traffic
// spawning (traffic_spawn.cpp), police launches, script bays and strike bases
// (police_launches.cpp), place boards and jobs (boards.cpp).
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/missions/military.hpp"
#include "orv_core/missions/missions.hpp"
#include "orv_core/npc/dust.hpp"
#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/npc/spawn.hpp"
#include "orv_core/traffic/pads.hpp"
#include "orv_core/traffic/stages.hpp"
#include "orv_core/traffic/starport.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/lift.hpp"
#include "orv_core/world/market.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/status.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/docking/port.hpp"
#include "orvane/missile/field.hpp"
#include "orvane/navigation/autopilot.hpp"
#include "orvane/navigation/body.hpp"
#include "orvane/navigation/calendar.hpp"
#include "orvane/navigation/entry.hpp"
#include "orvane/navigation/route.hpp"
#include "orvane/navigation/save_lists.hpp"
#include "orvane/navigation/script_site.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/navigation/surface_sites.hpp"
#include "orvane/navigation/transit.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane::original_flight {
struct OriginalFlight;
}  // namespace orvane::original_flight
namespace orvane::settings {
struct Enhancements;
}  // namespace orvane::settings

namespace orvane::navigation {

class FreshStarts;

// What the ship tick and the navigator's other operations hand to the main loop, which
// acts on Shot, MissileLaunch, Ecm, UnderAttack and PlayerDamage and ignores the others.
struct ShipEvent {
    struct Shot {  // a ship's laser hit the player
        std::string name;
        std::uint32_t shooter = 0;
        std::uint32_t damage = 0;
        std::uint8_t laser_kind = 0;
        std::uint8_t laser_code = 0;
        friend bool operator==(const Shot&, const Shot&) = default;
    };
    struct Scrambled {  // a ship was scrambled from its station to attack
        std::string name;
        friend bool operator==(const Scrambled&, const Scrambled&) = default;
    };
    struct AlertOver {  // the police alert ended
        friend bool operator==(const AlertOver&, const AlertOver&) = default;
    };
    struct Escaped {  // a ship left the system
        std::string name;
        friend bool operator==(const Escaped&, const Escaped&) = default;
    };
    struct MissileLaunch {  // a ship launched a missile at the player
        std::string name;
        std::uint64_t pylon = 0;
        Triple64 position{};
        Axes axes{};
        std::int64_t launcher_radius = 0;
        std::uint32_t owner = 0;
        std::uint32_t target = 0;
        std::uint8_t code = 0;
        friend bool operator==(const MissileLaunch&, const MissileLaunch&) = default;
    };
    struct Ecm {  // a ship fired its ECM
        std::string name;
        std::uint8_t kind = 0;
        friend bool operator==(const Ecm&, const Ecm&) = default;
    };
    struct UnderAttack {  // a ship turned on the player
        std::string name;
        friend bool operator==(const UnderAttack&, const UnderAttack&) = default;
    };
    struct PlayerDamage {  // a mission script damaged the player
        std::uint32_t amount = 0;
        friend bool operator==(const PlayerDamage&, const PlayerDamage&) = default;
    };

    std::variant<Shot, Scrambled, AlertOver, Escaped, MissileLaunch, Ecm, UnderAttack, PlayerDamage> value;

    friend bool operator==(const ShipEvent&, const ShipEvent&) = default;
};

// The navigation list's view.
enum class View : std::uint8_t { Closed, System, Places, Galaxy };

// The player landed on a pad or a surface: the body and the DOS engine's state byte
// (46 on a starport pad).
struct Landed {
    std::size_t index = 0;
    std::uint8_t state = 0;
    friend bool operator==(const Landed&, const Landed&) = default;
};

// A docking or launch sequence through a station's lift.
struct Sequence {
    std::size_t station = 0;
    orv_core::traffic::Stages stages{};
    bool launching = false;

    // The lift stage and progress that the lift view draws, while the stage machine
    // reports one.
    std::optional<std::array<std::uint32_t, 2>> drawn() const;

    friend bool operator==(const Sequence&, const Sequence&) = default;
};

// A police launch decided by the ship tick, carried out by the spawner.
struct PoliceLaunch {
    std::size_t station = 0;
    std::uint8_t variant = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const PoliceLaunch&, const PoliceLaunch&) = default;
};

// The port of a station model, when its model gives one: the port's depth and radius.
struct PortGeometry {
    std::optional<double> depth;
    std::optional<double> radius;
    friend bool operator==(const PortGeometry&, const PortGeometry&) = default;
};

// A new game's start, kept until the start has been applied.
struct NewGameState {
    Triple64 seat{};
    std::int32_t cash = 0;           // tenths of a credit
    std::uint32_t ship = 0;          // model index
    std::int32_t cargo = 0;          // free cargo space
    std::uint32_t acceleration = 994;
    std::uint16_t bay = 0;
    std::uint8_t start_type = 0;
    std::uint8_t player_state = 0;
    std::uint8_t player_index = 0;
    bool bought = false;
    friend bool operator==(const NewGameState&, const NewGameState&) = default;
};

// The result of a hit on a ship: what the player's shot or a script's damage did.
struct Attack {
    std::optional<std::uint32_t> contract;  // the destroyed ship's contract
    std::uint32_t bounty = 0;               // when this hit destroyed it
    std::int16_t rating = 0;
    bool offended = false;    // a living Trader, Shuttle, Police or Military ship was hit
    bool score_step = false;  // the combat score's upper 16 bits changed
    bool turned = false;      // a Police or Military ship turned hostile
    bool destroyed = false;
    std::uint8_t outcome = 0;  // 0 shields, 1 hull (or already dead), 2 destroyed
    friend bool operator==(const Attack&, const Attack&) = default;
};

// The player's first illegal shot in a station zone: the legal record's notice and one
// more flag, always false here.
struct FireWarning {
    orv_core::npc::FineNotice notice;
    bool extra = false;
    friend bool operator==(const FireWarning&, const FireWarning&) = default;
};

// The answer to a docking clearance request.
struct Clearance {
    std::size_t station = 0;
    std::int16_t bay = 0;
    std::uint8_t code = 0;  // 0 held, 1 given, 2 fine, 3 busy, 4 full, 255 none in range
    friend bool operator==(const Clearance&, const Clearance&) = default;
};
inline constexpr std::uint8_t kNoStationInRange = 255;
// The ship tick counts a second as 49,710 game-clock units, not the frame timer's 49,700.
inline constexpr std::uint32_t kSecondUnits = 49'710;

// A touch of a station's bay region.
enum class Touch : std::uint8_t { Nothing = 0, NoClearance = 1, WrongBay = 2, Ignored = 3 };
struct TouchAnswer {
    Touch outcome = Touch::Nothing;
    std::optional<std::string> warning;
    friend bool operator==(const TouchAnswer&, const TouchAnswer&) = default;
};

// A launch clearance answer: the text and whether it grants.
struct LaunchAnswer {
    bool granted = false;
    std::string text;
    friend bool operator==(const LaunchAnswer&, const LaunchAnswer&) = default;
};

// What the lift view draws this frame.
struct LiftScene {
    std::vector<orv_core::lift::Object> objects;
    bool launching = false;
    friend bool operator==(const LiftScene&, const LiftScene&) = default;
};

// What the station traffic tick reports: a lift stage text, docked, the door opened for
// the player, launched.
struct TrafficOutcome {
    enum class Kind : std::uint8_t { Stage = 0, Docked = 1, DoorOpened = 2, Launched = 3 };
    Kind kind = Kind::Stage;
    std::size_t station = 0;
    std::string_view text;  // Stage only
    friend bool operator==(const TrafficOutcome&, const TrafficOutcome&) = default;
};

// Pad take-off step codes.
enum : std::uint8_t { kLiftOffBegun = 0, kTakeoffComplete = 1, kBackOnPad = 2, kNothingToReport = 255 };

// Which body holds a point, and by how much.
struct ParentAnswer {
    bool found = false;
    double clearance = 0;
    std::optional<std::size_t> index;  // the body that holds it (the flight stage's approach reads it)
    friend bool operator==(const ParentAnswer&, const ParentAnswer&) = default;
};

// A mining machine as the player left it: its system, the body it stands on and its
// offset in that body's frame.
struct Machine {
    std::uint32_t system = 0;
    std::string body;
    Triple64 offset{};
};

// A non-player ship's key in a starport's bay and clearance words.
inline std::uint8_t bay_key(std::uint32_t serial) { return static_cast<std::uint8_t>(serial % 250 + 2); }
inline constexpr std::uint8_t kPlayerBayKey = 1;

// Sends a ship back to transit, its bay and pad given up, to ask again a second later.
void back_to_transit(orv_core::npc::NpcShip& ship);
// The first listed ship with bay key `key` goes back to transit if it waits for its bay or
// sits in it (a bay taken from it, or its clearance run out).
void send_away_bay_holder(std::vector<orv_core::npc::NpcShip>& ships, std::uint8_t key);

// A chosen hyperspace destination: the system and its galactic position.
struct Destination {
    std::uint32_t code = 0;
    orv_core::sector::Position position;
    friend bool operator==(const Destination&, const Destination&) = default;
};

// A live market: the market, the last calendar day it was brought to, and its own
// generator. The generator starts from the words a peek at the market uses (so a market
// looked at before it lives and the live one agree) and every daily update steps it.
struct StationMarket {
    orv_core::market::Market market;
    std::uint32_t day = 0;
    orv_core::RandomState random;
    friend bool operator==(const StationMarket&, const StationMarket&) = default;
};

// A market as a save holds it, kept until the market is first asked for; then brought
// forward a day at a time from its day to the clock's, unless it lags by more than
// kMarketAbsence days: a market not seen for so long is made anew as an unknown one is.
// (The live markets keep up every day; the saved ones of the game a save was loaded from
// lag by the days played since, and the bound keeps a load's catch-up short.)
inline constexpr std::uint32_t kMarketAbsence = 10'000;
struct SavedMarket {
    std::vector<std::int32_t> prices;
    std::vector<std::int32_t> stock;
    std::uint32_t day = 0;
    orv_core::RandomState random;
    // Its key in a save's list of markets: the system and the station's body index.
    std::uint32_t code = 0;
    std::size_t station = 0;
    friend bool operator==(const SavedMarket&, const SavedMarket&) = default;
};

// A contract that ends on a calendar day.
struct Deadline {
    std::uint32_t contract = 0;
    std::uint32_t day = 0;
    friend bool operator==(const Deadline&, const Deadline&) = default;
};

// The current system's market inputs without the class word: population, danger and a
// byte per good (bit 7: illegal here).
struct Conditions {
    std::uint64_t population = 0;
    std::uint64_t danger = 0;
    std::array<std::uint8_t, 37> goods{};
    // A view for the market code, valid while this record lives.
    orv_core::market::Inputs inputs() const;
    friend bool operator==(const Conditions&, const Conditions&) = default;
};

// A start location as the DOS game stores it: galactic x, y, z, the star index and the
// word handed to the entry maker.
struct StartLocation {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    std::int32_t star = 0;
    std::uint32_t value = 0;
    // Sector x and y from bits 16..28 of x and y, the star index in bits 26..31.
    std::uint32_t code() const;
};

// The bodies of one system at a placement time and a current time (day stamps), with the
// object list they were read from; generator errors pass up unchanged.
orv_core::Result<BuiltBodies> system_with_list(const orv_content::AssetLookup& cache, const Entry& entry,
                                               std::uint64_t placement, std::uint64_t current);
orv_core::Result<std::vector<Body>> bodies_since(const orv_content::AssetLookup& cache, const Entry& entry,
                                                 std::uint64_t placement, std::uint64_t current);
// The station a developer start docks at: the Station nearest, in world radii, to a
// Planet or Moon (the least ratio below 10, the first of equals; a radius below 2 counts
// as 1); else the first Station, else the first Starport.
std::optional<std::size_t> home_station(std::span<const Body> bodies);
// Where a jump arrives: below the first Planet by (radius x 1.5 + 50,000,000) x 4; without
// a planet, 80,000,000 below a first body that is a Station, else the same formula on the
// first body. None for a system without bodies.
std::optional<Triple64> arrival_point(std::span<const Body> bodies);
// The entry of a start location's system.
orv_core::Result<Entry> start_entry(const orv_content::AssetLookup& cache, const StartLocation& start);

// One leg of a route: the system and its galactic position.
struct RouteLeg {
    std::uint32_t code = 0;
    orv_core::sector::Position position;
    friend bool operator==(const RouteLeg&, const RouteLeg&) = default;
};

// A route that can be flown: each leg's distance (hundredths of a light year), the whole
// travel time in game seconds, the fuel it uses and the fuel aboard at its start.
struct RouteCheck {
    std::vector<std::int32_t> distances;
    double seconds = 0;
    std::int32_t fuel_used = 0;
    std::int32_t fuel_aboard = 0;
    friend bool operator==(const RouteCheck&, const RouteCheck&) = default;
};

// Mis-jump codes of a jump result.
inline constexpr std::uint8_t kNaturalMisjumpCode = 0;
inline constexpr std::uint8_t kForcedMisjumpCode = 1;
inline constexpr std::uint8_t kNoMisjump = 2;

// A jump made: the arrival point, travel time in days, distance, fuel, the mis-jump code
// and the mis-jump flags (low byte 1 for a roll of 11 or 12, 2 for 15; high byte the
// damage class; 0 without a mis-jump).
struct JumpResult {
    Triple64 arrival{};
    double days = 0;
    std::int32_t distance = 0;
    std::int32_t fuel = 0;
    std::uint8_t misjump = kNoMisjump;
    std::uint16_t flags = 0;
    friend bool operator==(const JumpResult&, const JumpResult&) = default;
};

// The words a briefing dialog is opened with and keeps: the day it opens, the contract's
// day and the advert's position in the post list.
struct DialogWords {
    std::uint32_t day = 0;
    std::uint32_t date = 0;
    std::uint64_t post = 0;
};

// The display name of a ship model, or none (the station screens' ship names).
using ModelName = std::function<std::optional<std::string>(std::uint32_t model)>;

// The name of the ship a removal target flies: model `seed` (as a 16-bit fraction) of
// ship type 16's list for the contract's side, named by `model_name`; "Trader" when it
// gives no name.
std::string removal_ship_name(const ModelName& model_name, std::uint8_t side, std::uint32_t seed);

// Of a system's bodies: the station or starport at (seed x count) >> 16 among them, in
// body order; the first surface base (models 119..122), or the last when the selector's
// low two bits are not both 0. None when there is no such body.
std::optional<std::string> port_pick(std::span<const Body> bodies, std::uint16_t seed);
std::optional<std::string> surface_pick(std::span<const Body> bodies, std::uint32_t selector);

// The systems that ships may not choose as jump destinations: with the environment
// variable ORV_REFERENCE_GALAXY set (to anything) ten systems around the reference start,
// else none.
std::span<const std::uint32_t> reference_systems();

// The damage rule of a hit on a living ship: the damage cut to 2^31 - 1 and taken as 16
// bits comes off the shields, the rest off the hull; a hull hit equal to the hull
// destroys. Returns 0 shields only, 1 hull, 2 destroyed.
std::uint8_t apply_damage(orv_core::npc::NpcShip& ship, std::uint32_t damage);
// Destroys the ship outright: shields and hull 0, Dead, its death timer started.
void destroy(orv_core::npc::NpcShip& ship);

// --- in-flight services: the navigation list's map points and the frame answer ---

// One body on the navigation list's small system map: its place on the map (within the
// unit disc), its kind, and whether the list's selected row is this body.
struct MapPoint {
    float x = 0;
    float y = 0;
    Kind kind = Kind::Planet;
    bool selected = false;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// What `Navigator::follow` answers: the body whose frame the player is in, and the
// player's position moved by the pending drift when there was one (given once).
struct FrameFollow {
    std::optional<std::size_t> frame;
    std::optional<Triple64> shifted;
    friend bool operator==(const FrameFollow&, const FrameFollow&) = default;
};

// The serial a new ship takes: one above the largest of every listed ship, dead ones too
// (a dead ship stays listed until the ship tick drops it, and lookups take the first
// ship with a serial); 0 without ships. Defined with the contract targets.
std::uint32_t next_serial(std::span<const orv_core::npc::NpcShip> ships);

// The navigator's saved record (navigator_save.hpp).
struct NavigatorSave;

struct Navigator {
    // --- the system ---
    std::vector<Entry> entries;
    std::size_t system_index = 0;
    std::vector<Body> bodies;
    std::optional<orv_core::objects::PhysList> object_list;
    double clock = 0;  // game seconds
    std::uint32_t allegiance = 0;

    // --- the player and the bodies ---
    orv_core::npc::Legal legal;
    orv_core::npc::Career career;  // its `ostrel` is the combat score
    std::optional<std::size_t> target;
    std::optional<std::size_t> locked;
    std::optional<std::size_t> docked;
    std::optional<std::size_t> offended;
    std::optional<Landed> landed;
    std::optional<std::uint8_t> takeoff;  // 36 waiting to lift off, 38 lifted
    std::optional<Sequence> sequence;
    bool final_leg = false;
    std::int32_t altitude = std::numeric_limits<std::int32_t>::max();
    std::optional<std::uint32_t> ship_lock;
    std::optional<std::uint32_t> missile_lock;
    std::optional<std::uint32_t> missile_view;
    std::optional<std::uint32_t> ship_target;
    std::uint32_t page = 0;
    std::int32_t selected = 0;
    View view = View::Closed;
    Triple64 player_at{};
    std::optional<std::size_t> warned_at;
    std::optional<std::size_t> launched_from;
    bool launch_cleared = false;
    std::optional<Drive> drive;
    std::optional<NewGameState> new_game;
    std::uint32_t skips = 0;  // the autopilot's skipped frames, zeroed with its progress
    std::optional<std::string> last_notice;
    std::optional<std::string> pending_notice;

    // --- ships, traffic and weapons ---
    std::vector<orv_core::npc::NpcShip> ships;
    orv_core::object_record::ShipSlots slots = orv_core::object_record::ShipSlots::create();
    std::map<std::size_t, orv_core::traffic::Starport> traffic;
    orv_core::RandomState random{0x12345678, 0x456789ab};
    orv_core::effects::Effects effects = orv_core::effects::Effects::create();
    missile::MissileField missiles;
    std::vector<orv_core::missile::Decoy> decoys;
    std::uint32_t next_decoy = 0;
    std::vector<ShipEvent> pending_events;
    std::vector<PoliceLaunch> police_launches;
    std::uint32_t second_units = 0;  // game-clock units toward the next second, below kSecondUnits
    std::array<std::uint8_t, 28> player_context{};
    double traffic_carry = 0;        // seconds carried between traffic ticks
    std::uint8_t mission_fixes = 0;  // the main loop's copy of that enhancement switch

    // --- tables ---
    std::optional<orv_core::pads::Pads> pads;
    std::map<std::uint32_t, PortGeometry> port_geometry;
    std::vector<std::uint8_t> galaxy_bytes;
    std::vector<std::uint8_t> system_bytes;

    // The current system's identifier; 0 without entries.
    std::uint32_t system_code() const;

    // --- the ship tick (ship_tick.cpp) ---

    // One frame of every non-player ship. `requests` receives the station requests the
    // ships made, for callers that watch them; the tick answers them itself.
    std::vector<ShipEvent> tick_ships(std::uint32_t ticks, double dt, const Triple64& player, std::int64_t player_radius);
    // The station requests of one tick, answered in order.
    void answer_requests(std::span<const orv_core::npc::DockEvent> requests);
    void sync_object_slots();
    void keep_ships_out_of_worlds(std::vector<std::size_t>& crashed);
    // The stations and starports, in body order.
    std::vector<std::size_t> place_indices() const;

    // --- combat and weapons (combat.cpp) ---

    std::optional<Attack> player_attack(std::uint32_t serial, std::uint32_t damage);
    std::optional<Attack> damage_ship_at(std::uint32_t serial, std::uint32_t damage, const std::optional<Triple64>& at);
    std::uint8_t damage_ship(std::uint32_t serial, std::uint32_t damage);  // 255: no such ship
    bool script_damage(std::uint32_t serial, std::uint32_t damage);
    std::optional<std::size_t> push_burst(std::vector<orv_core::effects::Effect> burst);
    void tick_effects(std::uint32_t ticks, double dt);
    void launch_missile(const orv_core::missile::Spec& spec, std::uint8_t kind, std::uint32_t owner,
                        std::uint32_t target, const Triple64& position, const Axes& axes, std::uint64_t pylon,
                        std::int64_t launcher_radius);
    void launch_npc_missile(const orv_core::missile::Spec& spec, std::uint8_t code, std::uint32_t owner,
                            std::uint32_t target, const Triple64& position, const Axes& axes, std::uint64_t pylon,
                            std::int64_t launcher_radius);
    std::uint32_t deploy_chaff(const Triple64& position, std::int64_t radius);
    std::optional<FireWarning> player_fired(const Triple64& position);
    void mark_offended(const Triple64& position);
    bool combat_mode() const;
    const Body* engage_body(std::size_t index);
    const orv_core::npc::NpcShip* engage_ship(std::uint32_t serial);
    const Body* engage_locked();
    const orv_core::npc::NpcShip* locked_ship() const;
    const orv_core::npc::NpcShip* cycle_ship_lock(std::int32_t step);
    const orv_core::missile::Missile* viewed_missile() const;
    void autopilot_notice(const std::string& text);

    // --- the station traffic tick (traffic_tick.cpp) ---

    std::vector<TrafficOutcome> tick_traffic(std::uint32_t ticks, double dt);

    // --- docking clearance, docking and launch (clearance.cpp) ---

    Clearance request_clearance(const Triple64& player);
    bool cancel_clearance();
    bool cleared_anywhere() const;
    TouchAnswer region_touch(std::size_t index, std::uint32_t region);
    bool begin_docking(std::size_t index);
    LaunchAnswer request_launch();
    orv_core::Result<void> begin_launch();
    std::optional<LiftScene> lift_scene() const;

    // --- pads, seats and landing (pads.cpp) ---

    std::optional<Triple64> takeoff_seat(std::size_t index, std::int32_t height) const;
    std::optional<Triple64> parked_pad_seat(std::size_t index, std::int32_t height) const;
    std::optional<Triple64> starport_pad_point(std::size_t index, std::uint16_t pad) const;
    std::optional<Triple64> precise_pad_point(std::size_t index, std::uint16_t pad) const;
    std::optional<Triple64> launch_seat(std::size_t index) const;
    std::uint8_t takeoff_step(std::int32_t height, std::int32_t speed, std::uint8_t contact);
    bool land_at_starport(std::size_t index);
    // A touchdown on planet or moon `index`: the autopilot's target, body lock, ship target
    // and final leg, the clearance held and the skip count cleared, landed with state 52.
    // False (nothing changes) when landed, taking off, in a sequence, or not a planet or moon.
    bool land_on_surface(std::size_t index);
    bool landed_view() const;
    // The body a pad take-off runs from: the port docked at, else the body landed on.
    std::optional<std::size_t> pad_body() const;
    ParentAnswer landing_parent(const Triple64& point, std::int64_t margin) const;
    ParentAnswer every_body_parent(const Triple64& point, std::int64_t margin) const;
    void set_port_geometry(std::uint32_t model, std::optional<double> depth, std::optional<double> radius);

    // --- ports and starport records (ports.cpp) ---

    std::optional<docking::Port> port_for(const Body& body) const;
    std::optional<docking::Port> port(std::size_t index) const;
    std::optional<Triple64> pad_point(std::size_t index, std::uint16_t bay) const;
    // The body's traffic record, made from its bay count (3 past the list) when missing.
    orv_core::traffic::Starport& starport(std::size_t index);

    // --- body selection and body geometry (selection.cpp) ---

    // `shown` is the navigation list of the System and Places views.
    std::int32_t step_selection(std::int32_t step, std::span<const std::size_t> shown);
    std::optional<std::size_t> selected_body(std::span<const std::size_t> shown) const;
    std::optional<std::size_t> cycle_lock(const Triple64& position, std::int32_t step);
    std::optional<Triple64> nearest_world(const Triple64& position) const;
    std::optional<orv_core::object_record::ObjectRecord> body_object_record(std::size_t index) const;
    std::optional<Triple64> machine_position(const Machine& machine) const;
    std::optional<Triple64> planet_offset(std::size_t index, const Triple64& point) const;
    std::optional<orv_core::npc::Station> station_snapshot(const orv_core::npc::NpcShip& ship) const;

    // The ship's explosion pushed as a burst, at `position` with `velocity` (what the
    // ship had before the hit), its cargo, axes and damage mass.
    void explode(const Triple64& position, const orv_core::npc::Vector& velocity, std::uint16_t cargo,
                 const Axes& axes, std::uint16_t mass);
    // Gives back the bay of a ship that holds a bay at a station.
    void release_bay_of(const orv_core::npc::NpcShip& ship);
    orv_core::npc::NpcShip* find_ship(std::uint32_t serial);

    // Clears the autopilot's progress (its skipped frames).
    void clear_autopilot_progress() { skips = 0; }

    // --- the autopilot (autopilot.cpp) and leaving a surface (launch.cpp) ---
    // Copied each frame by the main loop from the preferences (station_approach_of,
    // starport_approach_of): the approach distance in millions of millimetres.
    std::optional<std::uint32_t> station_approach;
    std::optional<std::uint32_t> starport_approach;
    bool clearance_cue = false;  // set on a clearance grant; the main loop takes it and plays the music

    // Whether the autopilot may neither act nor be engaged: landed, in a sequence, or
    // still on the new-game start pad of a starport.
    bool autopilot_barred() const;
    // One frame of the autopilot: the guidance to install, or none (the main loop then
    // clears the flight state's guidance). May move the ship (the acceleration snap, the
    // accelerated touchdown), ask for clearance, dock or land.
    std::optional<AutopilotCommand> source_command_with(const orv_content::AssetLookup& cache,
                                                        original_flight::OriginalFlight& flight,
                                                        const settings::Enhancements& switches);
    // Engages the autopilot on the body under the list selection; the body, or none.
    const Body* engage();
    void disengage();
    // As disengage; whether a body target, a ship target or the final leg was active.
    bool cancel();
    // A station's axes turned by its spin at the clock; none for any other body or
    // without the sine table.
    std::optional<Axes> spun_rows(const orv_content::AssetLookup& cache, std::size_t index) const;

    // Whether a take-off now would be a launch without clearance.
    bool launch_needs_permission() const;
    // Records the offences of a launch without clearance; their messages, none empty.
    std::vector<std::string> unauthorised_launch();
    // Leaves a surface: a starport through its launch, a bare surface by lifting off.
    orv_core::Result<void> begin_surface_launch();
    // Ends an autopilot take-off; the take-off marker it ended (1) or 0.
    std::uint8_t autopilot_takeoff_handoff();
    // The door word of the body's starport record, -1 without one (none is made).
    std::int32_t door(std::size_t index) const;

    // --- the rest of the navigator: clock, markets and offers, boards, jumps ---
    // Jump column: what a system change does to each field (system_change.cpp).
    double start_clock = 0;     // kept; dates count from it
    double world_epoch = 0;     // set to `clock`; orbits run from it
    double generated_at = 0;    // set to `clock`: the last body generation
    std::optional<Destination> destination;  // cleared
    bool deep_space = false;                 // false
    Triple64 drift{};                        // cleared: carried with the `frame` body
    std::optional<std::size_t> frame;        // cleared
    std::optional<Transit> transit;          // kept
    std::vector<orv_core::npc::Persisted> pursuers;  // replaced by the ships that follow
    std::optional<std::size_t> spawned;      // cleared: the system whose traffic was spawned
    orv_core::RandomState traffic_random;    // reseeded from the new system's code
    std::map<StationKey, StationMarket> markets;      // cleared
    std::map<StationKey, SavedMarket> saved_markets;  // kept
    std::map<StationKey, StationOffers> offers;       // cleared
    std::map<StationKey, orv_core::bbs::Board> boards;       // cleared
    std::map<StationKey, orv_core::bbs::Board> pair_boards;  // cleared
    std::vector<orv_core::bbs::Job> bbs_jobs;                // emptied
    orv_core::bbs::Remembered bbs_remembered;                // kept
    std::optional<std::size_t> boards_entered;               // cleared: the system whose boards were made
    std::uint32_t calendar_day = 0;          // kept: the last calendar day ticked
    std::vector<std::uint32_t> crossed;      // kept: days ticked and not yet handed over
    std::vector<Deadline> deadlines;         // kept
    std::vector<Deadline> expired;           // kept
    std::vector<std::uint32_t> contract_spawned;     // kept
    std::optional<std::uint32_t> script_ship_serial;  // kept
    std::vector<std::uint8_t> market_bytes;  // kept: copies of the cache's market tables

    // --- mission-script sites and texts (script_world.cpp; scripts::apply keeps each
    // site's ship on its site) ---
    std::vector<ScriptSite> script_sites;  // dropped at the first application after a jump

    // The advert world of the current system at body `station` (none: no station name),
    // with the person-name tables when the cache has them, handed to `use`. Fails without
    // the system tables ("this cache has no system tables (cache v15)") or on a malformed
    // one, and `use` is not called then.
    orv_core::Result<void> with_world(const orv_content::AssetLookup& cache, std::optional<std::size_t> station,
                                      const std::function<void(const orv_core::bulletin::World&)>& use) const;

    // --- construction (construction.cpp) ---

    // At Sol (or the first entry), docked at the station nearest a world.
    static orv_core::Result<Navigator> create(const orv_content::AssetLookup& cache);
    // At one of the DOS game's start locations (types 0..5). Named apart from the
    // `new_game` field, which keeps what it made until the start is applied.
    static orv_core::Result<Navigator> for_new_game(const orv_content::AssetLookup& cache, std::uint8_t start_type);
    // The initial state of a navigator in entry `index` with these bodies.
    static orv_core::Result<Navigator> assemble(const orv_content::AssetLookup& cache, std::vector<Entry> entries,
                                                std::size_t index, std::vector<Body> bodies);
    // `specs` gives the ship description of a model for the ships a new game's traffic
    // spawn makes; without one no ship is made.
    static orv_core::Result<Navigator> for_new_game(const orv_content::AssetLookup& cache, std::uint8_t start_type,
                                                    const orv_core::npc::SpecSource& specs);

    // --- traffic spawning and station bays (traffic_spawn.cpp) ---
    // `specs` gives the ship description of a model (the station commerce's ship list).

    // Spawn flags: byte 0 and byte 1 a respawn (with pirates ahead), byte 2 an arrival.
    static constexpr std::uint32_t kArrivalSpawn = 0x10000;
    static constexpr std::uint32_t kRespawn = 0x101;

    // The arrival spawn around the player, once per visit; whether the system has ships.
    bool spawn_traffic(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                       const Triple64& position, const orv_core::npc::Vector& forward);
    // Forgets the spawn of this system and spawns again.
    bool respawn_traffic(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                         const Triple64& position, const orv_core::npc::Vector& forward);
    // False (and nothing changes) when this system was spawned already or its system
    // tables do not load. `count` is passed to no spawner yet.
    bool spawn_traffic_with(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                            const Triple64& position, const orv_core::npc::Vector& forward, std::uint32_t flags,
                            std::uint64_t count);
    // Parked ships without a bay take one at their station (and keep no clearance); a
    // parked ship that gets none, or whose station is no station or starport, is removed.
    void occupy_station_bays(std::vector<orv_core::npc::NpcShip>& list);
    // Builds the spawn world of the current system (tables, hull facts, places) and hands
    // it to `use`; false without it (missing or invalid tables or assets).
    bool with_spawn_world(const orv_content::AssetLookup& cache,
                          const std::function<void(const orv_core::spawn::Context&)>& use) const;
    // The arrival plan, each station's bays counted (the player's docked place counts one).
    std::vector<orv_core::spawn::Spawned> plan_traffic(const orv_core::spawn::Context& context,
                                                       std::uint32_t pirate_level, std::uint32_t trade_level,
                                                       orv_core::RandomState& rng) const;

    // --- police launches, script bays and strike bases (police_launches.cpp) ---

    // The police launches the ship tick queued, each made a police ship or given back to
    // its station's count; `orientation` is the player's (rows right, up, forward).
    void spawn_police(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                      const Axes& orientation);
    // One police ship; false when a table, the model or the station is missing.
    bool make_police(const orv_content::AssetLookup& cache, const orv_core::npc::SpecSource& specs,
                     const PoliceLaunch& launch, const Axes& orientation);
    // A bay at `station` for a mission script's ship, only while the `mission_fixes` switch
    // is on; a full station gives up its highest bay (an approaching or parked holder goes
    // back to Transit).
    std::optional<std::uint16_t> reserve_script_bay(std::size_t station, std::uint32_t serial);
    // A strike contract: its number and the name its target ship takes.
    struct StrikeContract {
        std::uint32_t contract = 0;
        std::string name;
    };
    // The targets of the contracts not placed since the last spawn, each held beside the
    // place nearest the player; the names of those placed.
    std::vector<std::string> place_strike_bases(const orv_content::AssetLookup& cache,
                                                const orv_core::npc::SpecSource& specs,
                                                std::span<const StrikeContract> contracts);
    // The contract of the first living strike base within `distance` of `position`.
    std::optional<std::uint32_t> strike_base_near(const Triple64& position, double distance) const;

    // --- place boards and jobs (boards.cpp) ---

    // The boards of every place of the current system and the system's jobs.
    void generate_boards(const orv_content::AssetLookup& cache);

    // --- clock, calendar and the daily tick (clock.cpp) ---

    // The calendar day of the clock.
    std::uint32_t today() const;
    // One record per calendar day crossed since the last tick.
    std::vector<DayTick> tick_days(const orv_content::AssetLookup& cache);
    // A day of the station offers (step b, offers.cpp) and, later, of the place boards
    // (step c).
    void daily_offers(const orv_content::AssetLookup& cache, std::uint32_t day, DayTick& tick);
    void daily_boards(const orv_content::AssetLookup& cache, std::uint32_t day);
    std::string date_text() const;
    std::string date_at(double t) const;

    // --- markets, the station point, destinations, profile and fine (markets.cpp) ---

    orv_core::Result<Conditions> conditions(const orv_content::AssetLookup& cache) const;
    std::optional<orv_core::market::Tables> market_tables() const;
    // The live market of station `index`, brought to today.
    orv_core::Result<orv_core::market::Market> market(const orv_content::AssetLookup& cache, std::size_t index);
    // The docked station (else the first Station, else the first Starport) and the point
    // in front of it.
    std::optional<std::pair<std::string, Triple64>> station() const;
    std::vector<orv_core::bulletin::Destination> offers_destinations(const orv_content::AssetLookup& cache) const;
    orv_core::status::Profile profile(std::string_view commander) const;
    std::uint32_t fine_here() const;

    // --- drive reach and route fuel (route.cpp) ---

    std::optional<DriveTable> drives() const { return navigation::drives(galaxy_bytes); }
    std::pair<bool, std::int32_t> reach() const { return navigation::reach(drive, drives()); }
    std::optional<std::uint32_t> leg_fuel(std::int32_t distance) const {
        return navigation::leg_fuel(drive, drives(), distance);
    }

    // --- system change and regeneration (system_change.cpp) ---

    // Enters entry `index`; returns the arrival point.
    orv_core::Result<Triple64> jump(const orv_content::AssetLookup& cache, std::size_t index);
    // The entry of the chosen destination (appended when new), handed to the hyperspace
    // jump; returns the jump's result.
    orv_core::Result<JumpResult> hyperspace_to_destination_with(const orv_content::AssetLookup& cache,
                                                                std::uint8_t flag);
    // Moves the bodies to the clock, carrying ships with them; keeps the old bodies on
    // any failure.
    void refresh(const orv_content::AssetLookup& cache);
    void advance(const orv_content::AssetLookup& cache, double seconds);
    orv_core::Result<std::vector<Body>> bodies_at(const orv_content::AssetLookup& cache, double t) const;
    // The allegiance of the current system from the stored system tables; 0 without them.
    std::uint32_t current_allegiance() const;

    // --- hyperspace jumps, routes and transit (hyperspace.cpp) ---
    std::int32_t fuel = 0;              // fuel aboard, tonnes: the drive record's third word
    std::uint8_t route_ready = 0;       // the main loop's route-ready flag, written each frame
    std::optional<Triple64> arrival;    // the last jump's arrival point

    std::optional<orv_core::hyperspace::Plan> report_for(std::int32_t distance) const;
    // The distance from the current system to entry `index` and its plan.
    std::optional<std::pair<std::int32_t, orv_core::hyperspace::Plan>> jump_report(std::size_t index) const;
    bool jump_possible() const;
    // (the drive's range for this mass, the reach with the fuel aboard), never negative.
    std::optional<std::pair<std::int32_t, std::int32_t>> drive_ranges() const;
    std::variant<RouteCheck, RouteProblem> check_route(std::span<const RouteLeg> legs) const;
    std::optional<std::uint32_t> route_fuel_needed(std::span<const RouteLeg> legs) const;
    // A jump to entry `index`; `flag` 1 forces a mis-jump. Refusals change nothing.
    orv_core::Result<JumpResult> hyperspace_with(const orv_content::AssetLookup& cache, std::size_t index,
                                                 std::uint8_t flag);
    // Every leg flown back to back; one transit of their summed time is played.
    orv_core::Result<JumpResult> hyperspace_route(const orv_content::AssetLookup& cache, std::span<const RouteLeg> legs,
                                                  std::uint8_t flag);
    orv_core::Result<Triple64> hyperspace_arrival(const orv_content::AssetLookup& cache);
    // One frame of transit: true when it has run out.
    bool transit_step(const orv_content::AssetLookup& cache, double real_seconds);
    // The crossed calendar days as absolute day numbers; the list is emptied.
    std::vector<std::uint32_t> take_crossed_days();
    std::optional<orv_core::sector::Position> system_position(std::size_t index) const;
    std::optional<orv_core::sector::Position> current_position() const;
    static std::optional<Entry> system_entry_for(std::span<const Entry> known, const orv_content::AssetLookup& cache,
                                                 std::uint32_t code);

    // --- station offers, missions and briefings (offers.cpp) ---
    // The station's offers, made on first look and brought to today; kept in `offers`.
    orv_core::Result<StationOffers*> station_offers(const orv_content::AssetLookup& cache, std::size_t station);
    orv_core::Result<void> clear_post(const orv_content::AssetLookup& cache, std::size_t station, std::size_t post);
    // The live market, else one generated and not kept.
    orv_core::Result<orv_core::market::Market> peek_market(const orv_content::AssetLookup& cache,
                                                           std::size_t station) const;
    std::optional<std::uint32_t> tech_level(const orv_content::AssetLookup& cache) const;
    std::optional<std::string> company_name(const orv_content::AssetLookup& cache, std::uint32_t seed) const;
    // Caught with illegal cargo while docked or landed: the offence recorded here.
    std::optional<orv_core::npc::FineNotice> smuggling_scan(const orv_content::AssetLookup& cache,
                                                            std::span<const std::uint16_t> cargo);
    std::uint32_t cargo_space(const orv_content::AssetLookup& cache, std::uint32_t model) const;
    // (drive class, flag bit) of a hull's statistics; (0, 0) without them.
    std::pair<std::uint32_t, std::uint32_t> hull_drive(const orv_content::AssetLookup& cache, std::uint32_t model) const;
    // The world of the mission generators at a station of the current system.
    orv_core::Result<orv_core::bulletin::World> station_world(const orv_content::AssetLookup& cache,
                                                              std::size_t station,
                                                              const orv_core::names::Names* names) const;
    orv_core::Result<std::optional<orv_core::missions::Offer>> mission_offer(const orv_content::AssetLookup& cache,
                                                                             std::size_t station, std::size_t post);
    orv_core::Result<std::vector<orv_core::missions::Offer>> military_offers(const orv_content::AssetLookup& cache,
                                                                            std::size_t station,
                                                                            std::uint32_t military_points);
    orv_core::Result<orv_core::missions::Briefing> removal_briefing(const orv_content::AssetLookup& cache,
                                                                    std::size_t station,
                                                                    const orv_core::missions::Offer& contract,
                                                                    const DialogWords& words,
                                                                    const ModelName& model_name);
    orv_core::Result<orv_core::missions::Briefing> military_briefing(const orv_content::AssetLookup& cache,
                                                                     std::size_t station,
                                                                     const orv_core::missions::Offer& offer,
                                                                     const DialogWords& words,
                                                                     const ModelName& model_name);
    // A station or starport of the system, chosen by (seed x count) >> 16.
    std::optional<std::string> destination_place(const orv_content::AssetLookup& cache, std::uint32_t code,
                                                 std::uint16_t seed) const;
    // The system's first surface base (models 119..122), or its last when the selector's
    // low two bits are not both 0.
    std::optional<std::string> surface_place(const orv_content::AssetLookup& cache, std::uint32_t code,
                                             std::uint32_t selector) const;

    // --- in-flight services: navigation list and map points (nav_list.cpp); frame
    // following, dust, scoop, hold and ship lock (frame_follow.cpp); missiles and ECM
    // (missiles.cpp); contract targets (contract_targets.cpp) ---

    orv_core::dust::Field dust;  // the space dust ahead of the player; moved with the frame

    // The body indices on the current page (at most 18): Places the stations and
    // starports in body order, every other view all bodies by kind (star, planet,
    // starport, station, moon) then index. `page` is clamped here, never changed.
    std::vector<std::size_t> listed() const;
    // The page count of the current view's items, at least 1.
    std::uint32_t pages() const;
    // `page` + step taken into 0..pages-1; `selected` becomes 0. Returns the new page.
    std::uint32_t turn_page(std::int32_t step);
    // The row texts of the current view, ranges measured from `reference`.
    std::vector<std::string> lines(const Triple64& reference) const;
    // One map point per body, in body order, around `centre`.
    std::vector<MapPoint> points(const Triple64& centre) const;

    // Takes the pending drift (shifting the dust by it) and sets `frame`.
    FrameFollow follow(const Triple64& player);
    // Advances the dust field with the navigator's generator.
    void tick_dust(const orv_core::dust::Viewer& viewer, double seconds);
    // The cargo codes of the canisters the ship takes, at most `free_space`, in slot order.
    std::vector<std::uint16_t> scoop(const orv_core::effects::ScoopProbe& ship, std::uint32_t free_space);
    // A hull's cargo capacity (a new game's free cargo until its first purchase), >= 0.
    std::int32_t hold(const orv_content::AssetLookup& cache, std::uint32_t model) const;
    // Sets `ship_lock` (known ship or not); the first ship with that serial.
    const orv_core::npc::NpcShip* lock_ship(std::uint32_t serial);

    // One frame of the missiles against the ships, the player (id 0xFFFFFFFF) and the
    // decoys; the switches go to the missile field unchanged.
    std::vector<missile::MissileEvent> tick_missiles_at_with(const Triple64& player,
                                                             const orv_core::npc::Vector& velocity,
                                                             std::int64_t radius, bool missile_launch, double dt,
                                                             bool missile_swept);
    std::vector<missile::MissileEvent> tick_missiles_inner(const std::optional<missile::Target>& player,
                                                           bool missile_launch, bool missile_swept, double dt);
    // An ECM pulse: the missiles it destroyed.
    std::vector<missile::EcmLoss> ecm_with(bool naval, bool nn500);
    // The object record of the live missile `id`; its slot with each live missile's.
    std::optional<orv_core::object_record::ObjectRecord> missile_object_record(std::uint32_t id) const;
    std::vector<std::pair<std::uint8_t, orv_core::object_record::ObjectRecord>> missile_object_records() const;

    // Places each new contract's target ship (and escorts) beside the station or
    // starport nearest the player; the names of the targets placed.
    std::vector<std::string> place_contract_targets(const orv_content::AssetLookup& cache,
                                                    const orv_core::npc::SpecSource& specs,
                                                    std::span<const std::uint32_t> contracts);

    // --- capture into a save record and restore from one (capture.cpp) ---
    // Carried through a save and given back by it; nothing else reads them yet.
    std::optional<double> clearance_at;  // the clearance time mark, navigator clock seconds
    std::optional<double> memory_angle;  // what the autopilot remembers between steps, radians

    // The whole live world as a save record; keyed maps as lists sorted by key.
    NavigatorSave save_state() const;
    // A navigator rebuilt from the content cache and laid over with the record, every
    // reference into the regenerated system checked; the first failing check's text. The
    // fresh navigator of the record's start is a copy of the one `starts` keeps when given.
    static orv_core::Result<Navigator> from_save(const orv_content::AssetLookup& cache, const NavigatorSave& save,
                                                 FreshStarts* starts = nullptr);

private:
    std::optional<std::vector<Body>> bodies_of(const orv_content::AssetLookup& cache, std::uint32_t code) const;
};

}  // namespace orvane::navigation
