// The synthetic installation's bulletin boards read as a player reads them, frame by frame
// through the game's own frame with the mission scripts and message tables loaded as the
// game loads them: at every port of Gateway and of Talvenor every row the board lists is
// drawn with its text, on the first day and on boards first looked at days later; the
// scripts' advert opens their dialog when chosen, each of the dialog's rows is answered in
// the message band, "Hang up." goes back to the board, and acceptance gives the delivery
// contract that arriving in Talvenor pays as the dialog said.
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/missions/missions.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orvane/messages/messages.hpp"
#include "orvane/navigation/calendar.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/station_offers.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/queries.hpp"
#include "orvane/station/texts.hpp"
#include "support/app/played_game.hpp"
#include "support/exe/synthetic_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using DrawnText = screen::Screen::DrawnText;
namespace exe = orv_test::exe;

constexpr std::uint8_t kShadowColour = 0;
constexpr std::int32_t kBandX = 195, kBandTop = 158;

// A new game of the default start with the mission scripts and message tables loaded, as
// the game loads them, docked at a port of the system it is in as the lift leaves a ship:
// on the Services screen, the docked console past. The texts each frame draws are kept.
class BoardGame {
public:
    BoardGame() : game_(0) {
        if (!game_.ready()) return;
        RunState& s = game_.state();
        const orv_content::CacheLookup lookup(*s.cache);
        s.scripts = scripts::Assets::load(lookup);
        if (const auto bytes = lookup.payload("base:text/messages"))
            if (auto table = orv_core::message_strings::Messages::from_bytes(*bytes)) s.message_table = std::move(*table);
        ready_ = s.scripts.has_value() && s.message_table.has_value() && s.navigator.has_value();
        s.screen.drawn_texts = &drawn_;
    }
    ~BoardGame() {
        if (game_.ready()) game_.state().screen.drawn_texts = nullptr;
    }
    BoardGame(const BoardGame&) = delete;
    BoardGame& operator=(const BoardGame&) = delete;

    bool ready() const { return ready_; }
    RunState& s() { return game_.state(); }
    navigation::Navigator& nav() { return *game_.state().navigator; }

    // Moved to Talvenor, as a jump leaves the navigator.
    void to_talvenor() {
        const orv_content::CacheLookup lookup(*s().cache);
        const auto entry = std::find_if(nav().entries.begin(), nav().entries.end(),
                                        [](const navigation::Entry& e) { return e.code == exe::kNeighbour; });
        ASSERT_NE(entry, nav().entries.end());
        ASSERT_TRUE(nav().jump(lookup, static_cast<std::size_t>(entry - nav().entries.begin())).ok());
    }
    void dock_at(std::size_t body) {
        navigation::Navigator& n = nav();
        n.docked = body;
        n.landed.reset();
        n.takeoff.reset();
        n.sequence.reset();
        n.new_game.reset();
        RunState& state = s();
        state.player.mode = flight::Mode::Docked;
        state.player.position = {0, 0, -60};
        state.player.velocity = {};
        state.player.system_flight = false;
        state.port_services = false;
        state.original.reset();
        state.dock = station::DockState{};
        state.world_order.docked_before = true;
    }
    // One frame with `pressed` going down; false when it failed (which fails the test).
    bool frame(std::vector<WindowKey> pressed = {}) {
        drawn_.clear();
        return game_.play(std::move(pressed));
    }
    void frames(std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) frame();
    }

    // The texts of the last frame drawn in colour at column x from row `top` down.
    std::vector<std::pair<std::int32_t, std::string>> drawn_at(std::int32_t x, std::int32_t top) const {
        std::vector<std::pair<std::int32_t, std::string>> out;
        for (const DrawnText& d : drawn_)
            if (d.x == x && d.y >= top && d.colour != kShadowColour) out.emplace_back(d.y, std::string(d.bytes.begin(), d.bytes.end()));
        std::sort(out.begin(), out.end());
        return out;
    }
    bool drew(std::string_view text) const {
        return std::any_of(drawn_.begin(), drawn_.end(), [&](const DrawnText& d) {
            return d.colour != kShadowColour && std::string(d.bytes.begin(), d.bytes.end()) == text;
        });
    }
    // Every line of `text` as the message band wraps it, drawn in the band.
    bool band_shows(std::string_view text) {
        const std::vector<std::string> band = [&] {
            std::vector<std::string> lines;
            for (const auto& [y, line] : drawn_at(kBandX, kBandTop)) lines.push_back(line);
            return lines;
        }();
        for (const std::string& line : messages::wrap(s().screen.font, text, messages::kTextWidth))
            if (std::find(band.begin(), band.end(), line) == band.end()) return false;
        return true;
    }
    std::string band() const {
        std::string out;
        for (const auto& [y, line] : drawn_at(kBandX, kBandTop)) out += std::to_string(y) + ": " + line + "\n";
        return out;
    }

