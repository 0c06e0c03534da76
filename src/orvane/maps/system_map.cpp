/*
 * Turns the bodies of a star system into a flat picture, seen by a camera that looks at one
 * focused body. The scale is held as mantissa x 2^(exponent - 15), and half of it is the camera's
 * distance from the focus. frame_with() derives an integer camera for model placement and a float
 * projector from the same angles and scale, then builds orbits, dots, labels and info lines in
 * that order; scene() converts the frame for the screen. Focus, selection and parents are indices
 * into the body list, so a replacement list must keep its order.
 */
#include "orvane/maps/system_map.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::system_map {

namespace anim = orv_core::model_animation;
using orv_core::decimal::round_saturating;
using orv_core::decimal::to_saturating;
using orv_core::fixed::wrapping_add;
using orv_core::fixed::wrapping_sub;
using navigation::Kind;
using Vec = std::array<double, 3>;

namespace {

// The descriptor of this model decides in frame_with() which orbits are near enough and in view;
// the ring itself is drawn as lines.
constexpr std::uint32_t kOrbitModel = 150;
// For a system that is not live, open() ignores the saved object and searches downwards from this
// number.
constexpr std::uint64_t kUnexploredFocus = 114;
// One length unit is a millimetre: an astronomical unit is 149,597,870.7 km, and the info lines
// divide by 1,000,000 to get km.
constexpr double kUnitsPerAu = 149'597'870'700'000.0;

// Limits in pixels for a body's drawn radius, and its colour. Where both limits are equal, as for
// a station, the size on screen is fixed at any distance.
struct KindLook {
    std::int32_t largest;
    std::int32_t smallest;
    std::uint8_t colour;
};

// A starport gets no look, and dot_with() turns that into no dot, so it can be neither drawn nor
// picked.
std::optional<KindLook> kind_look(Kind kind) {
    switch (kind) {
        case Kind::Star: return KindLook{12, 3, 18};
        case Kind::Planet: return KindLook{10, 2, 15};
        case Kind::Moon: return KindLook{6, 1, 11};
        case Kind::Station: return KindLook{1, 1, 17};
        case Kind::Starport: break;
    }
    return std::nullopt;
}

// Depends on the enumerator order: whatever stands before Moon in Kind counts as a world too.
bool is_world(Kind kind) { return kind <= Kind::Moon; }

// a - b per axis in wrapping 64-bit words, as floats.
Vec difference(const navigation::Triple64& a, const navigation::Triple64& b) {
    // Subtracting as integers first keeps the small distances exact. A double holds whole numbers
    // exactly up to 2^53, about 60 A.U. in these units, so converting the positions first could
    // lose the low digits.
    return {static_cast<double>(wrapping_sub(a[0], b[0])), static_cast<double>(wrapping_sub(a[1], b[1])),
            static_cast<double>(wrapping_sub(a[2], b[2]))};
}

double length(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dot3(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Normal {
    std::int16_t mantissa;
    std::int16_t exponent;
};

// Steps 1 to 4 of bringing a value into mantissa and exponent form.
Normal normal_form(double v) {
    // The result stands for mantissa / 32768 x 2^exponent. For 10, log2 is 3.32, so c is 4, the
    // ratio is 0.625 and the mantissa 20480. The sum is taken in 64 bits because the saturated
    // logarithm of an infinite value would overflow 32 bits when 1 is added.
    const std::int64_t c = std::int64_t{to_saturating<std::int32_t>(std::floor(std::log2(v)))} + 1;
    const double ratio = std::ldexp(v, static_cast<int>(std::clamp<std::int64_t>(-c, -100000, 100000)));
    std::int32_t m = std::clamp<std::int32_t>(round_saturating<std::int32_t>(ratio * 32768.0), -32768, 32767);
    std::int32_t e = static_cast<std::int32_t>(std::clamp<std::int64_t>(c, -100, 100));
    // Shifts until bit 14 is set, the form the scale code expects. Zero has no bit to bring up, so
    // without the first test the loop would not end.
    while (m != 0 && (m & 0x4000) == 0) {
        m = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(m) << 1));
        e -= 1;
    }
    return {static_cast<std::int16_t>(m), static_cast<std::int16_t>(e)};
}

struct FloatRows {
    Vec r0, r1, r2;
};

// Angles count 1024 to a full turn, so 256 is a quarter turn, and the first one turns the opposite
// way. At 0, 0 the rows are the identity. The last row is the direction of view: Projector
// measures depth along it.
FloatRows view_rows(const double angles[2]) {
    const double a = -2 * std::numbers::pi * angles[0] / 1024;
    const double b = 2 * std::numbers::pi * angles[1] / 1024;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    return {{cb * ca, -ca * sb, sa}, {sb, cb, 0}, {-cb * sa, sb * sa, ca}};
}

// The scale over 2^16 with its sign turned: the camera stands s/2 behind the focus.
double back_factor(std::int16_t mantissa, std::int16_t exponent) {
    // Meant to be multiplied by a row scaled by 32768. Mantissa 16384 with exponent 1 is a scale
    // of 1; the factor is -2^-16, and times 32768 that is -0.5, half the scale backwards.
    return -static_cast<double>(mantissa) * std::ldexp(1.0, exponent - 31);
}

anim::ModelRange model_range(const model_viewer::ObjectDescriptor& d) {
    return {.base_scale = static_cast<std::int32_t>(d.scale),
            .base_shift = d.descriptor.distance_base,
            .radius = d.descriptor.radius,
            .far_class = d.first,
            .dot_class = d.second};
}

// Map objects are placed unrotated. The size exponent is 0 for bodies, while an orbit passes one
// that stretches the model to its radius.
anim::ObjectSetup place(const navigation::Triple64& position, std::int32_t size_exponent,
                        const anim::SetupCamera& camera, const model_viewer::ObjectDescriptor& descriptor) {
    anim::SetupObject object;
    object.position = {position[0], position[1], position[2]};
    object.rows = orv_core::model_math::kIdentity;
    object.size_exponent = size_exponent;
    return anim::setup_object(object, camera, model_range(descriptor), {}, {});
}

// Each half of the packed word is a signed 16-bit coordinate, so a point left of the screen stays
// negative: 0xFFFB is -5.
std::int32_t screen_x(std::uint32_t packed) { return static_cast<std::int16_t>(packed & 0xFFFF); }
std::int32_t screen_y(std::uint32_t packed) { return static_cast<std::int16_t>(packed >> 16); }

}  // namespace

