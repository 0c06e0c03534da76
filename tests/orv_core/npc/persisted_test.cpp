// Ships kept across systems: which ships follow the player, the thinning by their own
// drives, their return around the player, a ship just out of hyperspace, and the saved
// pursuer list.
#include "orv_core/npc/persisted.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::npc {
namespace {

using orv_test::npc::ship_in;

// Builds a ship that meets both conditions for being carried along, a live attacking state and
// hostility, so each test only has to spoil the one field it is about. Drive 3 and fuel 4 match
// the drive table and the first row of the carried jump test.
NpcShip pursuer(Triple64 position) {
    NpcShip s = ship_in(State::Attack, Role::Pirate, position);
    s.hostile = true;
    s.drive = 3;
    s.cargo_fuel = 4;
    s.laser = 0x88;
    s.limits = thrust::Limits{{{{1, -1}, {2, -2}, {3, -3}}}};
    s.jump = {.destination = 8, .jump_time = 0, .max_range = 0, .post_mode = 0};
    return s;
}

TEST(Pursuers, PersistKeepsHostileShipsWithinTwoMillion) {
    const Triple64 player{100, 200, 300};
    // The offset is the ship's position minus the player's. For the first ship z gives 2000300 -
    // 300 = 2000000, which is still kept, and one unit more drops the second. The third stands on
    // the player and is lost only through its hostility.
    std::vector<NpcShip> ships{pursuer({100, 200, 2000300}), pursuer({100, 200, 2000301}), pursuer({100, 200, 300}),
                               pursuer({0, 0, 0}), pursuer({0, 0, 0})};
    ships[2].hostile = false;
    ships[3].state = State::Dead;
    ships[4].state = State::Evade;
    const std::vector<Persisted> kept = persist(ships, player);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].offset, (Triple64{0, 0, 2000000}));
    // persist writes the ship's state into post_mode, replacing the 0 that pursuer() put there,
    // while the destination 8 passes through unchanged.
    EXPECT_EQ(kept[0].jump.post_mode, 1);  // Attack
    EXPECT_EQ(kept[0].jump.destination, 8u);
    // The second entry kept is ships[4]: dropped ships leave no gap, and the order of the rest is
    // preserved.
    EXPECT_EQ(kept[1].offset, (Triple64{-100, -200, -300}));
    EXPECT_EQ(kept[1].jump.post_mode, 12);  // Evade
    EXPECT_EQ(kept[1].limits, ships[4].limits);
}

TEST(Pursuers, CarriedJumpThinsByTheShipsOwnDrive) {
    // Just entry 3 holds numbers. Its range_factor over the mass of 100 gives 3000000 / 100 =
    // 30000, the max_range expected below, so a distance of 30001 is the first one out of reach.
    const sector::Drive drives[4] = {{}, {}, {}, {.range_factor = 3000000, .fuel_saving = 0, .third = 0, .drive_word = 0}};
    struct Case {
        const char* name;
        std::uint16_t mass;
        std::uint8_t drive, fuel;
        std::int32_t distance;
        bool kept;
        std::uint32_t jump_time;
        std::uint16_t max_range;
        std::uint8_t fuel_left;
    };
    // The need at distance 1000 is 4, so fuel 4 arrives with 0 left and fuel 3 stays behind. Drive
    // 4 lies one past the four table entries. Byte 131 would become the valid drive 3 if its top
    // bit were masked off, and the row requires it to be refused. At distance 0 neither mass 0 nor
    // drive 99 matters, since nothing is worked out.
    constexpr Case kCases[] = {
        {"fuel equals the need", 100, 3, 4, 1000, true, 15288, 30000, 0},
        {"a tonne short", 100, 3, 3, 1000, false, 0, 0, 0},
        {"out of range", 100, 3, 200, 30001, false, 0, 0, 0},
        {"no mass", 0, 3, 200, 1000, false, 0, 0, 0},
        {"no such drive", 100, 4, 200, 1000, false, 0, 0, 0},
        {"a drive byte above 127", 100, 131, 200, 1000, false, 0, 0, 0},
        {"no distance: kept as it was", 0, 99, 0, 0, true, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        NpcShip s = pursuer({});
        s.damage.mass = c.mass;
        s.drive = c.drive;
        s.cargo_fuel = c.fuel;
        const auto out = carried_jump(persist(std::vector<NpcShip>{s}, {}), c.distance, 0xABCD, drives);
        // An assertion rather than an expectation, because out[0] is read below and must exist.
        ASSERT_EQ(out.size(), c.kept ? 1u : 0u) << c.name;
        if (!c.kept) continue;
        // The new destination is written even at distance 0, where time, range and fuel keep their
        // old values.
        EXPECT_EQ(out[0].jump.destination, 0xABCDu) << c.name;
        EXPECT_EQ(out[0].jump.jump_time, c.jump_time) << c.name;
        EXPECT_EQ(out[0].jump.max_range, c.max_range) << c.name;
        EXPECT_EQ(out[0].cargo_fuel, c.fuel_left) << c.name;
    }
}

TEST(Pursuers, RestoreAroundThePlayer) {
    std::vector<NpcShip> ships{pursuer({0, 0, 0}), pursuer({0, 0, 1}), pursuer({0, 0, 2}), pursuer({0, 0, 3})};
    // A zero forward vector cannot be scaled to unit length, so restore must fall back to (1, 0,
    // 0). The up vector of length 3 is brought to length 1, and the speed is the length of the
    // velocity (3, 4, 0), which is 5.
    ships[3].forward = {0, 0, 0};
    ships[3].up = {0, 3, 0};
    ships[3].velocity = {3, 4, 0};
    std::vector<Persisted> list = persist(ships, {});
    // The offset has to be set by hand, as persist keeps nothing this far away. Numbering starts
    // at 5 with the next entry, so the three survivors get 5, 6 and 7.
    list[0].offset = {30000001, 0, 0};  // only a save can hold it: dropped, unnumbered
    list[3].jump.jump_time = 15288;
    const std::vector<NpcShip> back = restore(list, {10, 20, 30}, 5);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].id, 5u);
    EXPECT_EQ(back[0].state, State::Attack);  // no jump time: attacks at once
    EXPECT_EQ(back[0].flee, 0);
    const NpcShip& last = back[2];
    EXPECT_EQ(last.id, 7u);
    EXPECT_EQ(last.position, (Triple64{10, 20, 33}));
    EXPECT_EQ(last.anchor, (Triple64{10, 20, 30}));
    EXPECT_EQ(last.state, State::Jump);
    // The expected value equals 15288 x 1350 / 1024. Dividing by a power of two leaves an exact
    // double, which is why a plain equality works here.
    EXPECT_EQ(last.flee, 20155.078125);
    EXPECT_EQ(last.missile_rng, (RandomState{0x5EED1233, 0x24684CE0}));
    EXPECT_EQ(last.forward, (Vector{1, 0, 0}));
    EXPECT_EQ(last.up, (Vector{0, 1, 0}));
    EXPECT_EQ(last.speed, 5);
    EXPECT_EQ(last.think_tics, 49710u);
    EXPECT_EQ(last.orbit_radius, 2500000);
    EXPECT_EQ(last.laser, 0x88);
    EXPECT_EQ(last.limits, ships[3].limits);
    EXPECT_TRUE(restore({}, {}, 0).empty());
}

