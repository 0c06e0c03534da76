/*
 * Decodes a model's command stream into typed lists and evaluates its branch and arithmetic
 * commands against an instance image. Pass walks the stream once: for each command it finds the
 * length, checks that the bytes are there, stores the record and notes the start, and branch
 * targets are checked against those starts at the end. While walking it also remembers the last
 * point at which the stream could stop, which decode uses when the whole does not decode. The
 * evaluators share operand_value and branch_outcome, and arithmetic writes its result back to the
 * image's locals.
 */
#include "orv_core/render/model_commands.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_depth.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <utility>

namespace orv_core::model_commands {

using namespace orv_core::fixed;

namespace {

// The low five bits of a command word. The bits above them belong to the command: a signed branch
// distance, a child index, a vertex number or an arithmetic operation.
enum Opcode : unsigned {
    kEnd = 0, kPoint = 1, kLine = 2, kTriangle = 3, kQuad = 4, kPolygon = 5, kDepthOrder = 6,
    kMirroredTriangle = 7, kMirroredQuad = 8, kThruster = 9, kText = 10, kVisibleIf = 11,
    kVisibleUnless = 12, kArithmetic = 13, kChild = 14, kSound = 15, kRefused16 = 16, kBeam = 17,
    kLabel = 18, kBitClear = 19, kBitSet = 20, kNested = 21, kSpline = 22, kRefused23 = 23,
    kChain = 24, kBasisReset = 25, kColour = 26, kChildNibble = 27, kTransform = 28,
    kArithmetic29 = 29, kLights = 30, kSurface = 31,
};

// Fixed command lengths; 0 marks the opcodes whose length is read from the stream and
// the refused opcodes 16 and 23.
constexpr std::uint8_t kFixedLength[32] = {
    2, 8, 6, 8, 10, 0, 0, 8, 10, 8, 10, 4, 4, 4, 0, 2,
    0, 14, 4, 4, 4, 2, 10, 0, 0, 2, 0, 0, 0, 4, 2, 0,
};

// Ends a chain when it stands in either byte of a pair, so it cannot serve there as a vertex
// number.
constexpr std::uint8_t kChainEnd = 0x7F;

// One pass of the decoder over a stream of exactly the given bytes. Besides the stream's
// own outcome it finds, for the prefix rule, the longest prefix that ends with an end word
// and would decode on its own: every command before it decoded and every branch so far
// lands on a command that starts before it. A command reads only its own bytes, so a
// prefix decodes alone exactly as it does inside the whole stream.
class Pass {
public:
    // Holds a view of the stream, not a copy, so the bytes must outlive the pass. One object
    // serves one run, because offsets and lists build up in it.
    Pass(std::span<const std::uint8_t> s, std::uint32_t v) : s_(s), v_(v) {}

    Result<Program> run();
    // After a failed run: the program of the longest prefix that decodes, if any.
    std::optional<Program> longest_prefix() &&;

private:
    std::size_t n() const { return s_.size(); }
    // These readers do not check bounds; length_of tests the bytes it needs first, and run tests
    // the full length before record reads.
    std::uint8_t b(std::size_t i) const { return s_[i]; }
    std::uint16_t w(std::size_t i) const { return le::u16(s_, i); }
    std::uint32_t l(std::size_t i) const { return le::u32(s_, i); }
    bool local(std::uint8_t x) const { return x < v_; }
    // With 20 vertices, 19 passes and 20 fails, while a number with bit 7 set passes without a
    // range check.
    bool local_or_parent(std::uint8_t x) const { return x < v_ || (x & 0x80) != 0; }
    Error vertex_error(const char* what, std::size_t p) const {
        return Error{format("{} references external/out-of-range vertex at {:#x}.", what, p)};
    }
    Error truncated_word(std::size_t at) const { return Error{format("Truncated model command at {:#x}.", at)}; }

    // Whether a command decoded so far starts at the offset.
    bool starts_command(std::int64_t offset) const;
    Result<std::size_t> length_of(std::size_t p, std::uint16_t word);
    Result<void> record(std::size_t p, std::size_t len, std::uint16_t word);
    Result<void> face(std::size_t p, std::uint16_t word);
    Result<void> submodel(std::size_t p, std::uint16_t word);

