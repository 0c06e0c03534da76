// Builders for the non-player ship tests: a hull description with plain values, the
// smallest saved ship (its 41 required keys), and effects of each kind.
#pragma once

#include "orv_core/npc/effects.hpp"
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

}  // namespace orv_test::npc
