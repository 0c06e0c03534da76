#include "orv_launcher/draw/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace orv_launcher::draw {
namespace {

using P = GridPoint;
using K = ShapeKind;

// Grid points of the icons, one array per path.
constexpr P kPlayTriangle[] = {{7, 4}, {21, 12}, {7, 20}};
constexpr P kGearOutline[] = {{10, 2},      {14, 2},      {14.6f, 4.4f},  {16.6f, 5.5f},  {19, 4.7f},     {21, 8.1f},
                              {19.2f, 9.8f}, {19.2f, 12.2f}, {21, 13.9f},  {19, 17.3f},   {16.6f, 16.5f}, {14.6f, 17.6f},
                              {14, 22},     {10, 22},     {9.4f, 19.6f},  {7.4f, 18.5f},  {5, 19.3f},     {3, 15.9f},
                              {4.8f, 14.2f}, {4.8f, 11.8f}, {3, 10.1f},   {5, 6.7f},      {7.4f, 7.5f},   {9.4f, 6.4f}};
constexpr P kInfoBar[] = {{12, 10.5f}, {12, 17}};
constexpr P kFolderOutline[] = {{2.5f, 6.5f}, {9.5f, 6.5f}, {11.7f, 8.8f}, {21.5f, 8.8f}, {21.5f, 19.5f}, {2.5f, 19.5f}};
constexpr P kCheckTick[] = {{7.5f, 12}, {10.6f, 15.1f}, {16.6f, 8.7f}};
constexpr P kCrossA[] = {{8.5f, 8.5f}, {15.5f, 15.5f}};
constexpr P kCrossB[] = {{15.5f, 8.5f}, {8.5f, 15.5f}};
constexpr P kAlertBar[] = {{12, 6.8f}, {12, 13.5f}};
constexpr P kCubeTop[] = {{12, 2}, {21, 7}, {12, 12}, {3, 7}};
constexpr P kCubeLeft[] = {{3, 7}, {12, 12}, {12, 22}, {3, 17}};
constexpr P kCubeRight[] = {{12, 12}, {21, 7}, {21, 17}, {12, 22}};
constexpr P kCubeOutline[] = {{12, 2}, {21, 7}, {21, 17}, {12, 22}, {3, 17}, {3, 7}};
constexpr P kCubeInner[] = {{3, 7}, {12, 12}, {21, 7}};
constexpr P kCubeEdge[] = {{12, 12}, {12, 22}};
constexpr P kFloppyOutline[] = {{3.5f, 3.5f}, {17.5f, 3.5f}, {20.5f, 6.5f}, {20.5f, 20.5f}, {3.5f, 20.5f}};
constexpr P kFloppyShutter[] = {{7, 3.5f}, {7, 9}, {16, 9}, {16, 3.5f}};
constexpr P kFloppyLabel[] = {{6.5f, 20.5f}, {6.5f, 14}, {17.5f, 14}, {17.5f, 20.5f}};
constexpr P kDownloadStem[] = {{12, 3}, {12, 14.5f}};
constexpr P kDownloadHead[] = {{7, 9.8f}, {12, 14.8f}, {17, 9.8f}};
constexpr P kDownloadTray[] = {{4, 15.5f}, {4, 20.5f}, {20, 20.5f}, {20, 15.5f}};
constexpr P kFilmFrame[] = {{3, 4.5f}, {21, 4.5f}, {21, 19.5f}, {3, 19.5f}};
constexpr P kFilmLeft[] = {{7.5f, 4.5f}, {7.5f, 19.5f}};
constexpr P kFilmRight[] = {{16.5f, 4.5f}, {16.5f, 19.5f}};
constexpr P kFilmHoles[6][2] = {{{3, 8}, {7.5f, 8}},   {{16.5f, 8}, {21, 8}},   {{3, 12}, {7.5f, 12}},
                                {{16.5f, 12}, {21, 12}}, {{3, 16}, {7.5f, 16}}, {{16.5f, 16}, {21, 16}}};
constexpr P kCodeLeft[] = {{8, 6.5f}, {2.5f, 12}, {8, 17.5f}};
constexpr P kCodeRight[] = {{16, 6.5f}, {21.5f, 12}, {16, 17.5f}};
constexpr P kCodeSlash[] = {{13.5f, 4.5f}, {10.5f, 19.5f}};

constexpr P kMid{12, 12};

constexpr IconShape fill(std::span<const P> p, std::optional<Color> c = std::nullopt) { return {K::Fill, p, {}, 0, 0, c}; }
constexpr IconShape outline(std::span<const P> p, float w) { return {K::Outline, p, {}, 0, w, std::nullopt}; }
constexpr IconShape line(std::span<const P> p, float w) { return {K::Polyline, p, {}, 0, w, std::nullopt}; }
constexpr IconShape circle(float r, float w, std::optional<Color> c = std::nullopt) { return {K::Circle, {}, kMid, r, w, c}; }
constexpr IconShape disc(P at, float r, std::optional<Color> c = std::nullopt) { return {K::Disc, {}, at, r, 0, c}; }

constexpr IconShape kPlay[] = {fill(kPlayTriangle)};
constexpr IconShape kGear[] = {outline(kGearOutline, 1.7f), circle(3.4f, 1.7f)};
constexpr IconShape kInfo[] = {circle(9, 1.8f), line(kInfoBar, 1.8f), disc({12, 7.2f}, 1.1f)};
constexpr IconShape kFolder[] = {outline(kFolderOutline, 1.8f)};
constexpr IconShape kCheck[] = {circle(9, 1.8f), line(kCheckTick, 1.8f)};
constexpr IconShape kRing[] = {circle(9, 1.8f)};
constexpr IconShape kCross[] = {circle(9, 1.8f), line(kCrossA, 1.8f), line(kCrossB, 1.8f)};
constexpr IconShape kAlert[] = {circle(9, 1.8f), line(kAlertBar, 1.8f), disc({12, 16.8f}, 1.1f)};
constexpr IconShape kCube[] = {
    fill(kCubeTop, Color::unmultiplied(220, 228, 235, 120)),
    fill(kCubeLeft, Color::unmultiplied(150, 165, 180, 110)),
    fill(kCubeRight, Color::unmultiplied(90, 105, 125, 120)),
    outline(kCubeOutline, 1.2f),
    line(kCubeInner, 1.2f),
    line(kCubeEdge, 1.2f),
};
// The disc ignores the colour it is given.
constexpr IconShape kDisc[] = {
    disc(kMid, 11, Color::rgb(150, 154, 160)),
    disc(kMid, 10.2f, Color::rgb(196, 200, 206)),
    {K::Arc, {}, kMid, 7.5f, 3.0f, Color::rgb(240, 242, 245), -2.4f, -1.0f, 17},
    disc(kMid, 3.6f, Color::rgb(110, 114, 120)),
    disc(kMid, 1.6f, Color::rgb(20, 22, 24)),
    circle(11, 0.8f, Color::rgb(90, 94, 100)),
};
constexpr IconShape kFloppy[] = {outline(kFloppyOutline, 1.8f), line(kFloppyShutter, 1.8f), line(kFloppyLabel, 1.8f)};
constexpr IconShape kDownload[] = {line(kDownloadStem, 1.8f), line(kDownloadHead, 1.8f), line(kDownloadTray, 1.8f)};
constexpr IconShape kFilm[] = {
    outline(kFilmFrame, 1.8f), line(kFilmLeft, 1.8f), line(kFilmRight, 1.8f),
    line(kFilmHoles[0], 1.8f), line(kFilmHoles[1], 1.8f), line(kFilmHoles[2], 1.8f),
    line(kFilmHoles[3], 1.8f), line(kFilmHoles[4], 1.8f), line(kFilmHoles[5], 1.8f),
};
constexpr IconShape kCode[] = {line(kCodeLeft, 1.8f), line(kCodeRight, 1.8f), line(kCodeSlash, 1.8f)};

constexpr std::array<std::span<const IconShape>, kIconCount> kIcons = {
    kPlay, kGear, kInfo, kFolder, kCheck, kRing, kCross, kAlert, kCube, kDisc, kFloppy, kDownload, kFilm, kCode,
};

bool stroked(ShapeKind kind) { return kind == K::Outline || kind == K::Polyline || kind == K::Circle || kind == K::Arc; }

}  // namespace