    // The lengths of the program's lists, to cut it back to a prefix.
    using Sizes = std::array<std::size_t, 14>;
    // Visits the lists in one fixed order, so that a length saved under index i comes back to the
    // same list. A list added to Program needs a place here and a larger Sizes, or cutting back to
    // a prefix would leave its later records in.
    template <class F>
    static void each_list(Program& p, F f) {
        std::size_t i = 0;
        auto one = [&](auto& list) { f(list, i++); };
        one(p.commands), one(p.faces), one(p.points), one(p.lines), one(p.texts), one(p.submodels), one(p.colours);
        one(p.polygons), one(p.thrusters), one(p.surfaces), one(p.beams), one(p.chains), one(p.splines), one(p.labels);
    }

    std::span<const std::uint8_t> s_;
    std::uint32_t v_;
    Program prog_;
    std::optional<std::pair<std::size_t, Sizes>> prefix_;  // its end and the program's list lengths there
};

Result<Program> Pass::run() {
    struct Branch {
        std::size_t from;
        std::int64_t target;
    };
    std::vector<Branch> branches;
    // For the prefix rule: the targets ahead of the pass not reached yet (smallest on top),
    // and whether some branch can no longer land on a command (its target is negative or
    // inside a command), which no longer prefix mends.
    std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> ahead;
    bool stranded = false;
    std::size_t p = 0;
    do {
        // A target equal to p is reached and simply dropped from the queue. A smaller one fell
        // inside the command just passed: with commands at 4 and 12, a target of 6 shows up here
        // as 6 < 12.
        while (!ahead.empty() && ahead.top() <= static_cast<std::int64_t>(p)) {
            stranded |= ahead.top() < static_cast<std::int64_t>(p);
            ahead.pop();
        }
        if (p + 2 > n()) return truncated_word(p);
        const std::uint16_t word = w(p);
        const unsigned op = word & 0x1F;
        ORV_TRY(const std::size_t len, length_of(p, word));
        const bool branch = op == kVisibleIf || op == kVisibleUnless || op == kBitClear || op == kBitSet;
        // A word below 0x20 has distance 0 and no target to check; branch_outcome treats it
        // separately.
        if (branch && word >= 0x20) {
            // The distance counts 16-bit words from the end of the 4-byte command. Word 0x004B
            // holds distance 2 and lands at p + 8; distance -2 lands on the branch itself, which
            // is allowed.
            const std::int64_t target = static_cast<std::int64_t>(p) + 4 + 2 * std::int64_t{sign_extend(word >> 5, 11)};
            if (target < std::numeric_limits<std::int32_t>::min() || target > std::numeric_limits<std::int32_t>::max())
                return Error{"Model branch overflow."};
            branches.push_back({p, target});
            if (target > static_cast<std::int64_t>(p)) {
                ahead.push(target);
            } else {
                // A backward target can be settled now, since every command that starts before p
                // is already listed. The branch's own start is not listed yet and is let through
                // by the first test.
                stranded |= target != static_cast<std::int64_t>(p) && !starts_command(target);
            }
        }
        if (p + len > n()) return Error{format("Truncated command {:#06x} at {:#x}.", word, p)};
        // The command is listed only after its record is accepted. Offsets are appended in rising
        // order, which the binary search in starts_command needs.
        ORV_TRY_VOID(record(p, len, word));
        prog_.commands.push_back({p, len, word});
        p += len;
        // A target equal to the new p still waits in the queue, as the prefix holds no command
        // there. Each later match overwrites the earlier one, so the longest prefix remains.
        if (op == kEnd && !stranded && ahead.empty()) {
            Sizes sizes{};
            each_list(prog_, [&](auto& list, std::size_t i) { sizes[i] = list.size(); });
            prefix_ = {p, sizes};
        }
    } while (p < n());

    // The loop body runs at least once and either lists a command or returns an error, so back()
    // is valid even for an empty stream, which fails on its first word.
    if ((prog_.commands.back().word & 0x1F) != kEnd) return Error{"Model command stream lacks a final terminator."};
    // Forward targets can be judged only now that the whole stream has been listed. The end of the
    // stream is not a command start and is refused as a target.
    for (const Branch& br : branches) {
        if (!starts_command(br.target))
            return Error{format("Model branch at {:#x} targets outside a record boundary.", br.from)};
    }
    return std::move(prog_);
}

std::optional<Program> Pass::longest_prefix() && {
    // Stays empty when no end word met the conditions. The lists may hold records from beyond the
    // prefix, so they are cut to the lengths saved there.
    if (!prefix_) return std::nullopt;
    const Sizes& sizes = prefix_->second;
    each_list(prog_, [&](auto& list, std::size_t i) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(sizes[i]), list.end());
    });
    // For a 100-byte stream whose prefix ends at 60, dropped is 40.
    prog_.dropped = n() - prefix_->first;
    return std::move(prog_);
}

