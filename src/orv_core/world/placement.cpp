// The placement of a system's bodies into the object list, their advance along their
// orbits, the settling of starports and surface objects onto their parents, and the
// surface distance that settling measures with.
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/terrain/surface.hpp"
#include "orv_core/terrain/terrain.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/collision.hpp"
#include "orv_core/world/landing.hpp"
#include "orv_core/world/objects.hpp"

#include <algorithm>

namespace orv_core::objects {

using namespace orv_core::fixed;
using physics::Triple64;

namespace {

using namespace object_record::offset;

constexpr std::uint8_t kClassDetailed = 0x80;
constexpr std::uint8_t kClassLargePort = 0x40;
constexpr std::uint8_t kBodyObject = 1;
constexpr std::uint16_t kNormalised = 0x4000;

// The rate word of an orbit period: 86,400 x 2^29 / period in the engine's units, or
// 0xFFFFFFFF for a period of mantissa 0 or a rate too large for 32 bits.
std::uint32_t orbit_rate(std::uint32_t period) {
    // The low half is a signed mantissa read as a 1.15 fraction, the high half a power of two:
    // 0x4000 with exponent 20 is a period of 2^19.
    auto p = static_cast<std::int16_t>(period & 0xFFFF);
    auto y = static_cast<std::int32_t>(static_cast<std::int16_t>(period >> 16));
    if (p == 0) return 0xFFFFFFFFu;
    for (int i = 0; i < 15 && (p & kNormalised) == 0; ++i) {
        p = static_cast<std::int16_t>(static_cast<std::uint16_t>(p) << 1);
        --y;
    }
    // 0x15180000 is 86,400 x 4,096. With a normalised positive p the quotient lies between 10,800
    // and 21,600 and fits 16 bits.
    std::int32_t q = 0x15180000 / std::int32_t{p};
    int c = 0;
    const auto low = static_cast<std::int16_t>(q & 0xFFFF);
    if (low >= -0x3FFF && low <= 0x3FFF) {
        // Doubling a small quotient keeps 15 significant bits; c takes the factor back out of the
        // exponent.
        q = shl32(q, 1);
        c = 1;
    }
    const auto z = static_cast<std::int16_t>(47 - c - y);
    const auto word = static_cast<std::uint32_t>(std::int32_t{static_cast<std::int16_t>(q)});
    // For a period of 2^19, q = 21,600 and z = 27, so the rate is 21,600 x 4,096 = 88,473,600,
    // which equals 86,400 x 2^29 / 2^19.
    if (z < 16) return shr32(word, static_cast<std::uint32_t>(15 - z));
    // A 15-bit word shifted by 17 just fills 32 bits, so z = 32 is the last value that fits.
    if (z <= 32) return shl32(word, static_cast<std::uint32_t>(z - 15));
    return 0xFFFFFFFFu;
}

// The record's mass word from a body's: the mantissa times 16,514 (bits 15..30 kept),
// renormalised; the exponent 43 less.
std::uint32_t record_mass(std::uint32_t mass, std::int32_t& exponent) {
    const auto m = static_cast<std::int16_t>(mass & 0xFFFF);
    exponent = static_cast<std::int32_t>(static_cast<std::int16_t>(mass >> 16)) - 43;
    // A mantissa of 16,384 with exponent 64 gives q = 8,257 and exponent 21; one doubling makes
    // them 16,514 and 20. The caller gets this final exponent and builds the size from it.
    auto q = static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::int32_t{m} * 16514) >> 15);
    for (int i = 0; q != 0 && i < 15 && (q & kNormalised) == 0; ++i) {
        q = static_cast<std::uint16_t>(q << 1);
        --exponent;
    }
    return std::uint32_t{static_cast<std::uint16_t>(exponent)} << 16 | q;
}

std::int64_t i64_at(std::span<const std::uint8_t> r, std::size_t at) { return static_cast<std::int64_t>(le::u64(r, at)); }

}  // namespace

