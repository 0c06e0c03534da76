/*
 * Builds and edits the byte image of an object list, and does the integer orbit arithmetic behind
 * the positions stored in it. Models turns table bytes into a ModelInfo; PhysList::allocate picks
 * a slot and passes it to initialise, which lays down a template or copied record and then writes
 * the model's own values over it. orbit_state samples an orbit and interpolates toward the next
 * sample; place_on_orbit writes its result into a record, while Orbiter keeps it in its own fields
 * with its own clock. The wraps, truncations and mod-32 shifts follow the DOS engine, so replacing
 * them with ordinary arithmetic changes results.
 */
#include "orv_core/world/objects.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/object_record.hpp"

#include <algorithm>
#include <cassert>

namespace orv_core::objects {

using namespace orv_core::fixed;
using physics::Triple32;
using physics::Triple64;

// --- model records ---------------------------------------------------------------------

std::optional<ModelInfo> ModelInfo::read(std::span<const std::uint8_t> records, std::span<const std::uint8_t> stats,
                                         std::uint32_t model) {
    // The products are formed in 64 bits, so even the largest 32-bit model number cannot wrap
    // round to a small offset and pass the length test.
    const std::uint64_t at = std::uint64_t{model} * kModelRecordSize;
    const std::uint64_t stats_at = std::uint64_t{model} * kStatsSize;
    if (records.size() < at + kModelRecordSize || stats.size() < stats_at + kStatsSize) return std::nullopt;
    const auto r = records.subspan(static_cast<std::size_t>(at), kModelRecordSize);
    ModelInfo info;
    info.scale_a = le::u32(r, 0);
    info.scale_b = le::u32(r, 4);
    info.flags = r[8];
    info.surface = r[9] != 0;
    info.radius_a = static_cast<std::int16_t>(le::u16(r, 10));
    info.radius_b = static_cast<std::int16_t>(le::u16(r, 12));
    // Both halves are taken as unsigned words: a negative radius_a would otherwise sign-extend
    // over the high half.
    info.extent = std::uint32_t{le::u16(r, 10)} | (std::uint32_t{le::u16(r, 16)} << 16);
    if (r[14] != 0) {
        std::array<std::uint8_t, kStatsSize> block{};
        std::copy_n(stats.begin() + static_cast<std::ptrdiff_t>(stats_at), kStatsSize, block.begin());
        info.stats = block;
    }
    return info;
}

std::array<std::int64_t, 2> ModelInfo::radii() const {
    // Through the pair shift: from e = 47 on the DOS engine shifts by (e - 15) mod 32 only.
    const auto e = static_cast<std::int16_t>(static_cast<std::uint16_t>(scale_a + scale_b + 7));
    // A scale sum of 8 gives e = 15, so the radii are the mantissas themselves. A sum of 13 gives
    // e = 20, and a mantissa of 100 becomes 100 << 5 = 3200. Below e = 15 the shift goes right and
    // rounds toward minus infinity.
    return {pairshift(radius_a, e - 15), pairshift(radius_b, e - 15)};
}

std::optional<ModelInfo> Models::info(std::uint32_t model) const { return ModelInfo::read(records, stats, model); }

namespace {

// Statistics words: s8 the hull capacity, byte 20 the signed drive index, bit 7 of byte
// 21 set when the capacity includes the drive.
std::uint16_t stat_word(const std::array<std::uint8_t, kStatsSize>& s, std::size_t at) { return le::u16(s, at); }
bool includes_drive(const std::array<std::uint8_t, kStatsSize>& s) { return (s[21] & 0x80) != 0; }
// The byte is signed: 0xFF is drive -1, whose mass word is at 144 - 4 = 140.
std::int32_t drive_index(const std::array<std::uint8_t, kStatsSize>& s) { return static_cast<std::int8_t>(s[20]); }

// The gameplay-table offset of drive n's mass word: 144 + 4n, negative for n below -36.
std::int64_t drive_offset(std::int32_t drive) { return 144 + 4 * std::int64_t{drive}; }

}  // namespace

std::uint16_t Models::drive_mass_low(std::int32_t drive) const {
    // The DOS engine reads only the low 16 bits of the word; a drive index taken from
    // data can point past the table (n = 126 and up, or below -36), and weighs nothing.
    const std::int64_t at = drive_offset(drive);
    if (at < 0 || static_cast<std::uint64_t>(at) + 2 > gameplay.size()) return 0;
    return le::u16(gameplay, static_cast<std::size_t>(at));
}

std::optional<std::int32_t> Models::cargo_space(std::uint32_t model) const {
    const std::optional<ModelInfo> entry = info(model);
    if (!entry || !entry->stats) return std::nullopt;
    const auto& s = *entry->stats;
    const std::int32_t capacity = static_cast<std::int16_t>(stat_word(s, 8));
    if (!includes_drive(s)) return capacity;
    // The whole 32-bit mass word is taken off here, so it must lie inside the table.
    const std::int64_t at = drive_offset(drive_index(s));
    // The sign test has to come first. Drive -37 gives offset -4, and -4 cast to unsigned plus 4
    // wraps to 0, which would pass the size comparison.
    if (at < 0 || static_cast<std::uint64_t>(at) + 4 > gameplay.size()) return std::nullopt;
    // This takes off the full 32-bit mass and may go negative, whereas initialise subtracts only
    // the low 16 bits and stores a 16-bit word. The two can therefore disagree for the same ship.
    return wrapping_sub(capacity, static_cast<std::int32_t>(le::u32(gameplay, static_cast<std::size_t>(at))));
}

// --- the object-list image ---------------------------------------------------------------

std::span<std::uint8_t, kRecordSize> PhysList::bytes(std::size_t slot) {
    assert(slot < kSlots);
    // The last slot, 114, starts at 116 + 338 * 114 = 38,648 and ends exactly at the image's
    // 38,986 bytes. The fixed-size span does no checking of its own, so the slot range rests on
    // the assert.
    return std::span<std::uint8_t, kRecordSize>(image.data() + kHeaderSize + kRecordSize * slot, kRecordSize);
}

std::span<const std::uint8_t, kRecordSize> PhysList::bytes(std::size_t slot) const {
    assert(slot < kSlots);
    return std::span<const std::uint8_t, kRecordSize>(image.data() + kHeaderSize + kRecordSize * slot, kRecordSize);
}

std::array<std::uint8_t, kRecordSize> template_record(const galaxy::Tables& galaxy) {
    // Read as 85 words; the block always holds them (the template ends 54 bytes before
    // the block does), so no word is ever missing.
    std::array<std::uint8_t, kRecordSize> out{};
    // 338 is not a multiple of 4: word 84 supplies only bytes 336 and 337, and the inner bound
    // drops its upper half. Splitting by shifts keeps the little-endian order on a host of either
    // byte order.
    for (std::uint32_t w = 0; 4 * w < kRecordSize; ++w) {
        const std::uint32_t word = galaxy.dword(kTemplateAddress + 4 * w).value_or(0);
        for (std::uint32_t k = 0; k < 4 && 4 * w + k < kRecordSize; ++k)
            out[4 * w + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
    return out;
}

std::optional<std::uint8_t> PhysList::allocate(const galaxy::Tables& galaxy, const Models& models, bool copy_parent,
                                               std::uint8_t parent, std::uint8_t kind_byte, std::uint32_t model) {
    std::optional<std::size_t> slot;
    // The header byte at index s is the kind of slot s. Slots 0 to 19 are not handed out here, and
    // stopping at 20 also keeps the unsigned counter from wrapping below zero.
    for (std::size_t s = kSlots - 1; s >= 20 && !slot; --s)
        if (image[s] == kFree) slot = s;
    if (!slot) {
        for (std::size_t s = kSlots - 1; s >= 20 && !slot; --s)
            if ((image[s] & kReplaceableBit) != 0) slot = s;
        if (!slot) return std::nullopt;
        // The slot taken over stops counting as replaceable here, and counts again below if its
        // new kind has the bit. A count of 3 goes to 2 and back to 3. The guard keeps a zero count
        // from wrapping.
        if (replaceable > 0) --replaceable;
    }
    image[*slot] = kind_byte;
    if ((kind_byte & kReplaceableBit) != 0) ++replaceable;
    initialise(galaxy, models, *slot, copy_parent, parent, model);
    const auto record = bytes(*slot);
    // The model and slot byte are written after initialise because it does not settle them in
    // every case: for model 0 it returns before writing the model and leaves a zero slot byte, and
    // otherwise it keeps the slot byte the record held before.
    le::set_u32(record, object_record::offset::kModel, model);
    record[object_record::offset::kSlot] = static_cast<std::uint8_t>(*slot);
    return static_cast<std::uint8_t>(*slot);
}

void PhysList::initialise(const galaxy::Tables& galaxy, const Models& models, std::size_t slot, bool copy_parent,
                          std::size_t source, std::uint32_t model) {
    using namespace object_record::offset;
    const auto record = bytes(slot);
    // Saved before the copy below overwrites it, since the template or source record brings its
    // own slot byte.
    const std::uint8_t own_slot_byte = record[kSlot];
    bool copied = true;
    if (!copy_parent) {
        const auto bytes_of_template = template_record(galaxy);
        std::copy(bytes_of_template.begin(), bytes_of_template.end(), record.begin());
    } else if (source != slot) {
        const auto from = bytes(source);
        std::copy(from.begin(), from.end(), record.begin());
    } else {
        // The record is its own source, so nothing was overwritten and its slot byte stays, even
        // for model 0.
        copied = false;
    }
    if (copied) record[kSlot] = model != 0 ? own_slot_byte : 0;
    // Model 0 ends here with a plain copy: clock, model word, radii and class byte stay as the
    // template or source had them.
    if (model == 0) return;

    le::set_u64(record, kClock, time);
    le::set_u32(record, kModel, model);
    const std::optional<ModelInfo> info = models.info(model);
    if (!info) return;  // a model past the records: nothing more to read

    const auto radii = info->radii();
    le::set_u64(record, kRadiusA, static_cast<std::uint64_t>(radii[0]));
    le::set_u64(record, kRadiusB, static_cast<std::uint64_t>(radii[1]));
    // These bytes are set after the copy, so a record made from another slot does not carry over
    // that slot's values.
    record[337] = 0;
    record[37] = 0;
    record[292] = 0;
    record[kClass] = info->class_byte();
    record[136] = 0xFF;
    // Without statistics, the fields from byte 188 on that are set below keep what the template or
    // source record held.
    if (!info->stats) return;

    const auto& s = *info->stats;
    const std::uint16_t s0 = stat_word(s, 0), s2 = stat_word(s, 2), s6 = stat_word(s, 6), s8 = stat_word(s, 8);
    // Negated modulo 65536: an s2 of 0xEC78, which is -5000 as a signed word, gives 5000.
    const auto minus_s2 = static_cast<std::uint16_t>(0 - s2);
    le::set_u16(record, 188, minus_s2);
    le::set_u16(record, 190, s2);
    le::set_u16(record, 192, minus_s2);
    le::set_u16(record, 194, s2);
    le::set_u16(record, 196, s0);
    le::set_u16(record, 198, s2);
    record[209] = s[4];
    le::set_u16(record, 224, 0);
    le::set_u16(record, 226, 0);
    le::set_u16(record, 228, static_cast<std::uint16_t>(s6 * 4));
    const auto thrust = static_cast<std::int16_t>(minus_s2);
    // The comparison is signed, so a negated word of 0x8000 or more counts as negative and gives
    // 0. With s2 = -5000 the value is 5000 and the byte is 2; 4904 gives 1 and 2724 gives 0.
    record[257] = thrust >= 4905 ? 2 : thrust >= 2725 ? 1 : 0;
    std::uint16_t capacity = s8;
    // Byte 208 is written only when the capacity includes the drive; otherwise it keeps the copied
    // value. The subtraction wraps in 16 bits: 100 less a mass of 150 is stored as 65486, or -50
    // when read as signed. A drive outside the table takes nothing off here, while cargo_space
    // gives no answer for it.
    if (includes_drive(s)) {
        record[208] = s[20];
        capacity = static_cast<std::uint16_t>(s8 - models.drive_mass_low(drive_index(s)));
    }
    le::set_u16(record, 278, capacity);
}

std::uint32_t PhysList::dword(std::size_t slot, std::size_t offset) const {
    // The offset counts from the start of the slot's record; 334 is the last one whose four bytes
    // stay inside it.
    return le::u32(image, kHeaderSize + kRecordSize * slot + offset);
}

object_record::ObjectRecord PhysList::record(std::size_t slot) const {
    const auto parsed = object_record::ObjectRecord::from_bytes(bytes(slot));
    assert(parsed && "object record is 0x152 bytes");
    return *parsed;
}

void PhysList::set_matrix(std::size_t slot, const model_math::Rows& rows) {
    const auto record = bytes(slot);
    // The nine entries fill bytes 0 to 35 of the record, with negative values stored as their
    // two's complement bits.
    for (std::size_t k = 0; k < 9; ++k) le::set_u32(record, 4 * k, static_cast<std::uint32_t>(rows[k]));
}

void PhysList::place_on_orbit(const model_math::SineTable& sine, std::size_t slot, std::int16_t mantissa,
                              std::int16_t exponent, std::uint16_t longitude, std::uint32_t phase_high) {
    const OrbitState state = orbit_state(sine, mantissa, exponent, longitude, phase_high);
    const auto record = bytes(slot);
    for (std::size_t c = 0; c < 3; ++c) {
        // Three 8-byte coordinates fill bytes 62 to 85, and three 4-byte steps fill bytes 140 to
        // 151. Both come from one orbit state, so position and step belong to the same phase.
        le::set_u64(record, object_record::offset::kPosition + 8 * c, static_cast<std::uint64_t>(state.position[c]));
        le::set_u32(record, object_record::offset::kVelocity + 4 * c, static_cast<std::uint32_t>(state.step[c]));
    }
}

// --- orbit arithmetic --------------------------------------------------------------------

std::int64_t pairshift(std::int64_t p, std::int32_t s) {
    // Left shifts work on the unsigned bits, so whatever passes the top is simply dropped.
    const auto bits = static_cast<std::uint64_t>(p);
    if (s == 0) return p;
    if (s > 0 && s < 32) return static_cast<std::int64_t>(bits << s);
    if (s >= 32) {
        // For p = 3 and s = 33 the high half becomes 3 << 1 = 6, which equals 3 * 2^33. At s = 64
        // the count is 0 again, so the result is 3 * 2^32 and not zero.
        const std::uint32_t high = shl32(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(s));
        return static_cast<std::int64_t>(std::uint64_t{high} << 32);
    }
    const std::uint32_t right = 0u - static_cast<std::uint32_t>(s);
    if (right < 32) return p >> right;
    // At s = -32 the result is the high half unchanged, and at s = -40 the high half shifted right
    // by 8. At s = -64 the count is back to 0, so the high half returns once more.
    return sar32(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)), right);
}

namespace {

struct Angles {
    std::int32_t sin_l, cos_l;
};

// d(a) = (-(cos L sin a), sin L sin a, cos a).
Triple32 direction(const model_math::SineTable& sine, const Angles& l, std::uint32_t a) {
    const std::int32_t sa = sine.sin32(a);
    return {wrapping_neg(mul_1_31(l.cos_l, sa)), mul_1_31(l.sin_l, sa), sine.cos32(a)};
}

std::uint32_t sample_angle(std::uint32_t phase_high) {
    // A high word of 0x12345678 gives 0x1230, one of 4096 samples spaced 16 apart. The 20 bits
    // dropped, 0x45678, are the fraction that orbit_state interpolates with.
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(phase_high) >> 16)) &
           0xFFF0u;
}

}  // namespace