private:
    orv_test::app::PlayedGame game_;
    std::vector<DrawnText> drawn_;
    bool ready_ = false;
};

// The row texts a board's menu lists: the posts' texts for its native entries, the
// scripts' advert text for theirs.
std::vector<std::string> board_rows(RunState& s) {
    const orv_content::CacheLookup lookup(*s.cache);
    navigation::Navigator& nav = *s.navigator;
    const auto offers = nav.station_offers(lookup, *nav.docked);
    EXPECT_TRUE(offers.ok()) << offers.error().text;
    std::vector<std::string> rows;
    if (!offers.ok() || !s.player.scripts) return rows;
    for (const auto& entry : s.player.scripts->engine.menu.entries) {
        if (entry.words[0] == scripts::kNativeTag && entry.code >= 0)
            rows.push_back(static_cast<std::size_t>(entry.code) < (*offers)->posts.size()
                               ? (*offers)->posts[static_cast<std::size_t>(entry.code)].text
                               : std::string());
        else
            rows.push_back(entry.code == exe::kBoardAdvert ? std::string(exe::kBoardAdvertText) : std::string());
    }
    return rows;
}

// The ports of the system the game is in, by body index.
std::vector<std::size_t> ports_of(navigation::Navigator& nav) {
    std::vector<std::size_t> ports;
    for (std::size_t i = 0; i < nav.bodies.size(); ++i)
        if (navigation::is_port(nav.bodies[i].kind)) ports.push_back(i);
    return ports;
}

// Docked at `port` with the board chosen from the services: the rows its menu lists.
std::vector<std::string> open_board(BoardGame& g, std::size_t port) {
    g.dock_at(port);
    EXPECT_TRUE(g.frame());
    EXPECT_TRUE(g.frame({WindowKey::Key3}));  // the Services screen's Bulletin Board
    g.frames(2);
    EXPECT_EQ(g.s().dock.screen, station::Screen::Bulletin);
    return board_rows(g.s());
}

// The open board walked down with Down: every row in view has text and is drawn in its
// place, its first line as the page wraps it.
void expect_rows_drawn(BoardGame& g, const std::vector<std::string>& rows) {
    const station::Layout layout = station::layout(station::Screen::Bulletin);
    const station::Measure measure = [&](std::string_view t) { return g.s().screen.measure(t); };
    for (std::size_t step = 0; step < rows.size(); ++step) {
        const std::size_t scroll = g.s().dock.scroll;
        const auto lines = g.drawn_at(layout.text_x, station::kFirstRowY);
        for (std::size_t r = scroll; r < rows.size(); ++r) {
            const std::int32_t top = station::kFirstRowY + 1 + static_cast<std::int32_t>(r - scroll) * layout.min_height;
            if (top + layout.min_height > station::kListBottom + 1) break;
            ASSERT_FALSE(rows[r].empty()) << "row " << r << " has no text";
            const std::string first = station::wrap_words(rows[r], layout.text_width, measure).front();
            const bool shown = std::any_of(lines.begin(), lines.end(),
                                           [&](const auto& l) { return l.first == top && l.second == first; });
            EXPECT_TRUE(shown) << "row " << r << " (" << rows[r] << ") not drawn at y " << top << " scroll " << scroll << [&] {
                std::string all;
                for (const auto& l : lines) all += "\n" + std::to_string(l.first) + ": " + l.second;
                return all;
            }();
        }
        ASSERT_TRUE(g.frame({WindowKey::Down}));
        g.frame();
    }
}

// At every port of Gateway and of Talvenor the board lists its posts and, outside
// Talvenor (where the grain goes), the scripts' advert after them; walked down with Down,
// every row's text is drawn in its place, its first line as the page wraps it.
TEST(BoardDialogs, EveryRowOfEveryBoardIsDrawn) {
    for (const bool talvenor : {false, true}) {
        SCOPED_TRACE(talvenor ? "Talvenor" : "Gateway");
        BoardGame probe;
        ASSERT_TRUE(probe.ready());
        if (talvenor) {
            ASSERT_NO_FATAL_FAILURE(probe.to_talvenor());
        }
        const std::vector<std::size_t> ports = ports_of(probe.nav());
        ASSERT_GE(ports.size(), 11u);

        for (const std::size_t port : ports) {
            BoardGame g;
            ASSERT_TRUE(g.ready());
            if (talvenor) {
                ASSERT_NO_FATAL_FAILURE(g.to_talvenor());
            }
            SCOPED_TRACE(g.nav().bodies[port].name);
            const std::vector<std::string> rows = open_board(g, port);
            ASSERT_EQ(g.s().dock.screen, station::Screen::Bulletin);
            EXPECT_EQ(!rows.empty() && rows.back() == exe::kBoardAdvertText, !talvenor) << "the scripts' advert";
            expect_rows_drawn(g, rows);
        }
    }
}

