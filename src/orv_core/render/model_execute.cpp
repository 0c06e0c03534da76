/*
 * Executes a model's command program against an instance image, producing a record of what each
 * command did and, when live vertices are given, a depth-keyed list of primitives. Both public
 * entries go through execute_inner, which works on copies of the vertices and image and writes
 * them back only once the whole run has succeeded. A Machine walks the decoded commands by byte
 * offset, and its handlers append to one Execution while filing primitives in the queue held by
 * RunShared. A child call builds its own image, vertex set and context and re-enters run with the
 * same RunShared, so the command budget, queue, text numbers and events span the whole tree of
 * models.
 */
#include "orv_core/render/model_execute.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_depth.hpp"
#include "orv_core/render/model_texture.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::model_execute {

using namespace orv_core::fixed;
using model_commands::Program;

namespace {

// Held per thread and read through view_height() by the corner tests of faces. ViewHeightGuard
// sets it together with model_texture::CURRENT_HEIGHT; the two must change together or plain and
// textured faces would be tested against different views.
thread_local std::int32_t g_view_height = 158;

constexpr std::int32_t kNear = model_instance::kNearestDepth;
// The second vertex of a thruster is resolved only when the first one lies at this depth or
// beyond.
constexpr std::int32_t kFlameTipDepth = 513;
// The largest summed distance at which a sound is still recorded. Shifted right by 17 it gives 62,
// so the level computed in sound() runs from 63 down to 1 and does not reach 0.
constexpr std::uint32_t kSoundReach = 0x7DFFFF;
// Its low five bits are 30, the same as kFrame, so dispatch has to compare the whole word to tell
// the two commands apart.
constexpr std::uint16_t kLightPoints = 0x801E;

// The low five bits of a command word. The values 0 to 31 are all named here, and the remaining
// bits of the word are left to the handlers.
enum Opcode : unsigned {
    kEnd = 0, kPoints = 1, kLines = 2, kTriangle = 3, kQuad = 4, kPolygon = 5, kDepthGroup = 6,
    kMirroredTriangle = 7, kMirroredQuad = 8, kThruster = 9, kText = 10, kVisibleIf = 11,
    kVisibleUnless = 12, kArithmetic = 13, kChild = 14, kSound = 15, kRefused16 = 16, kBeam = 17,
    kLabel = 18, kBitClear = 19, kBitSet = 20, kNested = 21, kSpline = 22, kRefused23 = 23,
    kChain = 24, kBasis = 25, kColour = 26, kChildNibble = 27, kRotation = 28, kArithmetic29 = 29,
    kFrame = 30, kSurface = 31,
};

// The records of a command family that belong to the command at `offset`, in list order.
template <class T>
std::span<const T> records_at(const std::vector<T>& list, std::uint64_t offset) {
    // The binary search needs the list sorted by offset, which also puts the records of one
    // command next to each other. A command without records gives an empty span, so the handlers'
    // loops simply do nothing.
    auto from = std::lower_bound(list.begin(), list.end(), offset,
                                 [](const T& r, std::uint64_t o) { return r.offset < o; });
    auto to = from;
    while (to != list.end() && to->offset == offset) ++to;
    return {from, to};
}

// Takes one four-bit channel each from bits 8 to 11, 4 to 7 and 0 to 3: 0x1F53 gives red 15, green
// 5, blue 3. Bits 12 to 15 are dropped here, so callers test them separately.
Rgb nibbles(std::uint16_t word) {
    return {static_cast<std::uint8_t>((word >> 8) & 15), static_cast<std::uint8_t>((word >> 4) & 15),
            static_cast<std::uint8_t>(word & 15)};
}
Rgb tint_of(const InstanceImage& image) { return colour_rgb(image.tint()); }

// The packed form keeps the column in the low half and the row in the high half, both signed:
// 0x004F00A0 is column 160, row 79.
std::array<std::int16_t, 2> screen_pair(std::uint32_t screen) {
    return {static_cast<std::int16_t>(screen & 0xFFFF), static_cast<std::int16_t>(screen >> 16)};
}

Error unsupported(std::uint16_t word, std::uint64_t offset) {
    return Error{format("Unsupported executed command {:#06x} at {:#x}.", word, offset)};
}

Error budget_error(std::uint64_t budget) {
    return Error{format("Model execution exceeded its {}-command budget; context unchanged.", budget)};
}

Error uninitialised(std::uint32_t index) {
    return Error{format("Local {} is uninitialised in this child instance in the original.", index)};
}

// The operand guards of the loop: slots 18..63 first, then the uninitialised-local mask.
Result<void> operand_guard(std::uint8_t b, const InstanceImage& image) {
    // Locals are addressed as 0xC0 plus the slot, so 0xD1 is slot 17, the last one allowed, and
    // 0xD2 would be slot 18.
    if (b > 0xD1) return Error{"Execution cannot read local slots 18..63, which alias legacy instance fields."};
    // Only the check matters here; the value is read again by whichever evaluator runs the
    // command.
    ORV_TRY_VOID(model::checked_variable(b, image));
    return {};
}

// What a handler tells the loop: go on by `advance` bytes, or end the run successfully.
struct Step {
    bool end = false;
    std::int32_t advance = 0;
};

// Runs one program once. It keeps references to the context, image and shared state, so these must
// outlive it, and it changes the image in place. Each child model gets a Machine of its own with
// the same RunShared.
class Machine {
public:
    Machine(RunContext& context, const Program& program, model_instance::Vertices* vertices, InstanceImage& image,
            RunShared& shared)
        : ctx_(context), program_(program), vertices_(vertices), image_(image), shared_(shared) {}

    Result<Execution> run();

private:
    // Both parts are needed to emit primitives: vertices to place them and a queue to file them
    // in. execute_inner creates the queue exactly when vertices are passed in. Without them most
    // handlers still record their commands, while some refuse to run.
    bool drawing() const { return vertices_ != nullptr && shared_.order.has_value(); }
    const ModelView& view() const { return ctx_.view; }
    std::span<const model_normals::Normal> lit_normals() const { return ctx_.normals.visibility.normals; }

    // Dereferences vertices_ without a test, so callers must first check drawing() or the pointer
    // itself. With project set the vertex's screen position is wanted as well as its view
    // position.
    Result<Vertex> resolve(std::uint8_t v, bool project) {
        return vertices_->resolve(v, image_, view().origin, static_cast<std::uint32_t>(view().vertex_scale_shift),
                                  project);
    }
    // Child contexts inherit the parent's depth shift, which keeps the keys of parents and
    // children comparable in the one shared queue.
    std::uint32_t key_of(const Vec3& p) const { return model_depth::key(p, view().depth_shift); }
    Result<void> file(std::uint32_t kind, std::uint32_t key, Primitive primitive);
    Result<void> push(std::uint32_t key, Primitive primitive);
    // The lit colour of a command with normal index n: the override for n = 0 when set,
    // else the normal entry's colour (black past the table).
    Rgb lit_colour(std::uint32_t n) const;

    Result<Step> dispatch(const model_commands::Command& c);
    Result<void> points(std::uint64_t offset);
    Result<void> emit_point(std::uint64_t offset, std::uint16_t word, std::uint16_t size_word, bool flag,
                            std::uint8_t vertex);
    Result<void> emit_line(std::uint64_t offset, std::uint16_t word, std::uint16_t pair);
    Result<void> faces(std::uint64_t offset);
    Result<void> polygons(const model_commands::Command& c);
    Result<void> depth_group(const model_commands::Command& c);
    Result<void> thrusters(std::uint64_t offset);
    Result<void> texts(std::uint64_t offset);
    Result<Step> branch(const model_commands::Command& c);
    Result<void> arithmetic(const model_commands::Command& c);
    Result<void> child_calls(const model_commands::Command& c);
    ChildOutcome child_call(const model_commands::Command& c, const model_commands::Submodel& rec,
                            const Vertex& origin, ChildRun& record);
    Result<ChildOutcome> child_steps(const model_commands::Command& c, const model_commands::Submodel& rec,
                                     const Vertex& origin, ChildRun& record);
    void sound(const model_commands::Command& c);
    Result<void> beams(std::uint64_t offset);
    Result<void> labels(const model_commands::Command& c);
    Result<void> nested(const model_commands::Command& c);
    Result<void> splines(const model_commands::Command& c);
    Result<void> chains(std::uint64_t offset);
    Result<void> basis(const model_commands::Command& c);
    Result<void> colours(std::uint64_t offset);
    Result<void> rotation(const model_commands::Command& c);
    Result<void> frame(const model_commands::Command& c);
    Result<void> light_points(std::uint64_t offset);
    Result<void> surfaces(std::uint64_t offset);