// Walks the bodies in order up to the first with mass 0, a broken parent link or a full list, and
// keeps what was placed before that. The answer holds the slots of starports that did not settle;
// it does not report an early end.
std::vector<std::uint8_t> Placement::create(PhysList& list, std::span<std::uint8_t> bodies, std::uint64_t time) const {
    std::vector<std::uint8_t> unsettled;
    const std::size_t count = body_record::capacity(bodies);
    for (std::size_t i = 0; i < count; ++i) {
        const body_record::MutableView body = body_record::at(bodies, i);
        if (body.mass() == 0) break;
        // A one-based index into the same bodies, 0 for none, hence the h - 1 below.
        const std::size_t h = body.parent();
        std::uint8_t parent_slot = 0;
        bool parent_barycentre = false;
        if (h != 0) {
            // A parent comes before its children; one that does not breaks the caller's
            // contract and ends the placement here.
            if (h - 1 >= i) break;
            const body_record::View parent = body_record::at(std::span<const std::uint8_t>(bodies), h - 1);
            if (parent.slot() >= kSlots) break;
            parent_slot = static_cast<std::uint8_t>(parent.slot());
            parent_barycentre = parent.body_type() == body_record::kBarycentre;
        }
        const std::optional<std::uint8_t> placed =
            list.allocate(galaxy, models, h != 0, parent_slot, kGeneratedBody, body.model());
        if (!placed) break;
        const std::uint8_t slot = *placed;
        // Children look up their parent's slot through this field, so it has to be written before
        // the loop reaches them.
        body.set_slot(slot);
        const auto r = list.bytes(slot);

        le::set_u32(r, kSeed, body.seed());
        r[kSpin] = body.spin_exponent();
        r[kNameStyle] = body.name_style();
        le::set_u16(r, kTemperature, body.temperature());
        le::set_u16(r, kTilt, body.tilt());
        std::int32_t exponent = 0;
        // Also sets `exponent`, which the size below starts from, so this has to come first.
        le::set_u32(r, kMass, record_mass(body.mass(), exponent));

        // The size exponent: a barycentre's is 2 above its mass exponent, the pair of
        // stars right after it 6 below theirs.
        std::int32_t size = exponent;
        const std::uint16_t type = body.body_type();
        if (type == body_record::kBarycentre) {
            list.image[slot] = kBarycentre;
            size += 2;
        }
        // The barycentre is record h - 1, so its pair is records h and h + 1. With h = 1 these are
        // 1 and 2, and a third child at 3 keeps its size.
        if (parent_barycentre && i <= h + 1) size -= 6;
        le::set_u16(r, kSizeExponent, static_cast<std::uint16_t>(size));
        le::set_u32(r, kOrbitRadius, body.orbit_radius());
        r[kObjectType] = kBodyObject;

        if (type > 31) {
            le::set_u16(r, kSizeExponent, static_cast<std::uint16_t>(le::u16(r, kSizeExponent) + 4));
            r[kClass] |= kClassStation;
            le::set_u16(r, kBays, type == body_record::kLargeStation ? 7 : 3);
            list.image[slot] = kStation;
            r[kMode] = 0;
            r[kCurrent] = 0;
            le::set_u16(r, kTimeout, 0);
            // Follows from the bays set just above: 7 give 64 and 3 give 32.
            le::set_u16(r, kResponse, static_cast<std::uint16_t>(le::u16(r, kBays) * 8 + 8));
        }

        // A starport without a parent breaks the caller's contract; it is placed as the
        // orbiting station it would otherwise be.
        if (type == body_record::kStarport && h != 0) {
            const std::uint16_t model = body.model();
            // starport reads the parent from the record, so this has to be stored before the call
            // below.
            r[kParent] = parent_slot;
            // The fixed bit makes advance leave the position and matrix alone, so the port stays
            // where it was settled.
            r[kClass] |= kClassFixed;
            if (model >= 81 && model <= 90) r[kClass] |= kClassLargePort;
            // Models 81 and 82 keep the bays already in the record, 85, 86 and 89 get 1 and the
            // rest 5; a response of 16 goes with 1 bay and 48 with 5.
            std::uint16_t bays = model == 81 || model == 82 ? le::u16(r, kBays) : 5;
            if (model == 85 || model == 86 || model == 89) bays = 1;
            le::set_u16(r, kBays, bays);
            le::set_u16(r, kResponse, static_cast<std::uint16_t>(bays * 8 + 8));
            list.image[slot] = kStarport;
            r[kOnSurface] = 1;
            r[kPortIndex] = static_cast<std::uint8_t>(list.port_base - 1);
            le::set_u32(r, kRate, 0);
            // As in the DOS engine a port that does not settle stays placed, where its
            // parent's record put it; the answer names it so the caller can tell.
            if (!starport(list, slot, body.orbit_phase(), body.orbit_longitude())) unsettled.push_back(slot);
        } else {
            if (h != 0) r[kParent] = parent_slot;
            const std::uint32_t rate = orbit_rate(body.orbit_period());
            le::set_u32(r, kRate, rate);
            // advance measures its first step from this clock, so it must be the time the phase
            // and matrix below are built for.
            le::set_u64(r, kClock, time);
            const std::uint64_t phase = start_phase(body.orbit_phase(), rate, time);
            le::set_u64(r, kPhase, phase);
            // The high half is the angle used for placing; the low half is kept in the record so
            // that slow orbits still add up.
            const auto phase_high = static_cast<std::uint32_t>(phase >> 32);
            le::set_u16(r, kLongitude, body.orbit_longitude());
            const std::uint32_t radius = body.orbit_radius();
            list.place_on_orbit(sine, slot, static_cast<std::int16_t>(radius & 0xFFFF), static_cast<std::int16_t>(radius >> 16),
                                body.orbit_longitude(), phase_high);
            // The tilt-first layout, stations included.
            const std::int32_t spin = static_cast<std::int8_t>(r[kSpin]);
            // Each step up in spin doubles the rate: at 0 the angle gains one unit per 131,072
            // time units, at 1 one per 65,536.
            const std::uint32_t angle = shr32(static_cast<std::uint32_t>(time), static_cast<std::uint32_t>(17 - spin));
            list.set_matrix(slot, model_animation::build_yzt(sine, static_cast<std::uint32_t>(std::int32_t{
                                                                       static_cast<std::int16_t>(body.tilt())}),
                                                             angle));
        }

        // The name up to its NUL, and a NUL.
        const auto name = body.name();
        // Without a NUL the search ends at the end of the field, so the whole name is copied and
        // the terminator lands one byte after it. The record needs that extra byte.
        const std::size_t length = static_cast<std::size_t>(std::find(name.begin(), name.end(), 0) - name.begin());
        std::copy_n(name.begin(), length, r.begin() + kName);
        r[kName + length] = 0;
    }
    return unsettled;
}

