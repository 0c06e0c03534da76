// The live world of the star system the player is in: its bodies, the non-player ships
// and their station traffic, the player's relation to the bodies (docked, landed, locked,
// targeted), the legal record and the clock. The main loop owns one navigator and drives
// it each frame.
//
// The operations live in files by subject: the ship tick (ship_tick.cpp), combat and
// weapons (combat.cpp), the station traffic tick (traffic_tick.cpp), docking clearance,
// docking and launch (clearance.cpp), pads, seats and landing (pads.cpp), body selection
// and body geometry (selection.cpp), ports and starport records (ports.cpp).
#pragma once

#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/legal.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/traffic/pads.hpp"
#include "orv_core/traffic/stages.hpp"
#include "orv_core/traffic/starport.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/missile/field.hpp"
#include "orvane/navigation/body.hpp"
#include "orvane/navigation/entry.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane::navigation {

// What the ship tick and the navigator's other operations hand to the main loop, which
// acts on Shot, MissileLaunch, Ecm and UnderAttack and ignores the others.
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

    std::variant<Shot, Scrambled, AlertOver, Escaped, MissileLaunch, Ecm, UnderAttack> value;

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

// The fitted hyperdrive: its class and the second word the planner takes with it.
struct Drive {
    std::uint32_t drive_class = 0;
    std::int32_t value = 0;
    friend bool operator==(const Drive&, const Drive&) = default;
};

// A new game's start, kept until the start has been applied.
struct NewGameState {
    Triple64 seat{};
    std::uint32_t cash = 0;          // tenths of a credit
    std::uint32_t ship = 0;          // model index
    std::uint32_t cargo = 0;         // free cargo space
    std::uint32_t acceleration = 994;
    std::uint16_t bay = 0;
    std::uint8_t start_type = 0;
    std::uint8_t player_state = 0;
    std::uint8_t player_index = 0;
    bool bought = false;
    friend bool operator==(const NewGameState&, const NewGameState&) = default;
};

// A non-player ship's key in a starport's bay and clearance words.
inline std::uint8_t bay_key(std::uint32_t serial) { return static_cast<std::uint8_t>(serial % 250 + 2); }
inline constexpr std::uint8_t kPlayerBayKey = 1;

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
    std::uint32_t second_units = 0;  // game-clock units toward the next second, 0..49,709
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
};

}  // namespace orvane::navigation
