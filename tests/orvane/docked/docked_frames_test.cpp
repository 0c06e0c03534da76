// The docked screens in the playing frame: a game docked at the synthetic installation's
// neighbour station played by `play_frame` from a replayed recording, the keys going
// through the key dispatch as a player's do, at frames of 5, 16 and 20 ms. The news
// journal's issue scrolls for every key and arrow click whatever the frame's length; the
// Services greeting clip plays once per docking, the bought ship's clip after a purchase.
// At the start port's shipyard every hull costs what its row's part-exchange figure says.
#include "orv_core/base/format.hpp"
#include "orv_core/world/shipyard.hpp"
#include "orvane/fmv/fmv_select.hpp"
#include "orvane/fmv/library.hpp"
#include "support/app/played_game.hpp"
#include "support/app/whole_game.hpp"
#include "support/media/avi_builder.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace sel = fmv_select;
using input::WindowKey;
using orv_test::session::RecordingBuilder;

using Docked = orv_test::app::DockedReplay;

// A press of the journal's scroll, and the issue's offset once its scroll has run out.
struct Press {
    const char* label;
    std::vector<WindowKey> keys;                                // none: a click
    std::optional<std::pair<std::int32_t, std::int32_t>> click;  // a 320x200 frame point
    std::int32_t offset;
};

// Each press sets up five or six steps of 2 pixels; the frames after it leave time for the
// step that takes it and for those.
constexpr double kScrollTime = 0.16;

// The issue scrolls a line for every key and every click on its arrows, in frames of any
// length: a press in a frame in which no 0.02 s step falls (three frames in four at 5 ms,
// one in five at 16 ms) waits for the next step.
TEST(DockedFrames, TheJournalScrollsForEveryPressAtAnyFrameLength) {
    const std::vector<Press> presses = {
        {"Down", {WindowKey::Down}, std::nullopt, 30},
        {"the down arrow", {}, std::pair{128, 150}, 20},
        {"the up arrow", {}, std::pair{140, 150}, 30},
        {"Up", {WindowKey::Up}, std::nullopt, 40},
    };
    for (const double dt : {0.005, 0.016, 0.02}) {
        SCOPED_TRACE(dt);
        const auto settle = static_cast<std::size_t>(std::ceil(kScrollTime / dt));
        // J opens the journals, Enter the first: the news journal's issue. One more frame
        // before the first press puts the presses at 16 ms on every phase of the steps.
        RecordingBuilder frames;
        frames.keys({WindowKey::J}, dt).keys({WindowKey::Enter}, dt).idle(settle + 1, dt);
        for (const Press& p : presses) {
            if (p.click) {
                const auto [x, y] = orv_test::app::window_point(p.click->first, p.click->second);
                frames.pointer(x, y, true, dt).pointer(x, y, false, dt).idle(settle - 1, dt);
            } else {
                frames.keys({p.keys.front()}, dt).idle(settle, dt);
            }
        }
        Docked d(frames);
        ASSERT_TRUE(d.ready());
        d.frames(2 + settle + 1);
        ASSERT_EQ(d.state().dock.open_entry, 0u) << "the issue is open";
        ASSERT_FALSE(d.state().docked_stage.issue.text.empty());
        EXPECT_EQ(d.state().docked_stage.issue.scroll.offset, 40);
        for (const Press& p : presses) {
            d.frames(1 + settle);
            EXPECT_EQ(d.state().docked_stage.issue.scroll.offset, p.offset) << p.label;
        }
    }
}

// A video folder with every Services, Shipyard and Upgrades clip.
fs::path write_clips(const fs::path& folder) {
    const std::span<const std::string_view> lists[] = {
        sel::kServices0, sel::kServices0Worn, sel::kServices0Fined, sel::kServices0LowTech, sel::kServices1,
        sel::kServices1Military, sel::kServices2, sel::kServices2Military, sel::kServices2Worn, sel::kServicesOther,
        sel::kShipyard1, sel::kShipyard2, sel::kShipyardOther, sel::kShipyardWorn, sel::kUpgrades, sel::kNewShip};
    std::vector<std::string_view> names;
    for (const auto list : lists) names.insert(names.end(), list.begin(), list.end());
    return orv_test::avi::clip_folder(folder, names);
}

// How many clips started since the last call, from the audio's stream calls.
std::size_t streams_started(orv_test::app::Loop& loop) {
    const auto started = std::count_if(loop.calls->begin(), loop.calls->end(),
                                       [](const std::string& line) { return line.starts_with("play_stream"); });
    loop.calls->clear();
    return static_cast<std::size_t>(started);
}

