// Ships kept across systems: the hostile ships close to the player when it jumps are
// reduced to a compact record, thinned to those whose own drive makes the same jump, and
// placed again around the player in the next system, where they first wait out their own
// jump time. Also the making of a ship just out of hyperspace, and the direction helper
// the tick shares. The live world keeps the list between the jump and the next spawn and
// saves it under "pursuers".
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/world/sector.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv_core::npc {

struct Persisted {
    std::uint32_t model = 0;
    Role role = Role::Trader;
    std::string name;
    std::string type_name;
    Triple64 offset{};  // position relative to the reference point
    Vector velocity{};
    Vector forward{};
    Vector up{};
    std::int64_t radius = 0;
    orv_core::laser::DamageState damage{};
    std::int16_t shield_strength = 0;
    std::int16_t rating = 0;
    std::uint16_t cargo = 0;
    bool hostile = true;
    std::optional<std::uint8_t> laser;
    orv_core::laser::State guns{};
    std::uint32_t general = 0;
    std::array<std::uint8_t, 10> pylons{};
    std::uint32_t bounty = 0;
    double max_speed = 0;
    double accel = 0;
    double turn_rate = 0;
    std::optional<thrust::Limits> limits;
    physics::Motion motion{};
    std::uint8_t class_flags = 0;
    std::int64_t collision_radius = 0;
    std::uint8_t drive = 0;  // hyperdrive class; read as a signed byte by the plan
    std::uint8_t cargo_fuel = 0;
    std::uint32_t damaged = 0;
    object_record::HyperspaceWords jump{};  // `post_mode`: the AI code to take up after the jump

    // JSON: one object of 30 keys in declaration order; the list is an array of them.
    void write_json(json::Writer& out) const;
    static Result<Persisted> read_json(json::Reader& in);
    static void write_list(json::Writer& out, std::span<const Persisted> list);
    static Result<std::vector<Persisted>> read_list(json::Reader& in);

    friend bool operator==(const Persisted&, const Persisted&) = default;
};

// The hostile ships, neither Dead nor Escaped, at most 2,000,000 from `reference`.
std::vector<Persisted> persist(std::span<const NpcShip> ships, const Triple64& reference);

// Every record heads for `destination`; with a positive `distance`, those whose drive
// cannot make the jump are dropped, the others carry their jump time and spent fuel.
std::vector<Persisted> carried_jump(std::vector<Persisted> list, std::int32_t distance, std::uint32_t destination,
                                    std::span<const sector::Drive> drives);

// Live ships around `reference`, numbered from `first_id`; an offset beyond 30,000,000
// is dropped and takes no number. A ship with a jump time waits in Jump.
std::vector<NpcShip> restore(std::span<const Persisted> list, const Triple64& reference, std::uint32_t first_id);

// A Trader just out of hyperspace at `arrival`, heading for `head_for`, named after its
// hull and numbered `id` + 1.
NpcShip hyperspace_arrival(const ships::ShipSpec& spec, std::uint32_t id, const Triple64& arrival,
                           const Triple64& head_for, std::uint64_t station, RandomState& rng);

// The unit vector pointing from the second point to the first;
// (1, 0, 0) when they are closer than 1e-9.
Vector away(const Triple64& first, const Triple64& second);

}  // namespace orv_core::npc
