/*
 * Checks two layers of object bookkeeping: records of fixed size, read and written at byte
 * offsets, and the slot table that says which key holds which slot. The record tests build bytes
 * with RecordBytes and compare them with what from_bytes, write, missile_record and
 * set_starport_bytes make of them. The ShipSlots tests take a table through assign, sync_missiles
 * and sync_decoys, each of which frees and fills slots for its own range of keys. New keys get the
 * highest free slot, from 114 down to 20.
 */
#include "orv_core/world/object_record.hpp"

#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/traffic/starport.hpp"
#include "support/world/object_bytes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace orv_core::object_record {
namespace {

using orv_test::world::RecordBytes;
namespace rec = orv_test::world::record;

TEST(ObjectRecord, CarriesEveryByteButFour) {
    RecordBytes pattern;
    pattern.pattern(1);
    const auto parsed = ObjectRecord::from_bytes(pattern.bytes());
    ASSERT_TRUE(parsed.has_value());
    // Starting from zeros, a byte that write leaves out reads back as 0, which is how the four
    // dropped bytes are told apart from the carried ones.
    std::array<std::uint8_t, kRecordSize> out{};
    parsed->write(out);
    for (std::size_t i = 0; i < kRecordSize; ++i) {
        const bool dropped = i == 89 || i == 137 || i == 290 || i == 291;
        EXPECT_EQ(out[i], dropped ? 0 : pattern.bytes()[i]) << "byte " << i;
    }
    // Written over other bytes, the four are left as they were.
    std::array<std::uint8_t, kRecordSize> over;
    over.fill(0xEE);
    parsed->write(over);
    EXPECT_EQ(over[89], 0xEE);
    EXPECT_EQ(over[291], 0xEE);
    EXPECT_EQ(ObjectRecord::from_bytes(over), parsed);
}

TEST(ObjectRecord, NamedFieldsAtTheirOffsets) {
    RecordBytes b;
    // Row words are signed, with 0x7FFFFFFF for 1.0, so 0x80000001 is exactly -1.0; offset 32 is
    // the ninth word, rows[8].
    b.u32(rec::kRows, 0x7FFFFFFF).u32(rec::kRows + 32, 0x80000001);
    b.u64(rec::kPosition + 8, static_cast<std::uint64_t>(-5)).u8(rec::kParent, 3).u8(rec::kOnSurface, 1);
    b.u32(rec::kModel, 81).u8(rec::kSlot, 40).u8(rec::kObjectType, 14);
    b.u32(rec::kVelocity + 8, static_cast<std::uint32_t>(-9)).u32(rec::kMass, 0x00304000);
    b.u32(rec::kClockLow, 1).u32(rec::kClockHigh, 2).u64(rec::kPhase, 0xABCD000000000000);
    // Values with the top bit set show which of these fields are signed: 0x8000 reads as -32768,
    // 0xFE as -2 and 0xFFF0 as -16.
    b.u16(rec::kLongitude, 0x8000).u8(rec::kSpin, 0xFE).u16(rec::kTilt, 0x1000).u16(rec::kSizeExponent, 0xFFF0);
    b.u64(rec::kRadiusA, 1000).u64(rec::kRadiusB, 2000).u8(rec::kClass, 0x90);
    const auto r = ObjectRecord::from_bytes(b.bytes());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->rows[0], 0x7FFFFFFF);
    EXPECT_EQ(r->rows[8], -0x7FFFFFFF);
    EXPECT_EQ(r->position[1], -5);
    EXPECT_EQ(r->parent, 3);
    EXPECT_EQ(r->on_surface, 1);
    EXPECT_EQ(r->model, 81u);
    EXPECT_EQ(r->slot, 40);
    EXPECT_EQ(r->object_type, 14);
    EXPECT_EQ(r->velocity[2], -9);
    EXPECT_EQ(r->mass, 0x00304000u);
    EXPECT_EQ(r->clock, 0x200000001u);
    EXPECT_EQ(r->phase, 0xABCD000000000000u);
    EXPECT_EQ(r->longitude, -32768);
    EXPECT_EQ(r->spin, -2);
    EXPECT_EQ(r->tilt, 0x1000);
    EXPECT_EQ(r->size_exponent, -16);
    EXPECT_EQ(r->agent.radius_a, 1000);
    EXPECT_EQ(r->agent.radius_b, 2000);
    EXPECT_EQ(r->agent.class_, 0x90);
    const auto axes = r->axes();
    EXPECT_EQ(axes[0], 1.0);
    EXPECT_EQ(axes[8], -1.0);
    EXPECT_EQ(axes[1], 0.0);
    EXPECT_FALSE(ObjectRecord::from_bytes(std::span(b.bytes()).first(337)).has_value());
}

