// Ships of one system through the tick, with a stand-in for the live world that answers
// their starport requests over a real starport: a Trader without thrust limits docks
// and leaves; a Pirate with limits attacks the player, fires and launches a missile
// that the field flies to its end; the hostile ships then follow the player's jump and
// come back around it. Ships, pursuers and field go to their saved forms and back, and
// a digest of the events, the texts and the generator guards against silent changes.
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/npc/persisted.hpp"
#include "orv_core/traffic/starport.hpp"
#include "orvane/missile/field.hpp"
#include "support/npc/ships.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace orvane::missile {
namespace {

namespace npc = orv_core::npc;
namespace traffic = orv_core::traffic;
using npc::DockEvent;
using npc::NpcShip;
using npc::Role;
using npc::State;

// The ships and the missile field advance by the same step, so the 6000 frames of the scenario
// cover 120 seconds.
constexpr double kDt = 0.02;
constexpr std::uint32_t kFrame = 994;

// The live world's part, as far as this system needs it: one station, one starport.
struct World {
    traffic::Starport port{3};
    std::vector<NpcShip> ships;
    std::vector<DockEvent> events;
    // One generator serves all ships in turn. Its final state goes into the digest, so an extra or
    // a missing draw shows up there.
    orv_core::RandomState rng{0x600DF00D, 0x12345678};
    npc::Triple64 player{0, 0, 0};
    std::string log;

    // The port knows ships by one byte. The result lies in 2 to 251, which keeps 0 free to mean
    // that nobody holds the clearance. Ids that differ by 250 share a tag, so a scenario must not
    // mix them.
    static std::uint8_t tag(const NpcShip& s) { return static_cast<std::uint8_t>(s.id % 250 + 2); }

    // Built anew from the port for each ship and frame, because bay and clearance depend on the
    // ship that asks.
    npc::Station view(const NpcShip& s) const {
        npc::Station st = orv_test::npc::station_view({0, 0, 0});
        st.bay = port.bay_of(tag(s));
        st.holds_clearance = port.current == tag(s);
        st.docking_busy = port.mode == 3;
        st.door_clear = port.door == 0;
        return st;
    }

    // After reporting the failure it still has to return a reference, so it falls back to the
    // first ship; the list must not be empty.
    NpcShip& ship(std::uint32_t id) {
        for (NpcShip& s : ships)
            if (s.id == id) return s;
        ADD_FAILURE() << "no ship " << id;
        return ships.front();
    }

    // All ships tick against the same state of the port, and their requests are answered only
    // afterwards. An answer is therefore first seen by a ship in the next frame, whatever its
    // place in the list.
    void frame() {
        events.clear();
        for (NpcShip& s : ships) {
            // The generator is lent to the ship for its tick and taken back below. Without the
            // return trip each ship would draw the same numbers.
            s.missile_rng = rng;
            std::optional<npc::Station> st;
            // A ship without a station, such as the Pirate, ticks with no view at all.
            if (s.station) st = view(s);
            s.tick_with_station(kFrame, player, std::nullopt, st, events, kDt);
            // The spark draws from the ship's copy of the generator, so this has to come before
            // the copy is taken back.
            if (auto spark = s.smoke_spark(s.missile_rng)) log += "spark\n";
            rng = s.missile_rng;
            s.placed = s.frame_due = s.avoid_due = false;
        }
        // Noted before and after the answers, since a tick and an answer can both change the state
        // within one frame and the first change would otherwise be lost.
        note_first_state();
        for (const DockEvent& e : events) answer(e);
        note_first_state();
        // The lift stage ends the docking mode a frame later; the door opens while a
        // ship is launched.
        if (port.mode == 3) port.mode = traffic::kOpen;
        port.door = port.mode == traffic::kOpening && port.current != 0 && docking_done ? 0 : traffic::kDoorShut;
    }

    // Set when a launch is granted and not cleared again. Until then the door stays shut, even if
    // the port is in its opening mode with a ship in current.
    bool docking_done = false;
    std::vector<State> first_states;  // the first ship's states after its ticks and the answers

    // Adds a state only when it differs from the last one, so thousands of frames shrink to the
    // sequence of changes.
    void note_first_state() {
        if (first_states.empty() || first_states.back() != ships.front().state) first_states.push_back(ships.front().state);
    }

