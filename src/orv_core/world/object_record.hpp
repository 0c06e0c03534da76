// The typed view of one 338-byte object record of the DOS engine (objects.hpp holds the
// list of them), its writers for missiles in flight and for starports, the hyperspace
// words a ship carries, and the ship slots: the stable mapping from the live world's ships,
// missiles, decoys and the player to the slot numbers by which object records refer to
// each other.
//
// The view carries every byte of the record except 89, 137, 290 and 291: the named fields
// at their offsets, and the ranges this system only carries (the DOS engine's own words)
// as opaque bytes of the same size, so that a record read and written back is unchanged.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/physics.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json
namespace orv_core::traffic {
struct Starport;
}
namespace orv_core::npc {
struct NpcShip;
}
namespace orv_core::missile {
struct Missile;
struct Decoy;
}  // namespace orv_core::missile

namespace orv_core::object_record {

inline constexpr std::size_t kRecordSize = 338;

// Byte offsets of the fields that the landing, collision and placement steps read and
// write directly in a record's bytes.
namespace offset {
inline constexpr std::size_t kRows = 0;
inline constexpr std::size_t kPosition = 62;
inline constexpr std::size_t kParent = 86;
inline constexpr std::size_t kOnSurface = 87;
inline constexpr std::size_t kPortIndex = 88;
inline constexpr std::size_t kModel = 130;
inline constexpr std::size_t kSlot = 134;
inline constexpr std::size_t kObjectType = 135;
inline constexpr std::size_t kVelocity = 140;
inline constexpr std::size_t kGearWord = 158;  // the landing gear: 0xFFFF while fully down
inline constexpr std::size_t kSeed = 160;
inline constexpr std::size_t kMass = 164;
inline constexpr std::size_t kClock = 168;
inline constexpr std::size_t kOrbitRadius = 176;
inline constexpr std::size_t kPhase = 186;
inline constexpr std::size_t kPhaseHigh = 190;
inline constexpr std::size_t kRate = 194;
inline constexpr std::size_t kLongitude = 198;
inline constexpr std::size_t kSpin = 200;
inline constexpr std::size_t kMode = 201;
inline constexpr std::size_t kCurrent = 202;
inline constexpr std::size_t kNameStyle = 203;
inline constexpr std::size_t kTilt = 204;
inline constexpr std::size_t kBays = 206;
inline constexpr std::size_t kTimeout = 216;
inline constexpr std::size_t kSizeExponent = 218;
inline constexpr std::size_t kResponse = 220;
inline constexpr std::size_t kTemperature = 224;
inline constexpr std::size_t kName = 292;
inline constexpr std::size_t kRadiusA = 312;
inline constexpr std::size_t kRadiusB = 320;
inline constexpr std::size_t kClass = 332;
}  // namespace offset

// Bytes 254..289 and 292..337: the part whose words mean different things for bodies,
// ships and missiles. Only ever written back whole, through write_to_object_bytes.
struct AgentRecord {
    std::array<std::uint8_t, 36> bytes254{};  // 254..289; a missile's target, ai state and
                                              // launcher at 254, 255, 256, and 0xFD at 280
    std::array<std::uint8_t, 20> bytes292{};  // 292..311: a body's name (NUL-terminated)
    std::int64_t radius_a = 0;                // 312: the model's first radius
    std::int64_t radius_b = 0;                // 320
    std::array<std::uint8_t, 4> bytes328{};   // 328..331
    std::uint8_t class_ = 0;                  // 332: class bits (0..2), 0x10 station, 0x20 does
                                              // not orbit, 0x40 port of models 81..90, 0x80 surface
    std::array<std::uint8_t, 5> bytes333{};   // 333..337

    static AgentRecord from_object_bytes(std::span<const std::uint8_t, kRecordSize> bytes);
    void write_to_object_bytes(std::span<std::uint8_t, kRecordSize> bytes) const;

    friend bool operator==(const AgentRecord&, const AgentRecord&) = default;
};

struct ObjectRecord {
    model_math::Rows rows{};                  // 0: orientation, 1.31
    std::uint8_t byte36 = 0;                  // 36
    std::uint8_t byte37 = 0;                  // 37: 0 once initialised for a model
    std::array<std::int64_t, 3> words38{};    // 38..61
    physics::Triple64 position{};             // 62
    std::uint8_t parent = 0;                  // 86
    std::uint8_t on_surface = 0;              // 87
    std::uint8_t port_index = 0;              // 88
    std::array<std::uint8_t, 40> bytes90{};   // 90..129
    std::uint32_t model = 0;                  // 130
    std::uint8_t slot = 0;                    // 134: its own slot
    std::uint8_t object_type = 0;             // 135: 1 body, 11 missile, 14 surface object
    std::uint8_t byte136 = 0;                 // 136: 0xFF once initialised for a model
    std::uint8_t byte138 = 0;                 // 138
    std::uint8_t byte139 = 0;                 // 139
    physics::Triple32 velocity{};             // 140: orbit step, or a missile's velocity
    std::array<std::uint8_t, 8> bytes152{};   // 152..159: a starport's door word at 158
    std::uint32_t seed = 0;                   // 160: the generated body's seed
    std::uint32_t mass = 0;                   // 164: soft float
    std::uint64_t clock = 0;                  // 168 (low half), 172 (high half)
    std::uint32_t radius = 0;                 // 176: orbit radius, soft float
    std::array<std::uint8_t, 6> bytes180{};   // 180..185
    std::uint64_t phase = 0;                  // 186: top 16 bits the orbit angle
    std::uint32_t rate = 0;                   // 194
    std::int16_t longitude = 0;               // 198
    std::int8_t spin = 0;                     // 200
    std::array<std::uint8_t, 3> bytes201{};   // 201..203: a starport's mode and current
    std::int16_t tilt = 0;                    // 204
    std::array<std::uint8_t, 12> bytes206{};  // 206..217: a starport's bays, pads, timeout
    std::int16_t size_exponent = 0;           // 218
    std::array<std::uint8_t, 4> bytes220{};   // 220..223: a starport's response and heat
    std::int16_t temperature = 0;             // 224: the generated body's temperature
    std::array<std::uint8_t, 28> bytes226{};  // 226..253
    AgentRecord agent{};                      // 254..289, 292..337