bool Pass::starts_command(std::int64_t offset) const {
    if (offset < 0) return false;
    const auto& cmds = prog_.commands;
    const auto at = static_cast<std::uint64_t>(offset);
    const auto before = [](const Command& c, std::uint64_t off) { return c.offset < off; };
    const auto it = std::lower_bound(cmds.begin(), cmds.end(), at, before);
    return it != cmds.end() && it->offset == at;
}

Result<std::size_t> Pass::length_of(std::size_t p, std::uint16_t word) {
    const unsigned op = word & 0x1F;
    if (kFixedLength[op] != 0) return std::size_t{kFixedLength[op]};
    switch (op) {
        case kPolygon:
            if (p + 5 >= n()) return Error{"Truncated polygon command."};
            // The byte at +5 counts the segment bytes after the 6-byte head: a count of 8 makes a
            // command of 14 bytes.
            return std::size_t{6} + b(p + 5);
        case kDepthOrder: {
            ORV_TRY(const auto depth, model_depth::decode(s_.subspan(p)));
            return depth.length;
        }
        case kChild:
        case kChildNibble: {
            if (p + 4 > n()) return truncated_word(p + 2);
            // Bit 15 of the parameter adds four bytes of extra vertices. submodel tests the same
            // bit, so the two must agree for its reads to stay inside the command.
            const bool long_form = (w(p + 2) & 0x8000) != 0;
            if (op == kChild) return std::size_t{long_form ? 8u : 4u};
            return std::size_t{long_form ? 12u : 8u};
        }
        case kRefused16:
        case kRefused23:
            return Error{format("Unsupported command {:#06x} at {:#x}.", word, p)};
        case kChain: {
            const Error truncated{"Truncated vertex-pair command."};
            if (p + 8 > n()) return truncated;
            // The pair that holds the end marker belongs to the command: a marker in the second
            // pair, at +8, gives a length of 10.
            for (std::size_t q = p + 6;; q += 2) {
                if (q + 2 > n()) return truncated;
                if (b(q) == kChainEnd || b(q + 1) == kChainEnd) return q + 2 - p;
            }
        }
        case kColour:
            if (p + 5 >= n()) return Error{"Truncated colour command."};
            return std::size_t{b(p + 5) != 0 ? 20u : 6u};
        case kTransform:
            // Without both top bits set the command is 4 bytes long and names no vertices. The
            // longer form has its three vertices checked here, because record keeps nothing for a
            // transform.
            if (word <= 0xBFFF) return std::size_t{4};
            if (p + 5 > n()) return Error{"Truncated vertex basis command."};
            for (std::size_t i = 2; i <= 4; ++i) {
                if (!local(b(p + i))) return vertex_error("Vertex basis", p);
            }
            return std::size_t{6};
        default: {  // kSurface: 16-byte records while the word at +14 of each is not 0
            std::size_t records = 0;
            for (;;) {
                const std::size_t at = p + 16 * records + 14;
                if (at + 2 > n()) return truncated_word(at);
                ++records;
                if (w(at) == 0) return 16 * records;
            }
        }
    }
}

