// The station model lab's screen: the selected station model's points, declared faces,
// one face or the faces whose normals face the viewer, with its captions and key help.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/model_lab/model_lab.hpp"

#include <algorithm>

namespace orvane::screen {
namespace {

// Draws the lab's page straight into rgb: background and headings, then point marks or face
// outlines, then the bottom lines, and last the recompose. The lab evaluates the points and
// normals before anything of the model is painted, and its view field picks which of them are
// used. Faces refer to points and normals by index, so each index is checked against its list
// before use. A failed evaluation or a refused view ends the drawing at once with an Error for the
// caller.
constexpr std::uint8_t kTitleColour = 18, kTextColour = 15, kCaptionColour = 12, kInfoColour = 17;
constexpr std::uint8_t kComputedColour = 17, kLiteralColour = 15;
constexpr std::uint8_t kFaceColour = 15;  // plus 2 for a reflected face

}  // namespace

orv_core::Result<void> Screen::draw_model_lab(const model_lab::ModelLab& lab) {
    using orv_core::Error;
    using orv_core::format;
    namespace ml = model_lab;
    const auto text = [&](std::int32_t y, std::string_view line, std::uint8_t colour) {
        text_bytes_rows(3, y, font_bytes(line), colour, 0, kHeight);
    };

    // Clears only the first kViewWords pixels; what rgb holds after them stays.
    std::fill_n(rgb.begin(), kViewWords, palette[0]);
    const ml::StationVertices& m = lab.shown();
    text(1, "STATION MODEL LAB - GAME PAUSED", kTitleColour);
    text(12, format("MODEL {} (0x{:02X})  {} VERTICES  SCALE {}", m.model, m.model, m.vertex_count, m.scale),
         kTextColour);

    ORV_TRY(const std::vector<ml::LabPoint> points, lab.points());
    // Normals may be absent without an error here; only the normal view insists on them.
    ORV_TRY(const std::optional<std::vector<bool>> normals, lab.normals());

    bool show_points = false;
    // Without command records there are no faces to outline, so points are the one view accepted.
    if (!m.commands) {
        if (lab.view != ml::kPoints) return Error{"Surface view has no validated program."};
        text(23, "POINTS ONLY - CACHE V4 ADDS FACE RECORDS", kCaptionColour);
        show_points = true;
    } else if (lab.view == ml::kPoints) {
        text(23, "POINTS - GREEN = COMPUTED", kCaptionColour);
        show_points = true;
    } else {
        text(23, lab.view == ml::kNormalFaces ? "NORMAL FILTER - NO BRANCH EXECUTION"
                                              : "DECLARED FACES - NOT A MODEL EXECUTION",
             kCaptionColour);
    }

    if (show_points) {
        for (const ml::LabPoint& p : points) {
            const std::uint32_t value = palette[p.computed ? kComputedColour : kLiteralColour];
            // Each point is two pixels wide, and each pixel is tested by itself: a point at x -1
            // still shows its right half in column 0. The 64-bit sum keeps x + 1 from overflowing.
            for (const std::int64_t x : {std::int64_t{p.x}, std::int64_t{p.x} + 1})
                if (x >= 0 && x < kWidth && p.y >= 0 && p.y < kHeight)
                    rgb[static_cast<std::size_t>(std::int64_t{p.y} * kWidth + x)] = value;
        }
    } else {
        const auto faces = m.faces();
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const auto& face = faces[i];
            if (lab.view == ml::kSingleFace && i != lab.face) continue;
            if (lab.view == ml::kNormalFaces) {
                if (!normals) return Error{"Normal view requires cache v5."};
                if (face.normal >= normals->size()) return Error{"Face normal outside imported table."};
                // A set flag means the face is turned away; the count further down takes the clear
                // ones as front.
                if ((*normals)[face.normal]) continue;
            }
            // A face naming a point beyond the evaluated ones lies outside the data's
            // contract; it is left out rather than read past the list.
            const bool known = std::all_of(face.vertices.begin(), face.vertices.end(),
                                           [&](std::uint8_t v) { return v < points.size(); });
            if (!known || face.vertices.empty()) continue;
            const std::uint32_t value = palette[kFaceColour + (face.reflected ? 2 : 0)];
            for (std::size_t k = 0; k < face.vertices.size(); ++k) {
                const ml::LabPoint& a = points[face.vertices[k]];
                // The modulo closes the outline: with four vertices, k = 3 joins vertex 3 to
                // vertex 0.
                const ml::LabPoint& b = points[face.vertices[(k + 1) % face.vertices.size()]];
                line_value(rgb, {a.x, a.y}, {b.x, b.y}, value);
            }
        }
    }

    if (lab.view == ml::kSingleFace) {
        const auto faces = m.faces();
        // An index past the last face matched nothing in the loop above, so no outline was drawn
        // before this return.
        if (lab.face >= faces.size()) return Error{"No selected surface."};
        const auto& f = faces[lab.face];
        text(126, format("FACE {} AT {:03X} MAT {:04X} N {}", lab.face + 1, f.offset, f.param, f.normal), kInfoColour);
    } else if (lab.view == ml::kNormalFaces) {
        // Reached without normals only when the model has no faces, as the loop returns at its
        // first face otherwise.
        if (!normals) return Error{"Missing normal evaluation."};
        // Counts table entries, not faces, so the number can differ from the outlines drawn.
        const auto front = std::count(normals->begin(), normals->end(), false);
        text(126, format("{} NORMALS FRONT  TAB VIEW  INPUT {}", front, lab.input), kInfoColour);
    } else {
        text(126, format("INPUT {}   TAB VIEW   ,/. FACE", lab.input), kInfoColour);
    }
    text(115, "NO FULL COMMANDS / SUBMODELS / SHADING", kCaptionColour);
    text(137, "1/2 MODEL  ARROWS ROTATE  0/5/9 TEST INPUT", kTextColour);
    // The line keeps its old "SHIFT+F12"; the key that closes the lab is Ctrl+Shift+F12.
    text(148, "SHIFT+F12 RETURN - NO FLIGHT OR SAVE CHANGES", kTitleColour);
    recompose();
    return {};
}

}  // namespace orvane::screen
