// The mission scripts in the playing frame, docked at the synthetic installation's station
// (a type-3 new game), frames played as `play_frame` plays them from a replayed recording:
// a script adds cargo to the hold and fits equipment through the station commerce, from the
// world tick's run and from the docked screens' run of the key dispatch; a script contract
// has its row on the contracts page.
#include "orvane/scripts/assets.hpp"
#include "orvane/screen/screen.hpp"
#include "support/app/played_game.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/script/script_builder.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using input::WindowKey;
using orv_test::script::Code;

constexpr double kStep = 0.02;

// Equipment items (the outfitting table's rows) and hold slots the scripts name: slot
// numbers count from 1000, items from 100.
constexpr std::int32_t kShieldGenerator = 27;
constexpr std::int32_t kPassengerCabin = 25;
constexpr std::int32_t kFirstSlot = 1000, kFirstItem = 100;
// The global that keeps the script contract's number, and the message its row shows.
constexpr std::int32_t kContractGlobal = 30;
constexpr std::int32_t kRowMessage = 0x8000 | (orv_test::exe::kAdvertTable << 9) | 401;

// Store `value` into the scripts' cargo slot `index` of the player (kind 1).
Code cargo(std::int32_t index, std::int32_t value) {
    return Code().op(7).constant(value).op(37).constant(1).constant(index);
}

// Scripts whose mission 0, started with the game, puts 2 units into hold slot 3, fits a
// shield generator and takes a script contract; whenever the board opens (global 0 pulsed
// with 1) 1 unit into hold slot 4 and a passenger cabin; and whose contract row (global 8
// pulsed with the contract) is message kRowMessage. The start ship has room for all.
std::vector<orv_test::script::Mission> missions() {
    orv_test::script::Mission m;
    orv_test::script::State start;
    start.entry = cargo(kFirstSlot + 3, 2)
                      .then(cargo(kFirstItem + kShieldGenerator, 1))
                      .op(37).to_global(kContractGlobal)
                      .go_to(1)
                      .end();
    orv_test::script::State waiting;
    waiting.conditions.push_back(Code().op(21).global(0).constant(1)
                                     .then(cargo(kFirstSlot + 4, 1))
                                     .then(cargo(kFirstItem + kPassengerCabin, 1))
                                     .end());
    waiting.conditions.push_back(Code().op(21).global(8).global(kContractGlobal)
                                     .op(7).constant(kRowMessage).to_global(9)
                                     .end());
    m.states = {start, waiting};
    return {m};
}

// The docked game playing `frames`, with the test's scripts in place of the installation's,
// started afresh by the next world tick as a new game's are.
struct Game : orv_test::app::DockedReplay {
    explicit Game(const orv_test::session::RecordingBuilder& frames) : DockedReplay(frames) {
        if (!ready()) return;
        auto loaded = orv_test::script::load_script(missions());
        RunState& s = state();
        s.scripts->image = std::move(loaded.image);
        s.player.scripts.reset();
        s.player.hold.assign(38, 0);
    }
    RunState& s() { return state(); }
    void frame() { frames(); }
};

TEST(ScriptBridgeFrames, ScriptsAddCargoAndFitEquipmentThroughTheStation) {
    orv_test::session::RecordingBuilder frames;
    frames.idle(1, kStep).keys({WindowKey::Key3}, kStep).idle(2, kStep);
    Game g(frames);
    ASSERT_TRUE(g.ready());
    const std::uint32_t credits = g.s().player.credits;
    const std::uint8_t shields = g.s().player.loadout.shield_generators;
    const std::uint16_t cabins = g.s().player.loadout.cabins;

    // The world tick starts the scripts, whose first state fills and fits.
    g.frame();
    ASSERT_TRUE(g.s().player.scripts.has_value());
    EXPECT_EQ(g.s().player.hold[3], 2u);
    EXPECT_EQ(g.s().player.loadout.shield_generators, shields + 1);
    EXPECT_EQ(g.s().player.credits, credits) << "the scripts' fittings cost the player nothing";

    // Key3 opens the board; the next frame's docked screens show the scripts the board.
    g.frame();
    EXPECT_EQ(g.s().dock.screen, station::Screen::Bulletin);
    g.frame();
    EXPECT_EQ(g.s().player.hold[4], 1u);
    EXPECT_EQ(g.s().player.loadout.cabins, cabins + 1);
    EXPECT_EQ(g.s().player.hold[3], 2u);
}

TEST(ScriptBridgeFrames, AScriptContractHasItsRowOnTheContractsPage) {
    orv_test::session::RecordingBuilder frames;
    frames.idle(3, kStep);
    Game g(frames);
    ASSERT_TRUE(g.ready());
    g.frame();
    ASSERT_EQ(g.s().player.missions.script_contracts.size(), 1u);

    // The contracts page open: its only row is the scripts' text.
    g.s().status_open = true;
    g.s().keys.status_section = 5;
    g.frame();
    ASSERT_TRUE(g.s().screen.contract_rows.has_value());
    ASSERT_EQ(g.s().screen.contract_rows->size(), 1u);
    const screen::ContractRow& row = g.s().screen.contract_rows->front();
    EXPECT_EQ(row.description, "Message 20.401");
    EXPECT_TRUE(row.full_width);
    EXPECT_EQ(row.payment, 0u);
}

}  // namespace
}  // namespace orvane