// A post's text with a gap where a name should be: a name the expansion could not make,
// or a system or person written as nothing.
bool has_unfilled_name(std::string_view text) {
    return text.empty() || text.find("  ") != std::string_view::npos || text.find("???") != std::string_view::npos ||
           text.find(" .") != std::string_view::npos;
}

// Days on: the place boards made on arrival change every day until the player first looks
// at a port, and the board then shows what they hold. On each of these days, at every port
// of Gateway and of Talvenor looked at for the first time, every row the board lists has
// text and is drawn, and no post leaves a name out ("last seen in the  system.").
TEST(BoardDialogs, BoardsFirstSeenDaysLaterListOnlyWrittenAdverts) {
    constexpr std::uint32_t kDays[] = {3, 7, 9, 30};
    for (const bool talvenor : {false, true}) {
        SCOPED_TRACE(talvenor ? "Talvenor" : "Gateway");
        for (const std::uint32_t days : kDays) {
            SCOPED_TRACE("day " + std::to_string(days));
            BoardGame g;
            ASSERT_TRUE(g.ready());
            if (talvenor) {
                ASSERT_NO_FATAL_FAILURE(g.to_talvenor());
                ASSERT_TRUE(g.frame());  // the arrival's traffic, and with it the boards
            }
            ASSERT_TRUE(g.nav().boards_entered == g.nav().system_index) << "no boards made";
            const orv_content::CacheLookup lookup(*g.s().cache);
            g.nav().advance(lookup, days * navigation::kDaySeconds);
            ASSERT_EQ(g.nav().today(), days);

            const std::vector<std::size_t> ports = ports_of(g.nav());
            ASSERT_GE(ports.size(), 11u);
            for (const std::size_t port : ports) {
                SCOPED_TRACE(g.nav().bodies[port].name);
                const std::vector<std::string> rows = open_board(g, port);
                ASSERT_EQ(g.s().dock.screen, station::Screen::Bulletin);
                const auto offers = g.nav().station_offers(lookup, port);
                ASSERT_TRUE(offers.ok());
                for (const orv_core::bulletin::Post& post : (*offers)->posts) {
                    // A removal's target whose built-in name is unknown shows the "???" mark
                    // (a listed limit); any other gap is a fault.
                    std::string text = post.text;
                    const bool removal = post.code >= orv_core::missions::kFirstRemovalAdvert &&
                                         post.code <= orv_core::missions::kLastRemovalAdvert;
                    if (const std::size_t mark = text.find("???"); removal && mark != std::string::npos)
                        text.replace(mark, 3, "Target");
                    EXPECT_FALSE(has_unfilled_name(text)) << "post " << post.code << ": \"" << post.text << "\"";
                }
                expect_rows_drawn(g, rows);
            }
        }
    }
}

// The scripts' adverts and the dialogs they open: the title, the request the band shows
// and the dialog's rows, for a reward and the due day's date.
struct AdvertDialog {
    std::int32_t code;
    std::string title;
    std::string request;
    std::vector<std::string> rows;
};
std::vector<AdvertDialog> script_adverts(std::string_view due) {
    return {{exe::kBoardAdvert,
             std::string(exe::kGrainTitleText),
             exe::grain_request(exe::kGrainReward, due),
             {std::string(exe::kGrainAskPayText), std::string(exe::kGrainAskDueText), std::string(exe::kGrainAcceptText),
              std::string(exe::kHangUpText)}}};
}

// Docked at the start moon's starport in Gateway, the board chosen from the services:
// choosing the scripts' advert opens the Script screen with the dialog's title and rows,
// and the message band shows the request whole (not scrolled away to a lone date line).
// "Hang up." returns to the board, which still lists the advert.
TEST(BoardDialogs, ChoosingAnAdvertOpensItsDialog) {
    const std::string due = orv_core::bulletin::date_day_text(static_cast<std::uint32_t>(exe::kGrainDays));
    for (const AdvertDialog& advert : script_adverts(due)) {
        SCOPED_TRACE(advert.title);
        BoardGame g;
        ASSERT_TRUE(g.ready());
        g.dock_at(*g.nav().docked);
        ASSERT_TRUE(g.frame());
        ASSERT_TRUE(g.frame({WindowKey::Key3}));
        g.frames(2);
        const auto& entries = g.s().player.scripts->engine.menu.entries;
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.code == advert.code; });
        ASSERT_NE(at, entries.end()) << "the advert is not posted";
        const std::size_t row = static_cast<std::size_t>(at - entries.begin());
        for (std::size_t k = 0; k < row; ++k) ASSERT_TRUE(g.frame({WindowKey::Down}));
        ASSERT_EQ(g.s().dock.selected, row);
        ASSERT_TRUE(g.frame({WindowKey::Enter}));
        g.frames(25);  // half a second

        EXPECT_EQ(g.s().dock.screen, station::Screen::Script);
        EXPECT_TRUE(g.drew(advert.title)) << "no title";
        for (const std::string& text : advert.rows) EXPECT_TRUE(g.drew(text)) << "no row " << text;
        EXPECT_TRUE(g.band_shows(advert.request)) << g.band();

        // The last row hangs up: the board again, the advert still on it.
        ASSERT_TRUE(g.frame({advert.rows.size() == 4 ? WindowKey::Key4 : WindowKey::Key1}));
        g.frames(3);
        EXPECT_EQ(g.s().dock.screen, station::Screen::Bulletin);
        EXPECT_FALSE(g.s().player.scripts->engine.menu.active);
        const auto& again = g.s().player.scripts->engine.menu.entries;
        EXPECT_TRUE(std::any_of(again.begin(), again.end(), [&](const auto& e) { return e.code == advert.code; }));
    }
}