Triple64 orbit_point(const model_math::SineTable& sine, std::int16_t mantissa, std::int16_t exponent,
                     std::uint16_t longitude, std::uint32_t phase_high) {
    const Angles l{sine.sin32(longitude), sine.cos32(longitude)};
    const Triple32 d = direction(sine, l, sample_angle(phase_high));
    Triple64 point{};
    // A 16-bit mantissa times a 32-bit direction needs at most 47 bits, so the product is exact;
    // only the shift loses bits. At exponent 46 the product is used unshifted.
    for (std::size_t i = 0; i < 3; ++i) point[i] = pairshift(std::int64_t{d[i]} * mantissa, exponent - 46);
    return point;
}

OrbitState orbit_state(const model_math::SineTable& sine, std::int16_t mantissa, std::int16_t exponent,
                       std::uint16_t longitude, std::uint32_t phase_high) {
    const Angles l{sine.sin32(longitude), sine.cos32(longitude)};
    const std::uint32_t e = sample_angle(phase_high);
    // The two ends of the current interval. At the last sample, e = 0xFFF0, the second angle is
    // 0x10000, so the orbit closes only if the table treats that as angle 0.
    const std::int32_t s0 = sine.sin32(e), s1 = sine.sin32(e + 16);
    OrbitState out;
    out.position = orbit_point(sine, mantissa, exponent, longitude, phase_high);
    // Each product is shifted on its own before the difference, as the DOS engine does.
    out.step = {wrapping_sub(mul_1_31(l.cos_l, s0), mul_1_31(l.cos_l, s1)),
                wrapping_sub(mul_1_31(l.sin_l, s1), mul_1_31(l.sin_l, s0)),
                wrapping_sub(sine.cos32(e + 16), sine.cos32(e))};
    // Moves out.position in place, from the sample orbit_point gave toward the next one. The step
    // stays a bare difference of directions, without the mantissa or exponent applied.
    interpolated(out.position, out.step, mantissa, exponent, phase_high & 0xFFFFF);
    return out;
}

