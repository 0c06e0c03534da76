#include "support/exe/ship_models.hpp"

#include "support/render/model_program.hpp"
#include "support/render/payloads.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

namespace orv_test::exe {

namespace embedded = orv_convert::embedded;

namespace {

namespace program = orv_test::render::program;
using render::ModelAsm;
using render::NormalRecord;
using render::VertexRecord;

// Colour words: a 12-bit colour, to which the face's light adds its shade unless kUnlit
// is set; kTinted adds the tint a colour command chose. The installation's shade table
// adds up to 7, 8 and 9 to red, green and blue: lit paints keep their nibbles below 9, 8
// and 7.
constexpr std::uint16_t kUnlit = 0x2000;
constexpr std::uint16_t kTinted = 0x1000;

// Operand bytes: a global word, a local slot.
constexpr std::uint8_t global(int index) { return static_cast<std::uint8_t>(0x80 | index); }
constexpr std::uint8_t local(int index) { return static_cast<std::uint8_t>(0xC0 | index); }
constexpr int kTimeWord = 0, kSizeWord = 1, kTimerWord = 4, kThrustWord = 15, kBeamWord = 37;

// Arithmetic operations.
constexpr unsigned kShiftRight = 4, kShiftLeft = 5;

struct Point {
    int x = 0, y = 0, z = 0;
};

// A model's vertex pairs, normals and program. Each vertex record gives a vertex and its
// mirror in x; a face's normal is worked out from its first three corners, pointing away
// from the model along `out`, and anchored at its first corner, as the normals' facing
// test reads it. A face is drawn only while its normal faces the eye.
class Hull {
public:
    explicit Hull(std::uint8_t scale) : scale_(scale) {}

    // The vertex at (x, y, z), whose odd partner is its mirror (-x, y, z).
    int pair(int x, int y, int z) { return add({0, x, y, z}, Point{x, y, z}, true); }
    // The same, for a point beyond the body (a flame's tip), which the radius leaves out.
    int beyond(int x, int y, int z) { return add({0, x, y, z}, Point{x, y, z}, false); }
    // A vertex of any other record kind (no normal can be anchored at it).
    int record(VertexRecord r) { return add(r, std::nullopt, false); }

    // A face on the +x side and its mirror on the -x side, one mirrored command; its
    // normal (the +x side's).
    int mirrored(std::uint16_t colour, std::initializer_list<int> corners, Point out) {
        const int n = normal_of(corners, out);
        put(program_, colour, corners, n, true);
        return n;
    }
    // A face of its own: across the centre plane, or on one side only.
    int face(std::uint16_t colour, std::initializer_list<int> corners, Point out) {
        const int n = normal_of(corners, out);
        put(program_, colour, corners, n, false);
        return n;
    }
    // The normal of a face without drawing it (for faces drawn under a branch).
    int normal(std::initializer_list<int> corners, Point out) { return normal_of(corners, out); }
    // A face that always faces the eye (normal 0): the glowing effects.
    void glow(std::uint16_t colour, std::initializer_list<int> corners) { put(program_, colour, corners, 0, false); }

    // Everything after this is drawn as one group, in program order, as far as the
    // model's origin: the faces of a body, then what lies on them.
    void group() { program_.word(kOriginGroup); }

    ModelAsm& program() { return program_; }

    DrawnModel done(std::optional<ModelLook> look) {
        program_.end();
        DrawnModel out;
        out.program = program_.bytes();
        out.vertices = render::vertex_records(std::span<const VertexRecord>(records_));
        out.normals = render::normal_records(std::span<const NormalRecord>(normals_));
        out.scale = scale_;
        out.look = look;
        return out;
    }

    // The largest distance of a body's vertex from the centre, rounded up: the drawing
    // radius in vertex units.
    std::uint16_t radius() const {
        double most = 0;
        for (const auto& [p, body] : points_)
            if (p && body) most = std::max(most, std::sqrt(double(p->x * p->x + p->y * p->y + p->z * p->z)));
        return static_cast<std::uint16_t>(std::ceil(most));
    }

    static void put(ModelAsm& a, std::uint16_t colour, std::initializer_list<int> corners, int normal, bool mirror) {
        const std::vector<int> c(corners);
        if (c.size() == 3)
            program::triangle(a, colour, c[0], c[1], c[2], normal, mirror ? 7 : 3);
        else
            program::quad(a, colour, c[0], c[1], c[2], c[3], normal, mirror ? 8 : 4);
    }

private:
    // A depth-order command that opens a group keyed by the model's origin.
    static constexpr std::uint16_t kOriginGroup = 0xFFE6;

    int add(VertexRecord r, std::optional<Point> p, bool body) {
        records_.push_back(r);
        points_.push_back({p, body});
        return 2 * static_cast<int>(records_.size() - 1);
    }

    std::optional<Point> at(int v) const {
        const auto& p = points_.at(static_cast<std::size_t>(v / 2)).first;
        if (!p) return std::nullopt;
        return (v & 1) != 0 ? Point{-p->x, p->y, p->z} : *p;
    }

