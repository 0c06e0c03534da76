/*
 * Checks how the navigator picks and describes bodies: the lock that cycles by distance, the
 * nearest world, the cursor in the shown list, positions in a body's own frame, and the view of a
 * station that a ship steers by. All of it reads the bodies vector, whose indices serve as body
 * numbers throughout. The lock and the cursor are kept in the navigator, so one call starts from
 * where the last one stopped.
 */
#include "orvane/navigation/navigator.hpp"

#include "orv_core/world/object_record.hpp"
#include "support/navigation/live_world.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace nav = orvane::navigation;
namespace test = orv_test::navigation;
using nav::Kind;
using nav::Navigator;
using nav::Triple64;

// Seen from the origin, the planet and the moon are both 100 away and the star 900, which gives
// the tests a tie and a clear farthest body.
Navigator three_bodies() {
    return test::navigator_of({test::body({.kind = Kind::Star, .position = {0, 0, 900}, .name = "Ith"}),
                               test::body({.kind = Kind::Planet, .position = {0, 0, 100}, .name = "Cald"}),
                               test::body({.kind = Kind::Moon, .position = {0, 100, 0}, .name = "Cald A"})});
}

TEST(BodySelection, LockCyclesByDistance) {
    Navigator n = three_bodies();
    // The calls build on each other. By distance the order is 1, 2, 0: the first locks body 1, a
    // step of -1 wraps to body 0, and 2 more from there wraps round to body 2.
    EXPECT_EQ(n.cycle_lock({}, 0), 1u);   // unlocked: the nearest (equal distances by index)
    EXPECT_EQ(n.cycle_lock({}, -1), 0u);  // wraps to the farthest
    EXPECT_EQ(n.cycle_lock({}, 2), 2u);
    n.locked = 17;                        // not a body: the nearest, the step not applied
    EXPECT_EQ(n.cycle_lock({}, 1), 1u);
    EXPECT_EQ(test::navigator_of({}).cycle_lock({}, 1), std::nullopt);
}

TEST(BodySelection, NearestWorldKeepsTheLowerIndexOnTies) {
    Navigator n = three_bodies();
    EXPECT_EQ(n.nearest_world({}), (Triple64{0, 0, 100}));
    // From here the moon is 40 away and the planet about 117, so the moon wins although its index
    // is higher.
    EXPECT_EQ(n.nearest_world({0, 60, 0}), (Triple64{0, 100, 0}));
    // A station does not count as a world, so a system with nothing else has no answer.
    EXPECT_EQ(test::navigator_of({test::body({.kind = Kind::Station})}).nearest_world({}), std::nullopt);
}

TEST(BodySelection, StepsThroughTheShownList) {
    struct Case { nav::View view; std::int32_t step; std::int32_t want; };
    // The step wraps over the length of the list in view: three shown bodies, so 7 lands on 1, or
    // two galaxy entries, so 2 lands on 0. With the view closed the selection stays at 0.
    const Case kCases[] = {{nav::View::Closed, 1, 0}, {nav::View::System, 1, 1}, {nav::View::Places, -1, 2},
                           {nav::View::System, 7, 1}, {nav::View::Galaxy, 1, 1}, {nav::View::Galaxy, 2, 0}};
    const std::vector<std::size_t> shown = {2, 0, 1};
    for (const Case& c : kCases) {
        Navigator n = three_bodies();
        n.entries = {{.name = "Ith", .code = 1}, {.name = "Orm", .code = 2}};
        n.view = c.view;
        EXPECT_EQ(n.step_selection(c.step, shown), c.want);
        EXPECT_EQ(n.selected, c.want);
    }
    Navigator n = three_bodies();
    n.view = nav::View::System;
    EXPECT_EQ(n.step_selection(1, {}), 0);
    n.selected = 1;
    // The selection is a place in the shown list, not a body index: place 1 holds body 0. Place 3
    // is past the end and gives nothing.
    EXPECT_EQ(n.selected_body(shown), 0u);
    n.selected = 3;
    EXPECT_EQ(n.selected_body(shown), std::nullopt);
}

