// The pages a player opens hold their texts apart and whole: on the synthetic installation,
// whose font has the widths of a DOS screen font, no two texts shown share a pixel row or
// stand within two blank columns on a line, every pixel a text inked still shows its colour
// in the window when the frame is done, no text runs off the frame's edge, and over the
// cockpit picture every text keeps inside the picture's frame. Played frame by frame
// through the game's own frame, the screen keeping where each text fell, also with the
// longest values a commander's pages show. And the commander profile of start type 3
// shows what the README says of that start, and a delivery taken at the Military desk
// shows on the roster.
#include "orvane/display/viewport.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/screen/screen.hpp"
#include "support/app/played_game.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <span>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using orv_test::app::PlayedGame;
using DrawnText = screen::Screen::DrawnText;

constexpr std::uint32_t kWidth = 320, kHeight = 200;
constexpr std::uint8_t kShadowColour = 0;

struct Box {
    std::uint32_t x0 = kWidth, y0 = 200, x1 = 0, y1 = 0;
    void add(std::uint32_t pixel) {
        x0 = std::min(x0, pixel % kWidth), x1 = std::max(x1, pixel % kWidth);
        y0 = std::min(y0, pixel / kWidth), y1 = std::max(y1, pixel / kWidth);
    }
    // Whether the boxes share a row and stand fewer than two blank columns apart: texts on
    // one line one column apart read as one ("$1000000$943950").
    bool meets(const Box& o) const { return x0 <= o.x1 + 2 && o.x0 <= x1 + 2 && y0 <= o.y1 && o.y0 <= y1; }
};

// A text as the page shows it: its own ink, and the box around that ink and its shadow.
struct PlacedText {
    std::string text;
    const DrawnText* drawn = nullptr;
    Box box;
    std::vector<const DrawnText*> joined;  // drawn on from its end
};

std::string text_of(const DrawnText& d) {
    std::ostringstream out;
    out << '"' << std::string(d.bytes.begin(), d.bytes.end()) << "\" at (" << d.x << ", " << d.y << ")";
    return out.str();
}

std::string box_text(const Box& b) {
    std::ostringstream out;
    out << "columns " << b.x0 << ".." << b.x1 << ", rows " << b.y0 << ".." << b.y1;
    return out.str();
}

// The drawn texts with ink, a shadow joined to the text drawn over it one pixel up and left,
// and a text drawn where the one before it in the same colour ended joined to it (the news
// journal's issue is drawn glyph by glyph).
std::vector<PlacedText> placed(const screen::Screen& screen, const std::vector<DrawnText>& drawn) {
    std::vector<PlacedText> texts;
    const DrawnText* last = nullptr;
    std::int64_t last_end = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const DrawnText& d = drawn[i];
        if (last && d.colour != kShadowColour && d.colour == last->colour && d.y == last->y && d.x == last_end) {
            for (std::uint32_t p : d.ink) texts.back().box.add(p);
            texts.back().joined.push_back(&d);
            last = &d;
            last_end = d.x + static_cast<std::int64_t>(screen.text_width(d.bytes));
            continue;
        }
        last = nullptr;
        const bool shadow = d.colour == kShadowColour && i + 1 < drawn.size() && drawn[i + 1].bytes == d.bytes &&
                            drawn[i + 1].x == d.x - 1 && drawn[i + 1].y == d.y - 1;
        if (shadow) {
            PlacedText t{text_of(drawn[i + 1]), &drawn[i + 1], {}, {}};
            for (std::uint32_t p : d.ink) t.box.add(p);
            for (std::uint32_t p : drawn[i + 1].ink) t.box.add(p);
            if (!d.ink.empty() || !drawn[i + 1].ink.empty()) texts.push_back(std::move(t));
            ++i;
            continue;
        }
        if (d.ink.empty()) continue;
        PlacedText t{text_of(d), &d, {}, {}};
        for (std::uint32_t p : d.ink) t.box.add(p);
        texts.push_back(std::move(t));
        last = &d;
        last_end = d.x + static_cast<std::int64_t>(screen.text_width(d.bytes));
    }
    return texts;
}

