/*
 * Checks a model's vertex records and turns them into positions by memoised recursion.
 * ObjectCache::create runs validate_records before it fills a cache, and the choice by kind relies
 * on that check. ObjectCache::vertex is the way in: it answers from a stamped entry or passes the
 * byte to evaluate_kind, which comes back to vertex for the vertices a record names, directly or
 * through curve and screen_midpoint. Bytes with bit 7 set leave the recursion and go to external,
 * which copies from the parent. The jitter state lives in the cache, so the order of first
 * evaluation affects the results.
 */
#include "orv_core/render/model.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_commands.hpp"

#include <string_view>

namespace orv_core::model {

using namespace orv_core::fixed;
using model_image::InstanceImage;
using model_math::Vec3;

namespace {

constexpr std::uint8_t kLastKind = 24;

// Which record bytes a kind names as vertices, and how: P, Q and R as they are, Q + 2
// and R + 2 (byte arithmetic) for the cubics, local only or local or parent.
enum Ref : std::uint8_t { kP = 1, kQ = 2, kR = 4, kQ2 = 8, kR2 = 16 };
struct KindRule {
    std::uint8_t refs;
    bool local_only;
};
// A kind with no bits set uses P, Q and R as signed coordinates, not vertex numbers. Other bytes
// that are not references are left out too: P is a shift count in kinds 7 and 8 and a variable
// operand in kinds 19 to 22. A new kind needs its row here and its case in evaluate_kind.
constexpr KindRule kKindRules[kLastKind + 1] = {
    {0, false},                     // 0  literal, mirrored in x
    {0, false},                     // 1
    {0, false},                     // 2
    {kQ | kR, false},               // 3  screen midpoints of Q, R and of their partners
    {kQ | kR, false},               // 4
    {kR, false},                    // 5  negation
    {kR, false},                    // 6
    {kR, false},                    // 7  jitter
    {kR, false},                    // 8
    {0, false},                     // 9  literal, partner with x = 0
    {0, false},                     // 10
    {kQ | kR, false},               // 11 average
    {kQ | kR, false},               // 12
    {kQ | kR, false},               // 13 screen midpoint
    {kQ | kR, false},               // 14
    {kP | kQ | kR, false},          // 15 Q - R + P
    {kP | kQ | kR, false},          // 16
    {kQ | kR, false},               // 17 Q + R
    {kQ | kR, false},               // 18
    {kQ | kR, false},               // 19 point on a line
    {kQ | kR, false},               // 20
    {kQ | kR | kQ2 | kR2, true},    // 21 point on a cubic
    {kQ | kR | kQ2 | kR2, true},    // 22
    {kP, true},                     // 23 point on P's curve at an angle (checked apart)
    {kP, true},                     // 24
};

// One record serves two vertices: pair k defines vertex 2k (even side) and 2k + 1 (odd side).
// Bytes 1 and 5 of the record are not read here.
struct Record {
    std::uint8_t kind, p, q, r;
};
// The index is not checked: the caller must keep `pair` below half the vertex count.
Record record_at(std::span<const std::uint8_t> records, std::size_t pair) {
    const std::uint8_t* b = records.data() + pair * kRecordBytes;
    return {b[0], b[2], b[3], b[4]};
}

// Adding 2 keeps bit 0, so the result stays on the same side of its pair, one pair further on. It
// wraps at 256.
std::uint8_t plus2(std::uint8_t b) { return static_cast<std::uint8_t>(b + 2); }

Vec3 neg(const Vec3& a) { return {wrapping_neg(a.x), wrapping_neg(a.y), wrapping_neg(a.z)}; }

std::int16_t half16(std::uint32_t a, std::uint32_t b) {
    // A signed 16-bit sum, halved toward zero.
    const auto sum = static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
    // Division, not a shift, gives the rounding toward zero: -3 becomes -1, where a shift would
    // give -2. The sum wraps first, so 0x7FFF + 1 halves to -16384.
    return static_cast<std::int16_t>(sum / 2);
}

// The curve terms: (c * u) >> shift with the low bits cleared, the product exact.
std::int32_t term(std::int32_t c, std::int32_t u, unsigned shift, std::uint32_t clear) {
    // With shift 30 and u = 2^30 the factor is one, so c = 7 gives 7, and clearing bit 0 leaves 6.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low32(mul_wide(c, u) >> shift)) & ~clear);
}

}  // namespace

Result<void> validate_records(std::span<const std::uint8_t> records, std::uint32_t v) {
    // The size follows from 6 bytes per pair: 8 vertices need 24 bytes. The limit of 128 also
    // keeps local numbers below 0x80, so bit 7 can mark a parent vertex.
    if (v < 1 || v > kMaxVertices || v % 2 != 0 || records.size() != std::size_t{3} * v)
        return Error{"Expected 1..64 six-byte vertex pairs (2..128 vertices)."};
    auto local = [v](std::uint8_t b) { return b < v; };
    auto local_or_parent = [v](std::uint8_t b) { return b < v || (b & 0x80) != 0; };
    for (std::size_t k = 0; k < v / 2; ++k) {
        const Record rec = record_at(records, k);
        if (rec.kind > kLastKind) return Error{format("Vertex pair {}: unsupported opcode {:#x}.", k, rec.kind)};
        const KindRule rule = kKindRules[rec.kind];
        // Made only when a record is refused: validation runs for every live vertex set.
        const auto bad = [k] { return Error{format("Vertex pair {}: external/out-of-range vertex reference.", k)}; };
        // All five candidates are formed, but only those in the kind's mask are tested. Testing a
        // byte covers its partner (byte ^ 1) as well: v is even, so both lie below v or neither
        // does, and bit 7 is unaffected.
        const std::pair<Ref, std::uint8_t> named[] = {
            {kP, rec.p}, {kQ, rec.q}, {kR, rec.r}, {kQ2, plus2(rec.q)}, {kR2, plus2(rec.r)}};
        for (auto [ref, b] : named) {
            if ((rule.refs & ref) && !(rule.local_only ? local(b) : local_or_parent(b))) return bad();
        }
        // P has already passed the local test above, so its record can be read without leaving the
        // buffer.
        if (rec.kind == 23 || rec.kind == 24) {
            // The curve of vertex P: its own references, taken for P's side of the pair.
            const Record curve = record_at(records, rec.p / 2);
            const std::uint8_t side = rec.p & 1;
            // A line uses two references and anything else four, the same split that curve()
            // makes. They must be local here, although a line evaluated for itself may also use
            // parent vertices.
            const bool line = curve.kind == 19 || curve.kind == 20;
            const std::uint8_t refs[] = {curve.q, curve.r, plus2(curve.r), plus2(curve.q)};
            for (std::size_t i = 0; i < (line ? 2u : 4u); ++i) {
                if (!local(refs[i] ^ side)) return bad();
            }
        }
    }
    return {};
}

InstanceImage neutral_image(std::uint32_t scale) {
    InstanceImage image;
    image.set_frame(model_math::kIdentity);
    image.set_basis(model_math::kIdentity);
    image.set_scale(scale);
    return image;
}

Result<void> validate_program(std::span<const std::uint8_t> records, std::uint32_t v, std::uint32_t scale) {
    // The record check comes first, so a bad record is reported ahead of a bad scale.
    ORV_TRY_VOID(validate_records(records, v));
    if (scale > 31) return Error{"Vertex scale must be in 0..31."};
    const InstanceImage image = neutral_image(scale);
    // Every vertex is evaluated from an empty cache, so that one vertex's answer never
    // depends on what an earlier one left behind. The empty cache is made (and its records
    // validated) once; assigning it reuses the working cache's storage.
    ORV_TRY(const ObjectCache empty, ObjectCache::create(records, v));
    ObjectCache cache;
    for (std::uint32_t i = 0; i < v; ++i) {
        cache = empty;
        auto r = cache.vertex(static_cast<std::uint8_t>(i), image, 0);
        // The tolerated case is recognised by its message, so the texts in external() must keep
        // this prefix. "External/out-of-range vertex" does not match it and still fails.
        if (!r && !std::string_view(r.error().text).starts_with("External vertex -")) return std::move(r).error();
    }
    return {};
}

Result<std::uint32_t> checked_variable(std::uint8_t operand, const InstanceImage& image) {
    const std::uint32_t index = operand & 0x3F;
    // Top bits 11 select a local and the low six bits its index: 0xC5 is local 5, refused when
    // mask bit 5 is set. The test below 32 also keeps the shift within the mask's width.
    if ((operand >> 6) == 3 && index < 32 && ((image.mask() >> index) & 1))
        return Error{format("Local {} is uninitialised in this child instance in the original.", index)};
    return model_commands::operand_value(operand, image);
}

Result<std::vector<Vec3>> evaluate_with_jitter(std::span<const std::uint8_t> records, std::uint32_t v,
                                               const InstanceImage& image, std::uint64_t& seed) {
    ORV_TRY(ObjectCache cache, ObjectCache::create(records, v));
    cache.lo = static_cast<std::uint32_t>(seed);
    cache.hi = static_cast<std::uint32_t>(seed >> 32);
    std::vector<Vec3> out;
    out.reserve(v);
    // One cache serves the whole run, and ascending order fixes which jittered pair takes which
    // generator step. Changing the order would move those vertices.
    for (std::uint32_t i = 0; i < v; ++i) {
        ORV_TRY(const Vec3 p, cache.vertex(static_cast<std::uint8_t>(i), image, 0));
        out.push_back(p);
    }
    // Reached only when every vertex succeeded, as an error returns from inside the loop.
    seed = std::uint64_t{cache.hi} << 32 | cache.lo;
    return out;
}

Result<std::vector<Vec3>> evaluate(std::span<const std::uint8_t> records, std::uint32_t v,
                                   const InstanceImage& image) {
    std::uint64_t seed = kJitterSeed;
    return evaluate_with_jitter(records, v, image, seed);
}

Result<ObjectCache> ObjectCache::create(std::span<const std::uint8_t> records, std::uint32_t v) {
    ORV_TRY_VOID(validate_records(records, v));
    ObjectCache c;
    // New entries have stamp 0 and new busy flags are 0, so nothing counts as evaluated. The size
    // of `entries` is also what vertex_count() reports.
    c.entries.resize(v);
    c.busy.resize(v);
    c.records.assign(records.begin(), records.end());
    return c;
}

// Only position and stamp are written; view and screen keep what they held.
void ObjectCache::store(std::uint8_t byte, const Vec3& position) {
    entries[byte].position = position;
    entries[byte].stamp = 1;
}

Result<Vec3> ObjectCache::vertex(std::uint8_t byte, const InstanceImage& image, std::uint32_t depth) {
    if (byte & 0x80) {
        ORV_TRY(const Entry e, external(byte));
        return e.position;
    }
    if (byte >= vertex_count()) return Error{format("External/out-of-range vertex {}.", byte)};
    // A busy vertex met again means that it depends on itself. A chain of 128 distinct vertices
    // started at depth 0 uses depths 0 to 127, so the depth limit does not refuse the longest
    // legal chain.
    if (depth > kMaxDepth || busy[byte]) return Error{format("Cyclic/deep vertex dependency at {}.", byte)};
    if (entries[byte].stamp != 0) return entries[byte].position;
    busy[byte] = 1;
    auto result = evaluate_kind(byte, image, depth);
    // Cleared on failure too, so that no flag outlives the call.
    busy[byte] = 0;
    return result;
}

// Writes its result into `entries` and returns the position from there. Kinds 0 to 10, 23 and 24
// fill both sides of the pair whichever was asked for; 11 to 22 fill only `byte`, taking the
// references from the same side through `^ bit`.
Result<Vec3> ObjectCache::evaluate_kind(std::uint8_t byte, const InstanceImage& image, std::uint32_t depth) {
    const Record rec = record_at(records, byte / 2);
    const std::uint8_t bit = byte & 1;
    const auto even = static_cast<std::uint8_t>(byte & ~1u), odd = static_cast<std::uint8_t>(byte | 1u);
    const std::uint32_t next = depth + 1;
    switch (rec.kind) {
        case 0: case 1: case 2: case 9: case 10: {
            const std::uint32_t s = image.scale();
            // The byte is sign-extended before the shift: 0xFE at scale 4 becomes -2 << 4 = -32.
            const std::int32_t x = shl32(std::int32_t{static_cast<std::int8_t>(rec.p)}, s);
            const std::int32_t y = shl32(std::int32_t{static_cast<std::int8_t>(rec.q)}, s);
            const std::int32_t z = shl32(std::int32_t{static_cast<std::int8_t>(rec.r)}, s);
            const model_math::Rows m = image.frame();
            std::int32_t e[3], o[3];
            for (int i = 0; i < 3; ++i) {
                // The x product is kept apart so that the partner can be derived from it. With xr
                // = 5 and a y and z part of 7, e is 12; the mirror is 12 - 10 = 2, and the x = 0
                // partner is 12 - 5 = 7.
                const std::int32_t xr = mul_1_31(x, m[i]);
                e[i] = wrapping_add(wrapping_add(xr, mul_1_31(y, m[3 + i])), mul_1_31(z, m[6 + i]));
                // The partner: mirrored in the model's x (kinds 0 to 2) or with x set to 0.
                o[i] = wrapping_sub(e[i], rec.kind <= 2 ? shl32(xr, 1) : xr);
            }
            store(even, {e[0], e[1], e[2]});
            store(odd, {o[0], o[1], o[2]});
            break;
        }
        case 5: case 6: {
            ORV_TRY(const Vec3 a, vertex(rec.r, image, next));
            store(even, neg(a));
            // The partner is needed even when only the even vertex was asked for, so a failure
            // here fails either request.
            ORV_TRY(const Vec3 b, vertex(rec.r ^ 1, image, next));
            store(odd, neg(b));
            break;
        }
        case 7: case 8: {
            // R comes before the generator step because evaluating it may itself step the
            // generator, when R is jittered too.
            ORV_TRY(const Vec3 a, vertex(rec.r, image, next));
            // One step of the jitter generator per pair: the order in which vertices are
            // first evaluated decides every offset, as in the DOS engine.
            const std::uint32_t t = lo + hi;
            const std::uint32_t ra = rotl32(lo, 16);
            const std::uint32_t u = t + ra;
            const std::uint32_t rb = rotl32(t, 16);
            lo = rb + u;
            hi = rotl32(u, 16);
            // A larger P means smaller offsets: 24 leaves the signed top byte, -128 to 127. From
            // the default seed that gives d = (86, -32, -14) for the even vertex and, with x and z
            // swapped, (-14, -32, 86) for the odd one.
            const std::uint32_t sh = rec.p & 31;
            const Vec3 d{sar32(static_cast<std::int32_t>(ra), sh), sar32(static_cast<std::int32_t>(rb), sh),
                         sar32(static_cast<std::int32_t>(hi), sh)};
            store(even, add(a, d));
            ORV_TRY(const Vec3 b, vertex(rec.r ^ 1, image, next));
            store(odd, add(b, {d.z, d.y, d.x}));
            break;
        }
        case 11: case 12: {
            ORV_TRY(const Vec3 a, vertex(rec.q ^ bit, image, next));
            ORV_TRY(const Vec3 b, vertex(rec.r ^ bit, image, next));
            // The halves are rounded toward zero, so a sum of -3 gives -1.
            const Vec3 s = add(a, b);
            store(byte, {div_trunc(s.x, 2), div_trunc(s.y, 2), div_trunc(s.z, 2)});
            break;
        }
        case 13: case 14: {
            // Replaces the whole entry, not just the position. The midpoint has no position of its
            // own, so evaluate_kind returns zero for it; the result is in view and screen.
            ORV_TRY(entries[byte], screen_midpoint(rec.q ^ bit, rec.r ^ bit, image, depth));
            break;
        }
        case 3: case 4: {
            for (std::uint8_t side : {0, 1}) {
                ORV_TRY(Entry e, screen_midpoint(rec.q ^ side, rec.r ^ side, image, depth));
                // Of the view point only the depth z is kept, beside the screen midpoint.
                e.view.x = 0;
                e.view.y = 0;
                entries[even | side] = e;
            }
            break;
        }
        case 15: case 16: {
            // Q, R, then P: if several of them are jittered and not yet evaluated, this order
            // decides which takes the next generator step.
            ORV_TRY(const Vec3 q, vertex(rec.q ^ bit, image, next));
            ORV_TRY(const Vec3 r, vertex(rec.r ^ bit, image, next));
            ORV_TRY(const Vec3 p, vertex(rec.p ^ bit, image, next));
            store(byte, add(sub(q, r), p));
            break;
        }
        case 17: case 18: {
            ORV_TRY(const Vec3 q, vertex(rec.q ^ bit, image, next));
            ORV_TRY(const Vec3 r, vertex(rec.r ^ bit, image, next));
            store(byte, add(q, r));
            break;
        }
        case 19: case 20: case 21: case 22: {
            ORV_TRY(const Vec3 p, curve(byte, 0, image, depth));
            store(byte, p);
            break;
        }
        // Validation refuses kinds above 24, so nothing else arrives here.
        default: {  // 23, 24: a point on vertex P's curve at an extra angle
            // Called only for its refusal of an uninitialised local; the value is dropped, and
            // angle_operand reads the operand from the combined word, with R as the high byte.
            if (rec.q & 0x80) ORV_TRY_VOID(checked_variable(rec.q, image));
            const std::int32_t angle =
                model_math::angle_operand(static_cast<std::uint16_t>(rec.r << 8 | rec.q), image);
            // P is passed as a number and not evaluated itself: curve() reads its record and takes
            // P's side. It gets `depth`, not `next`, because it adds the level itself. Both
            // vertices of this pair receive the same point.
            ORV_TRY(const Vec3 p, curve(rec.p, angle, image, depth));
            store(even, p);
            store(odd, p);
            break;
        }
    }
    return entries[byte].position;
}

Result<Entry> ObjectCache::external(std::uint8_t byte) {
    // Counts down from the top of the byte range: 0xFF is parent vertex 1 and 0xFA is 6.
    const unsigned k = 256u - byte;
    if (!parent) return Error{format("External vertex -{} needs a parent instance (top-level model).", k)};
    if (k < 1 || k > kParentSlots) return Error{format("External vertex -{} lies outside the six reserved slots.", k)};
    Entry& slot = slots[k - 1];
    // A filled slot is returned as it is. Number 6 has no counterpart in parent->vertices, so it
    // can be answered only from a slot that is already stamped.
    if (slot.stamp != 0) return slot;
    if (k <= kParentVertices && parent->vertices[k - 1]) {
        const ParentVertex& pv = *parent->vertices[k - 1];
        // The origin is subtracted to get a position relative to the parent's origin. The parent's
        // generation serves as the stamp; if it is 0, the slot still looks empty and is copied
        // again next time.
        slot = {sub(pv.view, parent->origin), pv.view, pv.screen, parent->generation, false};
        return slot;
    }
    return Error{format("External vertex -{} has no parent vertex pointer in this call.", k)};
}

Result<Entry> ObjectCache::screen_midpoint(std::uint8_t a, std::uint8_t b, const InstanceImage& image,
                                           std::uint32_t depth) {
    auto entry_of = [&](std::uint8_t x) -> Result<Entry> {
        if (x & 0x80) return external(x);
        // The call is made for its effect: it fills the entry, which is then read whole, since the
        // position alone lacks view and screen.
        ORV_TRY_VOID(vertex(x, image, depth + 1));
        return entries[x];
    };
    ORV_TRY(const Entry ea, entry_of(a));
    ORV_TRY(const Entry eb, entry_of(b));
    Entry out;
    // Not a midpoint in view space: x and y are A's, and z is the smaller of the two. Swapping A
    // and B can therefore change the result.
    out.view = {ea.view.x, ea.view.y, ea.view.z < eb.view.z ? ea.view.z : eb.view.z};
    const std::int16_t sx = half16(ea.screen & 0xFFFF, eb.screen & 0xFFFF);
    const std::int16_t sy = half16(ea.screen >> 16, eb.screen >> 16);
    // Going through uint16 stops a negative x from spreading its sign into the y half: x = -1
    // contributes 0x0000FFFF.
    out.screen = std::uint32_t{static_cast<std::uint16_t>(sx)} | std::uint32_t{static_cast<std::uint16_t>(sy)} << 16;
    out.stamp = 1;
    out.screen_space = true;
    return out;
}

Result<Vec3> ObjectCache::curve(std::uint8_t c, std::int32_t angle, const InstanceImage& image, std::uint32_t depth) {
    if (c >= vertex_count()) return Error{format("External/out-of-range vertex {}.", c)};
    const Record rec = record_at(records, c / 2);
    const std::uint8_t bit = c & 1;
    const std::uint32_t next = depth + 1;
    ORV_TRY(const Vec3 a, vertex(rec.q ^ bit, image, next));
    ORV_TRY(const Vec3 b, vertex(rec.r ^ bit, image, next));
    if (rec.kind == 19 || rec.kind == 20) {
        ORV_TRY(const std::uint32_t value, checked_variable(rec.p, image));
        // A parameter of 65536 stands for the whole way from A to B, as 65536 << 14 = 2^30 and
        // term() shifts by 30. At 32768, d = 100 adds 50.
        const std::int32_t w = shl32(wrapping_add(static_cast<std::int32_t>(value), angle), 14);
        const Vec3 d = sub(b, a);
        return Vec3{wrapping_add(a.x, term(d.x, w, 30, 1)), wrapping_add(a.y, term(d.y, w, 30, 1)),
                    wrapping_add(a.z, term(d.z, w, 30, 1))};
    }
    // The control points run Q, R, R + 2, Q + 2, so the end point D belongs to Q's neighbouring
    // pair and not to R's.
    ORV_TRY(const Vec3 cc, vertex(plus2(rec.r) ^ bit, image, next));
    ORV_TRY(const Vec3 dd, vertex(plus2(rec.q) ^ bit, image, next));
    ORV_TRY(const std::uint32_t value, checked_variable(rec.p, image));
    const std::int32_t u = shl32(wrapping_add(static_cast<std::int32_t>(value), angle), 14);
    // Each power loses a bit of scale, which the shifts 30, 29 and 28 below make up for. At
    // parameter 32768, u = 2^29, u2 = 2^27 and u3 = 2^25, so the terms weigh c1 by 1/2, c2 by 1/4
    // and c3 by 1/8.
    const std::int32_t u2 = low32(mul_wide(u, u) >> 31);
    const std::int32_t u3 = low32(mul_wide(u, u2) >> 31);
    // The DOS engine's start-point coefficients are 4 (not 3) in the square term and -2
    // (not -1) in the cube term; kept, the curve still runs from A (u = 0) to D.
    auto component = [&](std::int32_t A, std::int32_t B, std::int32_t C, std::int32_t D) {
        const std::int32_t c1 = wrapping_mul(3, wrapping_sub(B, A));
        const std::int32_t c2 = wrapping_sub(wrapping_add(wrapping_mul(3, C), wrapping_mul(4, A)), wrapping_mul(6, B));
        const std::int32_t c3 = wrapping_add(
            wrapping_sub(wrapping_sub(wrapping_mul(3, B), wrapping_mul(3, C)), wrapping_mul(2, A)), D);
        // At parameter 65536 the A, B and C parts cancel and leave D, less the cleared low bits:
        // at most 1 + 3 + 7 = 11 units.
        return wrapping_add(wrapping_add(wrapping_add(A, term(c1, u, 30, 1)), term(c2, u2, 29, 3)),
                            term(c3, u3, 28, 7));
    };
    return Vec3{component(a.x, b.x, cc.x, dd.x), component(a.y, b.y, cc.y, dd.y), component(a.z, b.z, cc.z, dd.z)};
}

}  // namespace orv_core::model