TEST(BodySelection, MachinePositionAndBodyFrame) {
    Navigator n = three_bodies();
    n.entries = {{.name = "Ith", .code = 0x16A53717}};
    // The axes turn the body a quarter round z. The offset's x of 10 runs along world y, so {10,
    // 0, 3} becomes {0, 10, 3}, and the body's position adds 100 to z. planet_offset undoes
    // exactly this.
    n.bodies[1].axes = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    const nav::Machine machine{.system = 0x16A53717, .body = "Cald", .offset = {10, 0, 3}};
    EXPECT_EQ(n.machine_position(machine), (Triple64{0, 10, 103}));
    EXPECT_EQ(n.planet_offset(1, {0, 10, 103}), (Triple64{10, 0, 3}));
    EXPECT_EQ(n.machine_position({.system = 5, .body = "Cald", .offset = {}}), std::nullopt);  // another system
    EXPECT_EQ(n.machine_position({.system = 0x16A53717, .body = "Nowhere", .offset = {}}), std::nullopt);
    EXPECT_EQ(n.planet_offset(3, {}), std::nullopt);
}

TEST(BodySelection, StationViewOfAShip) {
    Navigator n = test::navigator_of({test::body({.kind = Kind::Planet}),
                                      test::body({.kind = Kind::Station, .position = {5, 6, 7}, .radius = 2'000'000})});
    auto ship = orv_test::npc::ship_in(orv_core::npc::State::Approach);
    ship.id = 30;
    EXPECT_EQ(n.station_snapshot(ship), std::nullopt);  // bound to no station
    // Body 0 is a planet, so a station number that exists is still not enough.
    ship.station = 0;
    EXPECT_EQ(n.station_snapshot(ship), std::nullopt);  // not a port
    ship.station = 1;
    auto view = n.station_snapshot(ship);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bay, std::nullopt);  // no traffic record: no pad and no marks
    EXPECT_FALSE(view->holds_clearance);
    EXPECT_FALSE(view->door_clear);
    EXPECT_EQ(view->centre, (Triple64{5, 6, 7}));
    EXPECT_EQ(view->index, 1u);
    EXPECT_EQ(view->axis, (std::array<double, 3>{0, 0, 1}));
    EXPECT_EQ(view->port_radius, 500'000);
    EXPECT_EQ(view->radius, 2'000'000);

    // With an object list and a traffic record the words are read back from the record.
    n.object_list = orv_core::objects::PhysList{};
    // starport makes the record if there is none yet. The fields set through this reference are
    // what the next snapshot reads.
    auto& port = n.starport(1);
    // The ship's id is 30, so its key on pad 1 gives bay 1, and the same key in current means that
    // it holds the clearance.
    port.pads[1] = nav::bay_key(30);
    port.current = nav::bay_key(30);
    port.mode = 3;
    // A door value of 0 reads as clear, but only with a record: the snapshot above, without one,
    // reported the door as not clear.
    port.door = 0;
    view = n.station_snapshot(ship);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bay, 1);
    EXPECT_EQ(view->pad_point, std::nullopt);  // an orbital station has no pad data
    EXPECT_TRUE(view->holds_clearance);
    EXPECT_TRUE(view->docking_busy);
    EXPECT_TRUE(view->door_clear);
    const auto record = n.body_object_record(1);
    ASSERT_TRUE(record);
    std::array<std::uint8_t, orv_core::object_record::kRecordSize> bytes{};
    // Writing the record to bytes and parsing it again shows that the pads survive the stored
    // form.
    record->write(bytes);
    EXPECT_EQ(orv_core::object_record::starport_from_bytes(bytes)->pads, port.pads);
    EXPECT_EQ(n.body_object_record(2), std::nullopt);
}

}  // namespace