// The grain advert's dialog played through: each question is answered in the band; "OK -
// I'll carry it." makes the delivery contract (to Talvenor, the reward and the due day
// the dialog named), leaves only "Hang up.", and the board no longer lists the advert.
// Arriving in Talvenor settles the contract: the cash grows by the reward and the band
// says the delivery is paid.
TEST(BoardDialogs, TheGrainDeliveryIsPaidAsTheDialogSaid) {
    BoardGame g;
    ASSERT_TRUE(g.ready());
    g.dock_at(*g.nav().docked);
    ASSERT_TRUE(g.frame());
    ASSERT_TRUE(g.frame({WindowKey::Key3}));
    g.frames(2);
    const std::size_t rows = g.s().player.scripts->engine.menu.entries.size();
    for (std::size_t k = 0; k + 1 < rows; ++k) ASSERT_TRUE(g.frame({WindowKey::Down}));
    ASSERT_TRUE(g.frame({WindowKey::Enter}));
    g.frames(3);
    ASSERT_EQ(g.s().dock.screen, station::Screen::Script);

    const std::uint32_t today = g.nav().today();
    const std::string due = orv_core::bulletin::date_day_text(today + exe::kGrainDays);
    struct Answer {
        WindowKey key;
        std::string text;
    };
    const Answer answers[] = {{WindowKey::Key1, exe::grain_pay(exe::kGrainReward)},
                              {WindowKey::Key2, exe::grain_due(due)},
                              {WindowKey::Key3, exe::grain_accepted(exe::kGrainReward, due)}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.text);
        ASSERT_TRUE(g.frame({a.key}));
        g.frames(25);
        EXPECT_TRUE(g.band_shows(a.text)) << g.band();
    }

    const std::uint32_t credits = g.s().player.credits;
    const auto& book = g.s().player.missions.missions;
    ASSERT_EQ(book.size(), 1u) << "no contract";
    const orv_core::missions::Mission& contract = book.front();
    EXPECT_EQ(contract.status, orv_core::missions::Status::Active);
    EXPECT_EQ(contract.destination, exe::kNeighbour);
    EXPECT_EQ(contract.reward, static_cast<std::uint32_t>(exe::kGrainReward));
    EXPECT_EQ(contract.deadline_day, today + exe::kGrainDays);
    EXPECT_TRUE(g.drew(exe::kHangUpText));
    EXPECT_FALSE(g.drew(exe::kGrainAcceptText));

    ASSERT_TRUE(g.frame({WindowKey::Key1}));  // "Hang up."
    g.frames(3);
    EXPECT_EQ(g.s().dock.screen, station::Screen::Bulletin);
    const auto& entries = g.s().player.scripts->engine.menu.entries;
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.code == exe::kBoardAdvert; }));
    EXPECT_EQ(g.s().player.credits, credits) << "paid before the delivery";

    ASSERT_NO_FATAL_FAILURE(g.to_talvenor());
    const auto station = std::find_if(g.nav().bodies.begin(), g.nav().bodies.end(),
                                      [](const navigation::Body& b) { return b.kind == navigation::Kind::Station; });
    ASSERT_NE(station, g.nav().bodies.end());
    g.dock_at(static_cast<std::size_t>(station - g.nav().bodies.begin()));
    g.frames(3);
    EXPECT_EQ(g.s().player.credits, credits + 10u * static_cast<std::uint32_t>(exe::kGrainReward));
    EXPECT_EQ(g.s().player.missions.missions.front().status, orv_core::missions::Status::Complete);
    g.frames(25);
    EXPECT_TRUE(g.band_shows("I've now collected the parcel. Payment has been made in full.")) << g.band();
}

}  // namespace
}  // namespace orvane
