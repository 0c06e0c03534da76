// The pages a new commander opens first hold their texts apart: on the synthetic
// installation, whose font has the widths of a DOS screen font, no two texts of the
// Services, Stockmarket, Shipyard and status pages share a pixel row and column, and every
// pixel a text inked still shows its colour when the frame is done. Played frame by frame
// through the game's own frame from Gateway's pad, the screen keeping where each text fell.
// And the commander profile of start type 3 shows what the README says of that start.
#include "orvane/screen/screen.hpp"
#include "support/app/played_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

using input::WindowKey;
using orv_test::app::PlayedGame;
using DrawnText = screen::Screen::DrawnText;

constexpr std::uint32_t kWidth = 320;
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

// The frame of the page just drawn: every text that shows keeps each pixel of its ink in
// its colour, and no two shown texts' boxes meet. A text shows when a pixel of its ink
// that no later text inked still holds its colour: the flight's speeds, which the status
// pages' ship panel covers whole, do not.
void expect_texts_apart(const screen::Screen& screen, const std::vector<DrawnText>& drawn) {
    const std::vector<PlacedText> texts = placed(drawn);
    std::vector<std::size_t> last_inked(screen.rgb.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::uint32_t p : texts[i].drawn->ink) last_inked[p] = i;
    std::vector<const PlacedText*> shown;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& d = *texts[i].drawn;
        const auto holds = [&](std::uint32_t p) { return screen.rgb[p] == screen.palette[d.colour]; };
        if (std::none_of(d.ink.begin(), d.ink.end(), [&](std::uint32_t p) { return last_inked[p] == i && holds(p); }))
            continue;
        const auto kept = static_cast<std::size_t>(std::count_if(d.ink.begin(), d.ink.end(), holds));
        EXPECT_EQ(kept, d.ink.size()) << texts[i].text << ": " << d.ink.size() - kept << " pixels drawn over";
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
    PageGame g(0);
    ASSERT_TRUE(g.ready());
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
        ASSERT_TRUE(g.open(page.keys));
        ASSERT_TRUE(drew(g.drawn(), page.mark));
        expect_texts_apart(g.screen(), g.drawn());
    }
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

}  // namespace
}  // namespace orvane