// The greeting plays on the first Services screen of a docking: not again when the
// screens come back from the lift view (F1, then F4), nor after a status page (F2, closed
// by F1), but again at the next docking.
TEST(DockedFrames, TheServicesGreetingPlaysOncePerDocking) {
    constexpr double kStep = 0.016;
    RecordingBuilder frames;
    frames.idle(3, kStep).keys({WindowKey::F1}, kStep).idle(3, kStep).keys({WindowKey::F4}, kStep).idle(3, kStep);
    frames.keys({WindowKey::F2}, kStep).idle(3, kStep).keys({WindowKey::F1}, kStep).idle(3, kStep);
    frames.keys({WindowKey::F1}, kStep).idle(3, kStep).keys({WindowKey::F4}, kStep).idle(3, kStep).idle(2, kStep);
    Docked d(frames);
    ASSERT_TRUE(d.ready());
    auto library = fmv::Library::from_dir(write_clips(d.root() / "videos"));
    ASSERT_TRUE(library.ok() && *library);
    d.state().videos = std::move(**library);
    streams_started(d.loop());

    d.frames();
    EXPECT_TRUE(d.state().docked_stage.clip.has_value()) << "the greeting";
    EXPECT_EQ(streams_started(d.loop()), 1u);
    const std::string greeting(d.state().docked_stage.clip->name());
    const auto services = [](std::string_view name) {
        const std::span<const std::string_view> lists[] = {sel::kServices2, sel::kServices2Military,
                                                           sel::kServices2Worn, sel::kServicesOther};
        return std::any_of(std::begin(lists), std::end(lists), [&](std::span<const std::string_view> l) {
            return std::find(l.begin(), l.end(), name) != l.end();
        });
    };
    EXPECT_TRUE(services(greeting)) << greeting;

    // The lift view and back, a status page opened and closed, the lift view and back.
    d.frames(2 + 1 + 3 + 1 + 3);
    EXPECT_FALSE(d.state().docked_stage.clip.has_value()) << "F1 stopped the greeting";
    ASSERT_EQ(d.state().dock.screen, station::Screen::Services);
    d.frames(1 + 3 + 1 + 3 + 1 + 3 + 1 + 3);
    ASSERT_EQ(d.state().dock.screen, station::Screen::Services);
    EXPECT_EQ(streams_started(d.loop()), 0u) << "no greeting for the screens coming back";

    // Out of the station for a frame, and docked there again (the navigator's docked body
    // is what a docking sets and a launch clears): the first Services screen greets again.
    navigation::Navigator& nav = *d.state().navigator;
    const std::size_t station = *nav.docked;
    nav.docked.reset();
    d.frames();
    EXPECT_EQ(streams_started(d.loop()), 0u);
    nav.docked = station;
    d.state().dock = station::DockState{};
    d.frames();
    EXPECT_EQ(streams_started(d.loop()), 1u) << "the next docking greets again";
    EXPECT_TRUE(d.state().docked_stage.clip.has_value());
}

// Buying a hull (2 the Shipyard, 3 its ships, Enter the first hull) plays a clip of the
// new ship, which plays on through the next frame.
TEST(DockedFrames, TheBoughtShipsClipPlaysAfterAPurchase) {
    constexpr double kStep = 0.02;
    RecordingBuilder frames;
    frames.keys({WindowKey::Key2}, kStep).idle(2, kStep).keys({WindowKey::Key3}, kStep).idle(2, kStep);
    frames.keys({WindowKey::Enter}, kStep).idle(1, kStep);
    Docked d(frames);
    ASSERT_TRUE(d.ready());
    auto library = fmv::Library::from_dir(write_clips(d.root() / "videos"));
    ASSERT_TRUE(library.ok() && *library);
    d.state().videos = std::move(**library);
    d.state().player.credits = 1'000'000'000;
    const std::uint32_t ship = d.state().player.ship;

    d.frames(6);
    ASSERT_EQ(d.state().dock.screen, station::Screen::Ships);
    EXPECT_EQ(d.state().player.ship, ship);
    d.frames();
    ASSERT_NE(d.state().player.ship, ship) << d.state().status_line;
    ASSERT_TRUE(d.state().docked_stage.clip.has_value());
    const std::string clip(d.state().docked_stage.clip->name());
    EXPECT_NE(std::find(sel::kNewShip.begin(), sel::kNewShip.end(), clip), sel::kNewShip.end()) << clip;
    d.frames();
    ASSERT_TRUE(d.state().docked_stage.clip.has_value());
    EXPECT_EQ(d.state().docked_stage.clip->name(), clip);
}