std::span<const IconShape> icon_shapes(Icon icon) { return kIcons[static_cast<std::size_t>(icon)]; }

std::vector<PlacedShape> icon_layout(Icon icon, const Rect& rect, Color colour) {
    std::vector<PlacedShape> placed;
    const float s = std::min(rect.width(), rect.height()) / 24.0f;
    if (!(s > 0)) return placed;
    const ImVec2 c = rect.center();
    const ImVec2 o(c.x - 12 * s, c.y - 12 * s);
    const auto at = [&](GridPoint p) { return ImVec2(o.x + p.x * s, o.y + p.y * s); };
    for (const IconShape& shape : icon_shapes(icon)) {
        PlacedShape out{shape.kind, {}, at(shape.centre), shape.radius * s, shape.width * s, shape.colour.value_or(colour)};
        if (stroked(shape.kind) && !(out.width > 0)) continue;
        for (const GridPoint& p : shape.points) out.points.push_back(at(p));
        if (shape.kind == K::Arc) {
            const std::uint32_t steps = shape.arc_points - 1;
            for (std::uint32_t i = 0; i < shape.arc_points; ++i) {
                const float angle = shape.from + (shape.to - shape.from) * static_cast<float>(i) / static_cast<float>(steps);
                out.points.push_back(ImVec2(out.centre.x + out.radius * std::cos(angle),
                                            out.centre.y + out.radius * std::sin(angle)));
            }
        }
        placed.push_back(std::move(out));
    }
    return placed;
}

void icon(ImDrawList& painter, Icon icon, const Rect& rect, Color colour) {
    for (const PlacedShape& shape : icon_layout(icon, rect, colour)) {
        const ImU32 col = shape.colour.to_imgui();
        const int count = static_cast<int>(shape.points.size());
        switch (shape.kind) {
            case K::Fill: painter.AddConvexPolyFilled(shape.points.data(), count, col); break;
            case K::Outline: painter.AddPolyline(shape.points.data(), count, col, ImDrawFlags_Closed, shape.width); break;
            case K::Polyline:
            case K::Arc: painter.AddPolyline(shape.points.data(), count, col, 0, shape.width); break;
            case K::Circle: painter.AddCircle(shape.centre, shape.radius, col, 0, shape.width); break;
            case K::Disc: painter.AddCircleFilled(shape.centre, shape.radius, col, 0); break;
        }
    }
}

}  // namespace orv_launcher::draw