Result<void> Pass::face(std::size_t p, std::uint16_t word) {
    // Faces leave no room for flags above the opcode, so any such bit is an error.
    if (word > 0x1F) return Error{format("Unexpected face command flags at {:#x}.", p)};
    const unsigned op = word & 0x1F;
    const bool triangle = op == kTriangle || op == kMirroredTriangle;
    Face f;
    f.offset = p;
    f.param = w(p + 2);
    if (triangle) {
        f.vertices = {b(p + 5), b(p + 4), b(p + 7)};
        f.normal = b(p + 6);
    } else {
        f.vertices = {b(p + 6), b(p + 4), b(p + 7), b(p + 5)};
        // A quad's normal is a full word at +8, where a triangle has a single byte at +6.
        f.normal = w(p + 8);
    }
    for (std::uint8_t x : f.vertices) {
        if (!local_or_parent(x)) return Error{format("Face references external/out-of-range vertex at {:#x}.", p)};
    }
    // Vertices and normals come in mirrored pairs that differ in bit 0, so vertex 6 reflects to 7
    // and 7 to 6. The range is tested again because an odd vertex count leaves the last one
    // without a twin: with 5 vertices, 4 becomes 5 and is refused.
    if (op == kMirroredTriangle || op == kMirroredQuad) {
        Face r = f;
        for (std::uint8_t& x : r.vertices) {
            x ^= 1;
            if (!local_or_parent(x)) return Error{format("Reflected face references out-of-range vertex at {:#x}.", p)};
        }
        r.normal ^= 1;
        r.reflected = true;
        // The reflected face goes into the list before its original, and both carry the same
        // offset.
        prog_.faces.push_back(std::move(r));
    }
    prog_.faces.push_back(std::move(f));
    return {};
}

Result<void> Pass::submodel(std::size_t p, std::uint16_t word) {
    const bool nibble_form = (word & 0x1F) == kChildNibble;
    Submodel m;
    m.offset = p;
    m.param = w(p + 2);
    m.index = static_cast<std::uint16_t>(word >> 5);
    // The low byte of the parameter word, read a second time as the vertex number.
    m.vertex = b(p + 2);
    if (nibble_form) {
        m.extra_word = w(p + 6);
        const std::uint8_t n5 = b(p + 5);
        m.nibble_flag = (n5 & 0x08) != 0;
        // Bit 3 set: the high nibble unsigned; clear: the byte shifted right arithmetically.
        const auto high = m.nibble_flag ? n5 >> 4 : static_cast<std::int8_t>(n5) >> 4;
        // The value ranges from -8 to 15: byte 0xF8 has bit 3 set and gives 15, while 0xF0 has it
        // clear and gives -1.
        m.nibble = static_cast<std::int8_t>(high);
    }
    if (m.param & 0x8000) {
        const std::size_t at = p + (nibble_form ? 8 : 4);
        m.extra = std::array<std::uint8_t, 4>{b(at), b(at + 1), b(at + 2), b(at + 3)};
    }
    const Error bad = vertex_error("Submodel", p);
    if (!local_or_parent(m.vertex)) return bad;
    for (std::uint8_t x : m.extra_vertices()) {
        if (!local_or_parent(x)) return bad;
    }
    prog_.submodels.push_back(std::move(m));
    return {};
}