Triple64 interpolated(Triple64& point, const Triple32& step, std::int16_t mantissa, std::int16_t exponent,
                      std::uint32_t fraction) {
    // The 20-bit fraction is split because its product with the mantissa could need 35 bits, while
    // each part's product fits in 32.
    const std::int32_t a = wrapping_mul(std::int32_t{mantissa}, static_cast<std::int32_t>(fraction >> 16));
    const std::int32_t b = wrapping_mul(std::int32_t{mantissa}, static_cast<std::int32_t>(fraction & 0xFFFF));
    for (std::size_t i = 0; i < 3; ++i) {
        // The shifts extend orbit_point's 46: the upper part counts sixteenths of a step, hence
        // 50, and the lower part counts 2^-20 of a step, hence 66. A fraction of 0x80000 gives an
        // upper part of 8, or half a step, and a lower part of 0. Each term is rounded on its own,
        // so merging them could change the last bit.
        const std::int64_t coarse = pairshift(mul_wide(step[i], a), exponent - 50);
        const std::int64_t fine = pairshift(mul_wide(step[i], b), exponent - 66);
        point[i] = wrapping_add(wrapping_add(point[i], coarse), fine);
    }
    return point;
}

std::uint64_t start_phase(std::uint16_t angle, std::uint32_t rate, std::uint64_t time) {
    // With the halves exchanged, a small time lands in the phase's high word. Angle 0x4000, rate 2
    // and time 5 add 2 * 5 * 8 = 80 there, giving 0x4000005000000000. Overflow past 64 bits drops
    // whole turns.
    const std::uint64_t exchanged = (time << 32) | (time >> 32);
    return (std::uint64_t{angle} << 48) + ((std::uint64_t{rate} * exchanged) << 3);
}