// The part-exchange column of the Ships page as the frame drew it: the figure ("$N", or
// "-$N" when the allowance is worth more than the hull) of each hull row, top row first.
std::vector<std::string> exchange_column(const std::vector<screen::Screen::DrawnText>& drawn) {
    constexpr std::int32_t kColumn = 258;
    std::map<std::int32_t, std::string> by_row;
    for (const auto& d : drawn) {
        const std::string text(d.bytes.begin(), d.bytes.end());
        if (d.x == kColumn && (text.starts_with("$") || text.starts_with("-$"))) by_row[d.y] = text;
    }
    std::vector<std::string> out;
    for (const auto& [y, text] : by_row) out.push_back(text);
    return out;
}

// The figure of a cost in tenths of a credit, as the column shows it.
std::string figure_of(std::int64_t tenths) {
    const std::int64_t credits = tenths / 10;
    return credits < 0 ? orv_core::format("-${}", -credits) : orv_core::format("${}", credits);
}

// On the start port's Ships page (F4, 2, 3) each hull is bought in turn (Down to its row,
// Enter), and the cash changes by the figure its row showed the frame before: the
// part-exchange allowance of the page is the one the purchase pays. So with the new
// game's own drive, with a drive of another class than the hull's standard one fitted
// (worth more: some rows then pay out) and with no drive. After each purchase the test puts
// the ship and its drive back as they were, so every row is priced against the same ship.
TEST(DockedFrames, EveryShipCostsTheFigureItsRowShows) {
    struct Row {
        const char* label;
        bool own_drive;     // the new game's drive
        std::uint8_t drive;  // else this drive fitted (0: none)
    };
    constexpr std::uint8_t kCostlier = 8;  // a class 8 drive, worth 480 in part exchange
    const Row rows[] = {
        {"the new game's drive", true, 0},
        {"a drive of another class", false, kCostlier},
        {"no drive", false, 0},
    };
    constexpr std::uint32_t kCash = 2'000'000'000;  // tenths of a credit
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        orv_test::app::PlayedGame g(0);
        ASSERT_TRUE(g.ready());
        RunState& s = g.state();
        g.idle(2);
        const std::uint32_t ship = s.player.ship;
        const auto standard = orv_core::shipyard::model(ship);
        ASSERT_TRUE(standard.has_value());
        if (!row.own_drive) s.player.loadout.drive = row.drive;
        const std::uint8_t drive = s.player.loadout.drive;
        if (!row.own_drive && row.drive != 0) {
            ASSERT_NE(drive, standard->drive_word & 0xFF) << "the standard drive";
        }
        s.player.credits = kCash;
        for (const WindowKey key : {WindowKey::F4, WindowKey::Key2, WindowKey::Key3}) {
            ASSERT_TRUE(g.play({key}));
            g.idle(1);
        }
        ASSERT_EQ(s.dock.screen, station::Screen::Ships);

        std::vector<screen::Screen::DrawnText> drawn;
        std::size_t hulls = 0;
        bool paid_out = false;
        for (std::size_t k = 0;; ++k) {
            drawn.clear();
            s.screen.drawn_texts = &drawn;
            g.idle(1);
            s.screen.drawn_texts = nullptr;
            const std::vector<std::string> figures = exchange_column(drawn);
            if (k == 0) hulls = figures.size();
            ASSERT_EQ(figures.size(), hulls) << "rows come and go";
            if (k == hulls) break;
            for (std::size_t step = 0; s.dock.selected != k && step < 2 * hulls; ++step)
                ASSERT_TRUE(g.play({s.dock.selected < k ? WindowKey::Down : WindowKey::Up}));
            ASSERT_EQ(s.dock.selected, k);
            const std::uint32_t before = s.player.credits;
            ASSERT_TRUE(g.play({WindowKey::Enter}));
            ASSERT_NE(s.player.ship, ship) << "row " << k << " not bought: " << s.status_line;
            const std::int64_t cost = std::int64_t{before} - s.player.credits;
            EXPECT_EQ(figure_of(cost), figures[k]) << "row " << k;
            paid_out = paid_out || cost < 0;
            s.player.ship = ship;
            s.player.loadout.drive = drive;
            s.player.credits = kCash;
        }
        EXPECT_GE(hulls, 2u) << "the start port's shipyard";
        if (!row.own_drive && row.drive == kCostlier) {
            EXPECT_TRUE(paid_out) << "no hull cheaper than the costlier drive's allowance";
        }
    }
}

}  // namespace
}  // namespace orvane