// All four edges belong to the slider, which makes it 52 pixels wide and 22 high. Negative
// coordinates become huge unsigned numbers and fail the upper limits.
bool on_slider(std::int32_t x, std::int32_t y) {
    const auto ux = static_cast<std::uint32_t>(x);
    const auto uy = static_cast<std::uint32_t>(y);
    return ux >= 268 && ux <= 319 && uy >= 156 && uy <= 177;
}

screen::SystemMapScene scene(const Frame& frame, std::string date_text) {
    screen::SystemMapScene out;
    out.orbits = frame.orbits;
    for (const Dot& d : frame.dots) {
        screen::SystemMapBody body;
        // Only a dot that dot_with() gave a sprite carries the object-dot fields; any other leaves
        // them at their defaults and is described by position, radius and colour.
        if (const auto* sprite = std::get_if<Sprite>(&d.look)) {
            body.dot = 1;
            body.object_dot = sprite->model;
            body.dot_a = sprite->position;
            body.dot_b = sprite->size;
            body.dot_c = sprite->depth;
        }
        body.x = d.x;
        body.y = d.y;
        body.radius = d.radius;
        body.selected = d.selected ? 1 : 0;
        body.colour = d.colour;
        out.bodies.push_back(body);
    }
    for (const Label& l : frame.labels)
        out.labels.push_back({.text = l.text, .x = l.x, .y = l.y, .choice = static_cast<std::uint8_t>(l.selected ? 1 : 0)});
    out.info_lines = frame.info_lines;
    out.title = frame.time_text;
    out.caption = std::move(date_text);
    return out;
}