std::optional<model_math::Rows> spin_rows(const model_math::SineTable& sine, std::int8_t spin, std::int16_t tilt,
                                          std::uint8_t class_, std::uint64_t old, std::uint64_t time) {
    if (spin == 0) return std::nullopt;
    const std::uint32_t k = spin >= 2 ? static_cast<std::uint32_t>(spin - 1) : 0;
    // The visible spin angle has not moved enough: the rows stay.
    if (shl32(static_cast<std::uint32_t>(old) ^ static_cast<std::uint32_t>(time), k) < 0x100000u)
        return std::nullopt;
    const model_animation::OrbitalRotation rotation{tilt, spin, static_cast<std::uint8_t>(class_ & kClassStation)};
    // The matrix is built from the absolute time rather than the elapsed time, so skipped updates
    // add up to no error.
    return rotation.matrix(sine, static_cast<std::uint32_t>(time));
}

namespace {

OrbitState orbiter_state(const model_math::SineTable& sine, const Orbiter& o) {
    // The radius word packs the signed mantissa in its low half and the signed exponent in its
    // high half: 0x00104000 is mantissa 16384 with exponent 16.
    return orbit_state(sine, static_cast<std::int16_t>(o.radius & 0xFFFF), static_cast<std::int16_t>(o.radius >> 16),
                       static_cast<std::uint16_t>(o.longitude), static_cast<std::uint32_t>(o.phase >> 32));
}

}  // namespace