void Placement::advance(PhysList& list, std::uint64_t time) const {
    for (std::size_t slot = 1; slot < kSlots; ++slot) {
        if (list.kind(slot) == kFree) continue;
        const auto r = list.bytes(slot);
        // The old clock is needed twice below, for the orbit and for the spin, so it is read
        // before being overwritten.
        const std::uint64_t old = le::u64(r, kClock);
        le::set_u64(r, kClock, time);
        // Fixed objects have their clock updated but keep their position and matrix.
        if ((r[kClass] & kClassFixed) != 0) continue;
        const std::uint64_t phase = le::u64(r, kPhase);
        // Unsigned arithmetic lets the phase wrap at 2^64 as a full turn. With orbit_rate's
        // formula one turn takes period x 2^32 / 86,400 clock units.
        const std::uint64_t moved = phase + (((time - old) * le::u32(r, kRate)) << 3);
        le::set_u64(r, kPhase, moved);
        // Placing uses the high word alone, so a step that leaves it unchanged needs no new
        // position. The phase was stored anyway, so small steps accumulate.
        if ((moved >> 32) != (phase >> 32)) {
            const std::uint32_t radius = le::u32(r, kOrbitRadius);
            list.place_on_orbit(sine, slot, static_cast<std::int16_t>(radius & 0xFFFF), static_cast<std::int16_t>(radius >> 16),
                                le::u16(r, kLongitude), static_cast<std::uint32_t>(moved >> 32));
        }
        // The matrix is replaced when spin_rows returns one; otherwise the old one stays.
        if (const auto rows = spin_rows(sine, static_cast<std::int8_t>(r[kSpin]), static_cast<std::int16_t>(le::u16(r, kTilt)),
                                        r[kClass], old, time))
            list.set_matrix(slot, *rows);
    }
    list.time = time;
}