Result<void> Pass::record(std::size_t p, std::size_t len, std::uint16_t word) {
    const unsigned op = word & 0x1F;
    // The cases that store a record check its vertices before appending, so a refused command
    // leaves the lists as they were.
    switch (op) {
        case kPoint:
            if (!local_or_parent(b(p + 7))) return vertex_error("Point source", p);
            prog_.points.push_back({p, l(p + 2), b(p + 7), (b(p + 6) & 0x80) != 0});
            return {};
        case kLine:
            if (!local_or_parent(b(p + 4)) || !local_or_parent(b(p + 5))) return vertex_error("Line", p);
            prog_.lines.push_back({p, w(p + 2), b(p + 4), b(p + 5)});
            return {};
        case kTriangle:
        case kQuad:
        case kMirroredTriangle:
        case kMirroredQuad:
            return face(p, word);
        case kPolygon: {
            // The start vertex comes from the first segment byte, and one byte is not enough for a
            // polygon.
            if (len < 8) return Error{format("Polygon at {:#x} has no segments.", p)};
            const auto raw = s_.subspan(p + 6, len - 6);
            auto segments = model_polygon::decode_segments(raw, v_);
            if (!segments) return Error{format("{} (polygon at {:#x})", segments.error().text, p)};
            const std::uint8_t start = b(p + 6) & 0x7F;
            if (!local(start)) return vertex_error("Polygon", p);
            prog_.polygons.push_back({std::move(*segments), std::vector<std::uint8_t>(raw.begin(), raw.end()), p,
                                      w(p + 2), (b(p + 4) & 0x80) != 0, static_cast<std::uint8_t>(b(p + 4) & 0x7F),
                                      start});
            return {};
        }
        case kThruster:
            if (!local_or_parent(b(p + 4)) || !local_or_parent(b(p + 5))) return vertex_error("Thruster", p);
            prog_.thrusters.push_back({p, w(p + 2), b(p + 4), b(p + 5), w(p + 6)});
            return {};
        case kText:
            if (!local_or_parent(b(p + 6))) return vertex_error("Text", p);
            prog_.texts.push_back({p, w(p + 2), l(p + 6), b(p + 4), static_cast<std::uint8_t>(b(p + 5) & 0x0F),
                                   static_cast<std::uint8_t>(b(p + 5) >> 4), b(p + 6)});
            return {};
        case kChild:
        case kChildNibble:
            return submodel(p, word);
        case kBeam: {
            if (!local_or_parent(b(p + 4)) || !local_or_parent(b(p + 5))) return vertex_error("Beam", p);
            Beam beam{{}, p, w(p + 2), b(p + 4), b(p + 5)};
            // The eight bytes stay undecoded here; model_beam::run reads them as four
            // little-endian words.
            std::copy_n(s_.begin() + static_cast<std::ptrdiff_t>(p + 6), 8, beam.data.begin());
            prog_.beams.push_back(beam);
            return {};
        }
        case kLabel: {
            const auto vertex = static_cast<std::uint8_t>(word >> 5);
            if (!local(vertex)) return vertex_error("Label", p);
            prog_.labels.push_back({p, w(p + 2), vertex});
            return {};
        }
        case kNested:
            // With bit 15 set the command is accepted without a vertex check; otherwise the bits
            // above the opcode must name a local vertex.
            if (word < 0x8000 && !local(static_cast<std::uint8_t>(word >> 5))) return vertex_error("Nested block", p);
            return {};
        case kSpline: {
            Spline sp{{b(p + 4), b(p + 5), b(p + 6), b(p + 7)}, p, w(p + 2), b(p + 8)};
            // Numbers with bit 7 set are not let through here merely for that bit, unlike the ends
            // of a line.
            for (std::uint8_t x : sp.vertices) {
                if (!local(x)) return vertex_error("Spline", p);
            }
            prog_.splines.push_back(sp);
            return {};
        }
        case kChain: {
            Chain c{{}, p, w(p + 2), w(p + 4)};
            for (std::size_t q = p + 6; q < p + len; q += 2) {
                for (std::uint8_t x : {b(q), b(q + 1)}) {
                    // Values from 0x7F up pass, which covers the end marker and numbers with bit 7
                    // set. With 20 vertices, 25 is refused and 0x85 accepted.
                    if (!local(x) && x < kChainEnd) return vertex_error("Vertex-pair command", p);
                }
                // The pair with the marker is stored as well, so whoever walks the list must look
                // for 0x7F.
                c.pairs.push_back({b(q), b(q + 1)});
            }
            prog_.chains.push_back(std::move(c));
            return {};
        }
        case kColour: {
            Colour c{{w(p + 2)}, p, (b(p + 4) & 0x80) != 0, static_cast<std::uint8_t>(b(p + 4) & 0x7F), b(p + 5)};
            if (len == 20) {
                // The long form adds seven words, at +6 to +18, to the one from +2, which makes
                // eight in all.
                for (std::size_t at = p + 6; at <= p + 18; at += 2) c.words.push_back(w(at));
            }
            prog_.colours.push_back(std::move(c));
            return {};
        }
        case kSurface: {
            Surface sf{{}, p, w(p + 2), w(p + 8), w(p + 10), w(p + 12), {b(p + 4), b(p + 5), b(p + 6), b(p + 7)}};
            for (std::uint8_t x : sf.vertices) {
                if (!local(x)) return vertex_error("Surface", p);
            }
            // Records start at +14, so the command holds one fewer than its length divided by 16.
            // A length of 32 gives one record, at +14 to +29, and the closing zero word at +30; a
            // length of 16 gives none.
            for (std::size_t at = p + 14; at + 16 <= p + len; at += 16) {
                auto& r = sf.records.emplace_back();
                std::copy_n(s_.begin() + static_cast<std::ptrdiff_t>(at), 16, r.begin());
            }
            prog_.surfaces.push_back(std::move(sf));
            return {};
        }
        default:  // end, depth order, branches, arithmetic, sound, basis reset, transform, lights
            return {};
    }
}