// Chooses the focus in steps: the body with the largest number from 1 up to the wanted one, else a
// body numbered 0, else the first star, else index 0. With numbers 1, 3 and 7 and 5 wanted, body 3
// is taken. Starports are passed over in the searches by number.
SystemMap SystemMap::open(std::vector<navigation::Body> bodies, std::string system_name, bool live, const View& view,
                          double time) {
    SystemMap map;
    const std::uint64_t wanted = live ? view.object : kUnexploredFocus;
    std::optional<std::size_t> focus;
    const auto first_with = [&](std::uint64_t number) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].slot == number && bodies[i].kind != Kind::Starport) return i;
        return std::nullopt;
    };
    // Counting down from the wanted number to 1 finds the largest number in that range
    // that some body has; found directly, so that a large wanted number costs nothing.
    std::optional<std::uint64_t> nearest;
    for (const navigation::Body& b : bodies)
        if (b.kind != Kind::Starport && b.slot >= 1 && b.slot <= wanted && (!nearest || b.slot > *nearest))
            nearest = b.slot;
    focus = first_with(nearest.value_or(0));
    if (!focus)
        for (std::size_t i = 0; i < bodies.size() && !focus; ++i)
            if (bodies[i].kind == Kind::Star) focus = i;
    // Index 0 is stored even for an empty list, which is why the code tests has_focus() before it
    // reads bodies[focus].
    map.focus = focus.value_or(0);
    // The searches above read the parameter, so it may be moved from only after the focus is
    // settled.
    map.bodies = std::move(bodies);
    map.system_name = std::move(system_name);
    map.base_time = time;
    map.time_point = time;
    // The saved scale is taken as it is; calling fit() here would discard the player's zoom.
    map.mantissa = view.mantissa;
    map.exponent = view.exponent;
    map.live = live;
    return map;
}

View SystemMap::view() const {
    return {.object = has_focus() ? std::uint64_t{bodies[focus].slot} : 111,
            .mantissa = mantissa,
            .exponent = exponent};
}

// An index out of range changes nothing. A valid one also refits the scale, so an earlier zoom is
// lost.
void SystemMap::focus_on(std::size_t index) {
    if (index >= bodies.size()) return;
    focus = index;
    fit();
}

void SystemMap::reset_focus() {
    if (bodies.empty()) return;
    focus = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].kind == Kind::Star) {
            focus = i;
            break;
        }
    fit();
}

// Brings any scale into the range the 16-bit pair may hold. Too large a value becomes 32767 with
// exponent 63, too small a one the lowest normalised mantissa, 16384, with the smallest exponent.
void SystemMap::set_scale(double v) {
    const Normal n = normal_form(v);
    if (n.exponent >= 64) {
        mantissa = 32767;
        exponent = 63;
    } else if (n.exponent < smallest_exponent) {
        mantissa = 16384;
        exponent = smallest_exponent;
    } else {
        mantissa = n.mantissa;
        exponent = n.exponent;
    }
}

void SystemMap::fit() {
    // Used when there is no focus to measure from.
    double d = 1'000'000'000.0;
    if (has_focus()) {
        const navigation::Body& f = bodies[focus];
        bool counted = false;
        double largest = 0;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const navigation::Body& b = bodies[i];
            if (i == focus || b.kind == Kind::Starport) continue;
            // Around a star every planet of the system counts, whatever its parent; around any
            // other body only its direct children do.
            const bool member = f.kind == Kind::Star ? b.kind == Kind::Planet : b.parent == focus;
            if (!member) continue;
            counted = true;
            const double dist = length(difference(b.position, f.position));
            if (!std::isnan(dist)) largest = std::max(largest, dist);
        }
        d = largest;
        // With no members, or all of them at the focus's own position, the distance is zero and
        // gives no scale, so four radii of the focus stand in.
        if (!counted || !(d > 0)) d = 4.0 * static_cast<double>(f.radius);
    }
    // Puts the farthest member 66 pixels from the centre when it lies square to the view. The
    // camera stands at half the scale, d x 256 / 66, and projection multiplies by 256 / depth,
    // which leaves 66. The floor of 1 keeps zero away from the logarithm.
    set_scale(std::max((d * 256 / 66) * 2, 1.0));
}

// A factor above 1 moves closer: 2 halves the scale and so the camera distance. Zero, negative and
// NaN factors are ignored.
void SystemMap::zoom(double factor) {
    if (!(factor > 0)) return;
    const double s = static_cast<double>(mantissa) * std::ldexp(1.0, exponent - 15);
    set_scale(std::max(2 * (s * 0.5 / factor), 1.0));
}