    // Reads the word after the command word from the raw program bytes, not from the decoded
    // records, so ctx_.program must be the same bytes that program_ was decoded from.
    std::uint16_t parameter(const model_commands::Command& c) const {
        const std::size_t at = static_cast<std::size_t>(c.offset) + 2;
        return le::u16(ctx_.program, at);
    }
    std::uint8_t parameter_byte(const model_commands::Command& c, std::size_t i) const {
        return ctx_.program[static_cast<std::size_t>(c.offset) + 2 + i];
    }

    RunContext& ctx_;
    const Program& program_;
    model_instance::Vertices* vertices_;
    InstanceImage& image_;
    RunShared& shared_;
    // Filled by the handlers and moved out when an end step is reached; on an error it is dropped
    // with the Machine.
    Execution ex_;
    ImageCopy last_copy_;

    // The image as it is now, shared with the last copy when nothing changed since.
    ImageCopy copy() {
        // Compares by value, so no handler has to announce that it changed the image. A hundred
        // points emitted with no change between them share one snapshot, and the first emission
        // after a change allocates a new one. Snapshots are const, which makes the sharing
        // harmless to earlier emissions.
        if (!last_copy_ || !(*last_copy_ == image_)) last_copy_ = std::make_shared<const InstanceImage>(image_);
        return last_copy_;
    }
};


Result<void> Machine::push(std::uint32_t key, Primitive primitive) {
    // The item carries the current group: while a child runs this is its one-based position in
    // render_children, so each primitive can be traced back to the model that filed it.
    return shared_.order->push(key, Item{std::move(primitive), shared_.group});
}

Result<void> Machine::file(std::uint32_t kind, std::uint32_t key, Primitive primitive) {
    // The event is written only after the queue has accepted the primitive, so a refused push
    // leaves no event behind.
    ORV_TRY_VOID(push(key, std::move(primitive)));
    shared_.events.push_back({kind, false, key});
    return {};
}

Rgb Machine::lit_colour(std::uint32_t n) const {
    // The facing of the normal is not looked at here, unlike in faces(), where a normal that does
    // not face the eye gives black unless the override applies.
    if (n == 0 && ex_.lit_override) return *ex_.lit_override;
    if (n < lit_normals().size()) {
        const auto& e = lit_normals()[n];
        return {e.red, e.green, e.blue};
    }
    return {};
}

Result<Execution> Machine::run() {
    // Reached with nothing left when a parent spends its last unit on a child call. The child's
    // failure is then stored as its outcome, and the parent stops at its own budget test right
    // afterwards.
    if (shared_.remaining == 0) return budget_error(shared_.budget);
    ex_.faces.reserve(program_.faces.size());
    ex_.trace.reserve(program_.commands.size());
    const auto& commands = program_.commands;
    std::uint64_t offset = 0;
    for (;;) {
        // Branches give byte distances, so the target must be matched to a decoded command.
        // Landing inside a command, or running past the last one without an end command, is an
        // error instead of being rounded to a neighbour.
        const auto it = std::lower_bound(commands.begin(), commands.end(), offset,
                                         [](const model_commands::Command& c, std::uint64_t o) { return c.offset < o; });
        if (it == commands.end() || it->offset != offset)
            return Error{format("Execution left a command boundary at {:#x}.", offset)};
        // Counted before the dispatch, so that a child started by this command already sees the
        // reduced budget.
        --shared_.remaining;
        ex_.trace.push_back(offset);
        ORV_TRY(const Step step, dispatch(*it));
        // An end step leaves before the budget test below, so a program holding just an end
        // command succeeds with a budget of 1.
        if (step.end) return std::move(ex_);
        // Computed in 64 bits so that a backward branch shows as a negative number: offset 8 with
        // an advance of -12 gives -4 and is refused, where unsigned arithmetic would wrap to a
        // huge offset.
        const std::int64_t next = static_cast<std::int64_t>(offset) + step.advance;
        if (next < 0) return Error{format("Execution branch leaves the program at {:#x}.", offset)};
        // Only an end command may use the last unit of the budget (it returned above).
        if (shared_.remaining == 0) return budget_error(shared_.budget);
        offset = static_cast<std::uint64_t>(next);
    }
}

Result<Step> Machine::dispatch(const model_commands::Command& c) {
    // The default outcome is to go on to the command that follows in the program. Only an end
    // command and the four branch opcodes return a step of their own.
    const Step on{false, static_cast<std::int32_t>(c.length)};
    const std::uint64_t at = c.offset;
    switch (c.word & 0x1F) {
        case kEnd: return Step{true, 0};
        case kPoints: ORV_TRY_VOID(points(at)); break;
        case kLines:
            // The two vertex bytes are packed with the first end in the low byte, the layout
            // emit_line expects and light_points also builds.
            for (const auto& l : records_at(program_.lines, at))
                ORV_TRY_VOID(emit_line(at, l.param, static_cast<std::uint16_t>(l.a | l.b << 8)));
            break;
        case kTriangle:
        case kQuad:
        case kMirroredTriangle:
        case kMirroredQuad: ORV_TRY_VOID(faces(at)); break;
        case kPolygon: ORV_TRY_VOID(polygons(c)); break;
        case kDepthGroup: ORV_TRY_VOID(depth_group(c)); break;
        case kThruster: ORV_TRY_VOID(thrusters(at)); break;
        case kText: ORV_TRY_VOID(texts(at)); break;
        case kVisibleIf:
        case kVisibleUnless:
        case kBitClear:
        case kBitSet: return branch(c);
        case kArithmetic:
        case kArithmetic29: ORV_TRY_VOID(arithmetic(c)); break;
        case kChild:
        case kChildNibble: ORV_TRY_VOID(child_calls(c)); break;
        case kSound: sound(c); break;
        case kRefused16:
        case kRefused23: return unsupported(c.word, at);
        case kBeam: ORV_TRY_VOID(beams(at)); break;
        case kLabel: ORV_TRY_VOID(labels(c)); break;
        case kNested: ORV_TRY_VOID(nested(c)); break;
        case kSpline: ORV_TRY_VOID(splines(c)); break;
        case kChain: ORV_TRY_VOID(chains(at)); break;
        case kBasis: ORV_TRY_VOID(basis(c)); break;
        case kColour: ORV_TRY_VOID(colours(at)); break;
        case kRotation: ORV_TRY_VOID(rotation(c)); break;
        // A comparison on the whole word: 0x801E also has bit 15 set and would otherwise be
        // accepted by frame() as a frame restore.
        case kFrame: ORV_TRY_VOID(c.word == kLightPoints ? light_points(at) : frame(c)); break;
        case kSurface: ORV_TRY_VOID(surfaces(at)); break;
        default: break;
    }
    return on;
}

// ---- points and lines -------------------------------------------------------------------

Result<void> Machine::points(std::uint64_t offset) {
    for (const auto& p : records_at(program_.points, offset)) {
        // A point record packs two words: the colour word in the low half of value, the size word
        // in the high half.
        ORV_TRY_VOID(emit_point(offset, static_cast<std::uint16_t>(p.value), static_cast<std::uint16_t>(p.value >> 16),
                                p.flag, p.vertex));
    }
    return {};
}

Result<void> Machine::emit_point(std::uint64_t offset, std::uint16_t word, std::uint16_t size_word, bool flag,
                                 std::uint8_t vertex) {
    // Only the mask guards a point's size operand.
    ORV_TRY(const std::uint32_t operand, model::checked_variable(static_cast<std::uint8_t>(size_word), image_));
    // With bit 7 of the size word set, its low byte names a variable holding the size. Otherwise
    // the word itself is the size, rotated left by 9 and read as signed: 0x0001 becomes 0x0200,
    // which is 512.
    const std::int32_t size = (size_word & 0x80) ? static_cast<std::int32_t>(operand)
                                                 : static_cast<std::int16_t>(rotl16(size_word, 9));
    // Recorded before the drawing test, so a run without vertices still lists its points.
    ex_.points.push_back({offset, copy(), size, view().size_shift, word, size_word, flag, vertex});
    if (!drawing()) return {};
    // Resolved without projection because the screen position is worked out below by the point's
    // own rule.
    ORV_TRY(const Vertex v, resolve(vertex, false));
    Primitive::Point p{v.view, offset, copy(), size, view().size_shift, false, 0, word, size_word, flag, vertex};
    const std::int32_t z = v.view.z;
    // A point nearer than this is still filed, but with projected left false and no screen
    // position.
    if (z >= kNear) {
        std::int32_t sx = 0, sy = 0;
        // Up to depth 0x10000 the coordinate is multiplied by 256 before the division, which keeps
        // its low bits: x = 1000 at z = 2000 gives 128. Beyond that the depth is divided by 256
        // instead, so the coordinate is not multiplied: x = 0x10000 at z = 0x20000 gives 65536 /
        // 512, again 128.
        if (z <= 0x10000) {
            sx = div_trunc(wrapping_mul(v.view.x, 256), z);
            sy = div_trunc(wrapping_mul(v.view.y, 256), z);
        } else {
            sx = div_trunc(v.view.x, sar32(z, 8));
            sy = div_trunc(v.view.y, sar32(z, 8));
        }
        // The view's centre is (160, 79), and rows grow downwards while view-space y grows
        // upwards, hence the subtraction.
        std::int32_t x = wrapping_add(160, sx), y = wrapping_sub(79, sy);
        // Both coordinates are halved together until the OR of their magnitudes is at most 7936,
        // so they fit the signed 16-bit halves of a packed position. A column of 20000 on row 0
        // becomes 10000 and then 5000, still far outside the view.
        while ((unsigned_abs(x) | unsigned_abs(y)) > 7936) {
            x = sar32(x, 1);
            y = sar32(y, 1);
        }
        p.projected = true;
        p.screen = model_polygon::pack(x, y);
    }
    return file(4, key_of(v.view), Primitive{std::move(p)});
}

Result<void> Machine::emit_line(std::uint64_t offset, std::uint16_t word, std::uint16_t pair) {
    ex_.lines.push_back({offset, copy(), word, pair});
    if (!drawing()) return {};
    // A failure at this end fails the run, whereas a failure at the other end only leaves the line
    // without a second vertex.
    ORV_TRY(const Vertex a, resolve(static_cast<std::uint8_t>(pair), true));
    Primitive::Line line{offset, copy(), std::nullopt, false, {}, word, pair};
    // The second end is resolved on a copy of the vertex set, which this resolution leaves
    // as it was; when it fails the line has no second end. A vertex already resolved in
    // this generation changes nothing and needs no copy.
    const auto second = static_cast<std::uint8_t>(pair >> 8);
    const auto generation = static_cast<std::uint32_t>(view().vertex_scale_shift);
    const auto& entries = vertices_->cache.entries;
    // Skips the copy of the whole vertex set only when the entry is known to be resolved already:
    // an own vertex (bit 7 clear) inside the cache, a non-zero generation, a valid scale and a
    // matching stamp. Any doubt must fall to the copy, or resolving this end would change the live
    // set.
    const bool settled = !(second & 0x80) && second < entries.size() && generation != 0 && image_.scale() <= 31 &&
                         entries[second].stamp == generation;
    std::optional<model_instance::Vertices> probe;
    if (!settled) probe = *vertices_;
    auto b = (probe ? *probe : *vertices_).resolve(second, image_, view().origin, generation, true);
    if (b) {
        line.second = *b;
        // A line that clipping rejects is filed all the same, with on_screen false and an empty
        // segment.
        auto clipped = model_thruster::line(a, *b);
        if (clipped && clipped->visible) {
            line.on_screen = true;
            line.segment = {static_cast<std::int16_t>(clipped->x0), static_cast<std::int16_t>(clipped->y0),
                            static_cast<std::int16_t>(clipped->x1), static_cast<std::int16_t>(clipped->y1)};
        }
    }
    // The depth key comes from the first end alone, so swapping the ends of a line can change its
    // place in the order.
    return file(5, key_of(a.view), Primitive{std::move(line)});
}

// ---- faces and polygons -----------------------------------------------------------------

Result<void> Machine::faces(std::uint64_t offset) {
    for (const auto& f : records_at(program_.faces, offset)) {
        const auto normals = lit_normals();
        Rgb lit{};
        // The override replaces normal 0 whatever its facing. Other normals give their colour only
        // when facing is 0, and a number past the table gives black here instead of an error,
        // because a run without drawing may have no normals to check against.
        if (f.normal == 0 && ex_.lit_override) {
            lit = *ex_.lit_override;
        } else if (f.normal < normals.size() && normals[f.normal].facing == 0) {
            lit = {normals[f.normal].red, normals[f.normal].green, normals[f.normal].blue};
        }
        // Every face is recorded at this point, before facing and visibility are tested, so
        // ex_.faces also holds faces that are never filed.
        ex_.faces.push_back({f.vertices, offset, f.param, f.normal, f.reflected, lit, copy(), {}, {}});
        if (!drawing()) continue;
        if (f.normal >= normals.size())
            return Error{format("Face at {:#x} references an out-of-range normal.", offset)};
        if (normals[f.normal].facing == 1) continue;  // facing away
        Primitive::Face face{f.vertices, offset, f.param, f.normal, f.reflected, {}, {}, copy(), lit};
        for (std::uint8_t v : f.vertices) {
            // All corners are resolved and projected before any test is made, so one bad vertex
            // fails the run even if the face would have been dropped.
            ORV_TRY(const Vertex r, resolve(v, true));
            face.screen.push_back(screen_pair(r.screen));
            face.positions.push_back(r.view);
        }
        // The key is that of the first corner, not an average or an extreme, so the corner order
        // of a face matters for its depth. This also requires a face to have at least one vertex.
        const std::uint32_t key = key_of(face.positions.front());
        const std::int32_t height = view_height();
        std::vector<model_texture::Corner> corners;
        for (const auto& sp : face.screen) corners.push_back({sp[0], sp[1]});
        bool filed = false;
        if (model_texture::textured_path((view().flag & 0xFF) != 0, f.param, corners)) {
            // A textured face within the guard band is filed as it is.
            filed = true;
        } else if (std::any_of(corners.begin(), corners.end(), [height](const model_texture::Corner& k) {
                       return k.column >= 0 && k.column <= 319 && k.row >= 0 && k.row < height;
                   })) {
            filed = true;
        } else {
            // Every corner off the view: dropped when all lie off the same side.
            auto code = [](std::int32_t v, std::int32_t limit) -> unsigned {
                // Sorts a coordinate into one bit: 1 before the view, 2 inside it, 4 past it. The
                // value -32766 gets bit 8 of its own, so corners mixing it with ordinary negative
                // coordinates do not count as lying on one side.
                if (v == -32766) return 8;
                if (v < 0) return 1;
                return v < limit ? 2 : 4;
            };
            unsigned xs = 0, ys = 0;
            for (const auto& k : corners) {
                xs |= code(k.column, 320);
                ys |= code(k.row, height);
            }
            auto one_side = [](unsigned v) { return v == 1 || v == 4 || v == 8; };
            // A single outside bit on either axis means every corner is off the same side. Columns
            // -5, -20 and -1 give 1 and drop the face; columns -5, 330 and 400 give 1 | 4 = 5 and
            // do not, since the face may still cross the view.
            filed = !one_side(xs) && !one_side(ys);
        }
        if (!filed) continue;
        ORV_TRY_VOID(file(2, key, Primitive{std::move(face)}));
    }
    return {};
}

Result<void> Machine::polygons(const model_commands::Command& c) {
    // Refused without drawing, because the outline cannot be built or recorded unless its vertices
    // resolve.
    if (!drawing()) return unsupported(c.word, c.offset);
    for (const auto& rec : records_at(program_.polygons, c.offset)) {
        const auto normals = lit_normals();
        if (rec.value >= normals.size())
            return Error{format("Polygon at {:#x} references an out-of-range normal.", c.offset)};
        const std::uint8_t facing = normals[rec.value].facing;
        // Facing splits polygons three ways: 1 is recorded without colour or outline, 0 is
        // outlined and filed, and any other value is outlined and recorded but not filed.
        PolygonEmission e{rec, 0, {}, {}, copy(), 0, facing != 1};
        if (e.outlined) {
            e.colour = resolve_colour(rec.param, image_.tint(), colour_word(lit_colour(rec.value)));
            ORV_TRY(const Vertex anchor, resolve(rec.start, false));
            // The key comes from the start vertex, resolved before the outline runs.
            e.key = key_of(anchor.view);
            std::vector<Vec3>& positions = e.positions;
            // The outline code asks for vertices by number, and this resolver keeps the view
            // position of each one in the order asked. It writes into e through a reference, so e
            // must stay where it is until the outline is finished.
            const model_polygon::Resolver resolver = [&](std::uint8_t v) -> Result<Vertex> {
                ORV_TRY(const Vertex r, resolve(v, true));
                positions.push_back(r.view);
                return r;
            };
            const model_polygon::Context context{ctx_.normals.records, image_.frame(), view().size_shift};
            auto outline = model_polygon::run(rec.segments, rec.bytes, rec.flag, context, resolver);
            if (!outline) return Error{format("{} (polygon at {:#x})", outline.error().text, c.offset)};
            e.outline = std::move(outline->entries);
        }
        // Copied, not moved, because the filing below still reads e.
        ex_.polygons.push_back(e);
        if (facing == 0) {
            ORV_TRY_VOID(file(3, e.key, Primitive{Primitive::Polygon{rec, e.key, e.colour, e.outline, e.positions,
                                                                     copy()}}));
        }
    }
    return {};
}

// ---- depth order ------------------------------------------------------------------------

Result<void> Machine::depth_group(const model_commands::Command& c) {
    if (!drawing()) return unsupported(c.word, c.offset);
    ORV_TRY(const model_depth::DepthCommand d,
            model_depth::decode(ctx_.program.subspan(static_cast<std::size_t>(c.offset))));
    // The depth command is decoded a second time here from the raw bytes. The loop advances by the
    // length from the first decoding, so a disagreement is an error and not a silent step to the
    // wrong offset.
    if (d.length != c.length)
        return Error{format("Depth command at {:#x} consumed {} bytes, expected {}.", c.offset, d.length, c.length)};
    bool open = true;
    std::uint32_t key = 0;
    switch (d.kind) {
        case model_depth::DepthKind::Close:
            open = false;
            key = c.word;  // ignored by the queue, recorded by the event
            break;
        case model_depth::DepthKind::FarthestOf:
        case model_depth::DepthKind::NearestOf: {
            const bool farthest = d.kind == model_depth::DepthKind::FarthestOf;
            bool first = true;
            for (std::uint8_t v : d.vertices) {
                ORV_TRY(const Vertex r, resolve(v, false));
                const std::uint32_t k = key_of(r.view);
                // The first vertex seeds the key whatever its value. Without that, the nearest-of
                // form would start from 0, and no unsigned key could be smaller.
                if (first || (farthest ? k > key : k < key)) key = k;
                first = false;
            }
            break;
        }
        case model_depth::DepthKind::SingleVertex: {
            ORV_TRY(const Vertex r, resolve(d.operand, false));
            key = key_of(r.view);
            break;
        }
        case model_depth::DepthKind::Origin: key = key_of(view().origin); break;
        // The largest possible key, so no vertex can have a key beyond that of this group.
        case model_depth::DepthKind::Farthest: key = 0xFFFFFFFF; break;
        case model_depth::DepthKind::Offset: {
            Vec3 p{};
            if (d.has_vertex) {
                ORV_TRY(const Vertex r, resolve(d.operand, false));
                p = r.view;
            }
            // The offset moves the depth of the named vertex, or a point at the zero position when
            // there is none. It is scaled by the size shift first: an offset of 3 with a shift of
            // 4 adds 48.
            p.z = wrapping_add(p.z, shl32(std::int32_t{d.offset}, static_cast<std::uint32_t>(view().size_shift)));
            key = key_of(p);
            break;
        }
    }
    // The queue may refuse the operation, so the event that mirrors it is added only afterwards.
    ORV_TRY_VOID(shared_.order->group(open, key));
    shared_.events.push_back({0, open, key});
    return {};
}

Result<void> Machine::nested(const model_commands::Command& c) {
    if (!drawing()) return unsupported(c.word, c.offset);
    // Bit 15 closes the block, and a close needs no vertex and carries key 0. An opening word
    // holds its vertex number from bit 5 upwards: 0x0055 is opcode 21 with vertex 2.
    const bool open = !(c.word & 0x8000);
    std::uint32_t key = 0;
    if (open) {
        ORV_TRY(const Vertex r, resolve(static_cast<std::uint8_t>(c.word >> 5), false));
        key = key_of(r.view);
    }
    ORV_TRY_VOID(shared_.order->nested(open, key));
    shared_.events.push_back({1, open, key});
    ex_.blocks.push_back({open, key, c.offset});
    return {};
}

// ---- thrusters, texts, sounds, beams, labels, splines, chains ----------------------------

Result<void> Machine::thrusters(std::uint64_t offset) {
    for (const auto& rec : records_at(program_.thrusters, offset)) {
        ThrusterEmission e{{}, rec, copy(), false, 0};
        if (drawing()) {
            ORV_TRY(const Vertex a, resolve(rec.a, true));
            std::optional<Vertex> b;
            // For a nearer first vertex the second one is not resolved at all. b stays empty and
            // tip_resolved false, so a bad second vertex causes no error in that case.
            if (a.view.z >= kFlameTipDepth) {
                ORV_TRY(b, resolve(rec.b, true));
                e.tip_resolved = true;
                e.tip_screen = b->screen;
            }
            const model_thruster::Context context{view().size_shift, view().depth_shift, tint_of(image_)};
            auto flames = model_thruster::entries(rec, a, b, context);
            if (!flames) return Error{format("{} (thruster at {:#x})", flames.error().text, offset)};
            for (const auto& entry : flames->entries)
                ORV_TRY_VOID(file(entry.kind ^ 9u, entry.key, Primitive{Primitive::Thruster{entry}}));
            // Moved only after the loop above has filed a copy of each entry.
            e.entries = std::move(flames->entries);
        }
        ex_.thrusters.push_back(std::move(e));
    }
    return {};
}

Result<void> Machine::texts(std::uint64_t offset) {
    for (const auto& rec : records_at(program_.texts, offset)) {
        const auto normals = lit_normals();
        // Checked even when nothing is drawn, because the emission below records the normal's
        // facing and colour in both cases.
        if (rec.byte4 >= normals.size())
            return Error{format("Text at {:#x} references an out-of-range normal.", offset)};
        const auto& n = normals[rec.byte4];
        TextEmission e{false, 0, rec, copy(), n.facing, {n.red, n.green, n.blue}};
        if (drawing() && n.facing == 0) {
            ORV_TRY(const Vertex v, resolve(rec.vertex, false));
            e.drawn = true;
            // The counter lives in the shared state, so numbers stay unique across a model and its
            // children. The primitive holds only this number, which is the link back to the
            // emission with the text's data.
            e.number = shared_.text_counter++;
            // Texts are filed without a queue event.
            ORV_TRY_VOID(push(key_of(v.view), Primitive{Primitive::Text{e.number}}));
        }
        ex_.texts.push_back(std::move(e));
    }
    return {};
}

void Machine::sound(const model_commands::Command& c) {
    const Vec3& o = view().origin;
    // The distance is the plain sum of the three magnitudes, not a root. It needs no vertices, so
    // sounds are recorded in runs that draw nothing too. The XOR with 63 subtracts here, since d
    // >> 17 is at most 62: distance 0 gives 63, and 0x40000 gives 61.
    const std::uint32_t d = unsigned_abs(o.x) + unsigned_abs(o.y) + unsigned_abs(o.z);
    if (d > kSoundReach) return;
    ex_.sounds.push_back(
        {c.offset, static_cast<std::uint8_t>((c.word >> 5) & 15), static_cast<std::uint8_t>((d >> 17) ^ 63)});
}

Result<void> Machine::beams(std::uint64_t offset) {
    // Unlike polygons and labels, a beam without drawing is passed over and is not an error.
    if (!drawing()) return {};
    for (const auto& rec : records_at(program_.beams, offset)) {
        ORV_TRY(const Vertex a, resolve(rec.a, true));
        ORV_TRY(const Vertex b, resolve(rec.b, true));
        const model_beam::Context context{ctx_.normals.records, lit_normals(),      image_.frame(),
                                          view().size_shift,    view().depth_shift, ctx_.scene};
        auto beam = model_beam::run(rec, a, b, context);
        if (!beam) return Error{format("{} (beam at {:#x})", beam.error().text, offset)};
        // No value means that the beam has nothing to show, which is different from the error
        // above.
        if (!beam->has_value()) continue;
        // Taken out first, because the beam itself is moved in the call that also needs the key.
        const std::uint32_t key = (*beam)->key;
        ORV_TRY_VOID(file(11, key, Primitive{Primitive::Beam{std::move(**beam), rec, copy()}}));
    }
    return {};
}

Result<void> Machine::labels(const model_commands::Command& c) {
    if (!drawing()) return unsupported(c.word, c.offset);
    for (const auto& rec : records_at(program_.labels, c.offset)) {
        ORV_TRY(const Vertex v, resolve(rec.vertex, true));
        const std::int32_t x = model_polygon::column(v.screen), y = model_polygon::row(v.screen);
        // A label counts as visible when its anchor lies within columns 2 to 317 and rows 4 to
        // 149. One outside is still recorded, with key 0, but not filed.
        LabelEmission e{x >= 2 && x <= 317 && y >= 4 && y <= 149, 0, rec, v.screen};
        if (e.visible) {
            e.key = key_of(v.view);
            ORV_TRY_VOID(file(7, e.key, Primitive{Primitive::Label{rec, v.screen}}));
        }
        ex_.labels.push_back(e);
    }
    return {};
}

Result<void> Machine::splines(const model_commands::Command& c) {
    if (!drawing()) return unsupported(c.word, c.offset);
    for (const auto& rec : records_at(program_.splines, c.offset)) {
        const auto normals = lit_normals();
        if (rec.value >= normals.size())
            return Error{format("Spline at {:#x} references an out-of-range normal.", c.offset)};
        SplineEmission e{false, 0, rec, 0, {}};
        // A spline whose normal does not face the eye is recorded with no colour and no resolved
        // points.
        if (normals[rec.value].facing == 0) {
            e.colour = resolve_colour(rec.param, image_.tint(), colour_word(lit_colour(rec.value)));
            // The control points are resolved from the last to the first. Resolving can update the
            // vertex set, and the first failure is the one reported, so the direction is part of
            // the behaviour.
            for (int i = 3; i >= 0; --i) {
                ORV_TRY(e.points[static_cast<std::size_t>(i)], resolve(rec.vertices[static_cast<std::size_t>(i)], true));
            }
            // One control point nearer than kNear leaves out the whole spline; it is not clipped.
            e.drawn = std::all_of(e.points.begin(), e.points.end(), [](const Vertex& v) { return v.view.z >= kNear; });
            if (e.drawn) {
                // The depth key is that of the third control point, not of an end.
                e.key = key_of(e.points[2].view);
                ORV_TRY_VOID(file(6, e.key, Primitive{Primitive::Spline{rec, e.key, e.colour, e.points}}));
            }
        }
        ex_.splines.push_back(e);
    }
    return {};
}

Result<void> Machine::chains(std::uint64_t offset) {
    for (const auto& rec : records_at(program_.chains, offset)) {
        ChainEmission e{rec.pairs, offset, rec.param, rec.size, copy(), {}, {}, 0, 0};
        if (drawing()) {
            const auto low = static_cast<std::uint8_t>(rec.size);
            // The same size encoding as for points: bit 7 selects a variable, otherwise the word
            // is rotated left by 9 and read as signed.
            std::int32_t v = (rec.size & 0x80) ? static_cast<std::int32_t>(model_commands::operand_value(low, image_))
                                               : static_cast<std::int16_t>(rotl16(rec.size, 9));
            const std::int32_t z = view().origin.z;
            bool drawn = true;
            // Bit 15 marks a size already in screen units: 0x8003 is simply 3 and skips the
            // division by depth. That is also why such a chain is drawn even when its origin is
            // not in front of the eye.
            if (v & 0x8000) {
                e.size = v & 0x7FFF;
            } else if (z < 1) {
                drawn = false;
            } else {
                // The size is scaled relative to a shift of 7, so a smaller size shift turns into
                // a right shift.
                const std::int32_t shift = view().size_shift - 7;
                v = shift >= 0 ? shl32(v, static_cast<std::uint32_t>(shift)) : sar32(v, static_cast<std::uint32_t>(-shift));
                std::int32_t zz = z;
                // Halves size and depth together until the depth fits 15 bits, which keeps their
                // ratio apart from lost low bits. With size 512 and depth 65536 two rounds give
                // 128 and 16384, and 128 * 256 / 16384 is 2, the same as without halving.
                while (zz > 0x7FFF) {
                    v = sar32(v, 1);
                    zz = sar32(zz, 1);
                }
                e.size = div_trunc(wrapping_mul(v, 256), zz);
            }
            if (drawn) {
                e.key = key_of(view().origin);
                bool done = false;
                for (const auto& pair : rec.pairs) {
                    // Within a pair the second byte is taken first. The value 0x7F ends the entire
                    // chain, even between the two bytes of a pair, so it cannot serve as a vertex
                    // number here.
                    for (std::uint8_t b : {pair[1], pair[0]}) {
                        if (b == 0x7F) {
                            done = true;
                            break;
                        }
                        ORV_TRY(const Vertex r, resolve(b, true));
                        const std::int32_t x = model_polygon::column(r.screen), y = model_polygon::row(r.screen);
                        // Vertices outside the 320 by 158 view, or too near, are skipped and the
                        // chain goes on. The test is on coordinates from 1, and the stored ones
                        // are one less, so they run over columns 0 to 319 and rows 0 to 157.
                        if (r.view.z >= kNear && y >= 1 && y <= 158 && x >= 1 && x <= 320) {
                            e.screen.push_back({static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(y - 1)});
                            e.positions.push_back(r.view);
                        }
                    }
                    if (done) break;
                }
                // Filed even if no vertex passed the test, at the depth of the model's origin. The
                // primitive takes a copy, since e is moved into the record below.
                ORV_TRY_VOID(file(10, e.key, Primitive{Primitive::Chain{e}}));
            }
        }
        ex_.chains.push_back(std::move(e));
    }
    return {};
}

Result<void> Machine::surfaces(std::uint64_t offset) {
    for (const auto& rec : records_at(program_.surfaces, offset)) {
        SurfaceEmission e{rec, false, {}, {}, copy()};
        // Only vertices are needed, not the queue: a surface is recorded for the caller and never
        // filed as a primitive.
        if (vertices_ != nullptr) {
            ORV_TRY(const Vertex anchor, resolve(rec.vertices[0], false));
            e.anchor = anchor.view;
            for (std::size_t i = 1; i < 4; ++i) {
                ORV_TRY(const Vertex v, resolve(rec.vertices[i], false));
                // Edges are differences from vertex 0 in view space, so anchor plus edge gives
                // back the other corner, modulo 32-bit wrapping.
                e.edges[i - 1] = {wrapping_sub(v.view.x, anchor.view.x), wrapping_sub(v.view.y, anchor.view.y),
                                  wrapping_sub(v.view.z, anchor.view.z)};
            }
            e.resolved = true;
        }
        ex_.surfaces.push_back(std::move(e));
    }
    return {};
}

Result<void> Machine::light_points(std::uint64_t offset) {
    const std::uint32_t n = image_.global(4);
    // No stars is a valid case and returns before the checks for vertices, tables and types.
    if (n == 0) return {};
    if (!drawing()) return Error{format("Light points at {:#x} need live vertices.", offset)};
    if (!vertices_->star_tables) return Error{format("Light points at {:#x} need the original point tables.", offset)};
    if (vertices_->star_types.size() < n)
        return Error{format("Light points at {:#x}: {} stars but {} types.", offset, n, vertices_->star_types.size())};
    const star_points::StarTables tables = *vertices_->star_tables;
    const std::vector<std::uint8_t> types = vertices_->star_types;
    const std::uint32_t word = vertices_->star_word;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Only the low four bits of a type byte count. Types 14 and 15 fail the run, since the
        // tables end at 13.
        const std::uint32_t t = types[i] & 15;
        if (t > 13) return Error{format("Star type {} at {:#x} is beyond the tables.", t, offset)};
        // Star i is drawn at vertex 2i; a vertex byte cannot name more than 255.
        if (2 * i + 1 > 255) return Error{"Invalid live vertex index, generation or scale."};
        const auto vertex = static_cast<std::uint8_t>(2 * i);
        // Bit 5 of global 1 adds a line from vertex 2i to vertex 2i + 1. It is emitted before the
        // point of the same star, so it also enters the queue first.
        if (image_.global(1) & 0x20)
            ORV_TRY_VOID(emit_line(offset, static_cast<std::uint16_t>(tables.line_colours[t]),
                                   static_cast<std::uint16_t>(vertex | (vertex + 1) << 8)));
        ORV_TRY_VOID(emit_point(offset, static_cast<std::uint16_t>(tables.dot_colours[t]),
                                static_cast<std::uint16_t>(tables.dot_sizes[t] / 128), false, vertex));
        ORV_TRY(const Vertex v0, resolve(0, false));
        // Once vertex 0 is deeper than the limit for this star's type, the star loses its label,
        // but its point and line have already been emitted.
        if (std::int64_t{tables.visibility[t]} < std::int64_t{v0.view.z}) continue;
        ORV_TRY(const Vertex star, resolve(vertex, true));
        const std::int32_t x = model_polygon::column(star.screen), y = model_polygon::row(star.screen);
        // The label word carries the star's index from bit 26 upwards over the low 26 bits of the
        // shared star word: star 5 contributes 0x14000000. The visible window is the same one that
        // labels() uses.
        SystemLabelEmission e{x >= 2 && x <= 317 && y >= 4 && y <= 149, 0, i << 26 | (word & 0x3FFFFFF), star.screen,
                              kSystemLabelConstant, vertex};
        if (e.visible) {
            e.key = key_of(star.view);
            ORV_TRY_VOID(file(7, e.key, Primitive{Primitive::SystemLabel{e.word, e.screen, e.constant, vertex}}));
        }
        ex_.light_points.push_back(e);
    }
    return {};
}

