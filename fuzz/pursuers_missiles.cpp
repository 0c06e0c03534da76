// Fuzzes the readers of the saved pursuer list, missile field and decoy list; the first
// byte picks the record (0 pursuers, 1 missile field, 2 decoys). An accepted record must
// write and read back equal; a field then goes through its load check.
#include "orv_core/npc/persisted.hpp"
#include "orvane/missile/field.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto text = orv_fuzz::text_of(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            using orv_core::npc::Persisted;
            orv_fuzz::read_and_write_back<std::vector<Persisted>>(
                text, [](orv_core::json::Reader& r) { return Persisted::read_list(r); },
                [](orv_core::json::Writer& w, const std::vector<Persisted>& v) { Persisted::write_list(w, v); });
            break;
        }
        case 1:
            if (auto field = orv_fuzz::read_and_write_back<orvane::missile::MissileField>(text)) (void)field->validate();
            break;
        default: {
            using orv_core::missile::Decoy;
            orv_fuzz::read_and_write_back<std::vector<Decoy>>(
                text, [](orv_core::json::Reader& r) { return orvane::missile::read_decoys(r); },
                [](orv_core::json::Writer& w, const std::vector<Decoy>& v) { orvane::missile::write_decoys(w, v); });
            break;
        }
    }
    return 0;
}