void SystemMap::zoom_out() {
    // 17245 / 32768 is about 0.526, and with the exponent raised by one a step enlarges the scale
    // by about 5 percent. Mantissa 16384 becomes 8622, and the loop shifts it to 17244 and takes
    // the exponent back to where it was.
    std::int32_t m = (std::int32_t{mantissa} * 17245) >> 15;
    std::int32_t e = std::int32_t{exponent} + 1;
    while (m != 0 && (m & 0x4000) == 0) {
        m <<= 1;
        e -= 1;
    }
    if (e > 63) {
        m = 32767;
        e = 63;
    }
    mantissa = static_cast<std::int16_t>(m);
    exponent = static_cast<std::int16_t>(e);
}

anim::SetupCamera SystemMap::object_camera() const {
    const FloatRows rows = view_rows(angles);
    anim::SetupCamera camera;
    const Vec* r[3] = {&rows.r0, &rows.r1, &rows.r2};
    // Rows are 1.31 fixed point, in which exactly 1.0 does not fit; saturating gives 2147483647
    // instead of wrapping to -1.
    for (std::size_t i = 0; i < 9; ++i)
        camera.rows[i] = to_saturating<std::int32_t>((*r[i / 3])[i % 3] * 2147483648.0);
    const double k = back_factor(mantissa, exponent);
    const navigation::Triple64 base = has_focus() ? bodies[focus].position : navigation::Triple64{};
    std::int64_t p[3];
    // The direction is cut to 1/32768 steps just as in Projector, so that models and float points
    // are seen from the same place. The factor is negative, which moves the camera back from the
    // focus.
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = wrapping_add(base[i], round_saturating<std::int64_t>(std::floor(32768 * rows.r2[i]) * k));
    camera.position = {p[0], p[1], p[2]};
    return camera;
}

// Takes a point relative to the focus and first makes it relative to the camera. Points level with
// the camera or behind it have no picture. The focus itself has a depth of half the scale and
// lands at the centre, 160, 79; y is subtracted because screen rows count downwards.
std::optional<Projected> Projector::operator()(const Vec& v) const {
    Vec r{};
    for (std::size_t i = 0; i < 3; ++i) r[i] = v[i] - std::floor(32768 * rows[2][i]) * back;
    const double depth = dot3(rows[2], r);
    if (!(depth > 0)) return std::nullopt;
    return Projected{160 + std::trunc(256 * dot3(rows[0], r) / depth), 79 - std::trunc(256 * dot3(rows[1], r) / depth),
                     depth};
}

Projector SystemMap::projector() const {
    const FloatRows rows = view_rows(angles);
    return {.rows = {rows.r0, rows.r1, rows.r2}, .back = back_factor(mantissa, exponent)};
}

std::optional<Projected> SystemMap::project_vector(const Vec& v) const { return projector()(v); }

std::optional<Dot> SystemMap::dot(std::size_t index, const anim::SetupCamera& camera,
                                  const DescriptorLookup& lookup) const {
    // Builds the projector for one call; loops over all bodies make it once and call dot_with()
    // directly.
    return dot_with(index, camera, projector(), lookup);
}

