/*
 * Makes ready-filled ships, effects, stations and missiles so that a test sets only the values it
 * is about. The builders are independent of each other but describe the same sample ship by hand:
 * "Tolvu", model 30, radius 1200 and mass 100 recur in the hull description, the saved JSON and
 * the live ship. A change to one of these values has to be repeated in the others if a test
 * compares them.
 */
#include "support/npc/ships.hpp"

#include "orv_core/base/format.hpp"

namespace orv_test::npc {

orv_core::ships::ShipSpec ship_spec() {
    orv_core::ships::ShipSpec spec;
    spec.name = "Tolvu";
    spec.radius = 1200;
    spec.collision_radius = 900;
    spec.model = 30;
    spec.kind = 1;
    spec.limits.axes = {{{2000, -2000}, {2000, -2000}, {4000, -2000}}};
    spec.mass = 100;
    // 0x0120 is 288 in decimal, the "shield_strength" that required_ship_json writes.
    spec.shield = 0x0120;
    spec.thrust = 4000;
    spec.rating = 12;
    spec.missile_mountings = 2;
    spec.capacity = 100;
    spec.class_flags = 0x81;
    spec.drive = 3;
    spec.laser_mount = 1;
    return spec;
}

// The text passes through a formatter, so literal braces are doubled and the lone {} takes the
// name. The name goes in as it is, without JSON escaping, so it must not contain quotes,
// backslashes or control characters.
std::string required_ship_json(std::string_view name) {
    return orv_core::format(
        R"({{"id":7,"model":30,"role":"Trader","name":"{}","position":[1,-2,3],"velocity":[0.5,0,-1.25],)"
        R"("forward":[0,0,1],"up":[0,1,0],"radius":1200,)"
        R"("damage":{{"shields":4,"shields_max":8,"hull":400,"mass":100}},"shield_strength":288,"rating":12,)"
        R"("cargo":100,"state":"Hold","anchor":[10,20,30],"orbit_radius":2500000,"phase":1.5,"max_speed":2840,)"
        R"("accel":946.5,"turn_rate":1.2,"speed":0,"hostile":false,"guns":{{"refire":0,"heat":0,"energy":1073741824}},)"
        R"("general":1073741824,"pylons":[0,0,0,0,0,0,0,0,0,0],"missile_rng":{{"a":1,"b":2}},"control_clock":0.25,)"
        R"("ecm_attempted":false,"bounty":0,"formation":[0,0,0],"pass":0,"responding":false,"in_combat":false,)"
        R"("alert":false,"flee":0,"flash":0,"death":0,"dock_timer":0,"dock_span":0,"dock_retry":0,"dock_wait":0}})",
        name);
}

orv_core::effects::Effect effect(orv_core::effects::Kind kind, orv_core::effects::Triple64 position) {
    orv_core::effects::Effect e;
    e.kind = kind;
    e.position = position;
    e.forward = {0, 0, 1};
    e.up = {0, 1, 0};
    // Debris is the one kind whose countdown is set here; the others keep the default of Effect.
    if (kind == orv_core::effects::Kind::Debris) e.countdown = -1;
    return e;
}

orv_core::npc::Station station_view(orv_core::npc::Triple64 centre) {
    return orv_core::npc::Station{
        .pad_point = std::nullopt,
        .index = 3,
        .centre = centre,
        .axis = {0, 0, 1},
        .port_radius = 500000,
        .radius = 1000000,
        .bay = std::nullopt,
        .holds_clearance = false,
        .docking_busy = false,
        .door_clear = true,
    };
}

// Shields and their maximum are both 0, so a test that needs shields must set both. The hull of
// 400 is four times the mass of 100; keep that ratio when changing the mass if the ship should
// still count as undamaged.
orv_core::npc::NpcShip ship_in(orv_core::npc::State state, orv_core::npc::Role role, orv_core::npc::Triple64 position) {
    orv_core::npc::NpcShip s;
    s.id = 9;
    s.model = 30;
    s.role = role;
    s.name = "Tolvu 9";
    s.type_name = "Tolvu";
    s.state = state;
    s.position = position;
    // The anchor is the starting position itself, so the ship begins at distance 0 from it; a test
    // of travel to an anchor has to move one of the two.
    s.anchor = position;
    s.forward = {0, 0, 1};
    s.up = {0, 1, 0};
    s.radius = 1200;
    s.damage = {.shields = 0, .shields_max = 0, .hull = 400, .mass = 100};
    s.max_speed = 3000;
    s.accel = 1000;
    s.turn_rate = 1;
    s.orbit_radius = 2500000;
    return s;
}

orv_core::missile::Missile homing_missile(orv_core::missile::Triple64 position, std::optional<std::uint32_t> target) {
    orv_core::missile::Missile m;
    m.spec = {.model = 6, .damage = 200, .forward = 1000, .reverse = -400, .side = 400, .turn = 1, .radius = 500};
    m.ai_state = 19;
    m.id = 0;
    m.owner = 1;
    m.target = target;
    m.position = position;
    m.axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The numerator repeats spec.forward, and only the z component is set, along the missile's own
    // forward axis. If the forward value changes, this one must follow.
    m.thrust = {0, 0, 1000 / orv_core::missile::kThrustScale};
    return m;
}

}  // namespace orv_test::npc
