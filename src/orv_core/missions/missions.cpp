/*
 * Turns the missions state into JSON and back, and checks that a state lies within its bounds.
 * Each record type has a field table, and the position of a key in that table is the number its
 * writer and its reader switch on, so the three have to change together. State::write_json and
 * State::read_json sit at the top and hand each list to a helper, which calls the function of the
 * element type for one item at a time. On reading, the first error ends the whole load and no
 * partial state is returned. Reading does not run State::validate, so a caller that wants the
 * bounds kept calls it on the result.
 */
#include "orv_core/missions/missions.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <functional>
#include <span>
#include <string_view>

namespace orv_core::missions {
namespace {

using json::Presence;

// Variant names, in the enumerations' order: their saved form.
constexpr std::string_view kKindNames[] = {"Passenger", "Parcel", "Assassination", "MilitaryDelivery",
                                           "MilitaryStrike"};
// The position of a name is the number of its Status, so Expired, with the value 3, is saved as
// the fourth name. A new enumerator goes in at the same position here, or the names after it are
// saved for the wrong values.
constexpr std::string_view kStatusNames[] = {"Active", "Complete", "Failed", "Expired", "Abandoned"};
// The saved word here is "Completed", while a mission's status is saved as "Complete"; the two
// tables are not interchangeable, although their failed, expired and abandoned entries share the
// same positions.
constexpr std::string_view kEntryKindNames[] = {"Accepted", "Completed", "Failed", "Expired", "Abandoned", "Rank"};
constexpr std::string_view kPageKindNames[] = {"Message", "Rank", "Medal"};

// The order gives the case numbers in State::write_json and State::read_json: "missions" is 0 and
// "script_contracts" is 7, which the default branch takes. A key left out on reading keeps the
// value of a new State, such as rank 0 or an empty list.
constexpr json::Field kStateFields[] = {
    {"missions", Presence::Defaulted},        {"journal", Presence::Defaulted},
    {"pages", Presence::Defaulted},           {"next_id", Presence::Defaulted},
    {"reputation", Presence::Defaulted},      {"military_points", Presence::Defaulted},
    {"rank", Presence::Defaulted},            {"script_contracts", Presence::Defaulted},
};
// The order gives the case numbers in write_mission and read_mission, from 0 for "id" to 19 for
// "overdue_noticed". The last one is handled by the default branch in both, so a field added at
// the end needs "overdue_noticed" to get a case of its own, or both fields would land in that
// branch.
constexpr json::Field kMissionFields[] = {
    {"id"},
    {"kind"},
    {"code"},
    {"origin"},
    {"origin_name"},
    {"destination"},
    {"destination_name"},
    {"reward"},
    {"accepted_day"},
    {"deadline_day"},
    {"passengers"},
    {"cargo"},
    {"seed"},
    {"basic_data"},
    {"client", Presence::Defaulted},
    {"status"},
    // Absent, or null: no day. Defaulted rather than optional, so that an array form
    // may leave it out with the values after it.
    {"settled_day", Presence::Defaulted},
    {"done", Presence::Defaulted},
    {"side", Presence::Defaulted},
    {"overdue_noticed", Presence::Defaulted},
};
constexpr json::Field kEntryFields[] = {{"day"}, {"kind"}, {"text"}};
// Here the kind comes before the day, the reverse of an entry, so the case numbers of the page
// functions cannot be copied from the entry ones.
constexpr json::Field kPageFields[] = {{"kind"}, {"day"}, {"text"}, {"unread"}};
constexpr json::Field kContractFields[] = {{"id"}, {"system"}};

// The enumerator's number is used directly as an index, so the value must be below names.size()
// and the table passed must belong to E. Kind::MilitaryStrike, which is 4, picks the fifth name of
// kKindNames.
template <class E>
void write_variant(json::Writer& w, std::span<const std::string_view> names, E value) {
    w.string(names[static_cast<std::size_t>(value)]);
}

// The reverse of write_variant: the reader finds the position of the name and the cast makes it
// the enumerator. The cast is right only while the table has no more names than E has enumerators.
// On an error `out` keeps its earlier value.
template <class E>
Result<void> read_variant(json::Reader& r, std::span<const std::string_view> names, E& out) {
    ORV_TRY(std::size_t index, r.read_variant(names));
    out = static_cast<E>(index);
    return {};
}

// Items are written in list order, which keeps the oldest first in the saved form. An empty list
// gives an empty array.
template <class T>
void write_list(json::Writer& w, const std::vector<T>& list, void (*write_one)(json::Writer&, const T&)) {
    w.begin_array();
    for (const T& item : list) write_one(w, item);
    w.end_array();
}

// Items are appended in the order read and `out` is not cleared first, so it has to start empty,
// as the lists of a new State do. The length is not limited here; State::validate compares it with
// the limits afterwards.
template <class T>
Result<void> read_list(json::Reader& r, std::vector<T>& out, Result<T> (*read_one)(json::Reader&)) {
    return r.read_list([&](json::Reader& e) -> Result<void> {
        ORV_TRY(T item, read_one(e));
        out.push_back(std::move(item));
        return {};
    });
}

// --- Mission ---

void write_mission(json::Writer& out, const Mission& m) {
    json::write_record(out, kMissionFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(m.id); break;
            case 1: write_variant(w, kKindNames, m.kind); break;
            case 2: w.integer(m.code); break;
            case 3: w.integer(m.origin); break;
            case 4: w.string(m.origin_name); break;
            case 5: w.integer(m.destination); break;
            case 6: w.string(m.destination_name); break;
            case 7: w.integer(m.reward); break;
            case 8: w.integer(m.accepted_day); break;
            case 9: w.integer(m.deadline_day); break;
            case 10: w.integer(m.passengers); break;
            case 11: w.string(m.cargo); break;
            case 12: w.integer(m.seed); break;
            case 13: w.integer(m.basic_data); break;
            case 14: w.string(m.client); break;
            case 15: write_variant(w, kStatusNames, m.status); break;
            // An unsettled mission still writes its key, with null as the value, so the saved
            // object has the same keys whatever the status.
            case 16:
                if (m.settled_day)
                    w.integer(*m.settled_day);
                else
                    w.null();
                break;
            case 17: w.boolean(m.done); break;
            case 18: w.integer(m.side); break;
            default: w.boolean(m.overdue_noticed); break;
        }
    });
}