using Picture = std::vector<std::uint32_t>;  // 320x200 words

// The window's picture of the last frame: for each frame pixel the window pixel at the
// middle of its area.
Picture window_picture(const RunState& s) {
    const auto& w = static_cast<const platform::HeadlessWindow&>(s.window.platform());
    const auto v = display::viewport(s.config.display, w.shown_width(), w.shown_height());
    Picture out(static_cast<std::size_t>(kWidth) * kHeight, 0);
    if (!v || w.shown().empty()) {
        ADD_FAILURE() << "nothing shown";
        return out;
    }
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::size_t wx = v->x + (2 * std::size_t{x} + 1) * v->width / (2 * kWidth);
            const std::size_t wy = v->y + (2 * std::size_t{y} + 1) * v->height / (2 * kHeight);
            out[std::size_t{y} * kWidth + x] = w.shown()[wy * w.shown_width() + wx];
        }
    return out;
}

// Whether every glyph of the text lies inside the frame: none starts beyond x 315 (where
// the drawing stops) and none has a pixel past the frame's right edge, nor past its bottom
// edge above the console, where the message log slides its lines in from below the frame.
constexpr std::int64_t kConsoleTop = 158;
bool whole(const screen::Screen& screen, const DrawnText& d) {
    std::int64_t pen = d.x;
    for (const std::uint8_t b : d.bytes) {
        const auto glyph = screen.font.glyph(b);
        if (!glyph) continue;
        for (std::size_t r = 0; r < 9; ++r) {
            const std::uint32_t bits = glyph->row(r);
            if (bits == 0) continue;
            const std::int64_t y = std::int64_t{d.y} + static_cast<std::int64_t>(r);
            if (pen > 315 || y < 0 || (y >= kHeight && d.y < kConsoleTop) || pen < 0 ||
                pen + 8 - std::countr_zero(bits) > kWidth)
                return false;
        }
        pen += glyph->advance();
    }
    return true;
}

// The inside of the frame that the cabin picture draws round the 3D view, when the window
// shows that picture behind the page: the first and last columns and rows within its edge,
// which runs the picture's corner colour in from each side. Nothing when the window's view
// corners are not the picture's.
struct Inside {
    std::uint32_t x0, y0, x1, y1;
};
constexpr auto kViewHeight = static_cast<std::uint32_t>(kConsoleTop);
std::optional<Inside> cabin_inside(const screen::Screen& screen, const Picture& picture) {
    if (screen.cabin >= screen.cabins.size()) return std::nullopt;
    const screen::Cabin& cabin = screen.cabins[screen.cabin];
    const auto at = [](std::uint32_t x, std::uint32_t y) { return std::size_t{y} * kWidth + x; };
    const std::uint32_t right = kWidth - 1, bottom = kViewHeight - 1;
    const std::size_t corners[] = {at(0, 0), at(right, 0), at(0, bottom), at(right, bottom)};
    for (const std::size_t corner : corners)
        if (picture[corner] != cabin[corner]) return std::nullopt;
    const std::uint32_t edge = cabin[0];
    Inside in{0, 0, kWidth - 1, kViewHeight - 1};
    while (in.x0 < kWidth / 2 && cabin[at(in.x0, kViewHeight / 2)] == edge) ++in.x0;
    while (in.x1 > kWidth / 2 && cabin[at(in.x1, kViewHeight / 2)] == edge) --in.x1;
    while (in.y0 < kViewHeight / 2 && cabin[at(kWidth / 2, in.y0)] == edge) ++in.y0;
    while (in.y1 > kViewHeight / 2 && cabin[at(kWidth / 2, in.y1)] == edge) --in.y1;
    return in;
}

