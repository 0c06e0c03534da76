// Fuzzes the readers of the world's saved records: the first byte picks the record (modulo
// 8: orbiter, optional orbiter, motion, scanner, optional thrust limits, hyperspace words,
// equipment loadout, mining machine list), the rest is its JSON text. An accepted record
// must write and read back equal; a loadout is also checked as a loaded one is.
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/mining.hpp"
#include "orv_core/world/object_record.hpp"
#include "orv_core/world/objects.hpp"
#include "orv_core/world/physics.hpp"
#include "orv_core/world/thrust.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using orv_core::json::Reader;
using orv_core::json::Writer;

template <class T, class Read, class Write>
void check(std::string_view text, Read read, Write write) {
    (void)orv_fuzz::read_and_write_back<T>(text, read, write);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core;
    if (size < 1) return 0;
    const auto text = orv_fuzz::text_of(data + 1, size - 1);
    switch (data[0] % 8) {
    case 0: (void)orv_fuzz::read_and_write_back<objects::Orbiter>(text); break;
    case 1:
        check<std::optional<objects::Orbiter>>(
            text, [](Reader& r) { return objects::read_optional_json(r); },
            [](Writer& w, const std::optional<objects::Orbiter>& v) { objects::write_optional_json(w, v); });
        break;
    case 2: (void)orv_fuzz::read_and_write_back<physics::Motion>(text); break;
    case 3: (void)orv_fuzz::read_and_write_back<physics::Scanner>(text); break;
    case 4:
        check<std::optional<thrust::Limits>>(
            text, [](Reader& r) { return thrust::read_optional_json(r); },
            [](Writer& w, const std::optional<thrust::Limits>& v) { thrust::write_optional_json(w, v); });
        break;
    case 5: (void)orv_fuzz::read_and_write_back<object_record::HyperspaceWords>(text); break;
    case 6:
        if (auto loadout = orv_fuzz::read_and_write_back<equipment::Loadout>(text)) (void)loadout->validate();
        break;
    default:
        check<std::vector<mining::Machine>>(
            text, [](Reader& r) { return mining::read_list(r); },
            [](Writer& w, const std::vector<mining::Machine>& v) { mining::write_list(w, v); });
        break;
    }
    return 0;
}
