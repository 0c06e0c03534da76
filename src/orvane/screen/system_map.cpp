// The system map scene: the map of a star system as a whole frame over the cockpit picture:
// orbit lines clipped to the view, the bodies (as the DOS engine's distant-object dots
// where the model front can make them, else as flat discs), a box around each selected
// body, the body names and the information, title and caption lines. The system map lays
// everything out in frame pixels.
#include "orvane/screen/screen.hpp"

#include "orv_core/base/decimal.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::screen {
namespace {

constexpr std::uint8_t kOrbitColour = 17;
constexpr std::uint8_t kSelectionColour = 18;
constexpr std::uint8_t kInfoColour = 18;
constexpr std::uint8_t kTitleColour = 15;
constexpr std::uint8_t kCaptionColour = 17;

// The pixels a shadowed text may take: its glyph cells from (x, y), one more column and row
// for the shadow (inclusive bounds).
struct TextPlace {
    std::int64_t x0, y0, x1, y1;
    bool meets(const TextPlace& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
TextPlace place_of(std::int64_t x, std::int64_t y, std::uint64_t width) {
    return {x, y, x + static_cast<std::int64_t>(width), y + 9};
}
// The information lines' lowest and the time text's top rows.
constexpr std::int64_t kInfoBottomY = kPageLastLine - 9;
constexpr std::int64_t kTitleY = kPageBottom - 7;
// Whether a label's place lies inside the frame of the cockpit picture, a blank column and
// row off it (the shadow one column and row beyond the ink).
bool inside_page(const TextPlace& p) {
    return p.x0 >= kPageLeft && p.x1 <= kPageRight + 1 && p.y0 >= kPageTop - 1 && p.y1 <= kPageBottom + 1;
}

struct Segment {
    double x0, y0, x1, y1;
};

// Both ends far to the same side of the view: the orbit's segment is dropped unclipped.
bool far_outside(const Segment& s) {
    return (s.x0 < -200 && s.x1 < -200) || (s.x0 >= 521 && s.x1 >= 521) || (s.y0 < -200 && s.y1 < -200) ||
           (s.y0 >= 361 && s.y1 >= 361);
}

// The segment's part inside x 0..319, y 0..157 (parametric clipping), its ends rounded to
// whole pixels; nothing when no part lies inside.
std::optional<std::pair<Point, Point>> clip_to_view(const Segment& s) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x0, (kWidth - 1) - s.x0, s.y0, (kViewHeight - 1) - s.y0};
    double enter = 0, leave = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;  // parallel to this edge and outside it
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, r);
        else
            leave = std::min(leave, r);
    }
    if (enter > leave) return std::nullopt;
    using orv_core::decimal::round_saturating;
    return std::pair{Point{round_saturating<std::int32_t>(s.x0 + enter * dx), round_saturating<std::int32_t>(s.y0 + enter * dy)},
                     Point{round_saturating<std::int32_t>(s.x0 + leave * dx), round_saturating<std::int32_t>(s.y0 + leave * dy)}};
}

}  // namespace

