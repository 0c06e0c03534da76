/*
 * Keeps bodies in a tree of reference frames, each position relative to its parent, and moves a
 * body between frames as it nears or leaves others. absolute sums a parent chain and caches the
 * result under the table's generation number, and relative uses it for a scaled offset between two
 * bodies. select_frame weighs such offsets against body size and hands the change to enter or
 * enter_grandparent. Turning into or out of a parent's rotating axes is a separate step, and a
 * rotating body is not moved to another frame by select_frame.
 */
#include "orv_core/world/frames.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/world/objects.hpp"


namespace orv_core::frames {

using namespace orv_core::fixed;
using physics::Matrix;
using physics::Triple32;
using physics::Triple64;

namespace {

model_math::Rows flat(const Matrix& m) {
    return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]};
}
Matrix rows_of(const model_math::Rows& r) { return {{{r[0], r[1], r[2]}, {r[3], r[4], r[5]}, {r[6], r[7], r[8]}}}; }

// The matrix times the column v: out[j] = sum over i of M[j][i] x v[i].
Triple32 mat_vec_mul(const Matrix& m, const Triple32& v) {
    // vec_mat_mul runs over the other index, which amounts to using the transpose. For a pure
    // rotation that is the inverse, so the two undo each other but for rounding.
    Triple32 out{};
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i) out[j] = wrapping_add(out[j], mul_1_31(m[j][i], v[i]));
    return out;
}

// The significant-bit measure of the fitting rule, never below `bits`.
std::int32_t measure(const Triple64& v, std::int32_t bits) { return physics::fit(v, bits).shift + bits; }

}  // namespace

// motion.craft is not set here although take_motion copies it into slot, so a round trip needs the
// caller to fill it.
void Body::give_motion(physics::Motion& motion) const {
    motion.position = position;
    motion.velocity = velocity;
    motion.parent = parent;
    motion.rotating = rotating;
    motion.switch_delay = switch_delay;
    motion.updated = updated;
    motion.orientation = orientation;
}

void Body::take_motion(const physics::Motion& motion) {
    position = motion.position;
    velocity = motion.velocity;
    parent = motion.parent;
    rotating = motion.rotating;
    switch_delay = motion.switch_delay;
    updated = motion.updated;
    orientation = motion.orientation;
    slot = motion.craft;
}

std::optional<Triple64> Bodies::absolute(std::size_t index) {
    // Walk up to a body without a parent or with a fresh cache, then come back down.
    // A chain longer than the table has looped; a parent byte past it leaves the table,
    // and so does an index past it.
    std::array<std::uint8_t, kEntries> chain{};
    std::size_t length = 0;
    std::size_t at = index;
    Triple64 base{};
    for (;;) {
        // The length test comes before the write to chain, so the array cannot be overrun. A
        // failure here has changed no cache.
        if (at >= kEntries || length == kEntries) return std::nullopt;
        Body& b = bodies[at];
        if (b.parent == 0) {
            b.absolute = b.position;
            b.generation = generation;
            base = b.position;
            break;
        }
        // A matching stamp is trusted as it stands, so a move made within the same generation is
        // not seen for a body that has a parent.
        if (b.generation == generation) {
            base = b.absolute;
            break;
        }
        chain[length++] = static_cast<std::uint8_t>(at);
        at = b.parent;
    }
    // The last slot pushed is nearest the root, so parents are finished before children: for a
    // ship at a moon of a root planet, the planet is the base, then the moon's position is added,
    // then the ship's.
    while (length > 0) {
        Body& b = bodies[chain[--length]];
        Triple64 p = b.position;
        if (b.rotating != 0) {
            // A rotating body's position lies in its parent's turned axes and must be turned back
            // before it is added. The 28-bit fit leaves headroom for summing three products, at
            // the cost of the lowest bits of large distances.
            const physics::Fitted fitted = physics::fit(b.position, 28);
            p = shift_up(vec_mat_mul(fitted.low(), bodies[b.parent].orientation), fitted.shift);
        }
        for (std::size_t c = 0; c < 3; ++c) base[c] = wrapping_add(base[c], p[c]);
        b.absolute = base;
        b.generation = generation;
    }
    return base;
}