TEST(ObjectRecord, MissileRecordRoundsAxesAndVelocity) {
    struct Case {
        const char* what;
        double axis;
        std::int32_t want;
    };
    // Axes are scaled by 2147483647, rounded and held to the 32-bit range. -1.0 therefore gives
    // -2147483647, and the value one below it comes from the clamp. NaN has no integer value and
    // becomes 0.
    const Case kCases[] = {
        {"1.0", 1.0, 2147483647},
        {"-1.0", -1.0, -2147483647},
        {"NaN", std::nan(""), 0},
        {"beyond one", 2.0, 2147483647},
        {"beyond minus one", -2.0, -2147483647 - 1},
        {"half a unit rounds away from zero", 0.5 / 2147483647.0, 1},
        {"minus half a unit", -0.5 / 2147483647.0, -1},
    };
    for (const Case& c : kCases) {
        missile::Missile m;
        m.axes[1][2] = c.axis;
        EXPECT_EQ(missile_record(m, 0, 0, 0).rows[5], c.want) << c.what;
    }
}

TEST(ObjectRecord, MissileRecordWritesItsWordsAndNothingElse) {
    missile::Missile m;
    m.spec = {.model = 9, .radius = 4000};
    m.ai_state = 19;
    m.id = 77;
    m.position = {1, -2, 3};
    m.velocity = {2.5, -2.5, 1e12};  // already in the engine's units: rounded, not scaled
    m.axes = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    const ObjectRecord r = missile_record(m, 111, 112, 114);
    std::array<std::uint8_t, kRecordSize> bytes{};
    r.write(bytes);

    RecordBytes want;
    want.u32(rec::kRows, 0x7FFFFFFF).u32(rec::kRows + 16, 0x7FFFFFFF).u32(rec::kRows + 32, 0x7FFFFFFF);
    want.u64(rec::kPosition, 1).u64(rec::kPosition + 8, static_cast<std::uint64_t>(-2)).u64(rec::kPosition + 16, 3);
    // 2.5 and -2.5 round away from zero to 3 and -3, and 1e12 is clamped to the largest 32-bit
    // value.
    want.u32(rec::kVelocity, 3).u32(rec::kVelocity + 4, static_cast<std::uint32_t>(-3)).u32(rec::kVelocity + 8, 0x7FFFFFFF);
    want.u32(rec::kModel, 9).u8(rec::kSlot, 111).u8(rec::kObjectType, 11);
    // The three arguments land in separate places: 111 in the slot byte, 112 at 254 and 114 at
    // 256, with the AI state between the last two at 255.
    want.u8(254, 112).u8(255, 19).u8(256, 114).u8(280, 0xFD);
    want.u64(rec::kRadiusA, 4000).u64(rec::kRadiusB, 4000);
    for (std::size_t i = 0; i < kRecordSize; ++i) EXPECT_EQ(bytes[i], want.bytes()[i]) << "byte " << i;
}