// The frame of the page just drawn: every text that shows keeps each pixel of its ink in
// its colour in the window's picture, runs whole inside the frame, and no two shown texts'
// boxes meet. A text shows when a pixel of its ink that no later text inked still holds its
// colour: the flight's speeds, which the status pages' ship panel covers whole, do not.
// Over the cabin picture the texts of the view keep a blank column and row between their
// ink and the picture's frame.
void expect_texts_apart(const screen::Screen& screen, const std::vector<DrawnText>& drawn, const Picture& picture) {
    const std::vector<PlacedText> texts = placed(screen, drawn);
    const std::optional<Inside> inside = cabin_inside(screen, picture);
    const auto ink_of = [](const PlacedText& t) {
        std::vector<std::uint32_t> ink = t.drawn->ink;
        for (const DrawnText* j : t.joined) ink.insert(ink.end(), j->ink.begin(), j->ink.end());
        return ink;
    };
    std::vector<std::size_t> last_inked(picture.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::uint32_t p : ink_of(texts[i])) last_inked[p] = i;
    std::vector<const PlacedText*> shown;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& d = *texts[i].drawn;
        const std::vector<std::uint32_t> ink = ink_of(texts[i]);
        const auto holds = [&](std::uint32_t p) { return picture[p] == screen.palette[d.colour]; };
        if (std::none_of(ink.begin(), ink.end(), [&](std::uint32_t p) { return last_inked[p] == i && holds(p); }))
            continue;
        const auto kept = static_cast<std::size_t>(std::count_if(ink.begin(), ink.end(), holds));
        EXPECT_EQ(kept, ink.size()) << texts[i].text << ": " << ink.size() - kept << " pixels drawn over";
        EXPECT_TRUE(whole(screen, d)) << texts[i].text << " runs off the frame";
        for (const DrawnText* j : texts[i].joined)
            EXPECT_TRUE(whole(screen, *j)) << texts[i].text << " runs off the frame";
        const Box& b = texts[i].box;
        if (inside && d.y < static_cast<std::int32_t>(kViewHeight)) {
            EXPECT_TRUE(b.x0 > inside->x0 && b.x1 < inside->x1 && b.y0 > inside->y0 && b.y1 < inside->y1)
                << texts[i].text << " (" << box_text(b) << ") touches the frame round " << inside->x0 << ".."
                << inside->x1 << ", " << inside->y0 << ".." << inside->y1;
        }
        shown.push_back(&texts[i]);
    }
    EXPECT_FALSE(shown.empty());
    for (std::size_t a = 0; a < shown.size(); ++a)
        for (std::size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_FALSE(shown[a]->box.meets(shown[b]->box))
                << shown[a]->text << " (" << box_text(shown[a]->box) << ") meets " << shown[b]->text << " ("
                << box_text(shown[b]->box) << ")";
}

struct Page {
    const char* name;
    std::vector<WindowKey> keys;
    std::string mark;  // a text that only this page draws
};

// Whether a text drawn in colour holds `text`, or the texts drawn in colour one after another
// do (a page's run of text is drawn word by word).
bool drew(const std::vector<DrawnText>& drawn, const std::string& text) {
    std::string run;
    for (const DrawnText& d : drawn) {
        if (d.colour == kShadowColour) continue;
        const std::string t(d.bytes.begin(), d.bytes.end());
        if (t.find(text) != std::string::npos) return true;
        run += t;
    }
    return run.find(text) != std::string::npos;
}

// A new game whose screen keeps the texts it draws. `open` plays keys, each in a frame of
// its own followed by an idle one, then keeps the texts of one more frame.
class PageGame {
public:
    explicit PageGame(std::uint8_t start_type) : game_(start_type) {
        if (!game_.ready()) return;
        game_.idle(2);
        game_.state().screen.drawn_texts = &drawn_;
    }
    ~PageGame() {
        if (game_.ready()) game_.state().screen.drawn_texts = nullptr;
    }
    PageGame(const PageGame&) = delete;
    PageGame& operator=(const PageGame&) = delete;