std::optional<Relative> Bodies::relative(std::size_t from, std::size_t to) {
    if (to >= kEntries) return std::nullopt;
    // This is also the range check of `from`, so it has to come before bodies[from] is touched,
    // even where the result goes unused below.
    const std::optional<Triple64> from_absolute = absolute(from);
    if (!from_absolute) return std::nullopt;
    const Body& a = bodies[from];
    const Body& b = bodies[to];
    Triple64 d;
    // Positions in the same frame and the same axes subtract directly, without the rounding of a
    // turn.
    if (a.parent == b.parent && a.rotating == b.rotating) {
        d = difference(b.position, a.position);
    } else if (a.parent == b.slot) {
        // The target is the origin of a's frame, so the offset is the negated position. For a
        // rotating body it stays in the rotating axes.
        d = difference(Triple64{}, a.position);
    } else {
        const std::optional<Triple64> to_absolute = absolute(to);
        if (!to_absolute) return std::nullopt;
        d = difference(*to_absolute, *from_absolute);
    }
    const physics::Fitted fitted = physics::fit(d, 13);
    return Relative{fitted.low(), fitted.shift};
}

bool Bodies::select_frame(std::size_t a) {
    if (a >= kEntries) return false;
    // True means that nothing failed, not that the frame changed.
    if (bodies[a].rotating != 0) return true;
    const std::size_t b = bodies[a].parent;
    std::int32_t c = 50;
    std::size_t e = 0;
    if (b != 0) {
        if (b >= kEntries) return false;
        const std::optional<Relative> to_parent = relative(a, b);
        if (!to_parent) return false;
        // Scores set distance against body size on a logarithmic scale, and the lower one wins. An
        // offset shift of 20 with a size exponent of 14 gives 4 x 6 + 32 = 56.
        c = 4 * (to_parent->shift - bodies[b].size_exponent) + 32;
        e = bodies[b].parent;
        if (e != 0) {
            if (e >= kEntries) return false;
            const std::optional<Relative> to_grandparent = relative(a, e);
            if (!to_grandparent) return false;
            // Against a score of 56, the grandparent takes over when its own shift less its
            // exponent is 16 or below.
            if (c >= to_grandparent->shift - bodies[e].size_exponent + 40) return enter_grandparent(a, b);
        }
    }

    std::size_t best = b;
    for (std::size_t i = kEntries - 1; i >= 1; --i) {
        // The moving body is never its own candidate: its zero offset would otherwise
        // win and make it its own parent.
        if (frame_candidates[i] == 0 || i == a) continue;
        const std::optional<Relative> to_candidate = relative(a, i);
        if (!to_candidate) return false;
        const std::int32_t w = to_candidate->shift - bodies[i].size_exponent;
        if (bodies[i].parent == bodies[a].parent) {
            // Against 56 a sibling needs a difference of 3 or less, since 3 scores 48 and 4 scores
            // 64. The strict comparison leaves a tie with the higher slot, which was visited
            // first.
            if (16 * w < c) {
                best = i;
                c = 16 * w;
            }
        } else if (bodies[i].parent == e) {
            // A body beside the parent is measured in the outer frame, so the step goes out to
            // that frame first. If the parent itself is a candidate, it can at best tie with its
            // own score and does not trigger this.
            if (4 * w + 32 < c) return enter_grandparent(a, b);
        }
    }
    return best != b ? enter(a, best) : true;
}

bool Bodies::enter(std::size_t a, std::size_t j) {
    if (a >= kEntries || j >= kEntries) return false;
    const Body& frame = bodies[j];
    // Tested before any field is written, so a refusal leaves the body as it was.
    if (frame.object_type == 1 && frame.starport == 0) return false;
    // A starport's frame is entered without its velocity.
    const Triple32 offset = frame.object_type == 1 ? Triple32{} : frame.velocity;
    Body& body = bodies[a];
    body.parent = static_cast<std::uint8_t>(j);
    for (std::size_t c = 0; c < 3; ++c) {
        // Right only while both positions are relative to the same parent; select_frame passes
        // nothing but siblings.
        body.position[c] = wrapping_sub(body.position[c], frame.position[c]);
        body.velocity[c] = wrapping_sub(body.velocity[c], offset[c]);
    }
    events.push_back(kFrameChangeEvent);
    return true;
}

bool Bodies::enter_grandparent(std::size_t a, std::size_t p) {
    if (a >= kEntries || p >= kEntries) return false;
    const Body& frame = bodies[p];
    if (frame.object_type == 1 && frame.starport == 0) return false;
    const Triple32 offset = frame.object_type == 1 ? Triple32{} : frame.velocity;
    Body& body = bodies[a];
    // The reverse of enter, with the frame's offsets added back. The body has to be a child of p
    // and not rotating, or the sums would mix different origins or axes.
    body.parent = frame.parent;
    for (std::size_t c = 0; c < 3; ++c) {
        body.position[c] = wrapping_add(body.position[c], frame.position[c]);
        body.velocity[c] = wrapping_add(body.velocity[c], offset[c]);
    }
    events.push_back(kFrameChangeEvent);
    return true;
}

