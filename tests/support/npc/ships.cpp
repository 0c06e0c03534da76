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
    if (kind == orv_core::effects::Kind::Debris) e.countdown = -1;
    return e;
}

}  // namespace orv_test::npc
