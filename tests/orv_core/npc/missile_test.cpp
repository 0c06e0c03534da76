// Missile flight: the fuses, expiry, the turn toward a lead point every 0.4 s, thrust
// through the axes before the turn, the swept hit test, and the saved forms.
#include "orv_core/npc/missile.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orv_core::missile {
namespace {

using orv_test::npc::homing_missile;
using Kind = Outcome::Kind;

// Builds a target at rest. With the default radius of 0, the contact distance is the missile's own
// radius alone.
Target at(Triple64 position, std::uint32_t id, std::int64_t radius = 0) {
    return {.position = position, .velocity = {}, .radius = radius, .id = id};
}

TEST(Missile, NothingTicksWithoutTimeOrWhenSpentOrInert) {
    // The target lies well inside the contact distance, so a tick that did any work would
    // detonate. No outcome and an unchanged missile therefore show that the call returned before
    // the hit test.
    const std::vector<Target> targets{at({0, 0, 100}, 5, 1000)};
    for (const double dt : {0.0, -1.0}) {
        Missile m = homing_missile({}, 5);
        const Missile before = m;
        EXPECT_EQ(m.tick_with(targets, false, false, dt), std::nullopt);
        EXPECT_EQ(m, before);
    }
    Missile spent = homing_missile({}, 5);
    spent.state = State::Spent;
    const Missile before = spent;
    EXPECT_EQ(spent.tick_with(targets, false, false, 0.02), std::nullopt);
    EXPECT_EQ(spent, before);
    // These codes have no behaviour of their own in flight. Codes 20 and 22, which fall between
    // and beside them, are the two kinds of mine and do tick.
    for (const std::uint8_t code : {21, 23, 24, 25, 26, 27}) {
        Missile m = homing_missile({}, 5);
        m.ai_state = code;
        const Missile inert = m;
        EXPECT_EQ(m.tick_with(targets, false, false, 0.02), std::nullopt) << int{code};
        EXPECT_EQ(m, inert) << int{code};
    }
    EXPECT_EQ(behaviour_of(200), Behaviour::Homing);
    EXPECT_EQ(behaviour_of(20), Behaviour::Mine);
    EXPECT_EQ(behaviour_of(22), Behaviour::GuidedMine);
}

TEST(Missile, ContactAtTheReach) {
    struct Case {
        const char* name;
        std::int64_t spec_radius, target_radius, z;
        std::uint32_t id;
        bool detonates;
    };
    // The reach is the sum of both radii, and touching counts: 500 + 1000 = 1500 hits, 1501 does
    // not. A sum of -1500 has to be treated as zero, since squaring it would give the same reach
    // as +1500 and the target at distance 1 would be hit.
    constexpr Case kCases[] = {
        {"exactly at the reach", 500, 1000, 1500, 5, true},
        {"one beyond", 500, 1000, 1501, 5, false},
        {"negative sum: an exact hit only", 500, -2000, 1, 5, false},
        {"negative sum, same point", 500, -2000, 0, 5, true},
        {"the owner is never hit", 500, 1000, 0, 1, false},
    };
    for (const Case& c : kCases) {
        Missile m = homing_missile();
        m.spec.radius = c.spec_radius;
        const std::vector<Target> targets{at({0, 0, c.z}, c.id, c.target_radius)};
        // One millisecond keeps the missile's own motion out of the result: a launch thrust of
        // 1000 moves it 0.001 units, which rounds to no movement.
        const auto out = m.tick_with(targets, false, false, 0.001);
        EXPECT_EQ(out.has_value(), c.detonates) << c.name;
        EXPECT_EQ(m.state == State::Spent, c.detonates) << c.name;
        if (out) {
            EXPECT_EQ(*out, (Outcome{Kind::Detonated, c.id, 200})) << c.name;
        }
    }
}

TEST(Missile, SixtyFirstUpdateExpiresBeforeTheFuse) {
    const std::vector<Target> targets{at({0, 0, 100000}, 5)};
    Missile m = homing_missile({}, 5);
    // 0.39 + 0.02 passes the 0.4 s guidance period, so this tick makes an update. It would be the
    // 61st, and age is checked before the fuse, so the missile expires although the target is
    // close enough to set it off.
    m.updates = 60;
    m.guidance = 0.39;
    EXPECT_EQ(m.tick_with(targets, false, false, 0.02), (Outcome{Kind::Expired, 5, 0}));
    Missile n = homing_missile({}, 5);
    n.updates = 59;
    n.guidance = 0.39;
    // The 60th update is still allowed. The target is far beyond the contact distance of 500, so
    // it is the fuse, checked at the guidance update, that detonates here.
    EXPECT_EQ(n.tick_with(targets, false, false, 0.02), (Outcome{Kind::Detonated, 5, 200}));
    EXPECT_EQ(n.updates, 60u);
    // The surplus over 0.4 s is carried into the next period instead of being dropped, so updates
    // keep their average rate whatever the frame time.
    EXPECT_NEAR(n.guidance, 0.01, 1e-12);
    // A missile never tracks its owner.
    Missile o = homing_missile({}, 1);
    // The same distance and timing as the detonation above; the one difference is that the target
    // is also the owner, and so nothing happens.
    o.guidance = 0.39;
    const std::vector<Target> owner{at({0, 0, 100000}, 1)};
    EXPECT_EQ(o.tick_with(owner, false, false, 0.02), std::nullopt);
}

TEST(Missile, GuidedMineLeash) {
    Missile m = homing_missile({}, 5);
    m.ai_state = 22;
    m.updates = 500;  // no age limit
    // The leash is 67,108,864 units (2^26) from the player, and that distance itself is still
    // allowed; one unit more expires the mine. The outcome names the mine's target, 5, not the
    // player who was measured.
    EXPECT_EQ(m.tick_with(std::vector<Target>{at({0, 0, 67108865}, kPlayerId)}, false, false, 0.02),
              (Outcome{Kind::Expired, 5, 0}));
    Missile n = homing_missile({}, 5);
    n.ai_state = 22;
    n.updates = 500;
    // Primed so that a guidance update falls in this tick. A homing missile with 500 updates
    // behind it would expire at that point.
    n.guidance = 0.39;
    EXPECT_EQ(n.tick_with(std::vector<Target>{at({0, 0, 67108864}, kPlayerId)}, false, false, 0.02), std::nullopt);
    EXPECT_EQ(n.tick_with({}, false, false, 0.02), std::nullopt);  // no player entry: never expires
}

TEST(Missile, ThrustFromTheAxesBeforeTheTurn) {
    // Straight ahead: c = 1 asks 32,768 x 1.133056640625 = 37,128 forward.
    Missile m = homing_missile({}, 5);
    // Limits in the spec are divided by kThrustScale before use, so this is a cap of 40,000, high
    // enough to leave the 37,128 asked for unclipped.
    m.spec.forward = 40000 * kThrustScale;
    m.guidance = 0.4;
    const std::vector<Target> ahead{at({0, 0, 10000000}, 5)};
    m.tick_with(ahead, false, false, 0.001);
    EXPECT_EQ(m.thrust, (Vector{0, 0, 37128}));

    // A quarter turn right at 1 rad/s: the side thrust reads the old right axis, the
    // forward thrust the old nose; the nose turns 0.4 rad.
    Missile r = homing_missile({}, 5);
    r.spec.forward = 40000 * kThrustScale;
    r.guidance = 0.4;
    const std::vector<Target> right{at({10000000, 0, 0}, 5)};
    r.tick_with(right, false, false, 0.001);
    // At a right angle c is 0, leaving 32,768 x 0.133056640625 = 4,360 forward. The side thrust is
    // held at its own limit of 400 / kThrustScale. Turning before thrusting would tilt both
    // components by 0.4 rad.
    EXPECT_EQ(r.thrust, (Vector{400 / kThrustScale, 0, 32768 * 0.133056640625}));
    EXPECT_NEAR(r.axes[2][0], std::sin(0.4), 1e-12);
    EXPECT_NEAR(r.axes[2][2], std::cos(0.4), 1e-12);
    EXPECT_NEAR(r.axes[1][1], 1, 1e-12);  // it never rolls
}

TEST(Missile, TurnsEdgeCases) {
    // Pointing exactly away: the aim becomes the nose at once.
    Missile m = homing_missile({}, 5);
    m.guidance = 0.4;
    m.tick_with(std::vector<Target>{at({0, 0, -10000000}, 5)}, false, false, 0.001);
    // Opposite directions define no plane to turn in, so the turn rate is set aside. Up stays
    // along y, and the right axis flips to -x to keep the three axes consistent.
    EXPECT_EQ(m.axes[2], (Vector{0, 0, -1}));
    EXPECT_EQ(m.axes[0], (Vector{-1, 0, 0}));

    // A degenerate aim is (0, 0, 1): a guided mine nosed along x on its target turns to +z.
    Missile g = homing_missile({}, 5);
    g.ai_state = 22;
    g.guidance = 0.4;
    g.axes = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    // Mine and target share a point, so there is no direction to normalise. Turning from +x toward
    // the fallback +z at 1 rad/s for 0.4 s gives the nose a z part of sin(0.4).
    g.tick_with(std::vector<Target>{at({0, 0, 0}, 5)}, false, true, 0.001);
    EXPECT_NEAR(g.axes[2][2], std::sin(0.4), 1e-12);
}

TEST(Missile, MovesOnItsVelocity) {
    Missile mine = homing_missile();
    mine.ai_state = 20;
    // A mine ignores its thrust: the velocity is unchanged after the tick, and the position moves
    // by velocity x 0.5 s, rounded to whole units.
    mine.velocity = {1000, -1000, 2.5};
    mine.tick_with({}, false, false, 0.5);
    EXPECT_EQ(mine.position, (Triple64{500, -500, 1}));  // 1.25 rounds to 1
    EXPECT_EQ(mine.velocity, (Vector{1000, -1000, 2.5}));

    Missile m = homing_missile();  // no target: flies on its launch thrust
    // Velocity is updated first and the new value moves the missile: 1000 x 0.5 = 500, then 500 x
    // 0.5 = 250. The opposite order would leave the position at 0.
    m.tick_with({}, false, false, 0.5);
    EXPECT_EQ(m.velocity, (Vector{0, 0, 500}));
    EXPECT_EQ(m.position, (Triple64{0, 0, 250}));
    EXPECT_EQ(m.age, 0.5);
}

TEST(Missile, SweptTest) {
    const std::vector<Target> crossing{at({0, 10, 5000}, 5, 0)};
    Missile fast = homing_missile();
    // This covers 10,000 units in the tick and passes the target at 5,000 with 10 to spare
    // sideways, well within the reach of 500, though the start point is out of reach.
    fast.velocity = {0, 0, 1000000};
    EXPECT_EQ(fast.tick_with(crossing, false, false, 0.01), std::nullopt);  // contact only at the start
    Missile swept = homing_missile();
    swept.velocity = {0, 0, 1000000};
    EXPECT_EQ(swept.tick_with(crossing, false, true, 0.01), (Outcome{Kind::Detonated, 5, 200}));

    // With skip-owner off the launcher is a target; still at rest it is a point test.
    const std::vector<Target> launcher{at({0, 0, 0}, 1, 0)};
    Missile still = homing_missile();
    // Without thrust or velocity the path has no length, so finding the nearest point along it
    // must not divide by that length.
    still.thrust = {};
    EXPECT_EQ(still.tick_with(launcher, false, true, 0.01), (Outcome{Kind::Detonated, 1, 200}));
    Missile skip = homing_missile();
    skip.thrust = {};
    EXPECT_EQ(skip.tick_with(launcher, true, true, 0.01), std::nullopt);
}

TEST(Missile, BallisticAndRetargetable) {
    // A ballistic spec takes its damage from the model and its radius from the caller, with
    // thrusts and turn rate at zero. Model 13 is the last one here with damage; 14 gives 0 instead
    // of failing.
    EXPECT_EQ(Spec::ballistic(6, 77), (Spec{6, 200, 0, 0, 0, 0, 77}));
    EXPECT_EQ(Spec::ballistic(0, 1).damage, 250u);
    EXPECT_EQ(Spec::ballistic(13, 1).damage, 111u);
    EXPECT_EQ(Spec::ballistic(14, 1).damage, 0u);
    for (std::uint32_t model = 0; model < 16; ++model) EXPECT_EQ(retargetable(model), model >= 6 && model <= 11);
}

Result<Missile> read(std::string_view text) { return json::read_document<Missile>(text, &Missile::read_json); }
std::string write(const Missile& m) {
    json::Writer w(json::Writer::Style::Compact);
    m.write_json(w);
    return *w.text();
}

TEST(Missile, SavedForm) {
    Missile m = homing_missile({1, -2, 3}, 5);
    m.velocity = {0.5, 0, -1};
    m.age = 1.5;
    m.updates = 3;
    const std::string text = write(m);
    const std::string spec_text =
        R"({"spec":{"model":6,"damage":200,"forward":1000.0,"reverse":-400.0,"side":400.0,"turn":1.0,"radius":500},)";
    // Compares just the opening of the text, which pins the order of the spec's keys and the
    // number style: thrusts and turn keep a decimal point, counts and radii do not.
    EXPECT_EQ(text.substr(0, spec_text.size()), spec_text);
    const auto back = read(text);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(*back, m);

    Missile untargeted = m;
    untargeted.target.reset();
    std::string absent = write(untargeted);
    const auto at_target = absent.find(R"("target":null,)");
    ASSERT_NE(at_target, std::string::npos);
    // Removes the 14 characters of the null target and its comma. An absent target must load the
    // same as a null one, whereas updates, removed further down, is required.
    absent.erase(at_target, 14);
    EXPECT_EQ(*read(absent), untargeted);

    std::string missing = text;
    missing.erase(missing.find(R"("updates":3,)"), 12);
    EXPECT_EQ(read(missing).error().text.find("missing field `updates`") != std::string::npos, true)
        << read(missing).error().text;
    std::string twice = text;
    // Placed right after the opening brace, so the missile's own id, met later, is the one
    // reported as the duplicate.
    twice.insert(1, R"("id":1,)");
    EXPECT_NE(read(twice).error().text.find("duplicate field `id`"), std::string::npos);

    // The id is above the signed 32-bit range, so a signed path through the writer or reader would
    // change it.
    const Decoy d{0x80000001, {1, 2, 3}, 40};
    json::Writer w(json::Writer::Style::Compact);
    d.write_json(w);
    EXPECT_EQ(*w.text(), R"({"id":2147483649,"position":[1,2,3],"radius":40})");
    EXPECT_EQ(*json::read_document<Decoy>(*w.text(), &Decoy::read_json), d);
    EXPECT_FALSE(json::read_document<Decoy>(R"({"id":1,"position":[1,2,3]})", &Decoy::read_json));
}

}  // namespace
}  // namespace orv_core::missile