bool Bodies::to_rotating(std::size_t a, std::size_t p) {
    if (a >= kEntries || p >= kEntries) return false;
    const Matrix m = bodies[p].orientation;
    Body& body = bodies[a];
    const physics::Fitted fitted = physics::fit(body.position, 28);
    // p has to be the body's parent already: the parent field is left alone, and absolute turns
    // the position back with the parent's orientation.
    body.position = shift_up(mat_vec_mul(m, fitted.low()), fitted.shift);
    body.orientation = rows_of(model_animation::rows_product(flat(body.orientation), flat(m)));
    // One behind the current generation, 255 when that is 0, so the stamp does not match it.
    body.updated = static_cast<std::uint8_t>(generation - 1);
    body.rotating = 1;
    body.velocity = mat_vec_mul(m, body.velocity);
    return true;
}

bool Bodies::to_linear(std::size_t a, std::size_t p) {
    if (a >= kEntries || p >= kEntries) return false;
    const Matrix m = bodies[p].orientation;
    Body& body = bodies[a];
    const physics::Fitted fitted = physics::fit(body.position, 28);
    // The same turn that absolute applies to a rotating body, so the body keeps its place, within
    // rounding, once the flag is cleared.
    body.position = shift_up(vec_mat_mul(fitted.low(), m), fitted.shift);
    body.orientation = mat_mat_mul(body.orientation, m);
    body.rotating = 0;
    body.velocity = vec_mat_mul(body.velocity, m);
    return true;
}

std::uint8_t select_frame_of_reference(const Triple64& position, std::uint8_t current,
                                       std::span<const FrameBody> list) {
    auto find = [&](std::uint8_t slot) -> const FrameBody* {
        for (const FrameBody& f : list)
            if (f.slot == slot) return &f;
        return nullptr;
    };
    std::int32_t score = 50;
    std::uint8_t grandparent = 0;
    if (current != 0) {
        // A current slot that is not in the list leaves the score at 50 and no grandparent, as if
        // there were no frame.
        if (const FrameBody* p = find(current)) {
            const std::int32_t w = physics::fit(difference(position, p->position), 13).shift;
            score = 4 * (w - p->size_exponent) + 32;
            grandparent = p->parent;
            if (grandparent != 0) {
                if (const FrameBody* g = find(grandparent)) {
                    const std::int32_t n = measure(difference(position, g->position), 13);
                    // The same threshold as in select_frame: n is the shift plus 13, and taking 13
                    // from both sides leaves shift less exponent plus 8 at most 4 times the
                    // parent's difference.
                    if (n - g->size_exponent <= 4 * (w - p->size_exponent) + 5) return grandparent;
                }
            }
        }
    }
    std::uint8_t candidate = current;
    for (std::size_t k = list.size(); k-- > 0;) {
        const FrameBody& b = list[k];
        if (b.slot == current) continue;
        const std::int32_t u = physics::fit(difference(position, b.position), 13).shift - b.size_exponent;
        if (b.parent == current) {
            if (16 * u < score) {
                candidate = b.slot;
                score = 16 * u;
            }
        } else if (grandparent != 0 && b.parent == grandparent && 4 * u + 32 < score) {
            // The grandparent is returned, not the nearby body, so reaching that body takes a
            // further call.
            return grandparent;
        }
    }
    return candidate;
}

Matrix mat_mat_mul(const Matrix& a, const Matrix& b) {
    Matrix out{};
    // Row i of the result is row i of a put through vec_mat_mul with b.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k) out[i][j] = wrapping_add(out[i][j], mul_1_31(a[i][k], b[k][j]));
    return out;
}

Triple32 vec_mat_mul(const Triple32& v, const Matrix& m) {
    Triple32 out{};
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i) out[j] = wrapping_add(out[j], mul_1_31(v[i], m[i][j]));
    return out;
}

// Restores the magnitude that a fit took away; the low bits it dropped do not come back.
Triple64 shift_up(const Triple32& v, std::int32_t shift) {
    return {objects::pairshift(v[0], shift), objects::pairshift(v[1], shift), objects::pairshift(v[2], shift)};
}

Triple64 difference(const Triple64& a, const Triple64& b) {
    return {wrapping_sub(a[0], b[0]), wrapping_sub(a[1], b[1]), wrapping_sub(a[2], b[2])};
}

physics::Fitted truncate(const Triple64& v, std::int32_t bits) { return physics::fit(v, bits); }

}  // namespace orv_core::frames