// ---- branches and arithmetic ------------------------------------------------------------

Result<Step> Machine::branch(const model_commands::Command& c) {
    const std::uint16_t operand = parameter(c);
    const unsigned op = c.word & 0x1F;
    model_commands::Flow flow;
    // Only the bit tests read a variable, so only they need the operand guard; the visibility
    // tests work from the normals.
    if (op == kBitClear || op == kBitSet) {
        ORV_TRY_VOID(operand_guard(static_cast<std::uint8_t>(operand), image_));
        ORV_TRY(flow, model_commands::bit_branch(c.word, operand, image_));
    } else {
        ORV_TRY(flow, model_commands::visibility_branch(c.word, operand, ctx_.normals.visibility));
    }
    // A branch that does not proceed ends this program successfully, just as an end command does.
    // For a child this returns control to its parent.
    if (!flow.proceed) return Step{true, 0};
    return Step{false, flow.advance};
}

Result<void> Machine::arithmetic(const model_commands::Command& c) {
    const std::uint16_t operand = parameter(c);
    // Both operand bytes may name variables, so both are checked before anything is written.
    ORV_TRY_VOID(operand_guard(static_cast<std::uint8_t>(operand), image_));
    ORV_TRY_VOID(operand_guard(static_cast<std::uint8_t>(operand >> 8), image_));
    const std::uint32_t slot = (c.word >> 8) & 7;
    // In a child, slot 7 is not an ordinary local, so writing it is refused even though the image
    // would accept it.
    if (ctx_.is_child && slot == 7)
        return Error{format("Arithmetic at {:#x} would overwrite the child's external vertex pointer (+0x70).", c.offset)};
    ORV_TRY_VOID(model_commands::arithmetic_with_table(c.word, operand, image_, ctx_.sine));
    // A set mask bit means the local has not been given a value. Clearing it only after the write
    // has succeeded makes the slot readable for later operands.
    image_.set_mask(image_.mask() & ~(1u << slot));
    return {};
}

