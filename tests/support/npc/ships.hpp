// Builders for the non-player ship tests: a hull description with plain values, the
// smallest saved ship (its 41 required keys), effects of each kind, station views, ships
// in a state and missiles.
#pragma once

#include "orv_core/npc/effects.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/ships/hull_description.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace orv_test::npc {

// A mid-sized hull: model 30, mass 100, shield word 0x0120, thrust 4,000, rating 12,
// capacity 100, two missile mountings, drive code 3, a laser mount; limits from a
// retro force of -2,000 and the main force.
orv_core::ships::ShipSpec ship_spec();

// A ship object holding exactly the 41 keys that a saved ship cannot leave out, in the
// save's order; "name" is `name`.
std::string required_ship_json(std::string_view name = "Tolvu 1");

// A live effect of `kind` at `position`, otherwise all zero (a Debris with countdown -1).
orv_core::effects::Effect effect(orv_core::effects::Kind kind, orv_core::effects::Triple64 position = {});

// A station at `centre` with its port along +z: radius 1,000,000, port radius 500,000,
// door clear, index 3; no bay, no pad, no clearance.
orv_core::npc::Station station_view(orv_core::npc::Triple64 centre = {});

// A ship of `role` in `state` at `position`, nose +z, up +y: id 9, mass 100 with a full
// hull of 400, max speed 3,000, accel 1,000, turn rate 1; no limits, no laser, no station,
// not hostile; all timers 0.
orv_core::npc::NpcShip ship_in(orv_core::npc::State state, orv_core::npc::Role role = orv_core::npc::Role::Trader,
                               orv_core::npc::Triple64 position = {});

// A homing missile (AI code 19) of model 6, damage 200, radius 500, turn 1 rad/s,
// forward 1,000, reverse -400, side 400, at `position` with identity axes, chasing
// `target`, launched by ship 1; thrust as launched.
orv_core::missile::Missile homing_missile(orv_core::missile::Triple64 position = {},
                                          std::optional<std::uint32_t> target = std::nullopt);

}  // namespace orv_test::npc