void Screen::draw_system_map(const SystemMapScene& map, model_viewer::ModelViewer* model_front) {
    copy_cabin();

    const std::uint32_t orbit = palette[kOrbitColour];
    const auto draw_clipped = [&](const Segment& s, std::uint32_t value) {
        if (const auto ends = clip_to_view(s)) line_value(rgb, ends->first, ends->second, value);
    };
    for (const std::vector<Point>& path : map.orbits)
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const Segment s{static_cast<double>(path[i].x), static_cast<double>(path[i].y),
                            static_cast<double>(path[i + 1].x), static_cast<double>(path[i + 1].y)};
            if (!far_outside(s)) draw_clipped(s, orbit);
        }

    for (const SystemMapBody& body : map.bodies) {
        if (draw_body_dot(body, model_front)) continue;
        disc_value(rgb, body.x, body.y, body.radius, palette[body.colour & 0x7F]);
    }

    // A box 3 pixels clear of each selected body.
    for (const SystemMapBody& body : map.bodies) {
        if (body.selected != 1) continue;
        const double r = body.radius;
        const double left = body.x - r - 3, right = body.x + r + 3, top = body.y - r - 3, bottom = body.y + r + 3;
        const std::uint32_t value = palette[kSelectionColour];
        draw_clipped({left, top, right, top}, value);
        draw_clipped({right, top, right, bottom}, value);
        draw_clipped({right, bottom, left, bottom}, value);
        draw_clipped({left, bottom, left, top}, value);
    }

    // The information lines upward from y 135, the last one lowest, and the time text at y
    // 145, three rows higher than the DOS game's, so that they end above the frame of the
    // cockpit picture; their places are kept free of labels.
    std::vector<TextPlace> taken;
    for (std::size_t k = 0; k < map.info_lines.size(); ++k) {
        const std::int64_t y = kInfoBottomY - 10 * static_cast<std::int64_t>(k);
        if (y < 0) break;
        taken.push_back(place_of(10, y, measure(map.info_lines[map.info_lines.size() - 1 - k])));
    }
    taken.push_back(place_of(10, kTitleY, measure(map.title)));

    // The labels, the selected bodies' first. A label that would overprint one already
    // placed or a line below, or reach the frame of the cockpit picture, is left out: the
    // DOS engine draws every label, and its narrow font keeps most of them apart.
    std::vector<const SystemMapLabel*> order;
    for (const SystemMapLabel& label : map.labels) order.push_back(&label);
    std::stable_partition(order.begin(), order.end(), [](const SystemMapLabel* l) { return l->choice != 0; });
    for (const SystemMapLabel* label : order) {
        const TextPlace place = place_of(label->x, label->y, measure(label->text));
        if (!inside_page(place)) continue;
        if (std::any_of(taken.begin(), taken.end(), [&](const TextPlace& t) { return t.meets(place); })) continue;
        taken.push_back(place);
        // Choices past 37 name no low-palette colour; such a label draws only its shadow.
        shadowed_text(label->x, label->y, label->text, static_cast<std::uint8_t>(std::min(15 + 3 * label->choice, 255)));
    }

    for (std::size_t k = 0; k < map.info_lines.size(); ++k) {
        const std::int64_t y = kInfoBottomY - 10 * static_cast<std::int64_t>(k);
        if (y < 0) break;
        shadowed_text(10, static_cast<std::int32_t>(y), map.info_lines[map.info_lines.size() - 1 - k], kInfoColour);
    }

    text_clipped(10, kTitleY, map.title, kTitleColour);
    text_clipped(195, 164, map.caption, kCaptionColour);
    recompose();
}

// The body as the DOS engine's distant-object dot, when it asks for one and the model
// front has an entry for it: true when that settled the body (a dot drawn, or none to
// draw), false when the flat disc is to be drawn instead (no dot asked for or possible, or
// the dot's failure).
bool Screen::draw_body_dot(const SystemMapBody& body, model_viewer::ModelViewer* model_front) {
    if (!model_front || (body.dot & 1) == 0 || !model_front->object_dots) return false;
    const auto& entries = model_front->object_dots->models;
    if (body.object_dot >= entries.size() || entries[body.object_dot][0] == 0) return false;
    const auto& e = entries[body.object_dot];
    const model_viewer::DotEntry entry{e[0], e[1], {static_cast<std::uint8_t>(e[2] & 15),
                                                    static_cast<std::uint8_t>(e[3] & 15),
                                                    static_cast<std::uint8_t>(e[4] & 15)},
                                       (e[2] & 0x80) != 0};
    const auto dot = model_front->object_dot_frame(entry, body.dot_a, body.dot_b, body.dot_c);
    if (!dot) return false;
    if (*dot) draw_frame(*model_front, **dot);
    return true;
}

}  // namespace orvane::screen
