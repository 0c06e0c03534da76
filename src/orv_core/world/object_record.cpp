/*
 * Converts between 338-byte object records and typed values, and keeps the table that gives ships,
 * missiles, decoys and the player their slot numbers. ObjectRecord reads and writes fields at
 * fixed offsets and hands the tail to AgentRecord; the starport functions work on the bytes
 * directly, and HyperspaceWords has a JSON form instead. ShipSlots is separate state: its sync
 * methods gather the live keys of one class, free those that are gone and then allocate the new
 * ones. The offsets in each reader must match those in its writer.
 */
#include "orv_core/world/object_record.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"
#include "orv_core/npc/missile.hpp"
#include "orv_core/npc/npc.hpp"
#include "orv_core/traffic/starport.hpp"

#include <algorithm>
#include <cmath>

namespace orv_core::object_record {

namespace {

// The array's size sets the length. Nothing is checked here, so the caller must pass at least at +
// N bytes.
template <std::size_t N>
void copy_in(std::array<std::uint8_t, N>& to, std::span<const std::uint8_t> bytes, std::size_t at) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), N, to.begin());
}
template <std::size_t N>
void copy_out(const std::array<std::uint8_t, N>& from, std::span<std::uint8_t> bytes, std::size_t at) {
    std::copy(from.begin(), from.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::int64_t i64_at(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int64_t>(le::u64(b, at)); }
std::int16_t i16_at(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int16_t>(le::u16(b, at)); }

// A float rounded to the nearest word (halves away from zero), clamped to the signed
// 32-bit range; NaN gives 0.
std::int32_t rounded_word(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined.
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

}  // namespace

// Bytes 290 and 291 lie between the first two arrays (254 + 36 = 290) and are not read.
AgentRecord AgentRecord::from_object_bytes(std::span<const std::uint8_t, kRecordSize> bytes) {
    AgentRecord a;
    copy_in(a.bytes254, bytes, 254);
    copy_in(a.bytes292, bytes, 292);
    a.radius_a = i64_at(bytes, 312);
    a.radius_b = i64_at(bytes, 320);
    copy_in(a.bytes328, bytes, 328);
    a.class_ = bytes[332];
    copy_in(a.bytes333, bytes, 333);
    return a;
}

// Mirrors from_object_bytes offset for offset; 290 and 291 keep what the target already holds.
void AgentRecord::write_to_object_bytes(std::span<std::uint8_t, kRecordSize> bytes) const {
    copy_out(bytes254, bytes, 254);
    copy_out(bytes292, bytes, 292);
    le::set_u64(bytes, 312, static_cast<std::uint64_t>(radius_a));
    le::set_u64(bytes, 320, static_cast<std::uint64_t>(radius_b));
    copy_out(bytes328, bytes, 328);
    bytes[332] = class_;
    copy_out(bytes333, bytes, 333);
}

std::optional<ObjectRecord> ObjectRecord::from_bytes(std::span<const std::uint8_t> bytes) {
    // Covers all the fixed offsets below. A longer span is accepted and its bytes after the first
    // 338 are ignored.
    if (bytes.size() < kRecordSize) return std::nullopt;
    ObjectRecord r;
    for (std::size_t k = 0; k < 9; ++k) r.rows[k] = le::i32(bytes, 4 * k);
    r.byte36 = bytes[36];
    r.byte37 = bytes[37];
    // The three vectors are read side by side: words38 from 38..61, position from 62..85 and
    // velocity from 140..151.
    for (std::size_t c = 0; c < 3; ++c) {
        r.words38[c] = i64_at(bytes, 38 + 8 * c);
        r.position[c] = i64_at(bytes, 62 + 8 * c);
        r.velocity[c] = le::i32(bytes, 140 + 4 * c);
    }
    r.parent = bytes[86];
    r.on_surface = bytes[87];
    r.port_index = bytes[88];
    copy_in(r.bytes90, bytes, 90);
    r.model = le::u32(bytes, 130);
    r.slot = bytes[134];
    r.object_type = bytes[135];
    r.byte136 = bytes[136];
    r.byte138 = bytes[138];
    r.byte139 = bytes[139];
    copy_in(r.bytes152, bytes, 152);
    r.seed = le::u32(bytes, 160);
    r.mass = le::u32(bytes, 164);
    r.clock = le::u64(bytes, 168);
    r.radius = le::u32(bytes, 176);
    copy_in(r.bytes180, bytes, 180);
    r.phase = le::u64(bytes, 186);
    r.rate = le::u32(bytes, 194);
    r.longitude = i16_at(bytes, 198);
    r.spin = static_cast<std::int8_t>(bytes[200]);
    copy_in(r.bytes201, bytes, 201);
    r.tilt = i16_at(bytes, 204);
    copy_in(r.bytes206, bytes, 206);
    r.size_exponent = i16_at(bytes, 218);
    copy_in(r.bytes220, bytes, 220);
    r.temperature = i16_at(bytes, 224);
    copy_in(r.bytes226, bytes, 226);
    r.agent = AgentRecord::from_object_bytes(bytes.first<kRecordSize>());
    return r;
}

// The casts to unsigned keep the bit pattern: a tilt of -2 is stored as 0xFFFE and read back as
// -2. A field added here needs the same offset in from_bytes.
void ObjectRecord::write(std::span<std::uint8_t, kRecordSize> bytes) const {
    for (std::size_t k = 0; k < 9; ++k) le::set_u32(bytes, 4 * k, static_cast<std::uint32_t>(rows[k]));
    bytes[36] = byte36;
    bytes[37] = byte37;
    for (std::size_t c = 0; c < 3; ++c) {
        le::set_u64(bytes, 38 + 8 * c, static_cast<std::uint64_t>(words38[c]));
        le::set_u64(bytes, 62 + 8 * c, static_cast<std::uint64_t>(position[c]));
        le::set_u32(bytes, 140 + 4 * c, static_cast<std::uint32_t>(velocity[c]));
    }
    bytes[86] = parent;
    bytes[87] = on_surface;
    bytes[88] = port_index;
    copy_out(bytes90, bytes, 90);
    le::set_u32(bytes, 130, model);
    bytes[134] = slot;
    bytes[135] = object_type;
    bytes[136] = byte136;
    bytes[138] = byte138;
    bytes[139] = byte139;
    copy_out(bytes152, bytes, 152);
    le::set_u32(bytes, 160, seed);
    le::set_u32(bytes, 164, mass);
    le::set_u64(bytes, 168, clock);
    le::set_u32(bytes, 176, radius);
    copy_out(bytes180, bytes, 180);
    le::set_u64(bytes, 186, phase);
    le::set_u32(bytes, 194, rate);
    le::set_u16(bytes, 198, static_cast<std::uint16_t>(longitude));
    bytes[200] = static_cast<std::uint8_t>(spin);
    copy_out(bytes201, bytes, 201);
    le::set_u16(bytes, 204, static_cast<std::uint16_t>(tilt));
    copy_out(bytes206, bytes, 206);
    le::set_u16(bytes, 218, static_cast<std::uint16_t>(size_exponent));
    copy_out(bytes220, bytes, 220);
    le::set_u16(bytes, 224, static_cast<std::uint16_t>(temperature));
    copy_out(bytes226, bytes, 226);
    agent.write_to_object_bytes(bytes);
}

std::array<double, 9> ObjectRecord::axes() const {
    std::array<double, 9> out{};
    // The word 2147483647 gives exactly 1.0, matching the scale in missile_record; -2147483648
    // gives slightly less than -1.0.
    for (std::size_t k = 0; k < 9; ++k) out[k] = static_cast<double>(rows[k]) / 2147483647.0;
    return out;
}

ObjectRecord missile_record(const missile::Missile& missile, std::uint8_t own_slot, std::uint8_t target_slot,
                            std::uint8_t launcher_slot) {
    ObjectRecord r;
    // rounded_word clamps, so an axis component a little above 1.0 still gives 2147483647 instead
    // of overflowing.
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t c = 0; c < 3; ++c) r.rows[3 * row + c] = rounded_word(missile.axes[row][c] * 2147483647.0);
    // The velocity is already in the engine's units: rounded, not scaled.
    for (std::size_t c = 0; c < 3; ++c) r.velocity[c] = rounded_word(missile.velocity[c]);
    r.position = missile.position;
    r.model = missile.spec.model;
    r.agent.radius_a = missile.spec.radius;
    r.agent.radius_b = missile.spec.radius;
    r.slot = own_slot;
    r.object_type = 11;
    r.agent.bytes254[0] = target_slot;         // 254
    r.agent.bytes254[1] = missile.ai_state;    // 255
    r.agent.bytes254[2] = launcher_slot;       // 256
    // The index is the record offset less the array's start: 280 - 254 = 26.
    r.agent.bytes254[280 - 254] = 0xFD;        // 280
    return r;
}

// Writes into ranges that ObjectRecord carries as bytes152, bytes201, bytes206 and bytes220. An
// ObjectRecord read earlier therefore holds the old values, and writing it back afterwards undoes
// this.
void set_starport_bytes(std::span<std::uint8_t, kRecordSize> bytes, const traffic::Starport& port) {
    const auto bays = static_cast<std::uint16_t>(port.bays);
    le::set_u16(bytes, 158, port.door);
    bytes[201] = port.mode;
    bytes[202] = port.current;
    le::set_u16(bytes, 206, bays);
    // The pads have the eight bytes 208..215, up to the timeout word at 216.
    std::copy(port.pads.begin(), port.pads.end(), bytes.begin() + 208);
    le::set_u16(bytes, 216, port.timeout);
    // A port that has not counted its police response yet holds the DOS engine's start
    // value: one per bay and one more, eight units each.
    const std::uint16_t response = port.response ? static_cast<std::uint16_t>(*port.response)
                                   : (bays & 0x8000) != 0 ? 8
                                                          : static_cast<std::uint16_t>(bays * 8 + 8);
    // For 3 bays and no counted response this is 3 * 8 + 8 = 32; a bay count with its top bit set,
    // negative as a signed word, gives 8.
    le::set_u16(bytes, 220, response);
    le::set_u16(bytes, 222, port.heat);
}

std::optional<traffic::Starport> starport_from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kRecordSize) return std::nullopt;
    traffic::Starport port;
    port.door = le::u16(bytes, 158);
    port.mode = bytes[201];
    port.current = bytes[202];
    port.bays = i16_at(bytes, 206);
    std::copy_n(bytes.begin() + 208, port.pads.size(), port.pads.begin());
    port.timeout = le::u16(bytes, 216);
    // Set even when the port that was written had none: 3 bays without a response come back with
    // 32.
    port.response = i16_at(bytes, 220);
    port.heat = le::u16(bytes, 222);
    return port;
}