// Zero and odd counts fail: the stream is made of 16-bit words, and mirrored vertices need
// complete pairs.
bool in_range(std::size_t count, std::size_t max) { return count >= 1 && count <= max && count % 2 == 0; }

}  // namespace

std::vector<std::uint8_t> Submodel::extra_vertices() const {
    std::vector<std::uint8_t> out;
    if (!extra) return out;
    // Byte 2 comes first, so an end marker there empties the whole list. Bytes {5, 0x7F, 9, 8}
    // give 9 and 5 and then stop.
    for (std::size_t i : {2, 0, 1, 3}) {
        if ((*extra)[i] == 0x7F) break;
        out.push_back((*extra)[i]);
    }
    return out;
}

Result<Program> decode_prefix(std::span<const std::uint8_t> stream, std::uint32_t vertex_count) {
    // One strict pass without the size limits or the fallback of decode: an error in any part of
    // the stream fails the call.
    return Pass(stream, vertex_count).run();
}

Result<Program> decode(std::span<const std::uint8_t> stream, std::uint32_t vertex_count) {
    if (!in_range(stream.size(), kMaxStreamBytes) || !in_range(vertex_count, kMaxVertices))
        return Error{"Invalid bounded model command stream/count."};
    Pass pass(stream, vertex_count);
    // The first error is kept, and it is what the caller sees when no prefix decodes either.
    auto whole = pass.run();
    if (whole) return whole;
    // The DOS game's streams may carry bytes after an end word that do not decode; the
    // longest prefix that ends with an end word and decodes stands for the stream.
    if (auto prefix = std::move(pass).longest_prefix()) return std::move(*prefix);
    return whole;
}

std::uint32_t operand_value(std::uint8_t b, const model_image::InstanceImage& image) {
    const std::uint32_t index = b & 0x3F;
    // The top two bits choose the source: 0x05 is the number 5, 0x45 is 5 << 10 = 5,120, 0x85
    // reads global 5 and 0xC5 local 5.
    switch (b >> 6) {
        case 0: return index;
        case 1: return index << 10;
        case 2: return image.global(index);
        default: return image.local(index);
    }
}

namespace {

Flow branch_outcome(bool taken, std::uint16_t word) {
    // A branch not taken steps over its 4 bytes. A taken one with distance 0 has nowhere to go and
    // returns false, which is why Pass::run records no target for such a word.
    if (!taken) return {true, 4};
    if (word < 0x20) return {false, 0};
    return {true, 4 + 2 * sign_extend(word >> 5, 11)};
}

}  // namespace

Result<Flow> bit_branch(std::uint16_t word, std::uint16_t operand, const model_image::InstanceImage& image) {
    const unsigned op = word & 0x1F;
    if (op != kBitClear && op != kBitSet) return Error{"Not a model bit-branch command."};
    std::uint32_t v = operand_value(static_cast<std::uint8_t>(operand), image);
    // The high byte numbers the tested bit from 1, and 0 tests the whole value. Operand 0x0385
    // looks at bit 2 of global 5.
    const std::uint32_t h = operand >> 8;
    if (h != 0) v &= shl32(1u, h - 1);
    return branch_outcome(op == kBitClear ? v == 0 : v != 0, word);
}