    // None for fewer than 338 bytes.
    static std::optional<ObjectRecord> from_bytes(std::span<const std::uint8_t> bytes);
    // Writes every carried field back; 89, 137, 290 and 291 are left as they are.
    void write(std::span<std::uint8_t, kRecordSize> bytes) const;
    // The nine rows words as floats, each divided by 2,147,483,647.
    std::array<double, 9> axes() const;

    friend bool operator==(const ObjectRecord&, const ObjectRecord&) = default;
};

// The record of a missile in flight: its axes and velocity rounded into words, its
// position, its flight spec's model and radius, the three slots, and every other byte 0.
ObjectRecord missile_record(const missile::Missile& missile, std::uint8_t own_slot, std::uint8_t target_slot,
                            std::uint8_t launcher_slot);

// A starport's docking words in and out of a 338-byte record; every other byte stays.
void set_starport_bytes(std::span<std::uint8_t, kRecordSize> bytes, const traffic::Starport& port);
// None for fewer than 338 bytes. The record always holds a response word, so the port
// always has one.
std::optional<traffic::Starport> starport_from_bytes(std::span<const std::uint8_t> bytes);

// The key under which a missile holds a slot: (id & 0x3FFFFFFF) | 0x40000000.
std::uint32_t missile_key(std::uint32_t id);

// The hyperspace words of a non-player ship.
struct HyperspaceWords {
    std::uint32_t destination = 0;  // a system identifier
    std::uint32_t jump_time = 0;
    std::uint16_t max_range = 0;
    std::uint8_t post_mode = 0;

    // JSON form: destination, max_range, post_mode, jump_time, in this order (an array
    // of the four in that order is read too); every key required.
    void write_json(json::Writer& out) const;
    static Result<HyperspaceWords> read_json(json::Reader& in);

    friend bool operator==(const HyperspaceWords&, const HyperspaceWords&) = default;
};

// --- ship slots --------------------------------------------------------------------------

inline constexpr std::uint32_t kPlayerKey = 0xFFFFFFFF;

// 115 entries, each free or held by an owner key: the player 0xFFFFFFFF, a ship its id
// (up to 0x3FFFFFFF), a missile its missile_key, a decoy its id (bit 31 set, bit 30
// clear). Slots 0..19 are never given out. A table restored from a save may be shorter
// than 115 (an empty one is 115 free entries); it is extended before any entry is written.
class ShipSlots {
public:
    using Entry = std::optional<std::uint32_t>;

    ShipSlots() = default;  // the empty table
    static ShipSlots create();  // 115 free entries

    std::optional<std::uint8_t> allocate(std::uint32_t key);
    std::optional<std::uint8_t> reserve_player() { return allocate(kPlayerKey); }
    // Restores one entry; a slot above 114 is ignored.
    void set(std::uint8_t slot, Entry entry);
    // Frees the lowest entry holding the key.
    std::optional<std::uint8_t> free(std::uint32_t key);
    // Frees every entry but the player's, which keeps its slot.
    void clear();

    std::optional<std::uint8_t> player_slot() const { return find(kPlayerKey); }
    // Any key exactly (the navigator finds ships by id with it too).
    std::optional<std::uint8_t> slot_of_decoy(std::uint32_t key) const { return find(key); }
    std::optional<std::uint8_t> slot_of_missile(std::uint32_t id) const { return find(missile_key(id)); }

    // Keep each class of keys in step with the live objects: stale keys are freed, new
    // ones take the highest free slot, and keys already held stay where they are. Other
    // owners' entries (the player's among them) are never touched.
    void assign(std::span<npc::NpcShip> ships);  // also writes each ship's `slot` (0: none)
    void sync_missiles(std::span<const missile::Missile> missiles);  // those still flying
    void sync_decoys(std::span<const missile::Decoy> decoys);

    const std::vector<Entry>& entries() const { return entries_; }

    friend bool operator==(const ShipSlots&, const ShipSlots&) = default;

private:
    enum class KeyClass : std::uint8_t { Ship, Missile, Decoy };
    static bool in_class(std::uint32_t key, KeyClass key_class);
    std::optional<std::uint8_t> find(std::uint32_t key) const;
    std::size_t scanned() const;
    void extend();
    void sync(std::span<const std::uint32_t> live, KeyClass key_class);

    std::vector<Entry> entries_;
};

}  // namespace orv_core::object_record
