// The body builder: generator records and the object list image in, the navigator's
// bodies out.
#include "orvane/navigation/body.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/frames.hpp"

#include <algorithm>
#include <array>

namespace orvane::navigation {
namespace {

namespace le = orv_core::le;
namespace fixed = orv_core::fixed;
namespace objects = orv_core::objects;

constexpr std::int64_t kLeastRadius = 1'000'000;
constexpr std::size_t kNameBytes = 25;
constexpr double kOneOver2To31 = 1.0 / 2147483648.0;

// Indexed by the numeric value of Kind, so both tables must stay in the order of its enumerators.
constexpr std::array<std::string_view, 5> kKindNames = {"Star", "Planet", "Moon", "Station", "Starport"};
constexpr std::array<std::string_view, 5> kKindWords = {"star", "planet", "moon", "station", "starport"};

std::int64_t i64_at(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int64_t>(le::u64(b, at)); }

// Reads nine little-endian 32-bit words from the start of the span, row by row: row 1, column 2 is
// at byte 20. The span must hold at least 36 bytes.
Matrix matrix_at(std::span<const std::uint8_t> b) {
    Matrix m{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) m[r][c] = le::i32(b, 4 * (3 * r + c));
    return m;
}

// The tests run in order, and the parent's type matters only once starport, station and star are
// ruled out. What remains is a moon under a parent of type 1 to 16 and a planet otherwise, so a
// parent of type 20 gives a planet, as does having no parent.
Kind kind_of(std::uint16_t type, std::optional<std::uint16_t> parent_type) {
    if (type == orv_core::body_record::kStarport) return Kind::Starport;
    if (type >= orv_core::body_record::kFirstStation && type <= orv_core::body_record::kLargeStation)
        return Kind::Station;
    if (type >= 17 && type <= 31) return Kind::Star;
    if (parent_type && *parent_type >= 1 && *parent_type <= 16) return Kind::Moon;
    return Kind::Planet;
}

// The same turn in the DOS engine's fixed point: the vector cut to 28 bits, turned, and
// shifted back up.
Triple64 turn_fixed(const Matrix& m, const Triple64& v) {
    const auto fitted = orv_core::frames::truncate(v, 28);
    return orv_core::frames::shift_up(orv_core::frames::vec_mat_mul(fitted.low(), m), fitted.shift);
}

// Each word is a signed fraction of 2^31, so 0x40000000 becomes 0.5 and the results run from -1 to
// just under 1.
Axes axes_of(const Matrix& m) {
    Axes a{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) a[r][c] = static_cast<double>(m[r][c]) * kOneOver2To31;
    return a;
}

}  // namespace

Triple64 plus(const Triple64& a, const Triple64& b) {
    return {fixed::wrapping_add(a[0], b[0]), fixed::wrapping_add(a[1], b[1]), fixed::wrapping_add(a[2], b[2])};
}

Triple64 turn_by(const Matrix& m, const Triple64& v) {
    Triple64 out{};
    for (std::size_t i = 0; i < 3; ++i) {
        double sum = 0;
        // With the indices as m[j][i], v is a row vector: a v along axis 0 comes out along row 0
        // of m. Swapping them would apply the transpose, which turns a rotation the other way.
        for (std::size_t j = 0; j < 3; ++j) sum += static_cast<double>(m[j][i]) * kOneOver2To31 * static_cast<double>(v[j]);
        out[i] = orv_core::decimal::round_saturating<std::int64_t>(sum);
    }
    return out;
}

std::string_view kind_name(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }
std::string_view kind_word(Kind kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

BuiltBodies build_bodies(std::span<const std::uint8_t> records, const objects::PhysList& list) {
    namespace br = orv_core::body_record;
    const std::size_t count = br::capacity(records);
    // Static because the lambda below returns a span over it, which would dangle if the array were
    // a local of the lambda.
    static constexpr std::array<std::uint8_t, objects::kRecordSize> kZero{};
    const auto object_bytes = [&](std::uint32_t slot) -> std::span<const std::uint8_t> {
        if (slot >= objects::kSlots) return kZero;
        return list.bytes(slot);
    };

    BuiltBodies out{.bodies = {}, .objects = list};
    // Both vectors are indexed by record, not by position in the body list. The two numberings
    // drift apart once a barycentre is skipped, and its entry in body_of stays empty.
    std::vector<std::optional<std::size_t>> body_of(count);
    std::vector<Triple64> absolute(count);

    for (std::size_t j = 0; j < count; ++j) {
        const auto rec = br::at(records, j);
        const std::uint16_t type = rec.body_type();
        // The parent's record, when it comes before this one (a later or missing record
        // cannot have placed anything yet).
        std::optional<std::size_t> parent_record;
        // Parent numbers start at 1, with 0 for none: parent 3 means record 2 and is accepted only
        // from record 3 on. This keeps every read of `absolute` on an entry that is already
        // filled.
        if (rec.parent() != 0 && static_cast<std::size_t>(rec.parent() - 1) < j) parent_record = rec.parent() - 1u;

        const auto bytes = object_bytes(rec.slot());
        const Matrix own = matrix_at(bytes);
        Matrix frame{};
        Matrix composed = own;
        const Triple64 relative{i64_at(bytes, 62), i64_at(bytes, 70), i64_at(bytes, 78)};
        Triple64 position = relative;
        std::optional<Triple64> offset;
        const bool turning = bytes[87] != 0;
        if (parent_record) {
            const Triple64 origin = absolute[*parent_record];
            Triple64 moved = relative;
            if (turning) {
                // The frame is the matrix in the parent's own object record, not the parent's
                // composed one.
                frame = matrix_at(object_bytes(br::at(records, *parent_record).slot()));
                // Starports take the floating-point turn, which keeps the low bits of the offset
                // that the 28-bit cut can drop; everything else takes the fixed-point turn.
                moved = type == br::kStarport ? turn_by(frame, relative) : turn_fixed(frame, relative);
                composed = orv_core::frames::mat_mat_mul(own, frame);
            }
            position = plus(origin, moved);
            offset = origin;
        }
        // Stored before the barycentre test, because records placed from a barycentre still need
        // its position as their origin.
        absolute[j] = position;
        if (type == br::kBarycentre) continue;

        std::optional<std::size_t> parent_body;
        // Climbs past ancestors that made no body until it finds one that did. Each step must
        // reach a lower record index, so the walk ends even when parent numbers point forward or
        // in a circle.
        for (auto up = parent_record; up;) {
            if (body_of[*up]) {
                parent_body = body_of[*up];
                break;
            }
            const auto p = br::at(records, *up).parent();
            up = p != 0 && static_cast<std::size_t>(p - 1) < *up ? std::optional<std::size_t>(p - 1u) : std::nullopt;
        }

        const auto name = rec.name();
        // The name ends at its first zero byte; without one, all 25 bytes are taken.
        const auto name_end = std::find(name.begin(), name.begin() + kNameBytes, std::uint8_t{0});
        // The kind is judged by the direct parent record, even a barycentre, and not by
        // parent_body, which may lie further up.
        const Kind kind = kind_of(type, parent_record ? std::optional(br::at(records, *parent_record).body_type())
                                                      : std::nullopt);
        const std::uint8_t flags = bytes[332];
        Body body{
            .parent = parent_body,
            .offset = offset,
            .name = orv_core::text::lossy_utf8(std::string_view(reinterpret_cast<const char*>(name.data()),
                                                          static_cast<std::size_t>(name_end - name.begin()))),
            .position = position,
            .radius = std::max(i64_at(bytes, 312), kLeastRadius),
            .second_radius = std::max(i64_at(bytes, 320), kLeastRadius),
            .slot = rec.slot(),
            .axes = axes_of(composed),
            .in_frame = parent_record.has_value() && turning,
            .local_matrix = own,
            .frame_matrix = frame,
            .composed_matrix = composed,
            .words = {le::u32(bytes, 140), le::u32(bytes, 144), le::u32(bytes, 148), le::u32(bytes, 130),
                      le::u32(bytes, 160), le::u32(bytes, 164)},
            .object_type = type,
            .port_kind = le::u16(bytes, 206),
            .word_340 = le::u16(bytes, 224),
            .word_282 = le::u16(bytes, 166),
            .surface_word = le::u16(bytes, 226),
            .flag_bit = (flags & 0x40) != 0,
            .kind = kind,
            .flags = flags,
            .port_byte = kind == Kind::Station ? bytes[200] : std::uint8_t{0},
        };
        // Taken before the push, so the size is the index the new body is about to get.
        body_of[j] = out.bodies.size();
        out.bodies.push_back(std::move(body));
    }
    return out;
}

std::optional<std::int64_t> port_reach(const Body& body) {
    if (!is_port(body.kind)) return std::nullopt;
    return 200'000'000;
}

std::optional<std::int64_t> world_reach(const Body& body) {
    if (body.kind != Kind::Planet && body.kind != Kind::Moon) return std::nullopt;
    // A radius of 1,000,000 reaches 50,000,000. A product too large for 64 bits wraps, where plain
    // signed multiplication would be undefined.
    return fixed::wrapping_mul(body.radius, std::int64_t{50});
}

}  // namespace orvane::navigation