Result<Flow> visibility_branch(std::uint16_t word, std::uint16_t operand, const Visibility& visibility) {
    const unsigned op = word & 0x1F;
    if (op != kVisibleIf && op != kVisibleUnless) return Error{"Not a model visibility-branch command."};
    // Bit 15 turns the operand into a normal's index. The two tests are not strict opposites: a
    // facing value other than 0 or 1 takes both branches.
    if (operand & 0x8000) {
        const std::size_t i = operand & 0x7FFF;
        if (i >= visibility.normals.size()) return Error{"Visibility branch references an out-of-range normal."};
        const std::uint8_t f = visibility.normals[i].facing;
        return branch_outcome(op == kVisibleIf ? f != 0 : f != 1, word);
    }
    // An odd w0 is replaced by w1; w3 is then added to whichever was chosen.
    const std::int32_t s = wrapping_add(visibility.w0 % 2 == 0 ? visibility.w0 : visibility.w1, visibility.w3);
    const std::int32_t t = visibility.w2;
    // operand << s overflows when the shifted value leaves the signed 32-bit range; a shift
    // of 32 or more of a 32-bit word counts as overflowing.
    const bool overflow = s > 0 && (s >= 32 || (std::int64_t{operand} << s) > std::numeric_limits<std::int32_t>::max());
    // A negative w2 or an overflowing distance counts as too far, the same outcome as d >= t
    // below.
    if (t < 0 || overflow) return branch_outcome(op == kVisibleUnless, word);
    // A shift of 0 or less leaves the operand as it is. Operand 100 with s = 3 gives 800, and
    // against t = 1,000 kVisibleIf branches while kVisibleUnless goes on.
    const std::int32_t d = s > 0 ? static_cast<std::int32_t>(std::int64_t{operand} << s) : operand;
    return branch_outcome(op == kVisibleIf ? d < t : d >= t, word);
}

Result<std::uint16_t> arithmetic_with_table(std::uint16_t word, std::uint16_t operand,
                                            model_image::InstanceImage& image,
                                            const model_math::SineTable* sine) {
    // Four bits are compared so that opcodes 13 and 29 both pass. The bit that tells them apart is
    // the lowest bit of the operation number, so 13 carries the even operations and 29 the odd
    // ones.
    if ((word & 0x0F) != kArithmetic) return Error{"Not a model arithmetic command."};
    const std::uint32_t a = operand_value(static_cast<std::uint8_t>(operand), image);
    const std::uint32_t b = operand_value(static_cast<std::uint8_t>(operand >> 8), image);
    const auto sa = static_cast<std::int32_t>(a), sb = static_cast<std::int32_t>(b);
    std::uint32_t r = 0;
    switch ((word >> 4) & 0x0F) {
        case 0: r = a + b; break;
        case 1: r = a - b; break;
        case 2: r = a * b; break;
        case 3:
            // Dividing by zero returns the dividend, unlike operation 8, which reports an error.
            if (b == 0) {
                r = a;
            } else {
                if (sa == std::numeric_limits<std::int32_t>::min() && sb == -1)
                    return Error{"Model signed division overflow."};
                r = static_cast<std::uint32_t>(div_trunc(sa, sb));
            }
            break;
        case 4: r = shr32(a, b); break;
        case 5: r = shl32(a, b); break;
        case 6: r = std::max(a, b); break;
        // Limits a to b - 1: 9 with b = 8 gives 7. For b = 0 the subtraction wraps, and 65,535 is
        // stored.
        case 7: r = a < b ? a : b - 1; break;
        case 8:
            if (b == 0) return Error{"Model unsigned division by zero."};
            // A fraction in 65,536ths: 1 over 4 gives 16,384. Equal operands give 65,536, whose
            // low 16 bits are 0.
            r = shl32(a, 16) / b;
            break;
        case 9: r = static_cast<std::uint32_t>(sar32(sa, b)); break;
        case 10: {
            const std::uint32_t index = a + b;
            if (index >= model_image::InstanceImage::kGlobals) return Error{"Model global lookup outside 0..63."};
            r = image.global(index);
            break;
        }
        case 11: r = a >= b ? a : 0; break;
        case 12: r = a <= b ? a : 0; break;
        case 13:
        case 14: {
            // The table is needed for these two operations alone, so callers without one can pass
            // null for the rest.
            if (sine == nullptr) return Error{"Model sine/cosine arithmetic needs the original trig table."};
            const std::int32_t wave = ((word >> 4) & 0x0F) == 13 ? sine->sin32(b) : sine->cos32(b);
            r = static_cast<std::uint32_t>(mul_1_31(sa, wave));
            break;
        }
        default: r = a & b; break;
    }
    // Results are cut to 16 bits before they are stored, so 1 - 2 goes into the local as 65,535.
    // Bits 8 to 10 of the word choose one of locals 0 to 7.
    const auto result = static_cast<std::uint16_t>(r);
    image.set_local((word >> 8) & 7, result);
    return result;
}

}  // namespace orv_core::model_commands