    bool ready() const { return game_.ready(); }
    const screen::Screen& screen() { return game_.state().screen; }
    const std::vector<DrawnText>& drawn() const { return drawn_; }

    // False when a frame failed, which fails the calling test.
    bool open(const std::vector<WindowKey>& keys) {
        for (const WindowKey key : keys) {
            if (!game_.play({key})) return false;
            game_.idle(1);
        }
        drawn_.clear();
        game_.idle(1);
        return true;
    }

private:
    PlayedGame game_;
    std::vector<DrawnText> drawn_;
};

TEST(PageTexts, FirstPagesHoldTheirTextsApart) {
    PlayedGame g(0);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.idle(2);
    std::vector<DrawnText> drawn;
    s.screen.drawn_texts = &drawn;
    // Each page opened by its keys, then drawn again on a frame of its own.
    const Page pages[] = {
        {"Services", {WindowKey::F4}, "Which service do you require?"},
        {"Stockmarket", {WindowKey::Key4}, "Price per t"},
        {"Shipyard", {WindowKey::F4, WindowKey::Key2}, "Upgrades"},
        {"Upgrades", {WindowKey::Key1}, "Fit Remove"},
        {"Repairs", {WindowKey::F4, WindowKey::Key2, WindowKey::Key2}, "Deluxe service"},
        {"Ships", {WindowKey::F4, WindowKey::Key2, WindowKey::Key3}, "Pt.Exchg"},
        {"Ship equipment status", {WindowKey::F3, WindowKey::F2}, "SHIP EQUIPMENT STATUS"},
        {"Commander profile", {WindowKey::F2}, "PROFILE FOR COMMANDER"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        for (WindowKey key : page.keys) {
            ASSERT_TRUE(g.play({key}));
            g.idle(1);
        }
        drawn.clear();
        g.idle(1);
        ASSERT_TRUE(drew(drawn, page.mark));
        expect_texts_apart(s.screen, drawn, window_picture(s));
    }
    s.screen.drawn_texts = nullptr;
}

// The texts drawn in colour (no shadows) of a frame, by their text.
std::vector<const DrawnText*> inked(const std::vector<DrawnText>& drawn, const std::string& text) {
    std::vector<const DrawnText*> out;
    for (const DrawnText& d : drawn)
        if (d.colour != kShadowColour && std::string(d.bytes.begin(), d.bytes.end()) == text) out.push_back(&d);
    return out;
}

// The README's start type 3, played as it tells: F2 opens the status pages and F7 the
// commander profile, which shows a fugitive with the Federation and the Empire, clean with
// Interpol, and no offence on the criminal record of the system's allegiance, Interpol's.
TEST(PageTexts, StartTypeThreesProfileShowsAFugitive) {
    PageGame g(3);
    ASSERT_TRUE(g.ready());
    ASSERT_TRUE(g.open({WindowKey::F2, WindowKey::F7}));
    const std::vector<DrawnText>& drawn = g.drawn();
    ASSERT_TRUE(drew(drawn, "PROFILE FOR COMMANDER"));

    struct Row {
        const char* label;
        const char* status;
    };
    constexpr Row kRows[] = {{"Federal:", "Fugitive"}, {"Imperial:", "Fugitive"}, {"Interpol:", "Clean"}};
    for (const Row& row : kRows) {
        const std::vector<const DrawnText*> labels = inked(drawn, row.label);
        ASSERT_EQ(labels.size(), 1u) << row.label;
        std::vector<std::string> beside;
        for (const DrawnText& d : drawn)
            if (d.colour != kShadowColour && d.y == labels[0]->y && d.x > labels[0]->x)
                beside.emplace_back(d.bytes.begin(), d.bytes.end());
        EXPECT_EQ(beside, std::vector<std::string>{row.status}) << row.label;
    }

    // The page draws the record's offences after its caption and before the medals'
    // caption: nothing but that caption's shadow comes between them.
    const std::vector<const DrawnText*> record = inked(drawn, "INTERPOL CRIMINAL RECORD");
    const std::vector<const DrawnText*> medals = inked(drawn, "MEDALS AND PERMITS");
    ASSERT_EQ(record.size(), 1u);
    ASSERT_EQ(medals.size(), 1u);
    ASSERT_LT(record[0], medals[0]);
    for (const DrawnText* d = record[0] + 1; d != medals[0]; ++d) {
        const std::string text(d->bytes.begin(), d->bytes.end());
        EXPECT_TRUE(d->colour == kShadowColour && text == "MEDALS AND PERMITS") << "on the record: " << text;
    }
}

// A screen as a player reaches it, from where the screen before it left the game: the keys
// pressed one a frame (each followed by a frame without keys), the frames waited after
// them, and a text that only this screen draws. Where the view keeps the picture of an
// earlier frame (the lift ride draws over the page it began on), the texts of the last frame
// that drew the mark stand under the frame's own.
struct Visit {
    const char* name;
    std::vector<WindowKey> keys;
    std::size_t wait = 0;
    std::string mark;
    bool kept_view = false;
};

std::string all_texts(const std::vector<DrawnText>& drawn) {
    std::string out = "texts drawn:";
    for (const DrawnText& d : drawn) out += "\n  " + text_of(d);
    return out;
}

std::vector<DrawnText> kept_in_view(const std::vector<DrawnText>& texts) {
    std::vector<DrawnText> out;
    for (const DrawnText& d : texts)
        if (std::all_of(d.ink.begin(), d.ink.end(), [](std::uint32_t p) { return p < kWidth * 158; }))
            out.push_back(d);
    return out;
}

// Plays one frame with the keys pressed in it; false when the frame failed.
using PlayFrame = std::function<bool(std::vector<WindowKey>)>;

void visit_screens(RunState& s, const PlayFrame& play, std::span<const Visit> visits) {
    std::vector<DrawnText> drawn, marked;
    s.screen.drawn_texts = &drawn;
    const auto frame = [&](std::vector<WindowKey> keys) {
        drawn.clear();
        EXPECT_TRUE(play(std::move(keys)));
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.name);
        marked.clear();
        const auto note = [&] {
            if (!visit.mark.empty() && drew(drawn, visit.mark)) marked = drawn;
        };
        for (WindowKey key : visit.keys) {
            frame({key});
            note();
            frame({});
            note();
        }
        for (std::size_t k = 0; k < visit.wait; ++k) {
            frame({});
            note();
        }
        frame({});
        std::vector<DrawnText> texts;
        if (visit.kept_view) {
            ASSERT_FALSE(marked.empty());
            ASSERT_FALSE(drew(drawn, visit.mark));
            texts = kept_in_view(marked);
        } else {
            ASSERT_TRUE(drew(drawn, visit.mark)) << all_texts(drawn);
        }
        texts.insert(texts.end(), drawn.begin(), drawn.end());
        expect_texts_apart(s.screen, texts, window_picture(s));
    }
    s.screen.drawn_texts = nullptr;
}