// ---- frames and colours -----------------------------------------------------------------

Result<void> Machine::basis(const model_commands::Command& c) {
    // Bit 15 asks for the identity basis, which needs no direction and also makes the basis
    // defined.
    if (c.word & 0x8000) {
        image_.set_basis(model_math::kIdentity);
        ctx_.basis_defined = true;
        return {};
    }
    // A child called with bit 14 of its parameter set has no scene direction worked out for it,
    // see child_steps.
    if (!ctx_.direction_defined)
        return Error{format("Direction alignment at {:#x} reads +0x38, undefined in this child instance.", c.offset)};
    const Vec3 d = image_.direction();
    const auto axis = static_cast<std::uint8_t>((c.word >> 5) & 3);
    std::int32_t p = 0, q = 0;
    // Picks the two components across the chosen axis in cyclic order, so the component along the
    // axis plays no part in the rotation.
    switch (axis) {
        case 0: p = d.y; q = d.z; break;
        case 1: p = d.z; q = d.x; break;
        case 2: p = d.x; q = d.y; break;
        default: return Error{format("Direction alignment at {:#x} uses undefined axis 3.", c.offset)};
    }
    const std::uint32_t r = model_math::table_root(static_cast<std::uint32_t>(wrapping_add(wrapping_mul(p, p), wrapping_mul(q, q))));
    // The direction lies along the axis, so there is no angle to turn by and the fractions below
    // would divide by zero. The basis stays as it is.
    if (r == 0) return {};
    model_math::Rows rows = image_.basis();
    ORV_TRY_VOID(model_math::rotate_by(rows, axis, model_math::unit_fraction(p, r), model_math::unit_fraction(q, r)));
    image_.set_basis(rows);
    return {};
}

