// The world model's records working together as the navigator uses them: an object list
// built from the cached tables, a ship record, ship slots kept in step with ships,
// missiles and decoys, a missile's object record, a flight state moved into a station's
// frame, and an orbiter saved and restored.
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/world/frames.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"
#include "support/render/payloads.hpp"
#include "support/world/model_tables.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orv_core {
namespace {

namespace rec = orv_test::world::record;

TEST(WorldScenario, ObjectListShipSlotsFramesAndOrbits) {
    // The cached tables: a ship model whose hull capacity includes its drive (n = -1).
    orv_test::world::ModelTables tables;
    tables.model(12, {4, 4, 0x10, 0, 0x2000, 0x1000, 1, 0});
    tables.stats(12, {0x0100, 0xF000, 2, 0x0010, 60, -1, true});
    tables.drive_mass(-1, 12);
    orv_test::world::RecordBytes tmpl;
    tmpl.u8(rec::kObjectType, 1);
    const auto block = orv_test::world::block_with_template(329, tmpl).bytes();
    const auto galaxy = galaxy::Tables::from_bytes(block);
    ASSERT_TRUE(galaxy.ok()) << galaxy.error().text;

    objects::PhysList list;
    list.port_base = 1;
    list.time = 1000;
    const auto ship_slot = list.allocate(*galaxy, tables.models(), false, 0, objects::kGeneratedBody, 12);
    ASSERT_EQ(ship_slot, std::optional<std::uint8_t>(114));
    const object_record::ObjectRecord ship = list.record(114);
    EXPECT_EQ(ship.model, 12u);
    EXPECT_EQ(ship.clock, 1000u);
    EXPECT_EQ(ship.agent.radius_a, 0x2000);
    EXPECT_EQ(ship.agent.class_, 1);
    EXPECT_EQ(list.dword(114, rec::kCapacity) & 0xFFFF, 48u) << "60 less the drive's 12";
    EXPECT_EQ(tables.models().cargo_space(12), 48);

    // Ship slots in step with the live world.
    object_record::ShipSlots slots = object_record::ShipSlots::create();
    ASSERT_EQ(slots.reserve_player(), std::optional<std::uint8_t>(114));
    std::vector<npc::NpcShip> ships(2);
    ships[0].id = 5;
    ships[1].id = 9;
    std::vector<missile::Missile> missiles(3);
    missiles[0].id = 1;
    missiles[0].owner = missile::kPlayerId;
    missiles[0].target = 9;
    missiles[0].spec = {.model = 6, .radius = 300};
    missiles[0].ai_state = 19;
    missiles[0].position = {100, -200, 300};
    missiles[0].velocity = {10.4, -0.6, 0.0};
    missiles[0].axes = {{{1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 1.0, 0.0}}};
    missiles[1].id = 2;
    missiles[1].state = missile::State::Spent;
    missiles[2].id = 3;
    missiles[2].owner = 5;
    missiles[2].target = missile::kPlayerId;
    const std::vector<missile::Decoy> decoys = {{0x80000000}};
    slots.assign(ships);
    slots.sync_missiles(missiles);
    slots.sync_decoys(decoys);
    EXPECT_EQ(ships[0].slot, 113);
    EXPECT_EQ(ships[1].slot, 112);
    EXPECT_EQ(slots.slot_of_missile(1), std::optional<std::uint8_t>(111));
    EXPECT_FALSE(slots.slot_of_missile(2).has_value());
    EXPECT_EQ(slots.slot_of_missile(3), std::optional<std::uint8_t>(110));
    EXPECT_EQ(slots.slot_of_decoy(0x80000000), std::optional<std::uint8_t>(109));

    // The object records of the two missiles in flight; the player's id finds the
    // player's slot, any other id the slot that holds it.
    auto slot_of_id = [&](std::uint32_t id) {
        return (id == missile::kPlayerId ? slots.player_slot() : slots.slot_of_decoy(id)).value_or(0);
    };
    for (const missile::Missile& m : missiles) {
        if (m.state != missile::State::Flying) continue;
        const std::uint8_t own = slots.slot_of_missile(m.id).value_or(0);
        const auto record = object_record::missile_record(m, own, slot_of_id(*m.target), slot_of_id(m.owner));
        record.write(list.bytes(own));
    }
    const object_record::ObjectRecord first = list.record(111);
    EXPECT_EQ(first.slot, 111);
    EXPECT_EQ(first.object_type, 11);
    EXPECT_EQ(first.position, (physics::Triple64{100, -200, 300}));
    EXPECT_EQ(first.velocity, (physics::Triple32{10, -1, 0}));
    EXPECT_EQ(first.rows, (model_math::Rows{0x7FFFFFFF, 0, 0, 0, 0, -0x7FFFFFFF, 0, 0x7FFFFFFF, 0}));
    EXPECT_EQ(first.agent.bytes254[0], 112) << "target: ship 9";
    EXPECT_EQ(first.agent.bytes254[1], 19);
    EXPECT_EQ(first.agent.bytes254[2], 114) << "launcher: the player";
    EXPECT_EQ(first.agent.radius_b, 300);
    EXPECT_EQ(list.bytes(110)[254], 114) << "target: the player";
    EXPECT_EQ(list.bytes(110)[256], 113) << "launcher: ship 5";

    // A flight state handed to the frame table, moved into a starport's frame beside it,
    // and taken back.
    frames::Bodies bodies;
    bodies.generation = 1;
    for (std::uint8_t i = 0; i < 4; ++i) bodies.bodies[i].slot = i;
    bodies.bodies[1].size_exponent = 20;
    bodies.bodies[2].parent = 1;
    bodies.bodies[2].position = {1 << 24, 0, 0};
    bodies.bodies[2].velocity = {0, 50, 0};
    bodies.bodies[2].size_exponent = 4;
    bodies.bodies[2].object_type = 1;
    bodies.bodies[2].starport = 1;
    bodies.frame_candidates[2] = 1;
    bodies.frame_candidates[3] = 1;
    physics::Motion motion;
    motion.craft = 3;
    motion.parent = 1;
    motion.position = {(1 << 24) + 4096, 0, 0};
    motion.velocity = {0, 60, 0};
    motion.orientation[2] = {0, 0, 0x7F000000};
    bodies.bodies[3].take_motion(motion);
    EXPECT_TRUE(bodies.select_frame(3));
    bodies.bodies[3].give_motion(motion);
    EXPECT_EQ(motion.parent, 2);
    EXPECT_EQ(motion.position, (physics::Triple64{4096, 0, 0}));
    EXPECT_EQ(motion.velocity, (physics::Triple32{0, 60, 0})) << "a starport's frame keeps the velocity";
    EXPECT_EQ(bodies.events, std::vector<std::uint64_t>{frames::kFrameChangeEvent});
    EXPECT_EQ(bodies.absolute(3), (physics::Triple64{(1 << 24) + 4096, 0, 0}));

    // An orbiter advanced and restored from its saved form.
    const auto sine = model_math::SineTable::from_bytes(orv_test::render::sine_table_bytes());
    ASSERT_TRUE(sine.ok());
    objects::Orbiter orbiter = objects::Orbiter::create(*sine, 0x002E4000, 0x2000, 0x1000, 0x100, 2, 0x0400,
                                                        objects::kClassStation, 5000);
    orbiter.advance(*sine, 0x123456789);
    json::Writer w;
    objects::write_optional_json(w, orbiter);
    const auto back = json::read_document<std::optional<objects::Orbiter>>(*w.document(), &objects::read_optional_json);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, std::optional<objects::Orbiter>(orbiter));
}

}  // namespace
}  // namespace orv_core
