// The widgets drawn headless: a choice's pills and their order in an option row, the
// drop-down's clamp, the switch's flip and slide, the switch grid's cells, the option row's
// left column, and the file row's answers.
#include "orv_launcher/widgets/widgets.hpp"

#include "../headless.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <imgui_internal.h>

namespace orv_launcher {
namespace {

namespace fs = std::filesystem;
using testing::Headless;

constexpr Option<int> kFits[] = {{0, "Pixel-perfect"}, {1, "Fill window"}};

TEST(Widgets, ChoiceInAnOptionRowReadsInListOrderAndTakesAClick) {
    Headless ui;
    int value = 7;  // matches no option
    auto draw = [&] {
        noted_option_row("Fit", "A note.", std::nullopt, [&](Area& area) { choice<int>(area, value, kFits); });
    };
    ui.frame(draw);
    const auto left = ui.find("Fit/Pixel-perfect"), right = ui.find("Fit/Fill window");
    ASSERT_TRUE(left && right);
    EXPECT_LT(left->max.x, right->min.x);
    EXPECT_FLOAT_EQ(right->max.x, 1536 - ImGui::GetStyle().WindowPadding.x);
    ASSERT_TRUE(ui.click("Fit/Fill window", [&] { ui.frame(draw); }));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ui.click("Fit/Pixel-perfect", [&] { ui.frame(draw); }));
    EXPECT_EQ(value, 0);
}

struct ComboCase {
    std::size_t position;
    std::size_t options;
    std::size_t shown;  // the position afterwards
    bool changed;
};

TEST(Widgets, ComboClampsAndCountsTheClampAsAChange) {
    constexpr std::string_view kOptions[] = {"1x", "2x", "3x", "4x", "5x"};
    const ComboCase cases[] = {
        {2, 5, 2, false}, {4, 5, 4, false}, {5, 5, 4, true}, {99, 5, 4, true}, {0, 0, 0, false}, {3, 0, 0, true},
    };
    Headless ui;
    for (const ComboCase& c : cases) {
        std::size_t position = c.position;
        bool changed = false;
        ui.frame([&] {
            Area area = Area::line();
            changed = combo(area, "scale", position, std::span(kOptions, c.options));
        });
        EXPECT_EQ(position, c.shown) << c.position << " of " << c.options;
        EXPECT_EQ(changed, c.changed) << c.position << " of " << c.options;
    }
}

TEST(Widgets, ComboEntryClicked) {
    constexpr std::string_view kOptions[] = {"1x", "2x", "3x"};
    Headless ui;
    std::size_t position = 0;
    int changes = 0;
    auto draw = [&] {
        Area area = Area::line();
        changes += combo(area, "scale", position, kOptions) ? 1 : 0;
    };
    ui.frame(draw);
    ASSERT_TRUE(ui.click("scale", [&] { ui.frame(draw); }));
    ui.frame(draw);  // the list is placed in the frame after it opens
    ASSERT_TRUE(ui.has("scale/3x"));
    ASSERT_TRUE(ui.click("scale/3x", [&] { ui.frame(draw); }));
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(changes, 1);
}

TEST(Widgets, ToggleFlipsInTheClickFrameAndSlides) {
    Headless ui;
    bool on = false;
    bool flipped = false;
    float t = -1;
    auto draw = [&] {
        Area area = Area::line();
        flipped = toggle(area, on);
        t = ImGui::GetStateStorage()->GetFloat(ImGui::GetID("toggle"), -1);
    };
    ui.frame(draw);
    EXPECT_EQ(t, 0.0f);  // a switch seen for the first time does not slide
    ui.ctx.clear_repaint();
    ASSERT_TRUE(ui.click("toggle", [&] { ui.frame(draw); }));
    EXPECT_TRUE(flipped);
    EXPECT_TRUE(on);
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
    EXPECT_TRUE(ui.ctx.repaint_due());  // frames until it settles
    for (int i = 0; i < 10; ++i) ui.frame(draw);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(t, 1.0f);
}

struct GridCase {
    std::size_t values;
    std::size_t labels;
    std::size_t cells;  // toggles drawn
};

TEST(Widgets, ToggleGridFillsTwoColumns) {
    constexpr std::string_view kLabels[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    const GridCase cases[] = {{10, 10, 10}, {5, 5, 5}, {3, 11, 3}, {11, 4, 4}};
    Headless ui;
    for (const GridCase& c : cases) {
        bool values[11] = {};
        ui.frame([&] { toggle_grid("grid", std::span(values, c.values), std::span(kLabels, c.labels)); });
        const auto toggles = ui.names("", false);
        EXPECT_EQ(toggles.size(), c.cells) << c.values << "/" << c.labels;
        EXPECT_EQ(ui.names("", true).size(), c.cells);  // one label per toggle, the extras not drawn
        const auto first = ui.find("a/toggle"), second = ui.find("b/toggle"), third = ui.find("c/toggle");
        ASSERT_TRUE(first && second && third);
        EXPECT_FLOAT_EQ(first->min.y, second->min.y);  // a row of two
        EXPECT_GT(second->min.x, first->max.x + 60);
        EXPECT_FLOAT_EQ(third->min.x, first->min.x);   // then the next row
        EXPECT_FLOAT_EQ(third->min.y - first->min.y, 26 + 12);
    }
    // Five values: the fifth stands alone in the third row.
    bool five[5] = {};
    ui.frame([&] { toggle_grid("maps", five, std::span(kLabels, 5)); });
    ASSERT_TRUE(ui.has("e/toggle"));
    EXPECT_FLOAT_EQ(ui.find("e/toggle")->min.x, ui.find("a/toggle")->min.x);
    EXPECT_FLOAT_EQ(ui.find("e/toggle")->min.y - ui.find("a/toggle")->min.y, 2 * (26 + 12));
}

TEST(Widgets, OptionRowLeftColumnIsAtLeast300Wide) {
    const std::string note(400, 'x');  // no spaces: breaks only at the column's edge
    std::string words;
    for (int i = 0; i < 120; ++i) words += "word ";
    Headless ui;
    for (float width : {400.0f, 1200.0f}) {
        const float column = std::max(width - 420, 300.0f);
        bool on = false;
        ui.frame([&] {
            ImGui::BeginChild("narrow", ImVec2(width, 600));
            const float left = ImGui::GetCursorScreenPos().x;
            noted_option_row("Title", words, std::nullopt, [&](Area& area) { toggle(area, on); });
            const auto text = ui.find(words);
            ASSERT_TRUE(text);
            EXPECT_LE(text->max.x - left, column + 1) << width;
            EXPECT_GT(text->max.x - left, column - 60) << width;
            ImGui::EndChild();
        });
        // The control stands at the row's right edge, right of the column.
        const auto control = ui.find("Title/toggle");
        ASSERT_TRUE(control);
        EXPECT_GE(control->min.x, column);
    }
}

struct FileRowFixture {
    orvane::testing_support::TempFolder tmp;
    App app;
    std::vector<fs::path> opened;
    std::vector<std::string> dialogs;
    std::optional<fs::path> answer;
    RowAction action;
    Headless ui;

    FileRowFixture() {
        app.open = [this](const fs::path& p) { opened.push_back(p); };
        app.pick = [this](const std::string& title, const fs::path&) {
            dialogs.push_back(title);
            return answer;
        };
    }
    void draw(const FileRow& row) {
        ui.frame([&] { action = app.file_row({{100, 100}, {1306, 172}}, row); });
    }
    RowAction click(const FileRow& row, std::string_view part) {
        draw(row);
        RowAction last;
        EXPECT_TRUE(ui.click(std::string(row.name) + "/" + std::string(part), [&] {
            draw(row);
            if (action.kind != RowAction::Kind::Nothing) last = action;
        }));
        return last;
    }
};

FileRow row_with(std::string folder, bool details, bool busy) {
    FileRow row;
    row.title = "Title";
    row.subtitle = "Subtitle";
    row.folder = std::move(folder);
    row.name = "game";
    row.prompt = "Choose";
    row.status = {"Verified", draw::Color::rgb(0x8D, 0xFF, 0x00), busy, draw::Icon::Check};
    row.details = details;
    return row;
}

TEST(Widgets, FileRowAnswers) {
    FileRowFixture f;
    // The status leads to details only when the row offers them and is not busy.
    EXPECT_EQ(f.click(row_with("", true, false), "status").kind, RowAction::Kind::Details);
    EXPECT_EQ(f.click(row_with("", false, false), "status").kind, RowAction::Kind::Nothing);
    f.ui.ctx.clear_repaint();
    EXPECT_EQ(f.click(row_with("", true, true), "status").kind, RowAction::Kind::Nothing);
    EXPECT_TRUE(f.ui.ctx.repaint_due());  // the spinner keeps the window redrawing

    // Open: nothing without a folder, or for a folder that is not there.
    const FileRow empty = row_with("", true, false);
    f.draw(empty);
    f.ui.hover(f.ui.find("game/open")->center());
    f.draw(empty);
    EXPECT_TRUE(f.ui.has("game/tooltip: No folder chosen"));
    f.click(empty, "open");
    f.click(row_with((f.tmp / "missing").string(), true, false), "open");
    EXPECT_TRUE(f.opened.empty());
    f.click(row_with(f.tmp.path().string(), true, false), "open");
    EXPECT_EQ(f.opened, std::vector<fs::path>{f.tmp.path()});

    // Browse...: asks for the dialog at the row's folder; the row opens none itself.
    EXPECT_EQ(f.click(row_with("/start", true, false), "browse"), (RowAction{RowAction::Kind::Browse, "/start"}));
    EXPECT_TRUE(f.dialogs.empty());

    // Nothing reacts inside a disabled area.
    f.answer = f.tmp / "other";
    RowAction last;
    ASSERT_TRUE(f.ui.click("game/browse", [&] {
        f.ui.frame([&] {
            ImGui::BeginDisabled(true);
            last = f.app.file_row({{100, 100}, {1306, 172}}, empty);
            ImGui::EndDisabled();
        });
    }));
    EXPECT_EQ(last.kind, RowAction::Kind::Nothing);
}

}  // namespace
}  // namespace orv_launcher