TEST(ObjectRecord, StarportWordsInAndOut) {
    struct Case {
        const char* what;
        std::int16_t bays;
        std::optional<std::int16_t> response;
        std::uint16_t want_220;
    };
    // Without a response the response word is bays × 8 + 8, so three bays give 32. A negative bay
    // count adds nothing and leaves 8. A response that is present is stored as it is, -4 becoming
    // 0xFFFC.
    const Case kCases[] = {
        {"three bays, no response yet: 3 x 8 + 8", 3, std::nullopt, 32},
        {"one bay", 1, std::nullopt, 16},
        {"bit 15 of the bays: 8", -1, std::nullopt, 8},
        {"a counted response", 5, -4, 0xFFFC},
    };
    for (const Case& c : kCases) {
        traffic::Starport port(c.bays);
        port.mode = 0xFE;
        port.current = 7;
        port.timeout = 28800;
        port.pads = {1, 2, 3, 4, 5, 6, 7, 8};
        port.door = 0x1234;
        port.response = c.response;
        port.heat = 9;
        RecordBytes b;
        // A pattern instead of zeros lets the test see that bytes beside the written fields keep
        // their old values.
        b.pattern(0x11);
        const RecordBytes before = b;
        set_starport_bytes(b.bytes(), port);
        EXPECT_EQ(b.read(rec::kResponse, 2), c.want_220) << c.what;
        EXPECT_EQ(b.read(rec::kDoor, 2), 0x1234u) << c.what;
        EXPECT_EQ(b.read(rec::kBays, 2), static_cast<std::uint16_t>(c.bays)) << c.what;
        EXPECT_EQ(b.read(rec::kTimeout, 2), 28800u) << c.what;
        EXPECT_EQ(b.read(rec::kHeat, 2), 9u) << c.what;
        EXPECT_EQ(b.read(rec::kMode, 1), 0xFEu) << c.what;
        EXPECT_EQ(b.read(rec::kCurrent, 1), 7u) << c.what;
        EXPECT_EQ(b.read(rec::kPads, 8), 0x0807060504030201u) << c.what;
        for (std::size_t i : {157u, 160u, 200u, 203u, 205u, 224u}) EXPECT_EQ(b.bytes()[i], before.bytes()[i]) << i;

        const auto back = starport_from_bytes(b.bytes());
        ASSERT_TRUE(back.has_value()) << c.what;
        traffic::Starport want = port;
        // An absent response does not survive the round trip: the record has no mark for it, so
        // the derived word, 32 for three bays, comes back as a response.
        want.response = static_cast<std::int16_t>(c.want_220);
        EXPECT_EQ(*back, want) << c.what << ": a response is always read";
    }
    EXPECT_FALSE(starport_from_bytes(std::vector<std::uint8_t>(337)).has_value());
}

// --- ship slots ------------------------------------------------------------------------------

std::vector<npc::NpcShip> ships(std::initializer_list<std::uint32_t> ids) {
    std::vector<npc::NpcShip> out;
    for (std::uint32_t id : ids) out.emplace_back().id = id;
    return out;
}

TEST(ShipSlots, PlayerFirstThenShipsFromTheTop) {
    ShipSlots t = ShipSlots::create();
    EXPECT_EQ(t.reserve_player(), std::optional<std::uint8_t>(114));
    auto live = ships({5, 9});
    t.assign(live);
    EXPECT_EQ(live[0].slot, 113);
    EXPECT_EQ(live[1].slot, 112);
    // Ship 5 goes; a new ship takes 113 again, the highest free slot.
    live = ships({9, 30});
    // The slot of the ship that has gone must be freed before the new one is placed; otherwise
    // ship 30 would get 111 instead of 113.
    t.assign(live);
    EXPECT_EQ(live[0].slot, 112);
    EXPECT_EQ(live[1].slot, 113);
    EXPECT_EQ(t.player_slot(), std::optional<std::uint8_t>(114));
    // A key already held keeps its slot.
    const ShipSlots before = t;
    EXPECT_EQ(t.allocate(9), std::optional<std::uint8_t>(112));
    EXPECT_EQ(t, before);
}

TEST(ShipSlots, ASyncTouchesOnlyItsOwnClassOfKeys) {
    struct Case {
        const char* what;
        std::uint32_t key;
        bool freed_by_ships, freed_by_missiles, freed_by_decoys;
    };
    // Bits 31 and 30 divide the keys: both clear for a ship, bit 30 set for a missile, bit 31
    // alone for a decoy. 0xFFFFFFFF has both set and would count as a missile, but it is the
    // player's key and none of the three calls frees it.
    const Case kCases[] = {
        {"a ship's id", 0x3FFFFFFF, true, false, false},
        {"a missile key", 0x40000005, false, true, false},
        {"bit 30 and bit 31: a missile key", 0xC0000005, false, true, false},
        {"bit 31 alone: a decoy", 0x80000000, false, false, true},
        {"0xBFFFFFFF: a decoy", 0xBFFFFFFF, false, false, true},
        {"the player", 0xFFFFFFFF, false, false, false},
    };
    for (const Case& c : kCases) {
        ShipSlots t = ShipSlots::create();
        t.set(50, c.key);
        std::vector<npc::NpcShip> none;
        // Each call gets its own copy of the same starting table. slot_of_decoy looks up a key
        // just as given, so it serves here for keys of every class.
        ShipSlots a = t, b = t, d = t;
        a.assign(none);
        b.sync_missiles({});
        d.sync_decoys({});
        EXPECT_EQ(a.slot_of_decoy(c.key).has_value(), !c.freed_by_ships) << c.what;
        EXPECT_EQ(b.slot_of_decoy(c.key).has_value(), !c.freed_by_missiles) << c.what;
        EXPECT_EQ(d.slot_of_decoy(c.key).has_value(), !c.freed_by_decoys) << c.what;
    }
}

