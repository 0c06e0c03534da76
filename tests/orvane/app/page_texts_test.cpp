// The pages a player opens hold their texts apart and whole: on the synthetic installation,
// whose font has the widths of a DOS screen font, no two texts shown share a pixel row and
// column, every pixel a text inked still shows its colour in the window when the frame is
// done, and no text runs off the frame's edge. Played frame by frame through the game's own
// frame, the screen keeping where each text fell. And the commander profile of start type 3
// shows what the README says of that start.
#include "orvane/display/viewport.hpp"
#include "orvane/platform/headless_window.hpp"
#include "orvane/screen/screen.hpp"
#include "support/app/played_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// A text as the page shows it: its own ink, and the box around that ink and its shadow.
struct PlacedText {
    std::string text;
    const DrawnText* drawn = nullptr;
    Box box;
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

// The drawn texts with ink, a shadow joined to the text drawn over it one pixel up and left.
std::vector<PlacedText> placed(const std::vector<DrawnText>& drawn) {
    std::vector<PlacedText> texts;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const DrawnText& d = drawn[i];
        const bool shadow = d.colour == kShadowColour && i + 1 < drawn.size() && drawn[i + 1].bytes == d.bytes &&
                            drawn[i + 1].x == d.x - 1 && drawn[i + 1].y == d.y - 1;
        if (shadow) {
            PlacedText t{text_of(drawn[i + 1]), &drawn[i + 1], {}};
            for (std::uint32_t p : d.ink) t.box.add(p);
            for (std::uint32_t p : drawn[i + 1].ink) t.box.add(p);
            if (!d.ink.empty() || !drawn[i + 1].ink.empty()) texts.push_back(std::move(t));
            ++i;
            continue;
        }
        if (d.ink.empty()) continue;
        PlacedText t{text_of(d), &d, {}};
        for (std::uint32_t p : d.ink) t.box.add(p);
        texts.push_back(std::move(t));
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

// The frame of the page just drawn: every text that shows keeps each pixel of its ink in
// its colour in the window's picture, runs whole inside the frame, and no two shown texts'
// boxes meet. A text shows when a pixel of its ink that no later text inked still holds its
// colour: the flight's speeds, which the status pages' ship panel covers whole, do not.
void expect_texts_apart(const screen::Screen& screen, const std::vector<DrawnText>& drawn, const Picture& picture) {
    const std::vector<PlacedText> texts = placed(drawn);
    std::vector<std::size_t> last_inked(picture.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::uint32_t p : texts[i].drawn->ink) last_inked[p] = i;
    std::vector<const PlacedText*> shown;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& d = *texts[i].drawn;
        const auto holds = [&](std::uint32_t p) { return picture[p] == screen.palette[d.colour]; };
        if (std::none_of(d.ink.begin(), d.ink.end(), [&](std::uint32_t p) { return last_inked[p] == i && holds(p); }))
            continue;
        const auto kept = static_cast<std::size_t>(std::count_if(d.ink.begin(), d.ink.end(), holds));
        EXPECT_EQ(kept, d.ink.size()) << texts[i].text << ": " << d.ink.size() - kept << " pixels drawn over";
        EXPECT_TRUE(whole(screen, d)) << texts[i].text << " runs off the frame";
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

bool drew(const std::vector<DrawnText>& drawn, const std::string& text) {
    return std::any_of(drawn.begin(), drawn.end(), [&](const DrawnText& d) {
        return std::string(d.bytes.begin(), d.bytes.end()).find(text) != std::string::npos;
    });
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

void visit_screens(std::uint8_t start, std::span<const Visit> visits) {
    PlayedGame g(start);
    ASSERT_TRUE(g.ready());
    RunState& s = g.state();
    g.idle(2);
    std::vector<DrawnText> drawn, marked;
    s.screen.drawn_texts = &drawn;
    const auto frame = [&](std::vector<WindowKey> keys) {
        drawn.clear();
        EXPECT_TRUE(g.play(std::move(keys)));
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

TEST(PageTexts, EveryPageHoldsItsTexts) {
    using enum WindowKey;
    // From Gateway's pad: the shipyard's pages, the places list with a body locked, the
    // galaxy and system maps, and the preference pages that the main menu opens.
    const Visit pad[] = {
        {"Upgrades", {F4, Key2, Key1}, 0, "Fit Remove"},
        {"Repairs", {F4, Key2, Key2}, 0, "Deluxe service"},
        {"Ships", {F4, Key2, Key3}, 0, "Pt.Exchg"},
        {"Places list", {F1, T, N}, 0, "Name 110"},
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
}

}  // namespace
}  // namespace orvane
