/*
 * Draws the model lab in its different views and checks the text, the picture and the error texts.
 * A lab is made at a fixed rotation, a test picks the view and sometimes the face, and the draw
 * either fills the 320-wide picture and the 640-wide output or returns an error. The cache version
 * limits the views: version 3 gives points only, while version 5 also supplies faces and normals.
 */
#include "orvane/model_lab/model_lab.hpp"
#include "orvane/screen/screen.hpp"

#include "support/flight_view/station_models.hpp"
#include "support/model_viewer/screen_text.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orvane::screen {
namespace {

namespace ml = model_lab;
using orv_test::model_viewer::code_font_screen;
using orv_test::model_viewer::read_text;

// Fills the screen before a draw, so a pixel still holding this word was not written.
constexpr std::uint32_t kBlank = 0x00ABCDEF;

ml::ModelLab lab_of(std::uint32_t version) {
    orv_test::screen::AssetTable table(orv_test::flight_view::lab_assets());
    auto lab = ml::ModelLab::create(table, version);
    EXPECT_TRUE(lab.ok());
    // Zero angles fix the projection; pixel positions tested below, such as (160, 57) and (212,
    // 74), belong to this rotation.
    lab->yaw = 0;
    lab->pitch = 0;
    return std::move(*lab);
}

std::uint32_t at(const Screen& s, int x, int y) { return s.rgb[static_cast<std::size_t>(y * 320 + x)]; }

// Pixels of a colour in the picture's rows, between the caption and the info lines.
std::size_t count(const Screen& s, std::uint8_t colour) {
    // The end is exclusive, so rows 32 to 114 are counted. Letters in the same colour above or
    // below them cannot add to the result.
    return static_cast<std::size_t>(std::count(s.rgb.begin() + 32 * 320, s.rgb.begin() + 115 * 320, s.palette[colour]));
}

TEST(ModelLabScreen, Lines) {
    struct Case {
        std::uint32_t version;
        std::uint8_t view;
        std::size_t face;
        const char* caption;
        const char* info;
    };
    // The info line numbers faces from one while lab.face starts at zero, so face 1 reads "FACE
    // 2". In the single-face view the face's record takes the place of the key help.
    const Case cases[] = {
        {3, ml::kPoints, 0, "POINTS ONLY - CACHE V4 ADDS FACE RECORDS", "INPUT 0   TAB VIEW   ,/. FACE"},
        {5, ml::kPoints, 0, "POINTS - GREEN = COMPUTED", "INPUT 0   TAB VIEW   ,/. FACE"},
        {5, ml::kFaces, 0, "DECLARED FACES - NOT A MODEL EXECUTION", "INPUT 0   TAB VIEW   ,/. FACE"},
        {5, ml::kSingleFace, 0, "DECLARED FACES - NOT A MODEL EXECUTION", "FACE 1 AT 000 MAT 1234 N 0"},
        {5, ml::kSingleFace, 1, "DECLARED FACES - NOT A MODEL EXECUTION", "FACE 2 AT 008 MAT 0567 N 3"},
        {5, ml::kNormalFaces, 0, "NORMAL FILTER - NO BRANCH EXECUTION", "2 NORMALS FRONT  TAB VIEW  INPUT 0"},
    };
    for (const Case& c : cases) {
        ml::ModelLab lab = lab_of(c.version);
        lab.view = c.view;
        lab.face = c.face;
        Screen s = code_font_screen(kBlank);
        const auto drawn = s.draw_model_lab(lab);
        ASSERT_TRUE(drawn.ok()) << drawn.error().text;
        EXPECT_EQ(read_text(s, 3, 1, 18), "STATION MODEL LAB - GAME PAUSED");
        EXPECT_EQ(read_text(s, 3, 12, 15), "MODEL 74 (0x4A)  6 VERTICES  SCALE 0");
        EXPECT_EQ(read_text(s, 3, 23, 12), c.caption);
        EXPECT_EQ(read_text(s, 3, 126, 17), c.info);
        EXPECT_EQ(read_text(s, 3, 115, 12), "NO FULL COMMANDS / SUBMODELS / SHADING");
        EXPECT_EQ(read_text(s, 3, 137, 15), "1/2 MODEL  ARROWS ROTATE  0/5/9 TEST INPUT");
        EXPECT_EQ(read_text(s, 3, 148, 18), "SHIFT+F12 RETURN - NO FLIGHT OR SAVE CHANGES");
        // The first and last words of the 640 x 480 output must match the picture's corners, so
        // the draw has to refresh the output as well.
        EXPECT_EQ(s.output[0], s.rgb[0]);
        EXPECT_EQ(s.output[479 * 640 + 639], s.rgb[199 * 320 + 319]);
        EXPECT_EQ(s.rgb[199 * 320 + 319], kBlank);  // the console rows are left alone
    }
}

// One lab serves all four views, but each view gets a fresh screen, so no pixels carry over into
// the next colour count.
TEST(ModelLabScreen, PointsAndFaces) {
    ml::ModelLab lab = lab_of(5);
    lab.view = ml::kPoints;
    Screen s = code_font_screen(kBlank);
    ASSERT_TRUE(s.draw_model_lab(lab).ok());
    // Literal points in colour 15, computed ones in 17, each two pixels wide.
    EXPECT_EQ(at(s, 160, 57), s.palette[15]);
    EXPECT_EQ(at(s, 161, 57), s.palette[15]);
    EXPECT_EQ(at(s, 212, 74), s.palette[17]);
    EXPECT_EQ(at(s, 213, 74), s.palette[17]);
    // The point covers x 212 and 213; the next pixel is colour 0 rather than kBlank, so the draw
    // also clears the picture's background.
    EXPECT_EQ(at(s, 214, 74), s.palette[0]);

    // All faces: the reflected one in colour 17, the others in 15.
    lab.view = ml::kFaces;
    Screen f = code_font_screen(kBlank);
    ASSERT_TRUE(f.draw_model_lab(lab).ok());
    EXPECT_EQ(at(f, 160, 74), f.palette[15]);  // the side (212, 74)-(108, 74)
    EXPECT_GT(count(f, 17), 0u);

    // One face: the first, not reflected.
    lab.view = ml::kSingleFace;
    Screen one = code_font_screen(kBlank);
    ASSERT_TRUE(one.draw_model_lab(lab).ok());
    EXPECT_EQ(at(one, 160, 74), one.palette[15]);
    EXPECT_EQ(count(one, 17), 0u);

    // By normals, seen from -z: the faces of normals 2 and 3 face away.
    lab.view = ml::kNormalFaces;
    Screen n = code_font_screen(kBlank);
    ASSERT_TRUE(n.draw_model_lab(lab).ok());
    EXPECT_EQ(at(n, 160, 74), n.palette[15]);
    // Colour 17 marks the reflected face, so a count of zero means it was among the faces dropped.
    EXPECT_EQ(count(n, 17), 0u);
}

TEST(ModelLabScreen, Errors) {
    struct Case {
        const char* want;
        std::function<void(ml::ModelLab&)> change;
    };
    // Each change is applied to a fresh version 5 lab, so one case's damage cannot reach the next.
    const Case cases[] = {
        {"Surface view has no validated program.",
         [](ml::ModelLab& l) {
             l.models[0].commands.reset();
             l.view = ml::kFaces;
         }},
        {"Normal view requires cache v5.",
         [](ml::ModelLab& l) {
             l.models[0].normals.reset();
             l.view = ml::kNormalFaces;
         }},
        {"Face normal outside imported table.",
         [](ml::ModelLab& l) {
             // Two normals face front and two, 2 and 3, face away, so 4 is the first index past
             // the table.
             l.models[0].commands->faces[0].normal = 4;
             l.view = ml::kNormalFaces;
         }},
        {"No selected surface.",
         [](ml::ModelLab& l) {
             l.face = 3;
             l.view = ml::kSingleFace;
         }},
        {"Missing normal evaluation.",
         [](ml::ModelLab& l) {
             // The missing normals alone give the cache v5 message above; with the face list empty
             // too, no face asks for a normal and a different error is reported.
             l.models[0].commands->faces.clear();
             l.models[0].normals.reset();
             l.view = ml::kNormalFaces;
         }},
    };
    for (const Case& c : cases) {
        ml::ModelLab lab = lab_of(5);
        c.change(lab);
        Screen s = code_font_screen(kBlank);
        const auto drawn = s.draw_model_lab(lab);
        ASSERT_FALSE(drawn.ok()) << c.want;
        EXPECT_EQ(drawn.error().text, c.want);
    }
}

}  // namespace
}  // namespace orvane::screen