// Turns the object so that its row 1 points out of the parent along the two angles, then moves it
// along that direction down to the surface. Without model data nothing is written; if a distance
// cannot be measured the matrix is already set but the position is not.
bool Placement::starport(PhysList& list, std::uint8_t slot, std::uint16_t b, std::uint16_t c) const {
    const std::uint8_t parent = list.bytes(slot)[kParent];
    const std::optional<ModelInfo> info = models.info(list.dword(parent, kModel));
    if (!info) return false;

    const std::int32_t sb = sine.sin32(b), cb = sine.cos32(b), sc = sine.sin32(c), cc = sine.cos32(c);
    // With both angles 0, up is the parent's first axis, row 0 its second and row 2 its third
    // negated. The second angle raises up toward the second axis, the first turns it around that
    // axis.
    const model_math::Rows rows{wrapping_neg(mul_1_31(sc, cb)), cc, mul_1_31(sb, sc),
                                mul_1_31(cc, cb), sc, wrapping_neg(mul_1_31(sb, cc)),
                                wrapping_neg(sb), 0, wrapping_neg(cb)};
    list.set_matrix(slot, rows);
    const std::array<std::int32_t, 3> up{rows[3], rows[4], rows[5]};

    // The point up x R x 2^(C - 31), moved in to the surface in two steps.
    std::uint32_t radius = info->extent - 1;
    std::int32_t c_shift = static_cast<std::int32_t>(info->scale_a + info->scale_b) - 8;
    // Captures radius and c_shift by reference, so each call gives the point for their current
    // values.
    auto point = [&]() {
        Triple64 p{};
        for (std::size_t i = 0; i < 3; ++i) p[i] = pairshift(std::int64_t{up[i]} * std::int64_t{radius}, c_shift - 31);
        return p;
    };
    // Nothing in reach (0xFFFFFFFF) counts as -1.
    const std::optional<std::uint32_t> d1 = surface_distance(list, point(), slot, parent, surface_context, models);
    if (!d1) return false;
    const auto first = static_cast<std::int32_t>(*d1);
    // Moves seven eighths of the way first: a distance of 800 gives k = 700, and the second
    // measurement covers the rest from close by. A distance of -1 gives k = 0, so the first step
    // then moves nothing.
    const std::int32_t k = wrapping_sub(first, sar32(first, 3));
    // Radius x 2^c_shift is the height in distance units. The branches change the split between
    // the two to give the radius finer steps before subtracting k. With radius 30,000, c_shift 5
    // and k = 700, the radius becomes 960,000 - 700 = 959,300 and c_shift 0.
    if (c_shift < 0) {
        // The radius is already finer than the distance here, so the scale stays and k is shifted
        // up to it.
        radius -= static_cast<std::uint32_t>(shl32(k, static_cast<std::uint32_t>(-c_shift)));
    } else if (c_shift >= 16) {
        // c_shift has to drop before k is shifted, because k must be in the units of the new
        // radius.
        c_shift -= 16;
        radius = (radius << 16) - static_cast<std::uint32_t>(sar32(k, static_cast<std::uint32_t>(c_shift)));
    } else {
        radius = shl32(radius, static_cast<std::uint32_t>(c_shift)) - static_cast<std::uint32_t>(k);
        c_shift = 0;
    }
    const std::optional<std::uint32_t> d2 = surface_distance(list, point(), slot, parent, surface_context, models);
    if (!d2) return false;
    const auto second = static_cast<std::int32_t>(*d2);
    // Takes off the whole remaining distance, converted with the c_shift that the first step left.
    radius -= static_cast<std::uint32_t>(c_shift >= 0 ? sar32(second, static_cast<std::uint32_t>(c_shift))
                                                      : shl32(second, static_cast<std::uint32_t>(-c_shift)));
    const Triple64 p = point();
    const auto r = list.bytes(slot);
    for (std::size_t i = 0; i < 3; ++i) le::set_u64(r, kPosition + 8 * i, static_cast<std::uint64_t>(p[i]));
    return true;
}

// Finds where a surface object would stand without keeping it: a slot is taken, settled by
// starport, read back and freed. The answer is empty when no slot is free or the object does not
// settle.
std::optional<Standing> Placement::surface_object(PhysList& list, std::uint8_t parent, std::uint32_t model,
                                                  std::uint16_t b, std::uint16_t c) const {
    const std::optional<std::uint8_t> placed = list.allocate(galaxy, models, false, 0, kSurfaceObject, model);
    if (!placed) return std::nullopt;
    const std::uint8_t slot = *placed;
    const auto r = list.bytes(slot);
    le::set_u16(r, kBays, 0);
    r[kClass] |= kClassFixed | kClassLargePort;
    r[kObjectType] = kSurfaceObject;
    // starport takes the parent from this field, so it must be set before the call.
    r[kParent] = parent;
    r[kOnSurface] = 1;
    r[kPortIndex] = 0;
    std::optional<Standing> answer;
    if (starport(list, slot, b, c)) {
        Standing s;
        // Position and rows are copied out while the slot is still held, since a later allocation
        // may take it over.
        for (std::size_t i = 0; i < 3; ++i) s.position[i] = i64_at(r, kPosition + 8 * i);
        for (std::size_t k = 0; k < 9; ++k) s.rows[k] = static_cast<std::int32_t>(le::u32(r, kRows + 4 * k));
        answer = s;
    }
    // The slot is only borrowed for the computation; the bytes it wrote stay.
    list.image[slot] = kFree;
    return answer;
}