Result<void> Machine::colours(std::uint64_t offset) {
    for (const auto& rec : records_at(program_.colours, offset)) {
        std::uint32_t index = 0;
        // Selector 0 takes the first word without reading a variable. Otherwise the low three bits
        // of the variable choose the word, and an index past the list falls back to the first one.
        if (rec.selector != 0) {
            ORV_TRY_VOID(operand_guard(rec.selector, image_));
            index = model_commands::operand_value(rec.selector, image_) & 7;
        }
        const std::uint16_t selected = index < rec.words.size() ? rec.words[index] : rec.words.front();
        Rgb base{};
        // An override set by an earlier colour command, or by an earlier record of this one,
        // already applies here, so the order of the records matters.
        if (rec.value == 0 && ex_.lit_override) {
            base = *ex_.lit_override;
        } else {
            const auto normals = lit_normals();
            if (rec.value >= normals.size())
                return Error{format("Colour at {:#x} references an out-of-range normal.", offset)};
            base = {normals[rec.value].red, normals[rec.value].green, normals[rec.value].blue};
        }
        const std::uint32_t colour = resolve_colour(selected, image_.tint(), colour_word(base));
        // The flag decides where the colour goes: into the override, which lasts for this
        // program's run and replaces normal 0, or into the image's tint, which later commands and
        // children read.
        if (rec.flag) {
            if (model_texture::is_texture(selected))
                return Error{format("Colour at {:#x} needs the runtime texture colour table.", offset)};
            ex_.lit_override = colour_rgb(colour);
        } else {
            image_.set_tint(colour);
        }
        ex_.colours.push_back({rec.words, offset, rec.flag, rec.value, rec.selector, selected, colour, rec.flag});
    }
    return {};
}