Orbiter Orbiter::create(const model_math::SineTable& sine, std::uint32_t radius, std::uint16_t angle,
                        std::uint32_t rate, std::int16_t longitude, std::int8_t spin, std::int16_t tilt,
                        std::uint8_t class_, std::uint64_t time) {
    Orbiter o;
    o.radius = radius;
    o.longitude = longitude;
    o.rate = rate;
    o.spin = spin;
    o.tilt = tilt;
    o.class_ = class_;
    o.clock = time;
    o.phase = start_phase(angle, rate, time);
    // Reads the radius, longitude and phase from the orbiter, so those must be set before this
    // call.
    const OrbitState state = orbiter_state(sine, o);
    o.position = state.position;
    o.velocity = state.step;
    // Only the low 16 bits of the shifted time are kept: time 0x123 with spin 4 gives the angle
    // 0x1230. With spin 0 these first rows are final, because spin_rows never replaces them.
    const auto a = static_cast<std::uint16_t>(
        shl32(static_cast<std::uint32_t>(time), static_cast<std::uint32_t>(std::int32_t{spin})));
    o.rows = model_animation::build_yzt(sine, a, static_cast<std::uint32_t>(std::int32_t{tilt}));
    return o;
}

void Orbiter::advance(const model_math::SineTable& sine, std::uint64_t time) {
    const std::uint64_t old = clock;
    // The clock moves on even for a fixed body, which then returns with its phase, position and
    // rows untouched. The old time is kept aside because both the phase and the spin test need it.
    clock = time;
    if ((class_ & kClassFixed) != 0) return;
    const std::uint64_t old_high = phase >> 32;
    // Unsigned arithmetic wraps at one full turn, and a time earlier than the clock runs the phase
    // back by the matching amount.
    phase += ((time - old) * rate) << 3;
    // The position depends only on the phase's high word, so it is recomputed only when that
    // changes. At rate 2^29 each time unit adds 2^32 and moves it; at lower rates several units
    // may pass first. The low word still accumulates in between.
    if ((phase >> 32) != old_high) {
        const OrbitState state = orbiter_state(sine, *this);
        position = state.position;
        velocity = state.step;
    }
    if (auto turned = spin_rows(sine, spin, tilt, class_, old, time)) rows = *turned;
}