std::optional<Dot> SystemMap::dot_with(std::size_t index, const anim::SetupCamera& camera, const Projector& project,
                                       const DescriptorLookup& lookup) const {
    if (index >= bodies.size()) return std::nullopt;
    const navigation::Body& body = bodies[index];
    const auto look = kind_look(body.kind);
    if (!look) return std::nullopt;
    const navigation::Triple64 base = has_focus() ? bodies[focus].position : navigation::Triple64{};
    const auto projected = project(difference(body.position, base));
    const double radius = static_cast<double>(body.radius);

    Dot out;
    out.index = index;
    out.kind = body.kind;
    out.colour = look->colour;
    out.selected = selected == index;
    const auto descriptor = lookup ? lookup(body.model()) : std::nullopt;
    // With a descriptor the model setup decides the screen position and whether the body shows at
    // all; without one the float projection does. A setup that yields no screen point, such as too
    // far away, means no dot.
    if (descriptor) {
        const anim::ObjectSetup setup = place(body.position, 0, camera, *descriptor);
        std::optional<std::uint32_t> screen;
        if (const auto* point = std::get_if<anim::OutOfView>(&setup)) {
            screen = point->screen;
        } else if (const auto* sprite = std::get_if<anim::Dot>(&setup)) {
            screen = sprite->screen;
            if (screen)
                out.look = Sprite{.model = body.model(),
                                  .position = static_cast<std::int32_t>(*screen),
                                  .size = sprite->radius,
                                  .depth = sprite->depth};
        } else if (const auto* full = std::get_if<anim::Instance>(&setup)) {
            screen = full->screen;
        }
        if (!screen) return std::nullopt;
        out.x = screen_x(*screen);
        out.y = screen_y(*screen);
        // The setup may give a point where the float projection has none. Depth and radius are
        // then 0, and the clamp below raises the radius to the smallest size.
        out.depth = projected ? projected->depth : 0.0;
        out.radius = out.depth > 0 ? round_saturating<std::int32_t>(radius * 256 / out.depth) : 0;
    } else {
        if (!projected) return std::nullopt;
        out.x = round_saturating<std::int32_t>(projected->x);
        out.y = round_saturating<std::int32_t>(projected->y);
        out.depth = projected->depth;
        out.radius = round_saturating<std::int32_t>(radius * 256 / projected->depth);
    }
    // A planet of radius 6,000 km at a depth of 1,500,000 km comes to 1 pixel and is raised to 2;
    // one that comes to 24 is cut to 10.
    out.radius = std::clamp(out.radius, look->smallest, look->largest);
    return out;
}