    int normal_of(std::initializer_list<int> corners, Point out) {
        const std::vector<int> c(corners);
        const Point a = *at(c[0]), b = *at(c[1]), d = *at(c[2]);
        const double u[3] = {double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
        const double w[3] = {double(d.x - a.x), double(d.y - a.y), double(d.z - a.z)};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (n[0] * out.x + n[1] * out.y + n[2] * out.z < 0)
            for (double& k : n) k = -k;
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        int q[3];
        for (int k = 0; k < 3; ++k) q[k] = static_cast<int>(std::lround(n[k] / length * 100));
        // An even corner takes the even normal; an odd corner the odd one, the mirror of
        // an even normal anchored at its partner.
        const int anchor = c[0];
        const NormalRecord record = (anchor & 1) == 0 ? NormalRecord{anchor, q[0], q[1], q[2]}
                                                      : NormalRecord{anchor ^ 1, -q[0], q[1], q[2]};
        const auto key = std::array<int, 4>{record.anchor, record.x, record.y, record.z};
        auto found = index_.find(key);
        if (found == index_.end()) {
            normals_.push_back(record);
            found = index_.emplace(key, 2 * static_cast<int>(normals_.size())).first;
        }
        return found->second + (anchor & 1);
    }

    std::uint8_t scale_;
    std::vector<VertexRecord> records_;
    std::vector<std::pair<std::optional<Point>, bool>> points_;
    std::vector<NormalRecord> normals_;
    std::map<std::array<int, 4>, int> index_;
    ModelAsm program_;
};

// Runs `body` only while the operand's value is not zero (with `bit` given, only while
// that bit of it is set): a bit branch over the body when it is zero.
void when_set(ModelAsm& a, std::uint8_t operand, std::optional<int> bit, const ModelAsm& body) {
    const auto skip = static_cast<unsigned>(body.bytes().size() / 2);
    a.op(19, skip).word(static_cast<std::uint16_t>(operand | (bit ? (*bit + 1) << 8 : 0)));
    a.raw(body.bytes());
}
// The same the other way round: `body` only while the value (or its bit) is zero.
void when_clear(ModelAsm& a, std::uint8_t operand, std::optional<int> bit, const ModelAsm& body) {
    const auto skip = static_cast<unsigned>(body.bytes().size() / 2);
    a.op(20, skip).word(static_cast<std::uint16_t>(operand | (bit ? (*bit + 1) << 8 : 0)));
    a.raw(body.bytes());
}
// `body` only while normal `normal` faces the eye (a visibility branch over it otherwise).
void when_facing(ModelAsm& a, int normal, const ModelAsm& body) {
    const auto skip = static_cast<unsigned>(body.bytes().size() / 2);
    a.op(11, skip).word(static_cast<std::uint16_t>(0x8000 | normal));
    a.raw(body.bytes());
}
// `body` only while normal `normal` faces away.
void when_away(ModelAsm& a, int normal, const ModelAsm& body) {
    const auto skip = static_cast<unsigned>(body.bytes().size() / 2);
    a.op(12, skip).word(static_cast<std::uint16_t>(0x8000 | normal));
    a.raw(body.bytes());
}

// ---- the hulls ------------------------------------------------------------------------

enum class Kind : std::uint8_t { Fighter, Police, Trader, Bulk, Shuttle, Capsule, StartShip };

// The class's scale, distance classes and dot colour. A hull's full model is drawn while
// it stands within some hundred of its radii, a dot beyond that up to its far class (a
// distance class is the distance's highest bit less 13, the distance in millimetres).
struct ClassLook {
    std::uint8_t scale, far_class, dot_class;
    std::array<std::uint8_t, 3> dot;
};
constexpr ClassLook look_of(Kind k) {
    switch (k) {
    case Kind::Fighter: return {9, 15, 8, {13, 4, 3}};
    case Kind::Police: return {9, 15, 8, {12, 12, 13}};
    case Kind::Trader: return {10, 16, 9, {5, 12, 6}};
    case Kind::Bulk: return {12, 17, 11, {12, 8, 3}};
    case Kind::Shuttle: return {8, 14, 7, {12, 12, 3}};
    case Kind::Capsule: return {7, 13, 6, {12, 9, 2}};
    case Kind::StartShip: return {12, 0, 0, {}};
    }
    return {};
}

// The police list's hulls, the bulk carriers, the shuttles and the escape vehicles; the
// hulls from 44 on are traders, the rest fighters.
Kind kind_of(std::uint32_t m) {
    switch (m) {
    case 14: return Kind::Capsule;
    case 15:
    case 18: return Kind::Shuttle;
    case 20:
    case 23:
    case 31:
    case 38: return Kind::StartShip;
    case 30:
    case 34: return Kind::Police;
    case 70:
    case 71: return Kind::Bulk;
    default: return m >= 44 ? Kind::Trader : Kind::Fighter;
    }
}

// What a hull's descriptor tells: its class's distances and dot, its drawing radius, and
// radius words (units of 2^(scale - 8) mm) as large.
ModelLook hull_look(Kind kind, std::uint16_t radius) {
    const ClassLook c = look_of(kind);
    return {.radius = radius,
            .far_class = c.far_class,
            .dot_class = c.dot_class,
            .dot = c.dot,
            .hull_radius = static_cast<std::uint16_t>(radius * 256)};
}

// Each class's hulls differ in their paint.
constexpr std::uint16_t kFighterPaint[] = {0x0711, 0x0712, 0x0621, 0x0702};
constexpr std::uint16_t kTraderPaint[] = {0x0361, 0x0651, 0x0456, 0x0732, 0x0365};
constexpr std::uint16_t kDark = 0x0222;
constexpr std::uint16_t kGlass = 0x0246;
constexpr std::uint16_t kWindow = kUnlit | 0x08CF;
constexpr std::uint16_t kNozzle = kUnlit | 0x0A40;
constexpr std::uint16_t kFlame = kUnlit | 0x0FD4;

std::uint16_t paint(std::span<const std::uint16_t> paints, std::uint32_t m) { return paints[m % paints.size()]; }
// A paint a step lighter, kept below the shade's limits.
std::uint16_t lighter(std::uint16_t colour) {
    const auto step = [&](int shift, int most) { return std::min(((colour >> shift) & 15) + 1, most) << shift; };
    return static_cast<std::uint16_t>(step(8, 8) | step(4, 7) | step(0, 6));
}

// The nozzle's glow on the rear face, and behind it the engine's flame as long as the
// thrust word (global 15) asks (the player's ship seen from outside; other ships' words
// are 0): local 0 takes the word times 16, which places the flame's tip between the
// nozzle's centre and `tip`; no flame in reverse. Both only while the rear faces the eye.
void engine(Hull& h, int rear, std::initializer_list<int> nozzle, bool mirrored, int centre, int tip) {
    const int point = h.record({19, local(0), centre, tip});
    const std::vector<int> n(nozzle);
    ModelAsm shown;
    Hull::put(shown, kNozzle, nozzle, rear, mirrored);
    // The flame: a glowing pyramid from the nozzle's edges (and its mirror's) to the tip.
    ModelAsm flame;
    program::arithmetic(flame, kShiftLeft, 0, global(kThrustWord), 4);
    for (const int side : mirrored ? std::vector<int>{0, 1} : std::vector<int>{0})
        for (std::size_t k = 0; k < n.size(); ++k)
            program::triangle(flame, kFlame, n[k] ^ side, n[(k + 1) % n.size()] ^ side, point, 0);
    ModelAsm forward;
    when_clear(forward, global(kThrustWord), 15, flame);
    when_set(shown, global(kThrustWord), std::nullopt, forward);
    when_facing(h.program(), rear, shown);
}

// What stands on a hull's top (a bridge, a light bar), drawn only while one of the two
// top faces faces the eye.
void on_top(Hull& h, int right, int left, const ModelAsm& body) {
    when_facing(h.program(), right, body);
    ModelAsm other;
    when_facing(other, left, body);
    when_away(h.program(), right, other);
}

// The fighter: a dart with swept wings, a glazed nose and a tail fin; 44 units (22.5 m) long.
DrawnModel fighter(std::uint32_t m) {
    Hull h(look_of(Kind::Fighter).scale);
    const std::uint16_t colour = paint(kFighterPaint, m);
    const int nose = h.pair(0, 0, 26), canopy = h.pair(0, 5, 2), root = h.pair(6, 0, 6), tip = h.pair(22, -1, -16);
    const int rear_top = h.pair(0, 4, -18), rear_side = h.pair(6, 0, -18), rear_bottom = h.pair(0, -3, -18);
    const int belly = h.pair(0, -3, 4), fin_top = h.pair(0, 11, -22), fin_front = h.pair(0, 4, -8);
    const int nozzle_top = h.pair(3, 2, -18), nozzle_bottom = h.pair(3, -1, -18), exhaust = h.pair(0, 0, -18);
    const int tail = h.beyond(0, 0, -30);
    h.group();
    h.mirrored(kGlass, {nose, root, canopy}, {1, 2, 1});
    const int top = h.mirrored(colour, {canopy, root, rear_side}, {1, 3, 0});
    h.mirrored(colour, {canopy, rear_side, rear_top}, {1, 3, -1});
    h.mirrored(kDark, {nose, belly, root}, {1, -2, 1});
    h.mirrored(kDark, {belly, rear_bottom, rear_side}, {1, -3, 0});
    h.mirrored(kDark, {belly, rear_side, root}, {1, -3, 0});
    const int rear = h.mirrored(colour, {rear_top, rear_side, rear_bottom}, {0, 0, -1});
    h.mirrored(lighter(colour), {root, tip, rear_side}, {0, 1, 0});
    h.mirrored(kDark, {root, rear_side, tip}, {0, -1, 0});
    // The tail fin, both its faces, over the body.
    ModelAsm fin;
    const int side = h.normal({rear_top, fin_top, fin_front}, {1, 0, 0});
    Hull::put(fin, colour, {rear_top, fin_top, fin_front}, side, true);
    on_top(h, top, top ^ 1, fin);
    engine(h, rear, {nozzle_top, nozzle_top ^ 1, nozzle_bottom ^ 1, nozzle_bottom}, false, exhaust, tail);
    return h.done(hull_look(Kind::Fighter, h.radius()));
}

// The police interceptor: a white wedge with blue flanks and a light bar on its ridge,
// red to starboard and blue to port; 44 units (22.5 m) long.
DrawnModel police() {
    Hull h(look_of(Kind::Police).scale);
    const int nose = h.pair(0, 1, 28), shoulder = h.pair(8, 2, 12), hip = h.pair(12, 2, -16);
    const int ridge_front = h.pair(0, 5, 6), ridge_rear = h.pair(0, 6, -10);
    const int chin = h.pair(4, -3, 14), keel = h.pair(0, -4, 10), heel = h.pair(8, -4, -16), stern = h.pair(0, -4, -16);
    const int bar = h.pair(3, 9, -3), bar_back = h.pair(3, 9, -8), foot = h.pair(3, 6, -3), foot_back = h.pair(3, 6, -8);
    const int bar_top = h.pair(0, 9, -3), bar_top_back = h.pair(0, 9, -8), foot_middle = h.pair(0, 6, -3);
    const int foot_middle_back = h.pair(0, 6, -8);
    const int nozzle_top = h.pair(4, 1, -16), nozzle_bottom = h.pair(4, -2, -16), exhaust = h.pair(0, 0, -16);
    const int tail = h.beyond(0, 0, -30);
    constexpr std::uint16_t kWhite = 0x0666, kFlank = 0x0226, kRed = kUnlit | 0x0F11, kBlue = kUnlit | 0x022F;
    h.group();
    h.mirrored(kGlass, {nose, shoulder, ridge_front}, {1, 3, 1});
    h.mirrored(kWhite, {ridge_front, shoulder, hip}, {1, 4, 0});
    const int top = h.mirrored(kWhite, {ridge_front, hip, ridge_rear}, {1, 4, 0});
    h.mirrored(kFlank, {nose, chin, shoulder}, {3, -1, 1});
    h.mirrored(kFlank, {shoulder, chin, heel}, {3, -1, 0});
    h.mirrored(kFlank, {shoulder, heel, hip}, {3, 0, 0});
    h.mirrored(kWhite, {nose, keel, chin}, {0, -1, 0});
    h.mirrored(kWhite, {keel, stern, heel}, {0, -1, 0});
    h.mirrored(kWhite, {keel, heel, chin}, {0, -1, 0});
    h.mirrored(kFlank, {ridge_rear, hip, heel}, {0, 0, -1});
    h.mirrored(kFlank, {ridge_rear, heel, stern}, {0, 0, -1});
    // The light bar: red lamps to starboard, blue to port, each face and its mirror.
    ModelAsm lamps;
    const auto lamp = [&](std::initializer_list<int> corners, std::initializer_list<int> mirror, Point out) {
        const int n = h.normal(corners, out);
        Hull::put(lamps, kRed, corners, n, false);
        Hull::put(lamps, kBlue, mirror, n ^ 1, false);
    };
    lamp({bar_top, bar, bar_back, bar_top_back}, {bar_top ^ 1, bar ^ 1, bar_back ^ 1, bar_top_back ^ 1}, {0, 1, 0});
    lamp({bar, foot, foot_back, bar_back}, {bar ^ 1, foot ^ 1, foot_back ^ 1, bar_back ^ 1}, {1, 0, 0});
    lamp({bar_top, foot_middle, foot, bar}, {bar_top ^ 1, foot_middle ^ 1, foot ^ 1, bar ^ 1}, {0, 0, 1});
    lamp({bar_top_back, bar_back, foot_back, foot_middle_back},
         {bar_top_back ^ 1, bar_back ^ 1, foot_back ^ 1, foot_middle_back ^ 1}, {0, 0, -1});
    on_top(h, top, top ^ 1, lamps);
    const int rear = h.face(kFlank, {nozzle_top, nozzle_top ^ 1, nozzle_bottom ^ 1}, {0, 0, -1});
    engine(h, rear, {nozzle_top, nozzle_top ^ 1, nozzle_bottom ^ 1, nozzle_bottom}, false, exhaust, tail);
    return h.done(hull_look(Kind::Police, h.radius()));
}

// A box between two corners (the +x half given): its top, bottom, sides and, unless left
// out, its ends; the front in a colour of its own when given. The box's top normal.
int box(Hull& h, std::uint16_t colour, Point low, Point high, bool ends = true,
        std::optional<std::uint16_t> front = std::nullopt) {
    const int a = h.pair(high.x, high.y, high.z), b = h.pair(high.x, low.y, high.z);
    const int c = h.pair(high.x, high.y, low.z), d = h.pair(high.x, low.y, low.z);
    const int top = h.face(colour, {a, a ^ 1, c ^ 1, c}, {0, 1, 0});
    h.face(colour, {b, d, d ^ 1, b ^ 1}, {0, -1, 0});
    h.mirrored(colour, {a, b, d, c}, {1, 0, 0});
    if (ends) {
        h.face(front.value_or(colour), {a, b, b ^ 1, a ^ 1}, {0, 0, 1});
        h.face(colour, {c, c ^ 1, d ^ 1, d}, {0, 0, -1});
    }
    return top;
}

// The same box drawn into `a` (under a branch), its normals made in `h`.
void box_into(Hull& h, ModelAsm& a, std::uint16_t colour, Point low, Point high,
              std::optional<std::uint16_t> front = std::nullopt) {
    const int p = h.pair(high.x, high.y, high.z), b = h.pair(high.x, low.y, high.z);
    const int c = h.pair(high.x, high.y, low.z), d = h.pair(high.x, low.y, low.z);
    Hull::put(a, colour, {p, p ^ 1, c ^ 1, c}, h.normal({p, p ^ 1, c ^ 1}, {0, 1, 0}), false);
    Hull::put(a, colour, {p, b, d, c}, h.normal({p, b, d}, {1, 0, 0}), true);
    Hull::put(a, front.value_or(colour), {p, b, b ^ 1, p ^ 1}, h.normal({p, b, b ^ 1}, {0, 0, 1}), false);
    Hull::put(a, colour, {c, c ^ 1, d ^ 1, d}, h.normal({c, c ^ 1, d ^ 1}, {0, 0, -1}), false);
}

// The freighter: a long hull with a tapered bow, a bridge at the stern and two engines;
// 66 units (68 m) long.
DrawnModel trader(std::uint32_t m) {
    Hull h(look_of(Kind::Trader).scale);
    const std::uint16_t colour = paint(kTraderPaint, m);
    const int top_front = h.pair(10, 8, 26), top_rear = h.pair(10, 8, -30);
    const int bottom_front = h.pair(10, -8, 26), bottom_rear = h.pair(10, -8, -30);
    const int bow_top = h.pair(5, 3, 36), bow_bottom = h.pair(5, -5, 36);
    const int nozzle_top = h.pair(8, 4, -30), nozzle_inner = h.pair(2, 4, -30);
    const int nozzle_low = h.pair(8, -4, -30), nozzle_inner_low = h.pair(2, -4, -30);
    const int exhaust = h.pair(0, 0, -30), tail = h.beyond(0, 0, -52);
    h.group();
    const int top = h.face(colour, {top_front, top_front ^ 1, top_rear ^ 1, top_rear}, {0, 1, 0});
    h.face(kDark, {bottom_front, bottom_rear, bottom_rear ^ 1, bottom_front ^ 1}, {0, -1, 0});
    h.mirrored(colour, {top_front, bottom_front, bottom_rear, top_rear}, {1, 0, 0});
    const int rear = h.face(colour, {top_rear, top_rear ^ 1, bottom_rear ^ 1, bottom_rear}, {0, 0, -1});
    h.face(colour, {top_front, bow_top, bow_top ^ 1, top_front ^ 1}, {0, 1, 1});
    h.mirrored(colour, {top_front, bottom_front, bow_bottom, bow_top}, {1, 0, 1});
    h.face(kDark, {bottom_front, bottom_front ^ 1, bow_bottom ^ 1, bow_bottom}, {0, -1, 1});
    h.face(lighter(colour), {bow_top, bow_bottom, bow_bottom ^ 1, bow_top ^ 1}, {0, 0, 1});
    // The bridge, its windows forward.
    ModelAsm bridge;
    box_into(h, bridge, lighter(colour), {0, 8, -28}, {6, 14, -20}, kWindow);
    when_facing(h.program(), top, bridge);
    engine(h, rear, {nozzle_top, nozzle_inner, nozzle_inner_low, nozzle_low}, true, exhaust, tail);
    return h.done(hull_look(Kind::Trader, h.radius()));
}

// The bulk carrier: a long hull under a row of containers, a bridge at the stern; 52
// units (213 m) long.
DrawnModel bulk(std::uint32_t m) {
    Hull h(look_of(Kind::Bulk).scale);
    const std::uint16_t colour = m == 70 ? 0x0641 : 0x0464;
    const int nozzle_top = h.pair(5, 2, -26), nozzle_low = h.pair(5, -3, -26), exhaust = h.pair(0, 0, -26);
    const int tail = h.beyond(0, 0, -36);
    h.group();
    const int top = box(h, colour, {0, -5, -26}, {7, 4, 26});
    const int rear = h.normal({nozzle_top ^ 1, nozzle_top, nozzle_low}, {0, 0, -1});
    ModelAsm deck;
    constexpr std::uint16_t kContainers[] = {0x0711, 0x0163, 0x0750, 0x0226};
    for (int k = 0; k < 4; ++k) box_into(h, deck, kContainers[k], {0, 4, 16 - 10 * k}, {5, 7, 24 - 10 * k});
    box_into(h, deck, 0x0444, {0, 4, -25}, {4, 10, -20}, kWindow);
    when_facing(h.program(), top, deck);
    engine(h, rear, {nozzle_top, nozzle_top ^ 1, nozzle_low ^ 1, nozzle_low}, false, exhaust, tail);
    return h.done(hull_look(Kind::Bulk, h.radius()));
}

// The shuttle: a stubby yellow craft with a glazed cabin; 40 units (10 m) long.
DrawnModel shuttle() {
    Hull h(look_of(Kind::Shuttle).scale);
    constexpr std::uint16_t kYellow = 0x0760;
    const int top = h.pair(10, 4, 12), low = h.pair(10, -7, 12), top_rear = h.pair(10, 4, -20);
    const int low_rear = h.pair(10, -7, -20);
    const int cabin_top = h.pair(7, 8, 6), cabin_front = h.pair(7, 2, 20), cabin_low = h.pair(7, -5, 20);
    const int nozzle_top = h.pair(4, 1, -20), nozzle_low = h.pair(4, -4, -20), exhaust = h.pair(0, -1, -20);
    const int tail = h.beyond(0, -1, -34);
    h.group();
    h.face(kYellow, {top, top ^ 1, top_rear ^ 1, top_rear}, {0, 1, 0});
    h.face(kDark, {low, low_rear, low_rear ^ 1, low ^ 1}, {0, -1, 0});
    h.mirrored(kYellow, {top, low, low_rear, top_rear}, {1, 0, 0});
    const int rear = h.face(kYellow, {top_rear, top_rear ^ 1, low_rear ^ 1, low_rear}, {0, 0, -1});
    h.face(kYellow, {top, cabin_top, cabin_top ^ 1, top ^ 1}, {0, 1, 0});
    h.face(kWindow, {cabin_top, cabin_front, cabin_front ^ 1, cabin_top ^ 1}, {0, 1, 1});
    h.face(kYellow, {cabin_front, cabin_low, cabin_low ^ 1, cabin_front ^ 1}, {0, 0, 1});
    h.mirrored(kYellow, {top, low, cabin_low, cabin_front}, {1, 0, 0});
    h.mirrored(kYellow, {top, cabin_front, cabin_top}, {1, 0, 0});
    h.face(kDark, {low, low ^ 1, cabin_low ^ 1, cabin_low}, {0, -1, 0});
    engine(h, rear, {nozzle_top, nozzle_top ^ 1, nozzle_low ^ 1, nozzle_low}, false, exhaust, tail);
    return h.done(hull_look(Kind::Shuttle, h.radius()));
}

// The escape capsule: a blunt orange cone; 26 units (3.3 m) long.
DrawnModel capsule() {
    Hull h(look_of(Kind::Capsule).scale);
    constexpr std::uint16_t kOrange = 0x0740;
    const int apex = h.pair(0, 0, 14), up = h.pair(6, 6, -12), down = h.pair(6, -6, -12);
    h.group();
    h.face(kOrange, {apex, up ^ 1, up}, {0, 1, 0});
    h.face(kDark, {apex, down, down ^ 1}, {0, -1, 0});
    h.mirrored(kOrange, {apex, up, down}, {1, 0, 0});
    h.face(kNozzle, {up, up ^ 1, down ^ 1, down}, {0, 0, -1});
    return h.done(hull_look(Kind::Capsule, h.radius()));
}

// A start ship: the box of its collision program (vertices 0..7 the corners of 8 x 8 x 12
// units, normals 2..11 its faces, which the flight reads), not drawn, and inside it the
// hull drawn: a body with a wedge bow, a glazed cockpit and two engines, in the ship's paint.
DrawnModel start_ship(std::uint32_t m) {
    Hull h(look_of(Kind::StartShip).scale);
    // The box: corners (+-4, +-4, +-6), each record a corner and its mirror in x; normals
    // 2/3 +x/-x, 4 +y, 6 -y, 8 +z, 10 -z.
    const int a = h.pair(4, 4, 6), b = h.pair(4, -4, 6), c = h.pair(4, 4, -6), d = h.pair(4, -4, -6);
    h.normal({a, b, d}, {1, 0, 0});
    h.normal({a, a ^ 1, c ^ 1}, {0, 1, 0});
    h.normal({b, d, d ^ 1}, {0, -1, 0});
    h.normal({a, b, b ^ 1}, {0, 0, 1});
    h.normal({c, c ^ 1, d ^ 1}, {0, 0, -1});
    const std::uint16_t colour = m == 20 ? 0x0446 : m == 23 ? 0x0464 : m == 31 ? 0x0555 : 0x0645;
    const int shoulder = h.pair(3, 2, 3), hip = h.pair(4, 2, -6), low_front = h.pair(3, -2, 3);
    const int low_rear = h.pair(4, -2, -6), bow = h.pair(1, 0, 6), bow_low = h.pair(1, -1, 6);
    const int cockpit = h.pair(1, 3, 0), cockpit_rear = h.pair(1, 3, -3);
    const int nozzle_top = h.pair(3, 1, -6), nozzle_inner = h.pair(1, 1, -6);
    const int nozzle_low = h.pair(3, -1, -6), nozzle_inner_low = h.pair(1, -1, -6);
    const int exhaust = h.pair(0, 0, -6), tail = h.beyond(0, 0, -12);
    h.group();
    h.mirrored(colour, {shoulder, low_front, low_rear, hip}, {1, 0, 0});
    h.face(kDark, {low_front, low_rear, low_rear ^ 1, low_front ^ 1}, {0, -1, 0});
    const int rear = h.face(colour, {hip, hip ^ 1, low_rear ^ 1, low_rear}, {0, 0, -1});
    h.mirrored(colour, {shoulder, bow, bow_low, low_front}, {1, 0, 1});
    h.face(colour, {shoulder, bow, bow ^ 1, shoulder ^ 1}, {0, 1, 1});
    h.face(kDark, {low_front, low_front ^ 1, bow_low ^ 1, bow_low}, {0, -1, 1});
    h.face(lighter(colour), {bow, bow_low, bow_low ^ 1, bow ^ 1}, {0, 0, 1});
    h.face(kGlass, {cockpit, shoulder, shoulder ^ 1, cockpit ^ 1}, {0, 1, 1});
    h.face(lighter(colour), {cockpit, cockpit ^ 1, cockpit_rear ^ 1, cockpit_rear}, {0, 1, 0});
    h.mirrored(colour, {cockpit, cockpit_rear, hip, shoulder}, {1, 1, 0});
    h.face(colour, {cockpit_rear, cockpit_rear ^ 1, hip ^ 1, hip}, {0, 1, -1});
    engine(h, rear, {nozzle_top, nozzle_inner, nozzle_inner_low, nozzle_low}, true, exhaust, tail);
    return h.done(std::nullopt);
}

DrawnModel hull_model(std::uint32_t m) {
    switch (kind_of(m)) {
    case Kind::Fighter: return fighter(m);
    case Kind::Police: return police();
    case Kind::Trader: return trader(m);
    case Kind::Bulk: return bulk(m);
    case Kind::Shuttle: return shuttle();
    case Kind::Capsule: return capsule();
    case Kind::StartShip: return start_ship(m);
    }
    return {};
}

// ---- what ships fire and leave --------------------------------------------------------

// An effect's descriptor: its drawing radius, and no distant test (the flight draws
// effects whole at any distance).
ModelLook effect_look(std::uint16_t radius) {
    return {.radius = radius, .far_class = 0, .dot_class = 0, .dot = {}, .hull_radius = std::nullopt};
}

// The laser's beam: a line from the muzzle along the firing axis, as long as the shot
// (global 37: 128 mm a unit; 65,535 a shot that hit nothing, 8.4 km), in the colour of the
// laser's type (bits 3..6 of its code, global 4). At scale 17 the end point 64 units out
// lies 2^23 mm away, so that the line's point at global 37 lies that many 128 mm out.
DrawnModel beam() {
    Hull h(17);
    const int muzzle = h.pair(0, 0, 0), far = h.pair(0, 0, 64);
    const int end = h.record({19, global(kBeamWord), muzzle, far});
    ModelAsm& a = h.program();
    program::arithmetic(a, kShiftRight, 1, global(kTimerWord), 3);
    // Types 0..7 (8 and 9, the accelerators, take the colours of 0 and 1): white, red,
    // orange, yellow, green, cyan, blue, violet.
    program::colour(a, {0x2FFF, 0x2F22, 0x2F82, 0x2FF4, 0x24F4, 0x24FF, 0x244F, 0x2C4F}, false, 0, local(1));
    program::line(a, kTinted, muzzle, end);
    return h.done(effect_look(64));
}

// The hit flash over a hull that was struck, drawn at the hull's scale: a star of lines
// through its centre that turns a little every other time step.
DrawnModel hit_flash() {
    Hull h(9);
    const int centre = h.pair(0, 0, 0), across = h.pair(12, 0, 0), up = h.pair(0, 12, 0), ahead = h.pair(0, 0, 12);
    const int lean = h.pair(8, 8, 0), low = h.pair(8, -8, 0), behind = h.pair(0, 0, -12), under = h.pair(0, -12, 0);
    ModelAsm straight, turned;
    program::line(straight, kUnlit | 0x0FFA, across, across ^ 1);
    program::line(straight, kUnlit | 0x0FFA, up, under);
    program::line(straight, kUnlit | 0x0FE6, ahead, behind);
    program::line(turned, kUnlit | 0x0FFA, lean, low ^ 1);
    program::line(turned, kUnlit | 0x0FFA, low, lean ^ 1);
    program::line(turned, kUnlit | 0x0FE6, ahead, behind);
    when_set(h.program(), global(kTimeWord), 0, straight);
    when_clear(h.program(), global(kTimeWord), 0, turned);
    program::point(h.program(), kUnlit | 0x0FFF, 0, centre);
    return h.done(effect_look(12));
}

// The vertices of an octahedron whose six points lie on the lines from its centre to the
// points of a larger one, at the fraction that operand `grow` gives (from the outer
// points inward with `inward`); its eight faces, each corners' triple.
std::vector<std::array<int, 3>> burst(Hull& h, std::uint8_t grow, int reach, bool inward) {
    const int centre = h.pair(0, 0, 0);
    const int side = h.pair(reach, 0, 0), top = h.pair(0, reach, 0), bottom = h.pair(0, -reach, 0);
    const int front = h.pair(0, 0, reach), back = h.pair(0, 0, -reach);
    const auto at = [&](int outer) { return h.record({19, grow, inward ? outer : centre, inward ? centre : outer}); };
    const int x = at(side), y = at(top), y_low = at(bottom), z = at(front), z_back = at(back);
    std::vector<std::array<int, 3>> faces;
    for (const int up : {y, y_low})
        for (const int depth : {z, z_back}) {
            faces.push_back({x, up, depth});
            faces.push_back({x ^ 1, up, depth});
        }
    return faces;
}

void glow_faces(ModelAsm& a, std::uint16_t colour, const std::vector<std::array<int, 3>>& faces) {
    for (const auto& [p, q, r] : faces) Hull::put(a, colour, {p, q, r}, 0, false);
}

// The explosion's flash: a fireball that swells from a point as its timer (global 4) runs
// down from 65,535, white while the timer's top bit is set, then orange, then a red glow.
DrawnModel explosion() {
    Hull h(9);
    const auto faces = burst(h, global(kTimerWord), 60, true);
    ModelAsm white, orange, red, cooling;
    glow_faces(white, kUnlit | 0x0FFA, faces);
    glow_faces(orange, kUnlit | 0x0F92, faces);
    glow_faces(red, kUnlit | 0x0A21, faces);
    when_set(cooling, global(kTimerWord), 14, orange);
    when_clear(cooling, global(kTimerWord), 14, red);
    h.group();
    when_set(h.program(), global(kTimerWord), 15, white);
    when_clear(h.program(), global(kTimerWord), 15, cooling);
    return h.done(effect_look(60));
}

// The hyperspace cloud: a pale blue blaze whose size follows the cloud's (global 1).
DrawnModel cloud() {
    Hull h(10);
    const auto faces = burst(h, global(kSizeWord), 100, false);
    h.group();
    glow_faces(h.program(), kUnlit | 0x08CF, faces);
    return h.done(effect_look(100));
}

// A laser's sparks: short yellow streaks from the point of the hit.
DrawnModel sparks() {
    Hull h(5);
    const int centre = h.pair(0, 0, 0);
    const int a = h.pair(10, 6, 4), b = h.pair(4, 10, -8), c = h.pair(6, -10, 8);
    program::line(h.program(), kUnlit | 0x0FE4, centre, a);
    program::line(h.program(), kUnlit | 0x0FE4, centre, b ^ 1);
    program::line(h.program(), kUnlit | 0x0FC2, centre, c ^ 1);
    program::line(h.program(), kUnlit | 0x0FC2, centre, b);
    return h.done(effect_look(13));
}

// The decoy: a cloud of chaff, silver strands scattered some 8 m round its centre, each
// its own random offset from the centre and a short strand from there.
DrawnModel decoy() {
    Hull h(8);
    const int centre = h.pair(0, 0, 0);
    for (int k = 0; k < 6; ++k) {
        const int root = h.record({7, 18, 0, centre});
        const int strand = h.pair(2 + k, 3 - k, k - 2);
        const int end = h.record({17, 0, root, strand});
        program::line(h.program(), kUnlit | 0x0CCD, root, end);
        program::line(h.program(), kUnlit | 0x0AAB, root ^ 1, end ^ 1);
    }
    return h.done(effect_look(40));
}

// A cargo canister: a grey drum of 1.5 m with a yellow band.
DrawnModel canister() {
    Hull h(6);
    h.group();
    box(h, 0x0333, {0, -6, -12}, {6, 6, -4});
    box(h, 0x0540, {0, -6, -4}, {6, 6, 4}, false);
    box(h, 0x0333, {0, -6, 4}, {6, 6, 12});
    return h.done(effect_look(15));
}

// A mining machine: a box on two legs; the large one (111) twice its size.
DrawnModel mining_machine(bool large) {
    Hull h(large ? 9 : 8);
    h.group();
    box(h, 0x0333, {5, -8, -1}, {7, 0, 1});
    box(h, 0x0540, {0, 0, -8}, {8, 8, 8});
    return h.done(effect_look(16));
}

// The transit scene: three rings of light round the view, their colour stepping with the
// transit's frame number (global 0).
DrawnModel transit() {
    Hull h(10);
    ModelAsm& a = h.program();
    program::colour(a, {0x204F, 0x206F, 0x208F, 0x20AF, 0x20CF, 0x20AF, 0x208F, 0x206F}, false, 0, global(kTimeWord));
    for (const int z : {-40, 0, 40}) {
        const int top = h.pair(20, 48, z), side = h.pair(48, 20, z), low = h.pair(48, -20, z), bottom = h.pair(20, -48, z);
        program::line(a, kTinted, top, top ^ 1);
        program::line(a, kTinted, bottom, bottom ^ 1);
        for (const auto& [from, to] : std::array<std::pair<int, int>, 3>{{{top, side}, {side, low}, {low, bottom}}}) {
            program::line(a, kTinted, from, to);
            program::line(a, kTinted, from ^ 1, to ^ 1);
        }
    }
    return h.done(effect_look(80));
}

// ---- the station lift ------------------------------------------------------------------

// The lift scene of a docked ship, seen from its cockpit: the bay the ship rests in (233),
// the shaft it rides up and down in (234) and the bay's doors (236), each drawn from the
// inside, its faces turned towards the eye. A unit is 1.024 m (scale 10).
constexpr std::uint8_t kLiftScale = 10;

// A room from the inside: floor, ceiling, side walls and, unless left out, its ends, each
// face lit from within; the corners' +x half given.
void room(Hull& h, std::uint16_t wall, std::uint16_t floor, Point low, Point high, bool ends) {
    const int a = h.pair(high.x, high.y, high.z), b = h.pair(high.x, low.y, high.z);
    const int c = h.pair(high.x, high.y, low.z), d = h.pair(high.x, low.y, low.z);
    h.face(floor, {b, b ^ 1, d ^ 1, d}, {0, 1, 0});
    h.face(wall, {a, c, c ^ 1, a ^ 1}, {0, -1, 0});
    h.mirrored(wall, {a, b, d, c}, {-1, 0, 0});
    if (!ends) return;
    h.face(wall, {a, a ^ 1, b ^ 1, b}, {0, 0, -1});
    h.face(wall, {c, d, d ^ 1, c ^ 1}, {0, 0, 1});
}

// The bay: a hall 60 m wide, 40 m high and 200 m long, a lit strip along its floor.
DrawnModel lift_bay() {
    Hull h(kLiftScale);
    h.group();
    room(h, 0x0445, 0x0333, {0, -20, -100}, {30, 20, 100}, true);
    const int strip = h.pair(2, -19, 90), strip_end = h.pair(2, -19, -90);
    h.face(kUnlit | 0x0CC4, {strip, strip ^ 1, strip_end ^ 1, strip_end}, {0, 1, 0});
    return h.done(effect_look(106));
}

// The shaft: four walls round the ship, open at both ends, with bands across them.
DrawnModel lift_shaft() {
    Hull h(kLiftScale);
    h.group();
    room(h, 0x0355, 0x0244, {0, -24, -96}, {32, 24, 96}, false);
    for (const int z : {-64, 0, 64}) {
        const int top = h.pair(31, 23, z), low = h.pair(31, -23, z), top_end = h.pair(31, 23, z + 8);
        const int low_end = h.pair(31, -23, z + 8);
        h.mirrored(kUnlit | 0x0CA2, {top, low, low_end, top_end}, {-1, 0, 0});
    }
    return h.done(effect_look(106));
}

// The doors: two leaves across the bay's end, striped in warning yellow.
DrawnModel lift_doors() {
    Hull h(kLiftScale);
    h.group();
    const int top = h.pair(30, 20, 0), low = h.pair(30, -20, 0), mid_top = h.pair(1, 20, 0), mid_low = h.pair(1, -20, 0);
    h.mirrored(0x0552, {top, low, mid_low, mid_top}, {0, 0, -1});
    const int band = h.pair(28, 2, -1), band_low = h.pair(28, -2, -1), band_mid = h.pair(2, 2, -1);
    const int band_mid_low = h.pair(2, -2, -1);
    h.mirrored(kUnlit | 0x0111, {band, band_low, band_mid_low, band_mid}, {0, 0, -1});
    return h.done(effect_look(37));
}

// ---- mines and missiles ---------------------------------------------------------------

// The mines keep the rows the build knows: model 4 (214 bytes of program, 36 vertices,
// 50 normals, scale 5), a dark octahedron with a red lamp that blinks with the time word;
// model 5 (10 bytes, 2 vertices, 2 normals, scale 4), a single red lamp.
DrawnModel mine() {
    const auto& row = *embedded::kDeclaredModels[4];
    Hull h(row.scale);
    const int top = h.pair(0, 12, 0), side = h.pair(12, 0, 0), front = h.pair(0, 0, 12), back = h.pair(0, 0, -12);
    const int bottom = h.pair(0, -12, 0);
    h.group();
    for (const int up : {top, bottom})
        for (const int depth : {front, back})
            h.mirrored(0x0222, {side, up, depth}, {1, up == top ? 1 : -1, depth == front ? 1 : -1});
    ModelAsm lamp;
    program::point(lamp, kUnlit | 0x0F22, 0, top);
    when_set(h.program(), global(kTimeWord), 4, lamp);
    DrawnModel out = h.done(ModelLook{.radius = 13, .far_class = 12, .dot_class = 5, .dot = {8, 2, 2}, .hull_radius = std::nullopt});
    out.program.resize(row.program_bytes, 0);
    out.vertices.resize(std::size_t{row.vertices} * 3, 0);
    // The other normals point up from the top vertex.
    while (out.normals.size() < std::size_t{row.normals - 2u} * 3) out.normals.insert(out.normals.end(), {0, 0, 0, 100, 0, 0});
    return out;
}

DrawnModel small_mine() {
    const auto& row = *embedded::kDeclaredModels[5];
    Hull h(row.scale);
    const int lamp = h.pair(0, 0, 0);
    program::point(h.program(), kUnlit | 0x0F22, 0, lamp);
    return h.done(ModelLook{.radius = 1, .far_class = 11, .dot_class = 4, .dot = {12, 2, 2}, .hull_radius = std::nullopt});
}

// The missiles (6..13 for the pylon kinds 2..9): a slim body with a pointed head and four
// fins, 3.3 m long, its head coloured by its kind. Model 7 keeps, as its second record, a
// vertex pair that negates a vertex of a parent model, which the decoders' tests read; its
// program never draws it.
DrawnModel missile(std::uint32_t m) {
    constexpr std::uint16_t kHeads[] = {0x0500, 0x0530, 0x0550, 0x0305, 0x0055, 0x0505, 0x0555, 0x0512};
    const std::uint16_t head_colour = kHeads[(m - 6) % std::size(kHeads)];
    Hull h(6);
    const int tip = h.pair(0, 0, 26);
    if (m == 7) h.record({5, 0, 0, 0xFF});
    const int shoulder = h.pair(3, 3, 14), tail = h.pair(3, 3, -24), shoulder_low = h.pair(3, -3, 14);
    const int tail_low = h.pair(3, -3, -24), fin = h.pair(10, 0, -26), fin_root = h.pair(3, 0, -16);
    const int fin_tail = h.pair(3, 0, -24), top_fin = h.pair(0, 10, -26), top_root = h.pair(0, 3, -16);
    const int top_tail = h.pair(0, 3, -24), exhaust = h.pair(2, 2, -25), exhaust_low = h.pair(2, -2, -25);
    constexpr std::uint16_t kBody = 0x0444;
    h.group();
    h.face(kBody, {shoulder, shoulder ^ 1, tail ^ 1, tail}, {0, 1, 0});
    h.face(kBody, {shoulder_low, tail_low, tail_low ^ 1, shoulder_low ^ 1}, {0, -1, 0});
    h.mirrored(kBody, {shoulder, shoulder_low, tail_low, tail}, {1, 0, 0});
    h.face(head_colour, {tip, shoulder ^ 1, shoulder}, {0, 1, 1});
    h.face(head_colour, {tip, shoulder_low, shoulder_low ^ 1}, {0, -1, 1});
    h.mirrored(head_colour, {tip, shoulder, shoulder_low}, {1, 0, 1});
    h.face(kNozzle, {exhaust, exhaust ^ 1, exhaust_low ^ 1, exhaust_low}, {0, 0, -1});
    h.mirrored(0x0333, {fin_root, fin, fin_tail}, {0, 1, 0});
    h.mirrored(0x0333, {fin_root, fin_tail, fin}, {0, -1, 0});
    h.mirrored(0x0333, {top_root, top_fin, top_tail}, {1, 0, 0});
    return h.done(ModelLook{.radius = 27, .far_class = 12, .dot_class = 6, .dot = {12, 12, 12}, .hull_radius = std::nullopt});
}

std::optional<DrawnModel> make(std::uint32_t m) {
    if (m == 4) return mine();
    if (m == 5) return small_mine();
    if (m >= 6 && m <= 13) return missile(m);
    if (is_hull(m)) return hull_model(m);
    switch (m) {
    case 110: return mining_machine(false);
    case 111: return mining_machine(true);
    case 153: return canister();
    case 154: return cloud();
    case 155: return explosion();
    case kBeamModel: return beam();
    case kHitFlashModel: return hit_flash();
    case 158: return sparks();
    case kDecoyModel: return decoy();
    case 165: return transit();
    case kLiftBay: return lift_bay();
    case kLiftShaft: return lift_shaft();
    case kLiftDoors: return lift_doors();
    default: return std::nullopt;
    }
}

// A gun word: up and forward in metres, as 8 mm units in the high and low halves.
std::uint32_t gun_word(double up, double forward) {
    const auto units = [](double metres) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(metres * 125))); };
    return std::uint32_t{units(up)} << 16 | units(forward);
}

}  // namespace