Result<void> Machine::rotation(const model_commands::Command& c) {
    // The top bits choose the form. Words below 0x8000 leave a basis that counts as defined, words
    // from 0x8000 to 0xBFFF need one that already is, and words from 0xC000 build the basis from
    // three vertices and use no sine table.
    if (c.word < 0xC000) {
        if (ctx_.sine == nullptr) return Error{"Model rotation execution needs the original sine table."};
        if (c.word >= 0x8000 && !ctx_.basis_defined)
            return Error{format("Rotation at {:#x} reads the basis, undefined in this child instance.", c.offset)};
        const std::uint16_t operand = parameter(c);
        const auto b = static_cast<std::uint8_t>(operand);
        // Operands below 0xC0 do not name locals, so the uninitialised-local check would not fit
        // them.
        if (b >= 0xC0) ORV_TRY_VOID(selector(b, image_));
        auto rotated = ctx_.sine->rotate_command(image_, c.word, operand);
        if (!rotated) return Error{format("{} ({:#06x} at {:#x})", rotated.error().text, c.word, c.offset)};
        if (c.word < 0x8000) {
            ctx_.basis_defined = true;
            ctx_.basis_copyable = ctx_.copyable_for_children;
        }
        return {};
    }
    if (!drawing()) return unsupported(c.word, c.offset);
    std::array<Vec3, 3> points{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The three vertex numbers are the bytes straight after the command word. They are read
        // through object(), not resolve(), so the view origin plays no part in the basis.
        ORV_TRY(points[i], vertices_->object(parameter_byte(c, i), image_));
    }
    image_.set_basis(model_math::vertex_basis(points[0], points[1], points[2]));
    ctx_.basis_defined = true;
    return {};
}

Result<void> Machine::frame(const model_commands::Command& c) {
    if (!(c.word & 0x8000))
        return Error{format("Vertex base offset command {:#06x} at {:#x} is not ported.", c.word, c.offset)};
    if (!ctx_.basis_defined)
        return Error{format("Frame restore at {:#x} reads the basis, undefined in this child instance.", c.offset)};
    // The basis becomes the frame, which is why an undefined basis is refused just above. Later
    // outlines, beams and child calls read the frame from the image.
    image_.set_frame(image_.basis());
    return {};
}

// ---- child models -----------------------------------------------------------------------

Result<void> Machine::child_calls(const model_commands::Command& c) {
    for (const auto& rec : records_at(program_.submodels, c.offset)) {
        std::optional<Vertex> origin;
        // The origin vertex is resolved whenever there are vertices, even if no child can be run,
        // so a bad vertex number fails the run in both cases.
        if (vertices_ != nullptr) {
            ORV_TRY(origin, resolve(rec.vertex, true));
        }
        ex_.submodels.push_back({c.offset, rec, copy()});
        // Without a scene and its provider the call is only recorded. This is the path of
        // execute_live.
        if (!drawing() || shared_.scene == nullptr || shared_.scene->provider == nullptr) continue;
        ChildRun record;
        record.offset = c.offset;
        record.model = rec.index;
        record.origin = origin->view;
        // The record is passed along and filled in step by step, so a culled or failed child still
        // shows the scale, frame or extra vertices it had reached.
        record.outcome = child_call(c, rec, *origin, record);
        ex_.child_runs.push_back(std::move(record));
    }
    return {};
}

ChildOutcome Machine::child_call(const model_commands::Command& c, const model_commands::Submodel& rec,
                                 const Vertex& origin, ChildRun& record) {
    auto outcome = child_steps(c, rec, origin, record);
    // A failing child does not fail its parent: the error text becomes the outcome and the
    // parent's program goes on with the next record.
    if (!outcome) return ChildOutcome{ChildOutcome::Failed{std::move(outcome).error().text}};
    return std::move(*outcome);
}