std::optional<std::size_t> SystemMap::pick(std::int32_t x, std::int32_t y) const {
    const anim::SetupCamera camera = object_camera();
    const Projector project = projector();
    std::optional<std::size_t> best;
    std::int64_t best_distance = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // No descriptor lookup is passed, so picking uses the float projection alone.
        const auto d = dot_with(i, camera, project, nullptr);
        if (!d) continue;
        const std::int64_t distance = std::abs(std::int64_t{d->x} - x) + std::abs(std::int64_t{d->y} - y);
        // Distance is the sum of both axes. Even a one-pixel station can be hit from 8 pixels
        // away, and a larger dot up to its own radius.
        if (distance > std::max(d->radius, 8)) continue;
        // The strict comparison leaves a tie with the lower index; depth plays no part.
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

void SystemMap::set_time(std::vector<navigation::Body> new_bodies, double time) {
    // Focus, selection and parents are indices, so a list of another length is refused. The caller
    // must also keep the order, which is not checked.
    if (new_bodies.size() == bodies.size()) bodies = std::move(new_bodies);
    time_point = time;
}

Frame SystemMap::frame_with(const std::string& time_text, std::optional<std::string> range_text,
                            const DescriptorLookup& lookup) const {
    Frame frame;
    frame.time_text = orv_core::format("Time point: {}", time_text);
    const anim::SetupCamera camera = object_camera();
    const Projector project = projector();
    const navigation::Triple64 base = has_focus() ? bodies[focus].position : navigation::Triple64{};
    const auto orbit_descriptor = lookup ? lookup(kOrbitModel) : std::nullopt;

    for (const navigation::Body& body : bodies) {
        if (!is_world(body.kind) || !body.offset) continue;
        const navigation::Triple64& centre = *body.offset;
        const Vec rel = difference(body.position, centre);
        const double radius = length(rel);
        if (orbit_descriptor) {
            // Must come before normal_form(), since zero has no logarithm.
            if (radius == 0) continue;
            const Normal n = normal_form(radius);
            // The ring's size goes in as a power of two: a radius of 1 A.U. has exponent 48, which
            // gives 23.
            const anim::ObjectSetup setup = place(centre, wrapping_sub(std::int32_t{n.exponent}, 25), camera,
                                                  *orbit_descriptor);
            if (std::holds_alternative<anim::TooFar>(setup) || std::holds_alternative<anim::OutOfView>(setup)) continue;
            const auto c = project(difference(centre, base));
            // Leaves out a ring whose centre is not in front of the camera, or that would be 1500
            // pixels or more in radius.
            if (!c || radius * 256 / c->depth >= 1500) continue;
        }
        if (!(radius > 0)) continue;
        const double h = std::hypot(rel[0], rel[1]);
        // The ring stands in the plane through the z axis and the body, so it passes through the
        // body: for an offset of 3, 4, 0 the radius is 5, and a quarter turn reaches 3, 4, 0
        // again. A body on the z axis gives no sideways direction, and x is used.
        const double ax = h > radius * 1e-9 ? rel[0] / h * radius : radius;
        const double ay = h > radius * 1e-9 ? rel[1] / h * radius : 0.0;
        const Vec cf = difference(centre, base);
        std::vector<screen::Point> run;
        // Ends the line where points are behind the camera or far off screen; joining across such
        // a gap would draw a false stroke. A single point makes no line and is dropped.
        const auto close_run = [&] {
            if (run.size() >= 2) frame.orbits.push_back(std::move(run));
            run.clear();
        };
        // 193 points for 192 segments: the last repeats the first and closes the ring.
        for (int k = 0; k <= 192; ++k) {
            const double theta = k * 2 * std::numbers::pi / 192;
            const double s = std::sin(theta);
            const auto p = project({cf[0] + s * ax, cf[1] + s * ay, cf[2] + std::cos(theta) * radius});
            if (p && std::abs(p->x) < 4000 && std::abs(p->y) < 4000)
                run.push_back({round_saturating<std::int32_t>(p->x), round_saturating<std::int32_t>(p->y)});
            else
                close_run();
        }
        close_run();
    }

    // Kept apart from frame.dots because the sort below breaks the match between position and body
    // index, which the labels need.
    std::vector<std::optional<Dot>> by_index(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        by_index[i] = dot_with(i, camera, project, lookup);
        if (by_index[i]) frame.dots.push_back(*by_index[i]);
    }
    // Farthest first, so nearer dots come later in the list. strong_order also ranks NaN, which a
    // plain comparison would not, and equal depths keep body order.
    std::stable_sort(frame.dots.begin(), frame.dots.end(), [](const Dot& a, const Dot& b) {
        return std::strong_order(a.depth, b.depth) == std::strong_ordering::greater;
    });

    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const navigation::Body& body = bodies[i];
        if (!is_world(body.kind) || !by_index[i]) continue;
        const Dot& d = *by_index[i];
        // Hides a name that would crowd its parent's: a moon at 163, 83 beside a planet at 160, 79
        // is 7 pixels away and gets no label unless selected.
        if (body.parent && *body.parent < by_index.size() && by_index[*body.parent] && !d.selected) {
            const Dot& p = *by_index[*body.parent];
            if (std::abs(std::int64_t{p.x} - d.x) + std::abs(std::int64_t{p.y} - d.y) <= 9) continue;
        }
        // Coordinates may be saturated 32-bit values, so the shift is done in 64 bits.
        const std::int64_t lx = std::int64_t{d.x} + 3;
        const std::int64_t ly = std::int64_t{d.y} - 4;
        if (lx > 315 || ly > 148) continue;
        frame.labels.push_back({.text = body.name,
                                .x = static_cast<std::int32_t>(lx),
                                .y = static_cast<std::int32_t>(ly),
                                .selected = d.selected});
    }

    if (selected && *selected < bodies.size()) {
        const navigation::Body& body = bodies[*selected];
        frame.info_lines.push_back(orv_core::format("{}: {}", body.name, kind_word(body.kind)));
        if (body.offset) {
            const double d = length(difference(body.position, *body.offset));
            // From 10,000 km on the orbit is given in A.U., below that in km; a zero radius adds
            // no line.
            if (d >= 10'000'000'000.0)
                frame.info_lines.push_back(orv_core::format("Orbit radius {:.3} A.U.", d / kUnitsPerAu));
            else if (d > 0)
                frame.info_lines.push_back(orv_core::format("Orbit radius {:.0} km", d / 1'000'000.0));
        }
        if (is_world(body.kind))
            frame.info_lines.push_back(
                orv_core::format("Radius {:.0} km", static_cast<double>(body.radius) / 1'000'000.0));
        if (range_text) frame.info_lines.push_back(orv_core::format("Range {}", *range_text));
    }
    return frame;
}

}  // namespace orvane::system_map