// Bit 30 set and bit 31 clear keep these keys apart from those of ships, decoys and the player: id
// 5 becomes 0x40000005. Ids that differ only in their top two bits share one key.
std::uint32_t missile_key(std::uint32_t id) { return (id & 0x3FFFFFFFu) | 0x40000000u; }

// --- hyperspace words --------------------------------------------------------------------

namespace {
// The position in this list is the field number in both switches below, so the three must change
// together. It is not the order of the struct's members, where jump_time comes second.
constexpr json::Field kHyperspaceFields[] = {{"destination"}, {"max_range"}, {"post_mode"}, {"jump_time"}};
}  // namespace

void HyperspaceWords::write_json(json::Writer& out) const {
    json::write_record(out, kHyperspaceFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(destination); break;
            case 1: w.integer(max_range); break;
            case 2: w.integer(post_mode); break;
            default: w.integer(jump_time); break;
        }
    });
}

Result<HyperspaceWords> HyperspaceWords::read_json(json::Reader& in) {
    HyperspaceWords h;
    const json::RecordShape shape{"HyperspaceWords", kHyperspaceFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(h.destination, r.read_integer<std::uint32_t>()); return {}; }
            case 1: { ORV_TRY(h.max_range, r.read_integer<std::uint16_t>()); return {}; }
            case 2: { ORV_TRY(h.post_mode, r.read_integer<std::uint8_t>()); return {}; }
            default: { ORV_TRY(h.jump_time, r.read_integer<std::uint32_t>()); return {}; }
        }
    }));
    return h;
}