TEST(Pursuers, HyperspaceArrival) {
    RandomState rng{1, 2};
    const NpcShip s = hyperspace_arrival(orv_test::npc::ship_spec(), 4, {0, 0, 0}, {0, 0, -500}, 6, rng);
    // The number in the name is the id plus one.
    EXPECT_EQ(s.name, "Tolvu 5");
    EXPECT_EQ(s.type_name, "Tolvu");
    EXPECT_EQ(s.id, 4u);
    EXPECT_EQ(s.role, Role::Trader);
    EXPECT_EQ(s.state, State::Transit);
    EXPECT_EQ(s.station, 6u);
    EXPECT_EQ(s.anchor, (Triple64{0, 0, -500}));
    // The ship faces its anchor: from the origin to z = -500 the unit vector is (0, 0, -1).
    EXPECT_EQ(s.forward, (Vector{0, 0, -1}));
    EXPECT_NE(rng, (RandomState{1, 2}));
    // away gives the unit vector from its second point towards its first. Two equal points have no
    // direction, so the x axis is returned instead of a division by zero.
    EXPECT_EQ(away({0, 0, 0}, {0, 0, 0}), (Vector{1, 0, 0}));
    EXPECT_EQ(away({0, 4, 0}, {0, 0, 0}), (Vector{0, 1, 0}));
}

Result<std::vector<Persisted>> read(std::string_view text) {
    return json::read_document<std::vector<Persisted>>(text, &Persisted::read_list);
}
// Compact style matters: the searches and cuts in the saved list test match text without any
// spaces.
std::string write(std::span<const Persisted> list) {
    json::Writer w(json::Writer::Style::Compact);
    Persisted::write_list(w, list);
    return *w.text();
}
// Cuts one member out of the saved text. A key that is not found is reported as a failure, so a
// renamed member cannot let a test go on with uncut text.
std::string erased(std::string text, std::string_view key_and_value) {
    const auto at = text.find(key_and_value);
    if (at == std::string::npos) ADD_FAILURE() << "no " << key_and_value;
    return text.erase(at, key_and_value.size());
}

TEST(Pursuers, SavedList) {
    std::vector<NpcShip> ships{pursuer({1, 2, 3}), pursuer({0, 0, 0})};
    ships[1].laser.reset();
    ships[1].limits.reset();
    ships[1].jump.jump_time = 77;
    const std::vector<Persisted> list = persist(ships, {});
    const std::string text = write(list);
    EXPECT_NE(text.find(R"("role":"Pirate")"), std::string::npos);
    EXPECT_NE(text.find(R"("laser":null,)"), std::string::npos);
    EXPECT_NE(text.find(R"("limits":null,)"), std::string::npos);
    const auto back = read(text);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, list);

    // Absent laser, limits and jump read as none and zero.
    std::string one = write(std::vector<Persisted>{list[1]});
    one = erased(one, R"("laser":null,)");
    one = erased(one, R"("limits":null,)");
    // The comma stands in front here because jump is cut together with the separator before it,
    // leaving valid JSON. The post_mode of 1 is the Attack state written by persist.
    one = erased(one, R"(,"jump":{"destination":8,"max_range":0,"post_mode":1,"jump_time":77})");
    const auto absent = read(one);
    ASSERT_TRUE(absent) << absent.error().text;
    Persisted want = list[1];
    // The whole jump falls back to zero, including the post_mode that persist had set.
    want.jump = {};
    EXPECT_EQ((*absent)[0], want);

    const std::string first = write(std::vector<Persisted>{list[0]});
    // Unlike the three members above, rating is required, so leaving it out is an error and not a
    // zero.
    EXPECT_NE(read(erased(first, R"("rating":0,)")).error().text.find("missing field `rating`"), std::string::npos);
    std::string twice = first;
    // Position 2 is just after the opening bracket and brace, which puts a second model member
    // into the first object.
    twice.insert(2, R"("model":1,)");
    EXPECT_NE(read(twice).error().text.find("duplicate field `model`"), std::string::npos);
    EXPECT_NE(read("[5]").error().text.find("struct Persisted"), std::string::npos) << read("[5]").error().text;
}

}  // namespace
}  // namespace orv_core::npc
