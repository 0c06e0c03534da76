// The missile field: handling by missile kind, the launch beside the launcher, a frame's
// hits and damage on ships, ECM pulses, luring by chaff, the load check and the saved form.
#include "orvane/missile/field.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace orvane::missile {
namespace {

using orv_core::missile::kPlayerId;
using orv_core::missile::kThrustScale;
using orv_core::npc::NpcShip;
using orv_core::npc::State;
using orv_test::npc::homing_missile;
using orv_test::npc::ship_in;

// With these axes a local direction equals the world direction, so the tests can write the
// expected offsets and thrusts as plain triples.
constexpr Axes kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Packs two signed words as the game data holds them, the forward thrust in the low 16 bits and
// the steering in the high 16. stats(1000, -400) gives 0xFE7003E8, since -400 is 0xFE70 as an
// unsigned word.
orv_core::ships::ShipStats stats(std::int16_t forward, std::int16_t steering) {
    orv_core::ships::ShipStats s;
    // Both words go through uint16_t before they are widened. A forward of -5 would otherwise
    // sign-extend to 0xFFFFFFFB and overwrite the steering half with ones.
    s.thrust = static_cast<std::uint16_t>(forward) | (std::uint32_t{static_cast<std::uint16_t>(steering)} << 16);
    return s;
}

// The kind selects the model number, and the thrust words, if the kind needs them, fill the
// movement limits. The third argument comes back unchanged as the last field, the missile's
// radius.
TEST(MissileField, SpecByKind) {
    const auto homing = MissileField::spec(0x82, stats(1000, -400), 500);
    ASSERT_TRUE(homing);
    // One steering word feeds two limits: -400 stays negative as the reverse thrust and becomes
    // 400 as the sideways thrust. The turn rate also comes out positive.
    EXPECT_EQ(*homing, (Spec{6, 200, 1000 * kThrustScale, -400 * kThrustScale, 400 * kThrustScale,
                             50 * 0.004793689962142629, 500}));
    // A positive steering word: no reverse; a negative forward word counts as 0.
    EXPECT_EQ(MissileField::spec(0x85, stats(-5, 16), 1)->reverse, 0);
    EXPECT_EQ(MissileField::spec(0x85, stats(-5, 16), 1)->forward, 0);
    // -32768 has no positive counterpart in 16 bits, so its magnitude is expected to stop at 32767
    // and not to wrap back to a negative side thrust.
    EXPECT_EQ(MissileField::spec(0x85, stats(0, -32768), 1)->side, 32767 * kThrustScale);
    // This kind needs no ship stats. Its model 13 lies 0x7C below the kind, the same distance as
    // from 0x82 to model 6.
    EXPECT_EQ(MissileField::spec(0x89, std::nullopt, 9), Spec::ballistic(13, 9));
    // The next kind up would be model 14 and yields nothing. Handing over stats does not help an
    // unknown kind either, as the 0xCF line checks.
    EXPECT_EQ(MissileField::spec(0x8A, std::nullopt, 9), std::nullopt);
    EXPECT_EQ(MissileField::spec(0xCF, stats(1, 1), 9), std::nullopt);
}

// The launcher stands at the origin, so the missile's position is also its offset from the
// launcher. Odd pylons lie on the positive x side and even ones on the negative side.
TEST(MissileField, LaunchBesideTheLauncher) {
    struct Case {
        std::uint8_t kind;
        std::uint64_t pylon;
        std::int64_t radius;
        std::uint8_t ai_state;
        Triple64 position;
    };
    // Radii 18000 and 17999 sit on the two sides of a step: the larger launcher puts the missile
    // 16384 out, the smaller one 8192. The drop is the launcher's radius, or the 500 of the spec
    // when that radius is zero or negative.
    constexpr Case kCases[] = {
        {0x82, 2, 18000, 19, {-16384, -18000, 0}},
        {0x82, 1, 17999, 19, {8192, -17999, 0}},
        {0xC0, 3, 0, 22, {8192, -500, 0}},  // no launcher radius: dropped by the missile's own
        {0xC1, 4, -5, 20, {-8192, -500, 0}},
    };
    MissileField field;
    field.next_id = 41;
    // All four launches share this one spec, so the differing ai_state values can only come from
    // the kind passed to launch.
    const Spec spec = *MissileField::spec(0x82, stats(1000, -400), 500);
    for (const Case c : kCases) {
        field.launch(spec, c.kind, 9, {.set = true, .id = kPlayerId}, {0, 0, 0}, kIdentity, c.pylon, c.radius);
        const Missile& m = field.missiles.back();
        EXPECT_EQ(m.position, c.position) << int{c.kind} << " " << c.pylon;
        EXPECT_EQ(m.ai_state, c.ai_state);
        // The missile starts with a velocity equal to its offset, which carries it sideways and
        // down, away from the launcher, while the thrust points along the third axis.
        EXPECT_EQ(m.velocity, (orv_core::missile::Vector{static_cast<double>(c.position[0]),
                                                        static_cast<double>(c.position[1]), 0}));
        EXPECT_EQ(m.target, kPlayerId);
        EXPECT_EQ(m.owner, 9u);
        EXPECT_EQ(m.thrust, (orv_core::missile::Vector{0, 0, 1000}));
    }
    // Launch hands out next_id and then raises it: four launches from 41 use 41 to 44 and leave 45
    // for the next one.
    EXPECT_EQ(field.missiles.front().id, 41u);
    EXPECT_EQ(field.next_id, 45u);
}

// A missile sitting on `ship` with `damage`.
Missile on(const NpcShip& ship, std::uint32_t damage, std::uint32_t id = 0) {
    // The missile gets the ship's own position as well as its id as target, so the distance is
    // zero and the next tick has to decide the hit without any flight.
    Missile m = homing_missile(ship.position, ship.id);
    m.spec.damage = damage;
    m.id = id;
    return m;
}

// The shields take the damage first and only the excess reaches the hull. Outcome 0 means the hull
// was spared, 1 that it was hit and 2 that this hit destroyed the ship.
TEST(MissileField, DamageOnShips) {
    struct Case {
        std::uint16_t shields, hull;
        std::uint32_t damage;
        std::uint8_t outcome;
        std::uint16_t shields_after, hull_after;
        State state;
    };
    // Damage 300 against shields of 100 leaves 200 for the hull, which falls from 400 to 200.
    // Damage 600 leaves 500, more than the hull has, so the hull stops at 0 and the ship is dead.
    constexpr Case kCases[] = {
        {100, 400, 300, 1, 0, 200, State::Attack},
        {100, 400, 600, 2, 0, 0, State::Dead},
        {100, 400, 100, 0, 0, 400, State::Attack},  // shields equal to the damage keep the hull
        {100, 400, 65536 + 50, 0, 50, 400, State::Attack},  // the low 16 bits of the damage
    };
    for (const Case c : kCases) {
        std::vector<NpcShip> ships{ship_in(State::Attack, orv_core::npc::Role::Pirate, {0, 0, 5000})};
        ships[0].damage.shields = c.shields;
        ships[0].damage.hull = c.hull;
        MissileField field{{on(ships[0], c.damage)}, 1};
        // Without a player or decoys the ship is the only thing the missile can hit, so exactly
        // one event must come back.
        const auto events = field.tick_with_options(ships, std::nullopt, {}, 0.02, false, false);
        ASSERT_EQ(events.size(), 1u);
        // The event reports the full damage, 65586 in the last case, although only its low 16
        // bits, 50, were taken from the shields.
        EXPECT_EQ(events[0], MissileEvent(ShipHit{"Tolvu 9", 0, 9, c.damage, c.outcome})) << c.damage;
        EXPECT_EQ(ships[0].damage.shields, c.shields_after) << c.damage;
        EXPECT_EQ(ships[0].damage.hull, c.hull_after) << c.damage;
        EXPECT_EQ(ships[0].state, c.state) << c.damage;
        // The visible effects exclude each other: a hit that stops at the shields sets the flash,
        // a hit on the hull sets the smoke, and only destruction starts the death timer.
        EXPECT_EQ(ships[0].smoke_timeout, c.outcome == 0 ? 0 : 10);
        EXPECT_EQ(ships[0].flash, c.outcome == 0 ? 0.25 : 0.0);
        EXPECT_EQ(ships[0].death, c.outcome == 2 ? 0.6 : 0.0);
        // The missile is used up by the hit whatever the outcome was.
        EXPECT_TRUE(field.missiles.empty());
    }
}

// One tick has to handle a kill, a second hit on the same wreck, a hit on the player, a hit on a
// decoy, an expiry and a missile that flies on. The objects lie far apart on the z axis so that no
// missile can reach two of them.
TEST(MissileField, OneFrameOfEvents) {
    std::vector<NpcShip> ships{ship_in(State::Attack, orv_core::npc::Role::Pirate, {0, 0, 5000}),
                               ship_in(State::Docked, orv_core::npc::Role::Trader, {0, 0, 90000})};
    // The docked ship needs an id of its own, because the spared missile below names it as its
    // target.
    ships[1].id = 3;
    // With no shields and a hull of 10 the first 300 damage is enough to kill, so the second
    // missile meets a ship that died earlier in the same tick.
    ships[0].damage = {.shields = 0, .shields_max = 0, .hull = 10, .mass = 100};
    const Target player{.position = {0, 0, -70000}, .velocity = {}, .radius = 100, .id = kPlayerId};
    const std::vector<Decoy> decoys{{0x80000002, {0, 0, 40000}, 20}};
    // Nothing in this test has the id 77, and the position is far from everything else, so this
    // missile can end only by expiring.
    Missile lost = homing_missile({0, 0, 9000000}, 77);
    lost.id = 6;
    lost.updates = 60;
    lost.guidance = 0.39;
    Missile spared = homing_missile({0, 0, 90000}, 3);  // on the docked ship: not a target
    spared.id = 7;
    MissileField field{{on(ships[0], 300, 1), on(ships[0], 300, 2), homing_missile({0, 0, -70000}),
                        homing_missile({0, 0, 40000}), lost, spared},
                       8};
    // The two missiles built in place still need distinct ids, since the events below are told
    // apart by them. The field's next_id of 8 lies above the highest id in use.
    field.missiles[2].id = 3;
    field.missiles[3].id = 4;
    const auto events = field.tick_with_options(ships, player, decoys, 0.02, false, false);
    // The events come in the order of the missiles in the field. The killing hit reports outcome
    // 2, and the later one on the dead ship reports 1.
    const std::vector<MissileEvent> want{
        ShipHit{"Tolvu 9", 1, 9, 300, 2},
        ShipHit{"Tolvu 9", 2, 9, 300, 1},  // already dead: no further damage
        PlayerHit{3, 200},
        DecoyHit{4, 0x80000002},
        Expired{6, 77},
    };
    EXPECT_EQ(events, want);
    ASSERT_EQ(field.missiles.size(), 1u);
    EXPECT_EQ(field.missiles[0].id, 7u);
    EXPECT_EQ(ships[0].death, 0.6);
    // A field without missiles reports nothing, however many ships, players and decoys it is
    // given.
    EXPECT_TRUE(MissileField{}.tick_with_options(ships, player, decoys, 0.02, false, false).empty());
}

TEST(MissileField, EcmPulses) {
    struct Case {
        std::uint32_t model;
        // The third flag is an addition to the standard pulse: it destroys what the standard one
        // does and also model 8. The naval pulse adds models 7, 9 and 10 but leaves 8 alone.
        bool standard, naval, nn500;  // destroyed by each: standard, naval, standard with nn500
    };
    constexpr Case kCases[] = {
        {4, false, false, false},  // XB13 Dummy Prox. Mine
        {5, true, true, true},     // XB74 Proximity Mine
        {6, true, true, true},     // KL760 Homing Missile
        {7, false, true, false},   // LV111 Smart Missile
        {8, false, false, true},   // NN500 Naval Missile
        {9, false, true, false},   // MV1 Assault Missile
        {10, false, true, false},  // MV2 Assault Missile
        {11, false, false, false}, {12, false, false, false}, {13, false, false, false},
        {14, true, true, true},
    };
    for (const Case c : kCases) {
        // The three arrays are read with the same index, so k picks one pulse's two flags together
        // with the result expected from it.
        const bool want[3] = {c.standard, c.naval, c.nn500};
        const bool naval[3] = {false, true, false};
        const bool nn500[3] = {false, false, true};
        for (int k = 0; k < 3; ++k) {
            Missile m = homing_missile({1, 2, 3});
            m.spec.model = c.model;
            m.id = 5;
            MissileField field{{m}, 6};
            // The pulse removes the destroyed missiles from the field and returns one record for
            // each, with the position, axes, id and model it had.
            const auto lost = field.ecm_with(naval[k], nn500[k]);
            EXPECT_EQ(lost.size(), want[k] ? 1u : 0u) << c.model << " " << k;
            EXPECT_EQ(field.missiles.size(), want[k] ? 0u : 1u);
            if (want[k]) {
                EXPECT_EQ(lost[0], (EcmLoss{{1, 2, 3}, kIdentity, 5, c.model}));
            }
        }
    }
    // A pulse over an empty field loses nothing and leaves next_id alone, so ids are not reused
    // after a pulse.
    MissileField empty{{}, 3};
    EXPECT_TRUE(empty.ecm_with(true, true).empty());
    EXPECT_EQ(empty.next_id, 3u);
}

TEST(MissileField, RetargetStepsOnlyForMissilesThatQualify) {
    const auto chasing = [](std::uint32_t model, std::uint32_t target) {
        Missile m = homing_missile({}, target);
        m.spec.model = model;
        return m;
    };
    // Draws from (0x20, 0x1234): 0x1110A546 (bit 12 clear), then 0x8A215248 (bit 12 set).
    MissileField field{{chasing(12, kPlayerId), chasing(6, kPlayerId), chasing(11, 5), chasing(11, kPlayerId)}, 9};
    orv_core::RandomState rng{0x20, 0x1234};
    // The first missile is skipped for its model and the third because it does not chase the
    // player. The second uses the first draw and stays, the fourth uses the second draw and turns
    // to the new target, hence the count of 1.
    EXPECT_EQ(field.retarget(kPlayerId, 0x80000001, rng), 1u);
    EXPECT_EQ(field.missiles[0].target, kPlayerId);  // a Diriro Missile never changes
    EXPECT_EQ(field.missiles[1].target, kPlayerId);
    EXPECT_EQ(field.missiles[2].target, 5u);
    EXPECT_EQ(field.missiles[3].target, 0x80000001u);
    // Exactly two steps may be taken. A draw for a skipped missile would shift every later random
    // number, even if all the targets came out right.
    orv_core::RandomState want{0x20, 0x1234};
    want.xor_step();
    want.xor_step();
    EXPECT_EQ(rng, want);
}

TEST(MissileField, Validate) {
    // Starts from a field that passes, with one missile of id 1 below a next_id of 2, and applies
    // a single change before the check.
    const auto field_with = [](auto change) {
        Missile m = homing_missile();
        m.id = 1;
        MissileField f{{m}, 2};
        change(f);
        return f.validate();
    };
    EXPECT_TRUE(MissileField{}.validate());
    // The unchanged field must pass, or the refusals below would say nothing about their changes.
    EXPECT_TRUE(field_with([](MissileField&) {}));
    struct Case {
        const char* name;
        void (*change)(MissileField&);
    };
    // Models 3 and 14 test both ends of the model range, while ai_state 21 lies between the 20 and
    // 22 that launch assigns. The expression 1e308 * 10 overflows a double to infinity.
    const Case kRefused[] = {
        {"4,097 missiles",
         [](MissileField& f) {
             f.missiles.resize(4097, f.missiles[0]);
             for (std::uint32_t i = 0; i < 4097; ++i) f.missiles[i].id = 10 + i;
         }},
        {"a duplicate id", [](MissileField& f) { f.missiles.push_back(f.missiles[0]); }},
        {"an id equal to next_id", [](MissileField& f) { f.next_id = 1; }},
        {"model 3", [](MissileField& f) { f.missiles[0].spec.model = 3; }},
        {"model 14", [](MissileField& f) { f.missiles[0].spec.model = 14; }},
        {"ai_state 21", [](MissileField& f) { f.missiles[0].ai_state = 21; }},
        {"a negative age", [](MissileField& f) { f.missiles[0].age = -0.1; }},
        {"a negative guidance", [](MissileField& f) { f.missiles[0].guidance = -0.1; }},
        {"an infinite velocity", [](MissileField& f) { f.missiles[0].velocity[1] = 1e308 * 10; }},
        {"a NaN axis", [](MissileField& f) { f.missiles[0].axes[2][0] = std::nan(""); }},
        {"a NaN thrust", [](MissileField& f) { f.missiles[0].thrust[0] = std::nan(""); }},
        {"a negative forward", [](MissileField& f) { f.missiles[0].spec.forward = -1; }},
        {"a positive reverse", [](MissileField& f) { f.missiles[0].spec.reverse = 1; }},
        {"a negative side", [](MissileField& f) { f.missiles[0].spec.side = -1; }},
        {"a negative turn", [](MissileField& f) { f.missiles[0].spec.turn = -1; }},
        {"an infinite turn", [](MissileField& f) { f.missiles[0].spec.turn = 1e308 * 10; }},
        {"a negative radius", [](MissileField& f) { f.missiles[0].spec.radius = -1; }},
    };
    for (const Case& c : kRefused) EXPECT_FALSE(field_with(c.change)) << c.name;
}

TEST(MissileField, SavedForm) {
    MissileField field{{homing_missile({1, 2, 3}, 4)}, 1};
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    field.write_json(w);
    const std::string text = *w.text();
    const auto read = [](std::string_view t) {
        return orv_core::json::read_document<MissileField>(t, &MissileField::read_json);
    };
    ASSERT_TRUE(read(text));
    EXPECT_EQ(*read(text), field);
    // A missing key is an error and is not filled with a default. A repeated key is refused too,
    // so neither of its two values wins silently.
    EXPECT_NE(read(R"({"missiles":[]})").error().text.find("missing field `next_id`"), std::string::npos);
    EXPECT_NE(read(R"({"missiles":[],"next_id":1,"next_id":2})").error().text.find("duplicate field `next_id`"),
              std::string::npos);
    // Column 22 is the closing quote of "later": the error is raised once the key has been read,
    // before its value is looked at.
    EXPECT_EQ(read(R"({"missiles":[],"later":true,"next_id":1})").error().text,
              "unknown field `later`, expected `missiles` or `next_id` at line 1 column 22");

    // Decoys are saved as a list of their own, apart from the field. The values cover ids with the
    // top bit set, which must stay unsigned, and an entry whose position and radius are all zero.
    const std::vector<Decoy> decoys{{0x80000001, {1, 2, 3}, 40}, {0x80000002, {0, 0, 0}, 0}};
    orv_core::json::Writer d(orv_core::json::Writer::Style::Compact);
    write_decoys(d, decoys);
    const auto back = orv_core::json::read_document<std::vector<Decoy>>(*d.text(), &read_decoys);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, decoys);
}

}  // namespace
}  // namespace orvane::missile