Result<ChildOutcome> Machine::child_steps(const model_commands::Command& c, const model_commands::Submodel& rec,
                                          const Vertex& origin, ChildRun& record) {
    const bool nibble_form = (c.word & 0x1F) == kChildNibble;
    const Scene& scene = *shared_.scene;
    // The child's tint: opcode 27's colour word (plus the parent's tint with bit 12),
    // opcode 14 the parent's tint.
    Rgb tint = tint_of(image_);
    // An absent colour word counts as 0, and one above 0x3FFF starts from black. Bit 12 adds the
    // parent's tint: 0x1123 is (1, 2, 3) plus that tint.
    if (nibble_form) {
        const std::uint16_t word = rec.extra_word.value_or(0);
        Rgb own = word <= 0x3FFF ? nibbles(word) : Rgb{};
        if (word & 0x1000) own = model_lighting::wrapping_add(own, tint);
        tint = own;
    }
    std::int32_t delta = rec.nibble;
    // With the flag set, the nibble is the number of a local that holds the scale change, and
    // reading an uninitialised local fails this child.
    if (rec.nibble_flag) {
        ORV_TRY(const std::uint32_t v, model::checked_variable(static_cast<std::uint8_t>(0xC0 | (rec.nibble & 0x0F)), image_));
        delta = static_cast<std::int32_t>(v);
    }
    ORV_TRY(const ChildModel child, scene.provider->model(rec.index));
    // The child's scale is its own scale plus the adjustment and the caller's change, less the
    // depth shift: 9 + 0 + 1 - 2 gives 8. It is stored in the record before it is checked against
    // 0 to 31.
    const std::int32_t s = wrapping_sub(wrapping_add(wrapping_add(delta, child.scale), child.scale_adjustment),
                                        view().depth_shift);
    record.scale = s;
    const std::int32_t r = shl32(child.radius, static_cast<std::uint32_t>(s));
    const Vec3& o = origin.view;
    // Tests a bounding sphere against a view pyramid with 45-degree sides. With z = 1000 and r =
    // 100 the reach is 1100; at x = 1300 the near edge of the sphere is at 1200, so the child is
    // culled.
    const std::int32_t reach = wrapping_add(o.z, r);
    if (reach < kNear || reach < wrapping_sub(wrapping_abs(o.x), r) || reach < wrapping_sub(wrapping_abs(o.y), r))
        return ChildOutcome{ChildOutcome::Culled{}};
    for (std::uint8_t v : rec.extra_vertices()) {
        ORV_TRY(const Vertex e, resolve(v, true));
        record.extra.push_back(e);
    }
    model_math::Framed frame;
    bool copyable_for_children = ctx_.copyable_for_children;
    // The value 6 in bits 8 to 10 hands the parent's basis to the child as its frame, together
    // with its handedness. Other values derive the frame from the parent's own frame.
    if ((rec.param & 0x700) == 0x600) {
        if (!ctx_.basis_defined)
            return Error{format("Child call at {:#x} copies the parent basis, which is undefined.", c.offset)};
        frame = {image_.basis(), image_.basis_handedness()};
        // Whether the grandchildren may in turn copy a basis follows the basis being copied here,
        // not the parent's general setting.
        copyable_for_children = ctx_.basis_copyable;
    } else {
        auto rows = model_math::frame_rows(image_.frame(), image_.frame_handedness(), rec.param);
        if (!rows) return Error{format("{} (child call at {:#x})", rows.error().text, c.offset)};
        frame = *rows;
    }
    record.frame = frame.rows;
    // Arena costs are 36 bytes a vertex, 8 a normal and 228 for the instance.
    const std::uint64_t cost = 36ull * child.vertex_count + 8ull * child.normal_count + 228;
    if (shared_.arena_use + cost > kArenaBytes) return ChildOutcome{ChildOutcome::ArenaExhausted{}};
    if (shared_.depth >= kNestingBound)
        return Error{format("Child call at {:#x} exceeds the {}-level nesting bound.", c.offset, kNestingBound)};
    // The cast turns a negative scale into a large number, so one comparison covers both ends. It
    // must come before the image's scale is set and before the shift arithmetic on the eye.
    if (static_cast<std::uint32_t>(s) >= 32)
        return Error{format("Child call at {:#x} gives model {} scale {}, outside 0..31.", c.offset, rec.index, s)};

    std::vector<model_normals::Normal> normals;
    Vec3 direction{};
    // Bit 14 replaces the model's own normals with two entries whose facing is 0, so normal
    // numbers from 2 upwards are out of range for this child. The direction stays zero and is
    // marked undefined in the context below.
    if (rec.param & 0x4000) {
        // A fixed pair of facing normals in shade colours 3 and 4.
        for (std::size_t i : {3u, 4u}) normals.push_back({0, scene.shades[i].red, scene.shades[i].green, scene.shades[i].blue});
    } else {
        // The eye and the scene vector in the child's frame.
        std::uint32_t m = unsigned_abs(o.x) | unsigned_abs(o.y) | unsigned_abs(o.z);
        std::int32_t k = 0;
        // Finds the shift that brings the largest coordinate under 14 bits, using the OR of the
        // magnitudes as a bound for all three. A bound of 0x12345 needs three halvings to reach
        // 9320, so k is 3.
        while (m >= 0x4000) {
            m >>= 1;
            ++k;
        }
        Vec3 eye{sar32(o.x, static_cast<std::uint32_t>(k)), sar32(o.y, static_cast<std::uint32_t>(k)),
                 sar32(o.z, static_cast<std::uint32_t>(k))};
        // Raises the shift to at least s - 7: with s = 12 and k = 3 the eye is shifted by 2 more
        // and k becomes 5. The shift has to follow along, because it is handed to the normal
        // evaluation as the vertex scale.
        if (k - s + 7 < 0) {
            const auto more = static_cast<std::uint32_t>(s - 7 - k);
            eye = {sar32(eye.x, more), sar32(eye.y, more), sar32(eye.z, more)};
            k += static_cast<std::int32_t>(more);
        }
        // The origin is the child as seen from the eye, so its negation is the eye as seen from
        // the child. The rotation into the child's frame then makes it comparable with the child's
        // own vertices.
        eye = {wrapping_neg(eye.x), wrapping_neg(eye.y), wrapping_neg(eye.z)};
        eye = model_math::transform_rows(eye, frame.rows);
        if (s - 8 - k > 0) {
            const auto up = static_cast<std::uint32_t>(s - 8 - k);
            eye = {shl32(eye.x, up), shl32(eye.y, up), shl32(eye.z, up)};
        }
        direction = model_math::transform_rows(ctx_.scene, frame.rows);
        model_normals::NormalLight light;
        light.shades = scene.shades;
        light.normal_scale = static_cast<std::uint32_t>(s);
        light.vertex_scale = static_cast<std::uint32_t>(k);
        light.eye = eye;
        light.light = direction;
        auto evaluated =
            model_normals::evaluate(child.normals, child.normal_count, child.vertices, child.vertex_count, light);
        if (!evaluated) return Error{format("Child model {} normals: {}", rec.index, evaluated.error().text)};
        normals = std::move(*evaluated);
    }

    InstanceImage image;
    // The child's local 0 is the parent's plus one, and locals 1 and 2 are passed on unchanged.
    // Globals are copied by value, so what a child writes to them does not come back to the
    // parent.
    image.set_local(0, image_.local(0) + 1);
    image.set_local(1, image_.local(1));
    image.set_local(2, image_.local(2));
    // The scene's shade words, in the slots a top-level run keeps them in (12 to 17).
    const model_animation::Locals shade_words = model_animation::top_level_locals(scene.shades);
    for (std::size_t k = 12; k < 18; ++k) image.set_local(k, shade_words.slots[k]);
    for (std::size_t g = 0; g < InstanceImage::kGlobals; ++g) image.set_global(g, image_.global(g));
    image.set_frame(frame.rows);
    image.set_scale(static_cast<std::uint32_t>(s));
    image.set_basis(model_math::kIdentity);
    image.set_frame_handedness(frame.handedness);
    image.set_basis_handedness(0);
    image.set_direction(direction);
    // Marks locals 3 to 11 as uninitialised, since nothing sets them here, and passes on the
    // parent's bits for the three inherited locals. Slots 12 to 17 have just been filled and stay
    // readable.
    image.set_mask(0xFF8 | (image_.mask() & 7));
    image.set_tint(colour_word(tint));
    // Kept before the run, so the record shows the image the child started with and not the one it
    // ended with.
    record.image = image;

    model_instance::ParentVertices parent;
    // Entry 0 is the vertex the child hangs on, and the extra vertices of the call follow from
    // entry 1. Any that do not fit the array are left out.
    parent.vertices[0] = model::ParentVertex{origin.view, origin.screen};
    for (std::size_t i = 0; i < record.extra.size() && i + 1 < parent.vertices.size(); ++i)
        parent.vertices[i + 1] = model::ParentVertex{record.extra[i].view, record.extra[i].screen};
    parent.origin = origin.view;
    parent.generation = static_cast<std::uint32_t>(view().vertex_scale_shift);
    auto made = model_instance::Vertices::child(child.vertices, child.vertex_count, parent);
    if (!made) return Error{format("Child model {} vertices: {}", rec.index, made.error().text)};
    model_instance::Vertices child_vertices = std::move(*made);

    RunContext context;
    context.program = child.program;
    context.vertex_count = child.vertex_count;
    context.sine = ctx_.sine;
    context.normals.visibility = {normals, ctx_.normals.visibility.w0, ctx_.normals.visibility.w1, o.z, s};
    context.normals.records = child.normals;
    context.scene = ctx_.scene;
    context.view = {o, 2, view().depth_shift, s, view().flag};
    // The image does hold an identity basis, but commands that read it are refused until the
    // child's own program has set one.
    context.basis_defined = false;
    context.basis_copyable = false;
    context.copyable_for_children = copyable_for_children;
    context.direction_defined = !(rec.param & 0x4000);
    context.is_child = true;

    // These three values act as a stack around the nested run. Because the arena use goes back to
    // the saved value, sibling children reuse the same space and only the chain of open calls adds
    // up.
    const std::uint64_t group = shared_.group;
    const std::uint32_t depth = shared_.depth, arena = shared_.arena_use;
    shared_.arena_use = static_cast<std::uint32_t>(arena + cost);
    ++shared_.depth;
    shared_.render_children.push_back({wrapping_sub(s, child.scale), o, frame.rows, rec.index, image_.global(1)});
    // Taken after the push, so it is the new entry's position counted from one.
    shared_.group = shared_.render_children.size();
    auto ran = model_execute::run(context, &child_vertices, image, shared_);
    // Restored before the result is looked at, so a failed child cannot leave its group, depth or
    // arena cost on the parent. The spent budget, the text counter and the primitives already
    // filed are kept as they are.
    shared_.group = group;
    shared_.depth = depth;
    shared_.arena_use = arena;
    if (!ran) return Error{format("Child model {} at {:#x}: {}", rec.index, c.offset, ran.error().text)};
    return ChildOutcome{ChildOutcome::Ran{std::make_shared<const Execution>(std::move(*ran))}};
}

}  // namespace

