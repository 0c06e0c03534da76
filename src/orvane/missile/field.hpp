// The missile field of the current star system: every missile in flight, the player's
// and the non-player ships' alike, and the next missile id. The live world launches
// missiles beside their launchers, advances them each frame against the ships, the
// player and the chaff decoys (applying missile damage to the ship hit and reporting
// each outcome as an event), fires ECM pulses and lures missiles onto new decoys; the
// field is saved with the live world's runtime state and checked when loaded.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orv_core/world/random_state.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orvane::missile {

using orv_core::missile::Axes;
using orv_core::missile::Decoy;
using orv_core::missile::Missile;
using orv_core::missile::Spec;
using orv_core::missile::Target;
using orv_core::missile::Triple64;

// A missile detonated on a non-player ship. `outcome`: 0 the shields took it all, 1 the
// hull was damaged (also for a ship already dead or escaped), 2 the ship was destroyed.
struct ShipHit {
    std::string name;
    std::uint32_t missile = 0;
    std::uint32_t target = 0;
    std::uint32_t damage = 0;
    std::uint8_t outcome = 0;
    friend bool operator==(const ShipHit&, const ShipHit&) = default;
};
struct PlayerHit {
    std::uint32_t missile = 0;
    std::uint32_t damage = 0;
    friend bool operator==(const PlayerHit&, const PlayerHit&) = default;
};
struct DecoyHit {
    std::uint32_t missile = 0;
    std::uint32_t decoy = 0;
    friend bool operator==(const DecoyHit&, const DecoyHit&) = default;
};
struct Expired {
    std::uint32_t missile = 0;
    std::optional<std::uint32_t> target;
    friend bool operator==(const Expired&, const Expired&) = default;
};
using MissileEvent = std::variant<ShipHit, PlayerHit, DecoyHit, Expired>;

// A missile destroyed by an ECM pulse.
struct EcmLoss {
    Triple64 position{};
    Axes axes{};
    std::uint32_t id = 0;
    std::uint32_t model = 0;
    friend bool operator==(const EcmLoss&, const EcmLoss&) = default;
};

// The launch target: a flag and an id.
struct LaunchTarget {
    bool set = false;
    std::uint32_t id = 0;
};

struct MissileField {
    std::vector<Missile> missiles;  // in launch order
    std::uint32_t next_id = 0;      // wraps

    // The handling of missile kind `kind` (bit 7 set, bit 6 for a mine, the kind index in
    // the low four bits; index n is model n + 4); none for an index of 10 or more.
    // Without statistics the missile is ballistic.
    static std::optional<Spec> spec(std::uint8_t kind, const std::optional<orv_core::ships::ShipStats>& stats,
                                    std::int64_t radius);

    // Appends one missile beside its launcher: dropped below it and off to the pylon's side.
    void launch(const Spec& spec, std::uint8_t kind, std::uint32_t owner, LaunchTarget target,
                const Triple64& position, const Axes& axes, std::uint64_t pylon, std::int64_t launcher_radius);

    // Advances every missile one frame; damage lands on `ships`. `skip_owner` and `swept`
    // are the enhancement switches `missile_launch` and `missile_swept`.
    std::vector<MissileEvent> tick_with_options(std::span<orv_core::npc::NpcShip> ships,
                                                const std::optional<Target>& player, std::span<const Decoy> decoys,
                                                double dt, bool skip_owner, bool swept);

    // An ECM pulse over the whole field: the standard or the naval kind; `nn500` lets it
    // destroy the NN500 too.
    std::vector<EcmLoss> ecm_with(bool naval, bool nn500);

    // Lures missiles chasing `chased` onto `decoy`, one draw of `rng` per missile that
    // qualifies; the number that changed target.
    std::uint32_t retarget(std::uint32_t chased, std::uint32_t decoy, orv_core::RandomState& rng);

    // Whether a loaded field is acceptable.
    bool validate() const;

    // JSON: {"missiles": [...], "next_id": n}, both required.
    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<MissileField> read_json(orv_core::json::Reader& in);

    friend bool operator==(const MissileField&, const MissileField&) = default;
};

// The decoys as saved: an array of decoy objects.
void write_decoys(orv_core::json::Writer& out, std::span<const Decoy> decoys);
orv_core::Result<std::vector<Decoy>> read_decoys(orv_core::json::Reader& in);

}  // namespace orvane::missile
