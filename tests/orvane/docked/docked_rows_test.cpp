// The docked stretch of the frame as the main loop runs it, docked at the synthetic
// installation's station (a type-3 new game): the keys through the docked screens'
// dispatch, the pages built after the world's steps and drawn, the station videos.
#include "orvane/docked/docked_stage.hpp"

#include "orvane/fmv/fmv_select.hpp"
#include "orvane/frame/keys/dispatch.hpp"
#include "orvane/journal_page/journal_page.hpp"
#include "support/app/run_state.hpp"
#include "support/exe/synthetic_world.hpp"
#include "support/media/avi_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace sel = orvane::fmv_select;
using orvane::RunState;
using orvane::flight::Mode;
using orvane::input::WindowKey;
using orvane::station::Screen;

constexpr double kStep = 0.02;

// The game docked at the synthetic installation's station; each frame's docked stretch:
// the keys, then the pages.
struct Docked {
    fs::path root;
    orv_test::app::Loop loop;
    orv_test::app::StillClock clock;
    orvane::Options opts;

    Docked()
        : root(fs::temp_directory_path() / ("orv-docked-rows-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          loop((fs::create_directories(root / "saves"), orv_test::app::docked_loop(root / "saves"))) {}
    ~Docked() { fs::remove_all(root); }
    Docked(const Docked&) = delete;
    Docked& operator=(const Docked&) = delete;

    bool ready() const { return loop.state != nullptr; }
    RunState& s() { return *loop.state; }

    // One frame with `pressed` going down (or a click at a frame point): the docked keys,
    // then the docked rows.
    void frame(std::vector<WindowKey> pressed, std::optional<std::pair<std::int32_t, std::int32_t>> click = {}) {
        const orvane::session::Frame f = click ? orv_test::app::click_frame(click->first, click->second, kStep)
                                               : orv_test::app::key_frame(std::move(pressed), {}, kStep);
        const orvane::keys::Context ctx{.opts = opts, .frame = f, .step = kStep, .clock = clock,
                                        .scripts = s().scripts ? &*s().scripts : nullptr};
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        facts.left_press = click.has_value();
        facts.point = click;
        const auto done = orvane::docked::docked_keys(s(), ctx, facts);
        EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().text);
        orvane::docked::docked_rows(s(), kStep);
    }
};

// The pages the screen draws are built every frame while docked: the docked view of the
// open screen with its rows, the market page on the Stockmarket, and nothing once the
// player is in flight without the port's services, even where a page was left from before.
TEST(DockedRows, EachFrameBuildsThePageOfTheOpenScreen) {
    Docked d;
    ASSERT_TRUE(d.ready());
    orvane::docked::docked_rows(d.s(), kStep);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Services);
    EXPECT_FALSE(d.s().screen.dock->rows.empty());
    EXPECT_EQ(d.s().screen.dock->row_count, d.s().screen.dock->rows.size());
    EXPECT_FALSE(d.s().screen.market.has_value());
    EXPECT_EQ(d.s().screen.station_pages, 0);

    d.s().dock.open(Screen::Market);
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_FALSE(d.s().screen.dock.has_value());
    ASSERT_TRUE(d.s().screen.market.has_value());
    EXPECT_FALSE(d.s().screen.market->rows.empty());

    d.s().player.mode = Mode::Flight;
    d.s().port_services = false;
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_FALSE(d.s().screen.dock.has_value());
    EXPECT_FALSE(d.s().screen.market.has_value());
    EXPECT_FALSE(d.s().screen.ship_view.has_value());
    EXPECT_FALSE(d.s().screen.issue.has_value());
}

// A port's services open in flight draw their pages over the cockpit picture.
TEST(DockedRows, ThePortsServicesInFlightGoOverTheCockpit) {
    Docked d;
    ASSERT_TRUE(d.ready());
    d.s().player.mode = Mode::Flight;
    d.s().port_services = true;
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_EQ(d.s().screen.station_pages, 1);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    EXPECT_EQ(d.s().screen.dock->screen, Screen::Services);

    d.s().port_services = false;
    orvane::docked::docked_rows(d.s(), kStep);
    EXPECT_EQ(d.s().screen.station_pages, 0);
    EXPECT_FALSE(d.s().screen.dock.has_value());
}