// Fields are filled into a default Mission, so a defaulted key that is absent leaves the member's
// initial value, such as `done` false. If a field fails, the error is returned and the half-filled
// mission is dropped.
Result<Mission> read_mission(json::Reader& in) {
    Mission m;
    const json::RecordShape shape{"Mission", kMissionFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(m.id, r.read_integer<std::uint32_t>()); return {}; }
            case 1: return read_variant(r, kKindNames, m.kind);
            case 2: { ORV_TRY(m.code, r.read_integer<std::uint16_t>()); return {}; }
            case 3: { ORV_TRY(m.origin, r.read_integer<std::uint32_t>()); return {}; }
            case 4: { ORV_TRY(m.origin_name, r.read_string()); return {}; }
            case 5: { ORV_TRY(m.destination, r.read_integer<std::uint32_t>()); return {}; }
            case 6: { ORV_TRY(m.destination_name, r.read_string()); return {}; }
            case 7: { ORV_TRY(m.reward, r.read_integer<std::uint32_t>()); return {}; }
            case 8: { ORV_TRY(m.accepted_day, r.read_integer<std::uint32_t>()); return {}; }
            case 9: { ORV_TRY(m.deadline_day, r.read_integer<std::uint32_t>()); return {}; }
            // The type admits counts up to 255; the limit of kMaxPassengers is applied by
            // State::validate, so a count of 9 is read here and turned down there.
            case 10: { ORV_TRY(m.passengers, r.read_integer<std::uint8_t>()); return {}; }
            case 11: { ORV_TRY(m.cargo, r.read_string()); return {}; }
            case 12: { ORV_TRY(m.seed, r.read_integer<std::uint32_t>()); return {}; }
            case 13: { ORV_TRY(m.basic_data, r.read_integer<std::uint32_t>()); return {}; }
            case 14: { ORV_TRY(m.client, r.read_string()); return {}; }
            case 15: return read_variant(r, kStatusNames, m.status);
            // The null has to be tried first, because an integer read would not accept it. When it
            // is found, settled_day stays empty, which is how write_mission saw it. The braces are
            // needed because `null` is declared inside the switch and later case labels may not
            // jump past it.
            case 16: {
                ORV_TRY(bool null, r.take_null());
                if (!null) { ORV_TRY(m.settled_day, r.read_integer<std::uint32_t>()); }
                return {};
            }
            case 17: { ORV_TRY(m.done, r.read_bool()); return {}; }
            case 18: { ORV_TRY(m.side, r.read_integer<std::uint8_t>()); return {}; }
            default: { ORV_TRY(m.overdue_noticed, r.read_bool()); return {}; }
        }
    }));
    return m;
}

// --- Entry, Page, ScriptContract ---