// --- the orbiter's JSON form ---------------------------------------------------------------

namespace {

// The position in this table is the field number that both switches below use, with rows as the
// default case. Adding or moving a key means changing all three together.
constexpr json::Field kOrbiterFields[] = {
    {"radius"}, {"longitude"}, {"rate"}, {"phase"}, {"spin"}, {"tilt"},
    {"class"},  {"clock"},     {"position"}, {"velocity"}, {"rows"},
};

}  // namespace

void Orbiter::write_json(json::Writer& out) const {
    json::write_record(out, kOrbiterFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(radius); break;
            case 1: w.integer(longitude); break;
            case 2: w.integer(rate); break;
            case 3: w.integer(phase); break;
            case 4: w.integer(spin); break;
            case 5: w.integer(tilt); break;
            case 6: w.integer(class_); break;
            case 7:
                // The low half comes first: a clock of 0x100000005 is written as [5, 1]. The
                // phase, also 64 bits wide, is written as one integer.
                json::write_integers(w, std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(clock),
                                                                     static_cast<std::uint32_t>(clock >> 32)});
                break;
            case 8: json::write_integers(w, position); break;
            case 9: json::write_integers(w, velocity); break;
            default: json::write_integers(w, rows); break;
        }
    });
}

Result<Orbiter> Orbiter::read_json(json::Reader& in) {
    // Position, velocity and rows are taken as saved and not recomputed from the phase. The rows
    // could not be recovered that way, since those made by create differ from those made by
    // advance.
    Orbiter o;
    const json::RecordShape shape{"Orbiter", kOrbiterFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(o.radius, r.read_integer<std::uint32_t>()); return {}; }
            case 1: { ORV_TRY(o.longitude, r.read_integer<std::int16_t>()); return {}; }
            case 2: { ORV_TRY(o.rate, r.read_integer<std::uint32_t>()); return {}; }
            case 3: { ORV_TRY(o.phase, r.read_integer<std::uint64_t>()); return {}; }
            case 4: { ORV_TRY(o.spin, r.read_integer<std::int8_t>()); return {}; }
            case 5: { ORV_TRY(o.tilt, r.read_integer<std::int16_t>()); return {}; }
            case 6: { ORV_TRY(o.class_, r.read_integer<std::uint8_t>()); return {}; }
            case 7: {
                std::array<std::uint32_t, 2> halves{};
                ORV_TRY_VOID(json::read_integers(r, halves));
                o.clock = std::uint64_t{halves[0]} | (std::uint64_t{halves[1]} << 32);
                return {};
            }
            case 8: return json::read_integers(r, o.position);
            case 9: return json::read_integers(r, o.velocity);
            default: return json::read_integers(r, o.rows);
        }
    }));
    return o;
}

void write_optional_json(json::Writer& out, const std::optional<Orbiter>& orbiter) {
    if (orbiter)
        orbiter->write_json(out);
    else
        out.null();
}

Result<std::optional<Orbiter>> read_optional_json(json::Reader& in) {
    // Null is tested before the record is read, so an absent orbiter comes back as a successful
    // empty value, distinct from a read error.
    ORV_TRY(const bool null, in.take_null());
    if (null) return std::optional<Orbiter>{};
    ORV_TRY(Orbiter orbiter, Orbiter::read_json(in));
    return std::optional<Orbiter>{orbiter};
}

}  // namespace orv_core::objects