// The visits in a new game of that start type, after `setup` changed its state.
void visit_screens(std::uint8_t start, std::span<const Visit> visits,
                   const std::function<void(RunState&)>& setup = nullptr) {
    PlayedGame g(start);
    ASSERT_TRUE(g.ready());
    g.idle(2);
    if (setup) setup(g.state());
    visit_screens(g.state(), [&](std::vector<WindowKey> keys) { return g.play(std::move(keys)); }, visits);
}

// The visits docked at Talvenor's station with the mission scripts running (their news
// journal in the library), after `setup`: the frames are recorded first, as visit_screens
// plays them, and replayed a frame a call.
void visit_docked_screens(std::span<const Visit> visits, const std::function<void(RunState&)>& setup) {
    orv_test::session::RecordingBuilder builder;
    builder.idle(2);
    for (const Visit& visit : visits) {
        for (WindowKey key : visit.keys) builder.keys({key}).idle(1);
        builder.idle(visit.wait + 1);
    }
    orv_test::app::DockedReplay game(builder);
    ASSERT_TRUE(game.ready());
    game.frames(2);
    setup(game.state());
    visit_screens(game.state(), [&](std::vector<WindowKey>) {
        game.frames(1);  // a failed frame fails the test
        return true;
    }, visits);
}

// The longest values a commander's pages show: a hold of 24 goods with up to five-digit
// tonnages, the most cash the record holds, every offence on the record here, every rank
// point and medal, every piece of general equipment (some of it damaged), a lost hull
// half, lasers in every mount, mining machines placed and carried, and one mission of each
// kind with long names, a far deadline and big rewards, with their entries in the log.
void longest_values(RunState& s) {
    flight::Flight& p = s.player;
    for (std::size_t i = 0; i < 24 && i < p.hold.size(); ++i)
        p.hold[i] = static_cast<std::uint16_t>(i == 5 ? 65'535 : 1'200 + 37 * i);
    p.credits = 1'000'000'000;
    p.loadout.general = 0xFFFF'FFFF;
    p.damage.equipment = 0x0000'F0F0;
    p.hull[0] = static_cast<std::uint16_t>(p.hull[1] / 2);
    p.combat.lasers = {207, 207, 207, 207};  // the Large Plasma Accelerator
    p.loadout.mining = {17, 17, 17, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint8_t k = 0; k < 4; ++k)
        p.mining.push_back({.code = 17,
                            .system = 1,
                            .system_name = "Carrowmere Drift",
                            .planet = "Ostenby Hollow Prime",
                            .offset = {},
                            .hopper = 255,
                            .reserve = 90,
                            .find = static_cast<std::uint8_t>(k * 2),
                            .day = 3});
    s.config.enhancements.mission_fixes = true;
    if (s.navigator) {
        navigation::Navigator& nav = *s.navigator;
        nav.career = {.federal = 65'535, .imperial = 65'535, .ostrel = 1'000'000, .medals = 0xFFFF};
        nav.legal.records.fill(0x7FF);
        nav.legal.fines.fill(900'000'000);
    }
    using orv_core::missions::Kind;
    const std::uint32_t today = s.navigator ? s.navigator->today() : 0;
    const auto mission = [&](std::uint32_t id, Kind kind, std::uint16_t code, std::uint8_t side) {
        orv_core::missions::Mission m;
        m.id = id;
        m.kind = kind;
        m.code = code;
        m.side = side;
        m.origin_name = "Quellmark Reach";
        m.destination_name = "Vantreau Meridian";
        m.reward = 2'750'000;
        m.accepted_day = today;
        m.deadline_day = today + 3'650;
        m.passengers = 12;
        m.basic_data = 0x4000;
        m.client = "Orsolya Brannick-Tavernier";
        m.cargo = "Halvard Ostrander-Reyes in a Kestrelwing";
        return m;
    };
    p.missions.missions = {
        mission(1, Kind::Passenger, 0, 0),
        mission(2, Kind::Parcel, 0, 0),
        mission(3, Kind::MilitaryDelivery, 0, 0),
        mission(4, Kind::Assassination, orv_core::missions::kAssassinationCode, 0),
        mission(5, Kind::MilitaryStrike, orv_core::missions::kBombingCode, 1),
        mission(6, Kind::MilitaryStrike, orv_core::missions::kAssassinationCode, 2),
    };
    p.missions.journal.push_back(
        {.day = today + 3'650,
         .kind = orv_core::missions::EntryKind::Accepted,
         .text = "Accepted: carry the Ostrander brothers and their forty crates of seed stock to Vantreau "
                 "Meridian before the harvest fair at Quellmark Reach closes for the winter."});
}