void write_entry(json::Writer& out, const Entry& e) {
    json::write_record(out, kEntryFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(e.day); break;
            case 1: write_variant(w, kEntryKindNames, e.kind); break;
            default: w.string(e.text); break;
        }
    });
}

Result<Entry> read_entry(json::Reader& in) {
    Entry e;
    const json::RecordShape shape{"Entry", kEntryFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(e.day, r.read_integer<std::uint32_t>()); return {}; }
            case 1: return read_variant(r, kEntryKindNames, e.kind);
            default: { ORV_TRY(e.text, r.read_string()); return {}; }
        }
    }));
    return e;
}

void write_page(json::Writer& out, const Page& p) {
    json::write_record(out, kPageFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: write_variant(w, kPageKindNames, p.kind); break;
            case 1: w.integer(p.day); break;
            case 2: w.string(p.text); break;
            default: w.boolean(p.unread); break;
        }
    });
}

Result<Page> read_page(json::Reader& in) {
    Page p;
    const json::RecordShape shape{"Page", kPageFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: return read_variant(r, kPageKindNames, p.kind);
            case 1: { ORV_TRY(p.day, r.read_integer<std::uint32_t>()); return {}; }
            case 2: { ORV_TRY(p.text, r.read_string()); return {}; }
            default: { ORV_TRY(p.unread, r.read_bool()); return {}; }
        }
    }));
    return p;
}

void write_contract(json::Writer& out, const ScriptContract& c) {
    json::write_record(out, kContractFields, [&](json::Writer& w, std::size_t field) {
        if (field == 0)
            w.integer(c.id);
        else
            w.integer(c.system);
    });
}

Result<ScriptContract> read_contract(json::Reader& in) {
    ScriptContract c;
    const json::RecordShape shape{"ScriptContract", kContractFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        // The id is signed and the system unsigned, so each branch reads its own type; both then
        // share the success return below.
        if (field == 0) {
            ORV_TRY(c.id, r.read_integer<std::int32_t>());
        } else {
            ORV_TRY(c.system, r.read_integer<std::uint32_t>());
        }
        return {};
    }));
    return c;
}

}  // namespace

// The limits themselves are allowed: 118 missions pass and 119 do not, and a reputation of -128 or
// 5 passes while 6 does not. The first breach ends the check, and the state is never altered or
// trimmed to fit.
bool State::validate() const {
    if (missions.size() > kMaxMissions || journal.size() > kMaxEntries || pages.size() > kMaxPages) return false;
    if (reputation < kMinReputation || reputation > kMaxReputation || rank > kMaxRank) return false;
    for (const Mission& m : missions) {
        // A deadline on the day of acceptance is valid: days 100 and 100 pass, while acceptance on
        // 100 with a deadline of 99 fails.
        if (m.reward > kMaxReward || m.accepted_day > m.deadline_day || m.cargo.size() > kMaxCargoBytes ||
            m.origin_name.size() > kMaxSystemNameBytes || m.destination_name.size() > kMaxSystemNameBytes ||
            m.passengers > kMaxPassengers)
            return false;
    }
    for (const Entry& e : journal)
        if (e.text.size() > kMaxTextBytes) return false;
    for (const Page& p : pages)
        if (p.text.size() > kMaxTextBytes) return false;
    return true;
}

void State::write_json(json::Writer& out) const {
    json::write_record(out, kStateFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: write_list(w, missions, write_mission); break;
            case 1: write_list(w, journal, write_entry); break;
            case 2: write_list(w, pages, write_page); break;
            case 3: w.integer(next_id); break;
            case 4: w.integer(reputation); break;
            case 5: w.integer(military_points); break;
            case 6: w.integer(rank); break;
            default: write_list(w, script_contracts, write_contract); break;
        }
    });
}

// Starts from a default State, so an object without keys gives an empty book with next_id 0, which
// stands for 1. The state is returned only after the whole record has been read.
Result<State> State::read_json(json::Reader& in) {
    State s;
    const json::RecordShape shape{"State", kStateFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: return read_list(r, s.missions, read_mission);
            case 1: return read_list(r, s.journal, read_entry);
            case 2: return read_list(r, s.pages, read_page);
            case 3: { ORV_TRY(s.next_id, r.read_integer<std::uint32_t>()); return {}; }
            case 4: { ORV_TRY(s.reputation, r.read_integer<std::int32_t>()); return {}; }
            case 5: { ORV_TRY(s.military_points, r.read_integer<std::uint32_t>()); return {}; }
            case 6: { ORV_TRY(s.rank, r.read_integer<std::uint8_t>()); return {}; }
            default: return read_list(r, s.script_contracts, read_contract);
        }
    }));
    return s;
}

}  // namespace orv_core::missions