TEST(ShipSlots, MissilesInFlightAndDecoys) {
    ShipSlots t = ShipSlots::create();
    t.reserve_player();
    std::vector<missile::Missile> missiles(2);
    missiles[0].id = 0xC0000001;  // keyed by its low 30 bits
    missiles[1].id = 2;
    missiles[1].state = missile::State::Spent;
    t.sync_missiles(missiles);
    EXPECT_EQ(t.slot_of_missile(0xC0000001), std::optional<std::uint8_t>(113));
    // The missile's key is its low 30 bits with bit 30 set, so 0xC0000001 is held as 0x40000001.
    EXPECT_EQ(t.slot_of_decoy(0x40000001), std::optional<std::uint8_t>(113));
    EXPECT_FALSE(t.slot_of_missile(2).has_value()) << "a spent missile holds no slot";
    const std::vector<missile::Decoy> decoys = {{0x80000000}, {0x80000001}};
    t.sync_decoys(decoys);
    EXPECT_EQ(t.slot_of_decoy(0x80000001), std::optional<std::uint8_t>(111));
    missiles.clear();
    t.sync_missiles(missiles);
    EXPECT_FALSE(t.slot_of_missile(0xC0000001).has_value());
    EXPECT_EQ(t.slot_of_decoy(0x80000000), std::optional<std::uint8_t>(112));
    // Even an id with all bits set gives a key with bit 31 clear, which cannot be mistaken for the
    // player's 0xFFFFFFFF.
    EXPECT_EQ(missile_key(0xFFFFFFFF), 0x7FFFFFFFu);
}

TEST(ShipSlots, AFullTableLeavesNewShipsWithoutASlot) {
    ShipSlots t = ShipSlots::create();
    // Slots 20 to 114 are the 95 that get handed out. Decoy keys fill them because assign would
    // free ship keys missing from its list.
    for (std::uint8_t s = 20; s <= 114; ++s) t.set(s, 0x80000000u + s);
    auto live = ships({1});
    t.assign(live);
    // 0 tells the ship that it has no slot; slots below 20 are not given out although they are
    // empty.
    EXPECT_EQ(live[0].slot, 0);
    EXPECT_FALSE(t.allocate(2).has_value());
}

TEST(ShipSlots, ClearKeepsOnlyThePlayer) {
    ShipSlots t = ShipSlots::create();
    t.set(60, kPlayerKey);
    t.set(100, 5);
    t.clear();
    EXPECT_EQ(t.entries().size(), 115u);
    EXPECT_EQ(t.player_slot(), std::optional<std::uint8_t>(60));
    EXPECT_FALSE(t.slot_of_decoy(5).has_value());

    ShipSlots no_player = ShipSlots::create();
    no_player.set(100, 5);
    no_player.clear();
    // Without a player entry clear empties the table altogether, and the next allocate brings back
    // its 115 entries.
    EXPECT_TRUE(no_player.entries().empty());
    EXPECT_EQ(no_player.allocate(7), std::optional<std::uint8_t>(114));
    EXPECT_EQ(no_player.entries().size(), 115u);
}

TEST(ShipSlots, AShortTableIsExtendedBeforeAWrite) {
    ShipSlots t;
    EXPECT_TRUE(t.entries().empty());
    EXPECT_FALSE(t.player_slot().has_value());
    EXPECT_FALSE(t.free(5).has_value());
    EXPECT_TRUE(t.entries().empty()) << "nothing written";
    // The first write brings the table to its full size. set also accepts slot 3, which lies below
    // the range that allocate hands out.
    t.set(3, 5);
    EXPECT_EQ(t.entries().size(), 115u);
    EXPECT_EQ(t.slot_of_decoy(5), std::optional<std::uint8_t>(3));
    t.set(115, 6);
    EXPECT_FALSE(t.slot_of_decoy(6).has_value()) << "slots past 114 are ignored";
    EXPECT_EQ(t.free(5), std::optional<std::uint8_t>(3));
    EXPECT_EQ(t.allocate(8), std::optional<std::uint8_t>(114));
}

}  // namespace
}  // namespace orv_core::object_record