TEST(PageTexts, EveryPageHoldsItsTexts) {
    using enum WindowKey;
    // From Gateway's pad: the shipyard's pages, the places list with a body locked, the
    // galaxy and system maps, and the preference pages: the main menu page, the five pages
    // it opens and the Display options page that the Advanced options page leads to.
    const Visit pad[] = {
        {"Upgrades", {F4, Key2, Key1}, 0, "Fit Remove"},
        {"Repairs", {F4, Key2, Key2}, 0, "Deluxe service"},
        {"Ships", {F4, Key2, Key3}, 0, "Pt.Exchg"},
        {"Places list", {F1, T, N}, 0, "Name 257"},
        {"Galaxy map", {N, F3}, 0, "Sector"},
        {"System map", {F6}, 0, "Time point:"},
        {"Main menu page", {F3, Escape, Escape}, 0, "Preference pages available:"},
        {"Graphic detail page", {Enter}, 0, "Level of Shape Detail:"},
        {"Sound page", {Backspace, Down, Enter}, 0, "Sound Effects:"},
        {"Other options page", {Backspace, Down, Down, Enter}, 0, "Other Options:"},
        {"Maps page", {Backspace, Down, Down, Down, Enter}, 0, "Map Options:"},
        {"Advanced options page", {Backspace, Down, Down, Down, Down, Enter}, 0, "Advanced options:"},
        {"Display options page", {Down, Down, Down, Enter}, 0, "Display options:"},
    };
    visit_screens(0, pad);
    // Docked at start 3's station: its Stockmarket, and the services page the lift ride
    // begins on after the Launch Request.
    const Visit station[] = {
        {"Stockmarket", {Key4}, 0, "Price per t"},
        {"Lift ride", {F4, Key1}, 10, "Launch Request", true},
    };
    visit_screens(3, station);

    // On Gateway's pad with the longest values: every status page, by F2 and by its own
    // key (F11 opens the contracts from the equipment page that F2 opened), the ship
    // panel behind them, the galaxy map's star pages, and the shipyard's pages. Where a
    // page's mark is its last row (the third contract, the last medal that fits, the
    // roster's navy delivery, the machines carried), the page holds all it has to show.
    const Visit status[] = {
        {"Outstanding contracts by F11", {F2, F11}, 0, "FED. MIL.: Kill"},
        {"Commander profile by F7", {F7}, 0, "Celestial Warrior"},
        {"Cargo inventory by F10", {F10}, 0, "CARGO INVENTORY"},
        {"Passenger roster by F9", {F9}, 0, "Imp. Navy (by"},
        {"Mining equipment by F12", {F12}, 0, "In Cargo Bay"},
        {"Ship equipment status by F6", {F6}, 0, "SHIP EQUIPMENT STATUS"},
        {"Commander profile by F2", {F2}, 0, "PROFILE FOR COMMANDER"},
        {"Cargo inventory by F2", {F2}, 0, "CARGO INVENTORY"},
        {"Passenger roster by F2", {F2}, 0, "PASSENGER AND SMALL ITEMS ROSTER"},
        {"Outstanding contracts by F2", {F2}, 0, "FED. MIL.: Kill"},
        {"Mining equipment by F2", {F2}, 0, "MINING EQUIPMENT LIST"},
        {"Ship equipment status by F2", {F2}, 0, "SHIP EQUIPMENT STATUS"},
        {"Galaxy map", {F1, F3}, 0, "Sector"},
        {"Star description", {F7}, 0, "System string 159"},
        {"Galaxy picture", {F8}, 0, "System string 85"},
        {"Star economy", {F9}, 0, "System string 179"},
        {"Star people", {F10}, 0, "System string 180"},
        {"Upgrades", {F3, F4, Key2, Key1}, 0, "Fit Remove"},
        {"Repairs", {F4, Key2, Key2}, 0, "Deluxe service"},
        {"Ships", {F4, Key2, Key3}, 0, "Pt.Exchg"},
    };
    visit_screens(0, status, longest_values);

    // Docked at Talvenor's station with the longest values: the Journal with its news
    // journal and a long dated entry, the news journal's issue, the bulletin board, the
    // Stockmarket and the shipyard's pages.
    const Visit docked[] = {
        {"Journal", {J}, 0, "Accepted: carry"},
        {"News journal issue", {Enter}, 5, "SEED GRAIN"},
        {"Bulletin board", {Backspace, Backspace, F4, Key3}, 0, "Bulletin Board"},
        {"Stockmarket", {Backspace, Key4}, 0, "Price per t"},
        {"Upgrades", {Backspace, Key2, Key1}, 0, "Fit Remove"},
        {"Repairs", {Backspace, Key2}, 0, "Deluxe service"},
        {"Ships", {Backspace, Key3}, 0, "Pt.Exchg"},
    };
    visit_docked_screens(docked, longest_values);

    // Docked at start 3's station with the longest values: its Journal, board and shipyard.
    const Visit station_pages[] = {
        {"Journal at start 3's station", {J}, 0, "Accepted: carry"},
        {"Bulletin board at start 3's station", {F4, Key3}, 0, "Bulletin Board"},
        {"Upgrades at start 3's station", {Backspace, Key2, Key1}, 0, "Fit Remove"},
        {"Repairs at start 3's station", {Backspace, Key2}, 0, "Deluxe service"},
        {"Ships at start 3's station", {Backspace, Key3}, 0, "Pt.Exchg"},
    };
    visit_screens(3, station_pages, longest_values);
}