// Empty means the distance could not be measured; 0xFFFFFFFF means it was, with nothing in reach.
// The empty returns leave the cache word as it was.
std::optional<std::uint32_t> surface_distance(PhysList& list, const Triple64& point, std::uint8_t slot,
                                              std::uint8_t parent, const surface::Context* context, const Models& models) {
    const auto r = list.bytes(slot);
    const auto p = list.bytes(parent);
    const collision::Reach reach = collision::reach(point, i64_at(r, kRadiusA), i64_at(r, kRadiusB), i64_at(p, kRadiusA),
                                                    i64_at(p, kRadiusB), (p[kClass] & kClassDetailed) != 0);
    // The cache word of the previous call forms the high half. The low half of all ones makes the
    // result 0xFFFFFFFF unless a case below replaces v.
    std::uint64_t v = std::uint64_t{list.cache_word} << 32 | 0xFFFFFFFFu;

    // The contact of a surface object with its parent: no strike, incoming code 0.
    auto settle = [&](const landing::ContactInfo& info) {
        const std::optional<ModelInfo> mover = models.info(le::u32(r, kModel));
        const std::optional<ModelInfo> other = models.info(le::u32(p, kModel));
        if (!mover || !other) return false;
        // The contact code gets a copy, so nothing it does through it reaches the parent's record
        // in the list.
        const std::array<std::uint8_t, kRecordSize> parent_copy = [&] {
            std::array<std::uint8_t, kRecordSize> a{};
            std::copy(p.begin(), p.end(), a.begin());
            return a;
        }();
        landing::contact(landing::Context{r, parent_copy, *mover, *other}, point, info, 0, false, 0);
        return true;
    };

    switch (reach.tag) {
        case 0:
            break;
        case 1:
            // Contact is settled just with the object's own parent. v is not changed here, so a
            // settled contact still answers 0xFFFFFFFF.
            if (r[kParent] != p[kSlot]) return std::nullopt;
            if (!settle(landing::ContactInfo{1, reach.g, 0})) return std::nullopt;
            break;
        case 2: {
            if (context == nullptr || context->shapes == nullptr) return std::nullopt;
            const std::optional<surface::Shape> mover_shape = context->shapes->shape(le::u32(r, kModel));
            const std::optional<surface::Shape> parent_shape = context->shapes->shape(le::u32(p, kModel));
            if (!mover_shape || !parent_shape) return std::nullopt;
            terrain::Terrain terrain = terrain::Terrain::create(context->tables, context->maps);
            const surface::Hull mover = surface::Hull::from_object(r);
            const surface::Hull target = surface::Hull::from_object(p);
            // The running state starts with the value, a contact value of 0 and no contact.
            surface::HitState state;
            state.nearest = static_cast<std::int64_t>(v);
            const std::uint64_t w =
                surface::Scene{terrain, *context->shapes, context->detail_bias}.hit(state, mover, *mover_shape, target,
                                                                                   *parent_shape, point);
            if (surface::is_error(w)) return std::nullopt;
            // A zero high word reports a contact. It has to be of kind 1 and settle, or there is
            // no distance to give; in either case the nearest value found becomes v.
            if ((w >> 32) == 0) {
                if (state.kind != 1) return std::nullopt;
                if (!settle(landing::ContactInfo{0, 0, state.distance})) return std::nullopt;
            }
            v = static_cast<std::uint64_t>(state.nearest);
            break;
        }
        default:
            v = static_cast<std::uint64_t>(reach.distance);
            break;
    }
    // Stored before the range check, so the next call starts from the high half even when this one
    // answers 0xFFFFFFFF.
    list.cache_word = static_cast<std::uint32_t>(v >> 32);
    // Keeps real distances below 2^31, so starport can read the answer as signed and meet no
    // negative value but -1: 500 passes through, while 0x80000000 becomes 0xFFFFFFFF.
    if (v < 0x100000000ull && (v & 0x80000000u) == 0) return static_cast<std::uint32_t>(v);
    return 0xFFFFFFFFu;
}

}  // namespace orv_core::objects
