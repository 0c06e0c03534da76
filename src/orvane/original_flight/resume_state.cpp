/*
 * Maps the saved flight state to and from JSON through one constant table per struct, each row
 * pairing a key with a pointer to the field it fills. The write_json and read_json of a struct
 * share its table, so a key cannot be written under one name and read under another. ResumeState
 * alone marks rows that may be missing and passes a test that drops rows on writing. That test
 * goes by row number, so the order of its table matters as well as the names.
 */
#include "orvane/original_flight/resume_state.hpp"

#include "orv_core/json/members.hpp"

namespace orvane::original_flight {

namespace {

using orv_core::json::member;
// For the two std::optional fields, where a missing key stands for an empty optional.
constexpr auto kLeftOut = orv_core::json::Presence::Omissible;
// For the carries, which are plain integers with no empty state: a missing key has to read back as
// the 0 that write_json left out.
constexpr auto kKept = orv_core::json::Presence::Defaulted;

// Rows without a presence mark are required. Since the array form goes by position, a row put in
// among the first 17 would shift the meaning of the values after it.
const auto kMembers = orv_core::json::Members{
    "ResumeState",
    member("motion", &ResumeState::motion),
    member("mode", &ResumeState::mode),
    member("flags", &ResumeState::flags),
    member("altitude", &ResumeState::altitude),
    member("reference_counter", &ResumeState::reference_counter),
    member("combat", &ResumeState::combat),
    member("combat_velocity", &ResumeState::combat_velocity),
    member("scanner", &ResumeState::scanner),
    member("mouse_previous", &ResumeState::mouse_previous),
    member("view", &ResumeState::view),
    member("turret", &ResumeState::turret),
    member("gravity_vector", &ResumeState::gravity_vector),
    member("contact_flags", &ResumeState::contact_flags),
    member("gear_down", &ResumeState::gear_down),
    member("gear_word", &ResumeState::gear_word),
    member("speed_word", &ResumeState::speed_word),
    member("collision_radius", &ResumeState::collision_radius),
    member("guidance", &ResumeState::guidance, kLeftOut),
    member("pad", &ResumeState::pad, kLeftOut),
    member("time_carry", &ResumeState::time_carry, kKept),
    member("real_carry", &ResumeState::real_carry, kKept),
};
// Stops the build when a row is added or removed, a prompt to check kFirstCarry too. Two rows that
// change places pass unnoticed.
static_assert(decltype(kMembers)::size() == 21);
// Counted from 0: the required rows are 0 to 16, guidance 17, pad 18, so time_carry is 19 and
// real_carry must follow at 20.
constexpr std::size_t kFirstCarry = 19;

// Serves both halves of a PadCache, the rotating words and the linear ones.
const auto kPadWordsMembers = orv_core::json::Members{
    "PadWords",
    member("position", &PadWords::position),
    member("velocity", &PadWords::velocity),
    member("orientation", &PadWords::orientation),
};

const auto kPadCacheMembers = orv_core::json::Members{
    "PadCache",
    member("rotating", &PadCache::rotating),
    member("linear", &PadCache::linear),
};

const auto kGuidanceMembers = orv_core::json::Members{
    "Guidance",
    member("cap", &Guidance::cap),
    member("thrust", &Guidance::thrust),
    member("autopilot", &Guidance::autopilot),
};

const auto kPadEntryMembers = orv_core::json::Members{
    "PadEntry",
    member("position", &PadEntry::position),
    member("absolute", &PadEntry::absolute),
    member("velocity", &PadEntry::velocity),
    member("orientation", &PadEntry::orientation),
    member("switch_delay", &PadEntry::switch_delay),
    member("parent", &PadEntry::parent),
    member("rotating", &PadEntry::rotating),
    member("generation", &PadEntry::generation),
    member("updated", &PadEntry::updated),
};

const auto kPadResumeMembers = orv_core::json::Members{
    "PadResume",
    member("cache", &PadResume::cache),
    member("entries", &PadResume::entries),
    member("generation", &PadResume::generation),
    member("step", &PadResume::step),
    member("nearest", &PadResume::nearest),
    member("surface_cache", &PadResume::surface_cache),
    member("events", &PadResume::events),
};

}  // namespace

void ResumeState::write_json(orv_core::json::Writer& out) const {
    // The carries are left out while 0, so that a save without them reads as before.
    kMembers.write(out, *this, [this](std::size_t i) {
        // True drops the row. Each carry is judged alone: with time_carry 0 and real_carry 5, row
        // 19 is dropped and row 20 written.
        return (i == kFirstCarry && time_carry == 0) || (i == kFirstCarry + 1 && real_carry == 0);
    });
}
// Static, and returns a new value or an error, so a failed read leaves an existing state as it
// was.
orv_core::Result<ResumeState> ResumeState::read_json(orv_core::json::Reader& in) { return kMembers.read_new(in); }

void PadWords::write_json(orv_core::json::Writer& out) const { kPadWordsMembers.write(out, *this); }
orv_core::Result<PadWords> PadWords::read_json(orv_core::json::Reader& in) { return kPadWordsMembers.read_new(in); }

void PadCache::write_json(orv_core::json::Writer& out) const { kPadCacheMembers.write(out, *this); }
orv_core::Result<PadCache> PadCache::read_json(orv_core::json::Reader& in) { return kPadCacheMembers.read_new(in); }

void Guidance::write_json(orv_core::json::Writer& out) const { kGuidanceMembers.write(out, *this); }
orv_core::Result<Guidance> Guidance::read_json(orv_core::json::Reader& in) { return kGuidanceMembers.read_new(in); }

void PadEntry::write_json(orv_core::json::Writer& out) const { kPadEntryMembers.write(out, *this); }
orv_core::Result<PadEntry> PadEntry::read_json(orv_core::json::Reader& in) { return kPadEntryMembers.read_new(in); }

void PadResume::write_json(orv_core::json::Writer& out) const { kPadResumeMembers.write(out, *this); }
orv_core::Result<PadResume> PadResume::read_json(orv_core::json::Reader& in) {
    return kPadResumeMembers.read_new(in);
}

}  // namespace orvane::original_flight