// A delivery taken at Talvenor's Military desk, as a player takes it: the board's military
// advert, the desk's first offer, its acceptance. It is no contract: F2 then F11 leave the
// equipment page shown, and F9 lists the delivery on the passenger and small items roster,
// under the navy's name and its deadline.
TEST(PageTexts, AMilitaryDeliveryIsOnTheRosterNotTheContracts) {
    using enum WindowKey;
    struct Step {
        std::vector<WindowKey> keys;
        const char* status;  // the status line the keys leave, or the start of it
    };
    const Step steps[] = {
        {{Key3, Down, Down, Enter}, "Listed above are mercenary missions"},
        {{Enter}, "Deliver blank military data cards"},
        {{Enter}, "Excellent."},
        {{F2}, "Ship equipment status."},
        {{F11}, "Ship equipment status."},
        {{F9}, "Passenger and small items roster."},
    };
    orv_test::session::RecordingBuilder builder;
    builder.idle(2);
    for (const Step& step : steps)
        for (WindowKey key : step.keys) builder.keys({key}).idle(3);
    orv_test::app::DockedReplay game(builder);
    ASSERT_TRUE(game.ready());
    game.frames(2);
    RunState& s = game.state();
    std::vector<DrawnText> drawn;
    s.screen.drawn_texts = &drawn;
    for (const Step& step : steps) {
        for (std::size_t k = 0; k < step.keys.size(); ++k) {
            drawn.clear();
            game.frames(4);
        }
        EXPECT_TRUE(s.status_line.starts_with(step.status)) << s.status_line;
    }
    ASSERT_EQ(s.player.missions.missions.size(), 1u);
    EXPECT_EQ(s.player.missions.missions[0].kind, orv_core::missions::Kind::MilitaryDelivery);
    EXPECT_TRUE(drew(drawn, "PASSENGER AND SMALL ITEMS ROSTER")) << all_texts(drawn);
    EXPECT_TRUE(drew(drawn, "Fed.Military (by 24-Jan-3250)")) << all_texts(drawn);
    expect_texts_apart(s.screen, drawn, window_picture(s));
    s.screen.drawn_texts = nullptr;
}

}  // namespace
}  // namespace orvane