// ---- the public face ----------------------------------------------------------------------

std::uint32_t resolve_colour(std::uint16_t word, std::uint32_t tint, std::uint32_t base) {
    // Words above 0x3FFF carry no direct colour and start from black. For 0x1234 the channels are
    // 2, 3 and 4; bit 12 adds the tint, and since bit 13 is clear the base is added as well. Bit
    // 13 or a texture word leaves the base out.
    Rgb c = word <= 0x3FFF ? nibbles(word) : Rgb{};
    if (word & 0x1000) c = model_lighting::wrapping_add(c, colour_rgb(tint));
    if (!(word & 0x2000) && !model_texture::is_texture(word)) c = model_lighting::wrapping_add(c, colour_rgb(base));
    return colour_word(c);
}

Result<void> selector(std::uint8_t operand, const InstanceImage& image) {
    if (operand >= 0xD2) return Error{"Execution cannot read local slots 18..63, which alias legacy instance fields."};
    // The low five bits of an operand from 0xC0 to 0xD1 are the slot number, 0 to 17, which is
    // also its bit in the mask. Callers pass only operands from 0xC0 upwards.
    if ((image.mask() >> (operand & 0x1F)) & 1) return uninitialised(operand & 0x3F);
    return {};
}

std::int32_t view_height() { return g_view_height; }

ViewHeightGuard ViewHeightGuard::full_screen() {
    g_view_height = 200;
    model_texture::CURRENT_HEIGHT = 200;
    return ViewHeightGuard{};
}

ViewHeightGuard::~ViewHeightGuard() {
    // An inactive guard must leave the heights alone, so only one guard ends the full-screen view.
    if (!active_) return;
    // The DOS engine sets the 158-row view back, whatever the height was before.
    g_view_height = 158;
    model_texture::CURRENT_HEIGHT = 158;
}

Result<Execution> run(RunContext& context, model_instance::Vertices* vertices, InstanceImage& image,
                      RunShared& shared) {
    // Decoding checks the program against the vertex count, so the context needs both set
    // beforehand. Each call decodes again; run_program takes a program that is already decoded.
    ORV_TRY(const Program program, model_commands::decode(context.program, context.vertex_count));
    return run_program(context, program, vertices, image, shared);
}

Result<Execution> run_program(RunContext& context, const Program& program, model_instance::Vertices* vertices,
                              InstanceImage& image, RunShared& shared) {
    // The decoded program must come from the same bytes as context.program, because several
    // handlers read their operands there by offset.
    return Machine(context, program, vertices, image, shared).run();
}

namespace {

Result<Execution> execute_inner(std::span<const std::uint8_t> program, model_instance::Vertices* vertices,
                                InstanceImage& image, const Normals& normals, const model_math::SineTable* sine,
                                const ModelView& view, std::uint32_t budget, const Scene* scene) {
    std::uint32_t vertex_count = model::kMaxVertices;  // a run without a live set checks against the most
    if (vertices != nullptr) {
        if (vertices->cache.entries.size() > std::numeric_limits<std::uint32_t>::max())
            return Error{"Live vertex count exceeds u32."};
        vertex_count = vertices->cache.vertex_count();
    }
    if (budget < 1 || budget > kMaxBudget) return Error{"Model execution budget must be 1..=4096 commands."};
    if (scene != nullptr && scene->arena_use > kArenaBytes) return Error{"Child arena use exceeds its 0x8000 bytes."};

    RunContext context;
    context.program = program;
    context.vertex_count = vertex_count;
    context.sine = sine;
    context.normals = normals;
    context.scene = scene != nullptr ? scene->vector : Vec3{};
    context.view = view;
    RunShared shared;
    // Creating the queue is what turns drawing on; without vertices it stays empty and filing
    // handlers are not reached.
    if (vertices != nullptr) shared.order.emplace(model_order::Order<Item>::kModelBudget);
    shared.remaining = budget;
    shared.budget = budget;
    shared.scene = scene;
    shared.arena_use = scene != nullptr ? scene->arena_use : 0;

    std::optional<model_instance::Vertices> working;
    // The run changes vertices and image as it goes. Working on copies lets every early return
    // below leave the caller's objects as they were.
    if (vertices != nullptr) working = *vertices;
    InstanceImage working_image = image;
    ORV_TRY(Execution ex, run(context, working ? &*working : nullptr, working_image, shared));
    if (shared.order) {
        // The open group closes as one more counted operation.
        ORV_TRY_VOID(shared.order->group(false, 0));
        ORV_TRY(auto filed, std::move(*shared.order).finish_with_keys());
        ex.primitives.reserve(filed.size());
        // Keys, groups and primitives are parallel lists in the order the queue returns, so the
        // three must always be extended together.
        for (auto& [key, item] : filed) {
            ex.keys.push_back(key);
            ex.groups.push_back(item.group);
            ex.primitives.push_back(std::move(item.primitive));
        }
    }
    ex.events = std::move(shared.events);
    ex.render_children = std::move(shared.render_children);
    // The commit point: nothing after this can fail with an error, so the caller sees either both
    // updates or neither.
    if (vertices != nullptr) *vertices = std::move(*working);
    image = working_image;
    return ex;
}

}  // namespace

Result<Execution> execute_live(std::span<const std::uint8_t> program, model_instance::Vertices* vertices,
                               InstanceImage& image, const Normals& normals, const model_math::SineTable* sine,
                               const ModelView& view, std::uint32_t budget) {
    // With no scene, child calls are recorded but not run, and the scene vector is zero.
    return execute_inner(program, vertices, image, normals, sine, view, budget, nullptr);
}

Result<Execution> execute_scene(std::span<const std::uint8_t> program, model_instance::Vertices* vertices,
                                InstanceImage& image, const Normals& normals, const model_math::SineTable* sine,
                                const ModelView& view, std::uint32_t budget, const Scene* scene) {
    // The scene supplies the child models, the shades, the vector and the arena use to start from.
    // A null scene behaves like execute_live.
    return execute_inner(program, vertices, image, normals, sine, view, budget, scene);
}

}  // namespace orv_core::model_execute