// --- ship slots --------------------------------------------------------------------------

namespace {
// Slots run 0..114, which fits the std::uint8_t results; allocate hands out 20..114, room for 95
// owners.
constexpr std::size_t kSlotCount = 115;
constexpr std::size_t kFirstGiven = 20;
}  // namespace

ShipSlots ShipSlots::create() {
    ShipSlots t;
    t.entries_.assign(kSlotCount, std::nullopt);
    return t;
}

// Limits lookups both ways: a short table is not read past its end, and entries past 114 in a
// longer one are ignored.
std::size_t ShipSlots::scanned() const { return std::min(entries_.size(), kSlotCount); }

// Only grows the table; added entries are empty and existing ones keep their slots. Growing may
// invalidate references into entries_.
void ShipSlots::extend() {
    if (entries_.size() < kSlotCount) entries_.resize(kSlotCount);
}

// The lowest slot wins when a key is held twice, which set can bring about. An empty entry never
// equals a key.
std::optional<std::uint8_t> ShipSlots::find(std::uint32_t key) const {
    for (std::size_t i = 0; i < scanned(); ++i)
        if (entries_[i] == key) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// Asking again for a held key returns its slot without making a second entry. A new key takes the
// highest free slot: from an empty table the first gets 114, the next 113. With 20..114 all taken
// the result is none and nothing changes.
std::optional<std::uint8_t> ShipSlots::allocate(std::uint32_t key) {
    if (auto held = find(key)) return held;
    for (std::size_t s = kSlotCount - 1; s >= kFirstGiven; --s) {
        // A slot past the end of a short table counts as free; extend creates it before the write.
        if (s < entries_.size() && entries_[s]) continue;
        extend();
        entries_[s] = key;
        return static_cast<std::uint8_t>(s);
    }
    return std::nullopt;
}

// Unlike allocate, this also reaches slots 0..19, and it overwrites without looking for the key
// elsewhere.
void ShipSlots::set(std::uint8_t slot, Entry entry) {
    if (slot >= kSlotCount) return;
    extend();
    entries_[slot] = entry;
}

// Returns the slot that was freed, or none for an unknown key, in which case a short table is not
// extended either.
std::optional<std::uint8_t> ShipSlots::free(std::uint32_t key) {
    const auto held = find(key);
    if (!held) return std::nullopt;
    extend();
    entries_[*held] = std::nullopt;
    return held;
}

void ShipSlots::clear() {
    // Must be read before the entries go. Without a player the table is left at length zero, which
    // acts as 115 free entries but does not compare equal to create().
    const auto player = player_slot();
    entries_.clear();
    if (!player) return;
    extend();
    entries_[*player] = kPlayerKey;
}

// The top two bits decide: 00 is a ship, 01 or 11 a missile, 10 a decoy. The player's key would
// count as a missile, so it is excluded explicitly and a sync never frees it.
bool ShipSlots::in_class(std::uint32_t key, KeyClass key_class) {
    switch (key_class) {
        case KeyClass::Ship: return key <= 0x3FFFFFFFu;
        case KeyClass::Missile: return (key & 0x40000000u) != 0 && key != kPlayerKey;
        case KeyClass::Decoy: return (key & 0xC0000000u) == 0x80000000u;
    }
    return false;
}

// With 7 at slot 114 and 9 at 113, a live list of 9 and 12 frees 114, leaves 9 in place and gives
// 114 to 12. Freeing first lets new keys use the slots just vacated; a key that finds no free slot
// goes without one.
void ShipSlots::sync(std::span<const std::uint32_t> live, KeyClass key_class) {
    // Keys are collected before freeing because free may resize entries_, which would leave the
    // reference e dangling. A stale key held twice is listed twice, and each call to free removes
    // one entry.
    std::vector<std::uint32_t> stale;
    for (std::size_t i = 0; i < scanned(); ++i) {
        const Entry& e = entries_[i];
        if (e && in_class(*e, key_class) && std::find(live.begin(), live.end(), *e) == live.end()) stale.push_back(*e);
    }
    for (std::uint32_t key : stale) free(key);
    for (std::uint32_t key : live) allocate(key);
}

// The span must hold all the live ships, since one left out loses its slot. Ids must stay below
// 0x40000000, because this sync frees only keys of the ship class.
void ShipSlots::assign(std::span<npc::NpcShip> ships) {
    std::vector<std::uint32_t> live;
    live.reserve(ships.size());
    for (const npc::NpcShip& ship : ships) live.push_back(ship.id);
    sync(live, KeyClass::Ship);
    // allocate never gives out a slot below 20, so 0 can stand for a ship that got none.
    for (npc::NpcShip& ship : ships) ship.slot = find(ship.id).value_or(0);
}

// A missile that has left the Flying state is absent from the live list, so its slot is freed by
// this call.
void ShipSlots::sync_missiles(std::span<const missile::Missile> missiles) {
    std::vector<std::uint32_t> live;
    for (const missile::Missile& m : missiles)
        if (m.state == missile::State::Flying) live.push_back(missile_key(m.id));
    sync(live, KeyClass::Missile);
}

// Decoy ids serve as keys unchanged, so they need bit 31 set and bit 30 clear for a later call to
// free them.
void ShipSlots::sync_decoys(std::span<const missile::Decoy> decoys) {
    std::vector<std::uint32_t> live;
    live.reserve(decoys.size());
    for (const missile::Decoy& d : decoys) live.push_back(d.id);
    sync(live, KeyClass::Decoy);
}

}  // namespace orv_core::object_record
