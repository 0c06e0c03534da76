/*
 * Writes mining machines to JSON and reads them back, singly or as a list. Both directions use one
 * field table, and a field's position in it is the number that the two switches branch on. The
 * list functions hand each element to the single-machine ones, so the record format is settled in
 * one place.
 */
#include "orv_core/world/mining.hpp"

#include "orv_core/json/arrays.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

namespace orv_core::mining {

namespace {
// The order is binding: moving or inserting a name here means renumbering the cases in both
// write_json and read_json, or values would land under the wrong names.
constexpr json::Field kFields[] = {
    {"code"}, {"system"}, {"system_name"}, {"planet"}, {"offset"}, {"hopper"}, {"reserve"}, {"find"}, {"day"},
};
}  // namespace

void Machine::write_json(json::Writer& out) const {
    json::write_record(out, kFields, [&](json::Writer& w, std::size_t field) {
        switch (field) {
            case 0: w.integer(code); break;
            case 1: w.integer(system); break;
            case 2: w.string(system_name); break;
            case 3: w.string(planet); break;
            case 4: json::write_integers(w, offset); break;
            case 5: w.integer(hopper); break;
            case 6: w.integer(reserve); break;
            case 7: w.integer(find); break;
            // The last field, day (8), is handled by default here and in the reader, so a field
            // added after it needs day to get its own case first.
            default: w.integer(day); break;
        }
    });
}

// Fills a local machine and returns it only when the record has been read without error, so a
// caller never gets a partly filled one.
Result<Machine> Machine::read_json(json::Reader& in) {
    Machine m;
    const json::RecordShape shape{"Machine", kFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        switch (field) {
            case 0: { ORV_TRY(m.code, r.read_integer<std::uint8_t>()); return {}; }
            case 1: { ORV_TRY(m.system, r.read_integer<std::uint32_t>()); return {}; }
            case 2: { ORV_TRY(m.system_name, r.read_string()); return {}; }
            case 3: { ORV_TRY(m.planet, r.read_string()); return {}; }
            // Fills the offset in place and already returns a Result, so its error passes on
            // without ORV_TRY.
            case 4: return json::read_integers(r, m.offset);
            case 5: { ORV_TRY(m.hopper, r.read_integer<std::uint8_t>()); return {}; }
            case 6: { ORV_TRY(m.reserve, r.read_integer<std::uint8_t>()); return {}; }
            case 7: { ORV_TRY(m.find, r.read_integer<std::uint8_t>()); return {}; }
            default: { ORV_TRY(m.day, r.read_integer<std::uint32_t>()); return {}; }
        }
    }));
    return m;
}

void write_list(json::Writer& out, std::span<const Machine> machines) {
    out.begin_array();
    for (const Machine& m : machines) m.write_json(out);
    out.end_array();
}

Result<std::vector<Machine>> read_list(json::Reader& in) {
    std::vector<Machine> out;
    ORV_TRY_VOID(in.read_list([&](json::Reader& e) -> Result<void> {
        // A machine that fails to read returns its error before the push, and the machines
        // gathered so far are dropped with the local vector.
        ORV_TRY(Machine m, Machine::read_json(e));
        out.push_back(std::move(m));
        return {};
    }));
    return out;
}

}  // namespace orv_core::mining