std::optional<GunMounts> gun_mounts(std::uint32_t model) {
    if (!is_hull(model)) return std::nullopt;
    const Kind kind = kind_of(model);
    // A start ship's guns 3 m under its centre; another hull's a quarter of its radius
    // under it, half its radius ahead of and behind its centre.
    if (kind == Kind::StartShip) return GunMounts{gun_word(-3, 4), gun_word(-3, -4)};
    const auto hull = drawn_model(model);
    const double radius = std::ldexp(static_cast<double>(hull->look->radius), hull->scale) / 1000;
    return GunMounts{gun_word(-radius / 4, radius / 2), gun_word(-radius / 4, -radius / 2)};
}

std::optional<DrawnModel> drawn_model(std::uint32_t model) {
    static const std::map<std::uint32_t, DrawnModel> made = [] {
        std::map<std::uint32_t, DrawnModel> out;
        for (std::uint32_t m = 0; m < embedded::kModelSlots; ++m)
            if (auto d = make(m)) out.emplace(m, std::move(*d));
        return out;
    }();
    const auto found = made.find(model);
    if (found == made.end()) return std::nullopt;
    return found->second;
}

std::span<const embedded::DeclaredRow> drawn_model_rows() {
    static const std::vector<embedded::DeclaredRow> rows = [] {
        std::vector<embedded::DeclaredRow> out;
        for (std::uint32_t m = 0; m < embedded::kModelSlots; ++m) {
            if (embedded::kDeclaredModels[m]) continue;
            if (const auto d = drawn_model(m))
                out.push_back({static_cast<std::uint16_t>(m),
                               {static_cast<std::uint16_t>(d->program.size()), d->vertex_count(), d->normal_count(), d->scale}});
        }
        return out;
    }();
    return rows;
}

}  // namespace orv_test::exe