// The lit pixels of the issue's text box (rows 40..139) in the drawn frame.
std::size_t lit_in_box(const orvane::screen::Screen& screen) {
    const std::uint32_t background = screen.rgb[static_cast<std::size_t>(139) * 320 + 319];
    std::size_t lit = 0;
    for (std::size_t y = 40; y < 140; ++y)
        for (std::size_t x = 0; x < 320; ++x) lit += screen.rgb[y * 320 + x] != background ? 1 : 0;
    return lit;
}

// The journal screen lists the scripts' news journal; Enter opens its issue: the articles
// laid out as the page's text, drawn from the top, scrolled a line by Down (2 pixels a
// 0.02 s step), back by Up, a page by PageDown and by the arrow under the text; Backspace
// closes it.
TEST(DockedRows, AJournalIssueIsDrawnAndScrolled) {
    Docked d;
    ASSERT_TRUE(d.ready());
    d.frame({WindowKey::J});
    ASSERT_EQ(d.s().dock.screen, Screen::Journal);
    ASSERT_TRUE(d.s().screen.dock.has_value());
    ASSERT_FALSE(d.s().screen.dock->rows.empty());
    EXPECT_EQ(d.s().screen.dock->rows[0].text, orv_test::exe::kJournalName);
    EXPECT_FALSE(d.s().screen.issue.has_value());

    d.frame({WindowKey::Enter});
    ASSERT_EQ(d.s().dock.open_entry, 0u);
    ASSERT_TRUE(d.s().screen.issue.has_value());
    const orvane::screen::IssueView issue = *d.s().screen.issue;
    const std::string text(issue.text.begin(), issue.text.end());
    EXPECT_NE(text.find("SEED GRAIN REACHES TALVENOR"), std::string::npos) << "the headline, upper-cased";
    EXPECT_NE(text.find("harbour desk"), std::string::npos) << "the byline";
    EXPECT_EQ(issue.hint, orv_test::exe::kIssueHeading);
    EXPECT_EQ(issue.offset, 40);
    const auto advance = [&](std::uint8_t b) -> std::int32_t { return d.s().screen.glyph_advance(b).value_or(0); };
    ASSERT_TRUE(orvane::journal_page::layout(issue.text, 40, advance).more) << "the issue is longer than the box";

    // Drawn: the text in the box, no docked page under it.
    d.s().screen.draw(d.s().player, orvane::screen::ViewRecord{}, nullptr);
    const std::size_t top = lit_in_box(d.s().screen);
    EXPECT_GT(top, 200u);
    EXPECT_FALSE(d.s().screen.dock.has_value());

    // Down: the press sets the steps, then five steps of two pixels make one line.
    d.frame({WindowKey::Down});
    EXPECT_EQ(d.s().screen.issue->offset, 40);
    d.frame({});
    EXPECT_EQ(d.s().screen.issue->offset, 38);
    for (int k = 0; k < 5; ++k) d.frame({});
    EXPECT_EQ(d.s().screen.issue->offset, 30);
    EXPECT_EQ(d.s().dock.selected, 0u) << "the keys scroll the issue, not the list";
    d.s().screen.draw(d.s().player, orvane::screen::ViewRecord{}, nullptr);
    const std::vector<std::uint32_t> scrolled(d.s().screen.rgb.begin(), d.s().screen.rgb.end());

    // Up: back to the top, and no further.
    d.frame({WindowKey::Up});
    for (int k = 0; k < 6; ++k) d.frame({});
    EXPECT_EQ(d.s().screen.issue->offset, 40);
    d.frame({WindowKey::Up});
    d.frame({});
    EXPECT_EQ(d.s().screen.issue->offset, 40);
    d.s().screen.draw(d.s().player, orvane::screen::ViewRecord{}, nullptr);
    EXPECT_NE(std::vector<std::uint32_t>(d.s().screen.rgb.begin(), d.s().screen.rgb.end()), scrolled);

    // The down arrow under the text: a line; PageDown: further, while text is left below.
    d.frame({}, std::pair{125, 147});
    for (int k = 0; k < 6; ++k) d.frame({});
    EXPECT_EQ(d.s().screen.issue->offset, 30);
    d.frame({WindowKey::PageDown});
    for (int k = 0; k < 40; ++k) d.frame({});
    EXPECT_LT(d.s().screen.issue->offset, 30);
    EXPECT_EQ(d.s().screen.issue->offset % 2, 0);

    // Backspace closes the issue; opening it again starts at the top and shows the issue
    // made before: it is not made again (made without the message tables, its text would
    // be empty).
    d.frame({WindowKey::Backspace});
    EXPECT_EQ(d.s().dock.screen, Screen::Journal);
    EXPECT_FALSE(d.s().screen.issue.has_value());
    std::optional<orv_core::message_strings::Messages> messages = std::move(d.s().message_table);
    d.s().message_table.reset();
    d.frame({WindowKey::Enter});
    ASSERT_TRUE(d.s().screen.issue.has_value());
    EXPECT_EQ(d.s().screen.issue->offset, 40);
    EXPECT_EQ(d.s().screen.issue->text, issue.text);

    // Once the journal shows other records (here: none, its issues withdrawn), the issue
    // is made anew.
    ASSERT_TRUE(d.s().docked_stage.issue.journal.has_value());
    const std::uint32_t journal = *d.s().docked_stage.issue.journal;
    d.frame({WindowKey::Backspace});
    d.s().message_table = std::move(messages);
    orv_core::journal_library::Library& library = d.s().player.scripts->library;
    ASSERT_FALSE(library.shown_records(journal).empty());
    library.journals[journal].issue.reset();
    d.frame({WindowKey::Enter});
    ASSERT_TRUE(d.s().screen.issue.has_value());
    EXPECT_NE(d.s().screen.issue->text, issue.text);
}