    void answer(const DockEvent& e) {
        // Logged before it is handled, so a request that the port turns down also counts in the
        // digest.
        log += orv_core::format("event {} ship {} station {}\n", static_cast<std::uint32_t>(e.kind), e.ship, e.station);
        NpcShip& s = ship(e.ship);
        switch (e.kind) {
            case DockEvent::Kind::RequestDocking: {
                const auto a = port.request_docking(tag(s), false, 0);
                // With any other code the ship keeps its state and gets no bay.
                if (a.code == traffic::kHeld || a.code == traffic::kGiven) {
                    s.state = State::Approach;
                    s.bay = a.bay;
                }
                break;
            }
            case DockEvent::Kind::Arrived:
                // An arrival counts only for the ship that holds the clearance; for another one
                // neither port nor ship changes.
                if (port.current == tag(s)) {
                    port.mode = 3;
                    port.timeout = traffic::kClearanceSeconds;
                    s.state = State::Docked;
                    s.dock_timer = 2;
                }
                break;
            case DockEvent::Kind::EndClearance:
                port.mode = traffic::kIdle;
                port.current = 0;
                port.timeout = 0;
                break;
            case DockEvent::Kind::RequestLaunch:
                // A launch is granted when the port's mode is below 2 or the ship itself holds the
                // clearance. Otherwise the ship stays as it is.
                if (port.mode < 2 || port.current == tag(s)) {
                    port.mode = traffic::kOpening;
                    port.current = tag(s);
                    port.timeout = traffic::kClearanceSeconds;
                    s.state = State::Launch;
                    s.dock_wait = 0;
                    docking_done = true;
                }
                break;
            case DockEvent::Kind::ReleaseBay:
                port.release(tag(s));
                break;
            case DockEvent::Kind::LeaveSystem:
                // The last argument carries 40 in its upper 32 bits. The value has to be 64 bits
                // wide before the shift, because shifting a 32-bit int by 32 is undefined.
                s.jump_out({.destination = 0x5150, .jump_time = 3, .max_range = 500, .post_mode = 0},
                           std::uint64_t{40} << 32);
                break;
        }
    }
};

std::string saved_ships(const std::vector<NpcShip>& ships) {
    orv_core::json::Writer w(orv_core::json::Writer::Style::Compact);
    npc::write_list(w, ships);
    return *w.text();
}

TEST(TrafficScenario, TraderDocksPirateAttacksPursuersFollow) {
    World world;

    NpcShip trader = orv_test::npc::ship_in(State::Transit, Role::Trader, {0, 0, 1400000});
    trader.id = 0;
    // Having a station is what gives the Trader a view of the port in its ticks.
    trader.station = 3;
    trader.max_speed = 200000;
    trader.accel = 100000;
    world.ships.push_back(trader);

    NpcShip pirate = orv_test::npc::ship_in(State::Attack, Role::Pirate, {0, 3000000, 6000000});
    pirate.id = 1;
    pirate.hostile = true;
    pirate.limits = orv_test::npc::ship_spec().limits;
    pirate.laser = 0x88;
    pirate.guns.energy = 10000000;
    // Eight pylons carry missiles of kind 0x82 and two are empty.
    pirate.pylons = {0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0, 0};
    // Matches the one filled entry, number 3, of the drives table that the jump uses further down.
    pirate.drive = 3;
    pirate.cargo_fuel = 20;
    world.ships.push_back(pirate);

    MissileField field;
    std::vector<MissileEvent> missile_events;
    int hits = 0;
    bool launched = false;
    // Within a frame the ships move first, then the Pirate fires and launches, and the field ticks
    // last. A new missile thus makes its first step in the frame of its launch.
    for (int f = 0; f < 6000; ++f) {
        world.frame();
        NpcShip& p = world.ship(1);
        if (auto hit = p.fire(kFrame, world.player, 9000)) {
            ++hits;
            world.log += orv_core::format("hit {} at {}\n", hit->power, hit->distance);
        }
        if (p.launch) {
            // Copied before the reset, because the values are still needed below. A request left
            // in place would launch another missile in the next frame.
            const npc::MissileLaunch l = *p.launch;
            p.launch.reset();
            orv_core::ships::ShipStats homing;
            // The same packing as in the ship data: 6000 forward in the low word and -3000
            // steering in the high word, cast to 16 bits so that its sign does not spread.
            homing.thrust = 6000 | (std::uint32_t{static_cast<std::uint16_t>(-3000)} << 16);
            const auto spec = MissileField::spec(l.code, homing, 500);
            ASSERT_TRUE(spec);
            field.launch(*spec, l.code, l.owner, {.set = true, .id = l.target}, l.position, l.axes, l.pylon,
                         l.launcher_radius);
            launched = true;
        }
        const Target player{.position = world.player, .velocity = {}, .radius = 1000, .id = orv_core::missile::kPlayerId};
        // The ships are passed for change, since hits write their damage into them.
        for (const MissileEvent& e : field.tick_with_options(world.ships, player, {}, kDt, false, false)) {
            // The index is the position of the event's type in the variant. With the frame number
            // beside it, a hit that comes one frame later already alters the digest.
            world.log += orv_core::format("missile event {} at frame {}\n", e.index(), f);
            missile_events.push_back(e);
        }
    }
    // Into Hold as it leaves the station, then out by hyperspace on the live world's answer.
    const std::vector<State> want_states{State::Transit, State::Approach, State::Docked, State::Launch,
                                         State::Depart,  State::Hold,     State::Flee,   State::Escaped};
    EXPECT_EQ(world.first_states, want_states);
    // These checks only ask that each thing happened at all. The exact counts and times are held
    // by the digest.
    EXPECT_GT(hits, 0);
    EXPECT_TRUE(launched);
    EXPECT_FALSE(missile_events.empty());
    EXPECT_TRUE(std::any_of(missile_events.begin(), missile_events.end(),
                            [](const MissileEvent& e) { return std::holds_alternative<PlayerHit>(e); }));
    // The Trader has escaped and could be dropped, while the Pirate must still count as present so
    // that it can follow the jump.
    EXPECT_TRUE(world.ship(0).finished(world.player));
    EXPECT_FALSE(world.ship(1).finished(world.player));

    // Saved forms and back.
    const std::string ships_text = saved_ships(world.ships);
    const auto ships_back =
        orv_core::json::read_document<std::vector<NpcShip>>(ships_text, &npc::read_list);
    ASSERT_TRUE(ships_back) << ships_back.error().text;
    // Compares whole ships after 6000 frames, so each saved number must survive the text form
    // without rounding.
    EXPECT_EQ(*ships_back, world.ships);
    orv_core::json::Writer field_text(orv_core::json::Writer::Style::Compact);
    field.write_json(field_text);
    const auto field_back = orv_core::json::read_document<MissileField>(*field_text.text(), &MissileField::read_json);
    ASSERT_TRUE(field_back);
    EXPECT_EQ(*field_back, field);
    EXPECT_TRUE(field.validate());

    // The player jumps: the Pirate follows and comes back around the player's arrival.
    world.player = world.ship(1).position;
    const orv_core::sector::Drive drives[4] = {{}, {}, {}, {.range_factor = 3000000, .fuel_saving = 0, .third = 0, .drive_word = 0}};
    auto pursuers = npc::carried_jump(npc::persist(world.ships, world.player), 1000, 0x77, drives);
    // Only the Pirate is carried over; the Trader, which is finished, is not.
    ASSERT_EQ(pursuers.size(), 1u);
    orv_core::json::Writer pursuer_text(orv_core::json::Writer::Style::Compact);
    npc::Persisted::write_list(pursuer_text, pursuers);
    const auto pursuers_back =
        orv_core::json::read_document<std::vector<npc::Persisted>>(*pursuer_text.text(), &npc::Persisted::read_list);
    ASSERT_TRUE(pursuers_back);
    EXPECT_EQ(*pursuers_back, pursuers);
    std::vector<NpcShip> arrived = npc::restore(pursuers, {500, 500, 500}, 0);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].state, State::Jump);
    // An exact comparison is fine here, since the fraction .078125 is 5/64 and a double holds it
    // without rounding.
    EXPECT_EQ(arrived[0].flee, 20155.078125);
    std::vector<DockEvent> none;
    // A step of 20155 leaves 0.078125 on the timer, so the ship is still in its jump. The next
    // step of 0.1 exceeds the rest and ends it.
    arrived[0].tick_with_station(kFrame, {500, 500, 500}, std::nullopt, std::nullopt, none, 20155);
    EXPECT_EQ(arrived[0].state, State::Jump);
    arrived[0].tick_with_station(kFrame, {500, 500, 500}, std::nullopt, std::nullopt, none, 0.1);
    EXPECT_EQ(arrived[0].state, State::Attack);  // its own jump over, it takes up the attack again
    // The jump words must be back at their defaults, or the ship would carry the data of a
    // finished jump.
    EXPECT_EQ(arrived[0].jump, orv_core::object_record::HyperspaceWords{});

    // Joins the log, the saved forms and both generator words in a fixed order. Changing the order
    // or the wording of a log line changes the digest as well.
    const std::string all = world.log + ships_text + *field_text.text() + *pursuer_text.text() +
                            saved_ships(arrived) + orv_core::format("{} {}\n", world.rng.a, world.rng.b);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
    // The digest tells that something changed but not what, so it stands after the checks that can
    // name a cause. An intended change of behaviour needs a new value here.
    EXPECT_EQ(orv_core::sha256::hex(orv_core::sha256::digest(bytes)),
              "4b748152e2e9f8194e928c0a83e958c888625cae8fd4d34d9e2e5a3b6dae6f97");
}

}  // namespace
}  // namespace orvane::missile