bool one_of(std::string_view name, std::span<const std::string_view> list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The Services clip of a system of allegiance 1 takes the player's military points: with
// 10,000 or more (and a coin for it), a clip of the list that needs them.
TEST(DockedRows, TheServicesClipTakesTheMilitaryPoints) {
    struct Case {
        const char* label;
        std::uint32_t points;
        std::span<const std::string_view> want;
    };
    const Case cases[] = {
        {"without points", 0, sel::kServices1},
        {"with 10,000 points", 10'000, std::span(sel::kServices1Military).first(6)},
    };
    for (const Case& c : cases) {
        Docked d;
        ASSERT_TRUE(d.ready());
        std::vector<std::string_view> names(sel::kServices1.begin(), sel::kServices1.end());
        names.insert(names.end(), sel::kServices1Military.begin(), sel::kServices1Military.end());
        names.insert(names.end(), sel::kServicesOther.begin(), sel::kServicesOther.end());
        auto library = orvane::fmv::Library::from_dir(orv_test::avi::clip_folder(d.root / "videos", names));
        ASSERT_TRUE(library.ok() && *library);
        d.s().videos = std::move(**library);
        orvane::navigation::Navigator& nav = *d.s().navigator;
        nav.allegiance = 1;
        // A random pair whose coin is heads and whose final draw keeps the list.
        sel::ServicesFacts facts{.military_points_1 = 10'000, .military_points_2 = 10'000, .hull_percent = 100,
                                 .fine = 0, .station_model = 0, .allegiance = 1, .tech_level = 0};
        for (std::uint32_t seed = 1;; ++seed) {
            sel::RandomPair pair{.s0 = seed * 0x9E3779B9u, .s1 = seed};
            const sel::RandomPair kept = pair;
            const auto list = sel::services_root(facts, pair);
            if (list && list->names.size() == sel::kServices1Military.size()) {
                nav.random = {.a = kept.s0, .b = kept.s1};
                break;
            }
            ASSERT_LT(seed, 1000u);
        }
        d.s().player.missions.military_points = c.points;
        std::ostringstream err;
        orvane::docked::station_videos(d.s(), kStep, false, err);  // the frame the player docked
        ASSERT_TRUE(d.s().docked_stage.clip.has_value()) << c.label << " " << err.str();
        const std::string_view clip = d.s().docked_stage.clip->name();
        EXPECT_TRUE(one_of(clip, c.want)) << c.label << " " << clip;
    }
}

}  // namespace
